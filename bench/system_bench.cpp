// The cost of the code-page conversions that every key release of the typing box makes: the
// typed text is encoded and compared with the template, which is decoded when it is shown.
#include "system/Cp1250.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A template line of 40 characters with the Slovak letters of code page 1250 in it.
const QString kTypedLine = QStringLiteral(u"Ďaleko ťažký kôň úžasne šiel päť žltých ");

void EncodeTypedLine(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(toCp1250(kTypedLine));
}
BENCHMARK(EncodeTypedLine);

void DecodeTemplateLine(benchmark::State& state)
{
    const std::string bytes = toCp1250(kTypedLine);
    for (auto _ : state)
        benchmark::DoNotOptimize(fromCp1250(bytes));
}
BENCHMARK(DecodeTemplateLine);

} // namespace
