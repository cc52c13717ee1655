/*
 * Times three core operations: loading the bundled word list, making a line from it, and handling
 * one key release over preset typed text.
 */
#include "core/LineGenerator.h"
#include "core/TypingExercise.h"

#include "QuietWindow.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

const std::string kBundledList = VETRINK_SOURCE_DIR "/resources/slovnik.sk";

void LoadWordList(benchmark::State& state)
{
    auto generator = std::make_unique<LineGenerator>();
    // One generator serves all iterations, so later loads run on an already loaded object.
    for (auto _ : state)
        generator->LoadWordList(kBundledList);
    state.counters["words"] = generator->WordCount();
}
BENCHMARK(LoadWordList);

void MakeLine(benchmark::State& state)
{
    auto generator = std::make_unique<LineGenerator>();
    generator->LoadWordList(kBundledList);
    for (auto _ : state)
        benchmark::DoNotOptimize(generator->MakeLine(state.range(0) != 0));
}
// Runs twice: 0 passes false to MakeLine, 1 passes true.
BENCHMARK(MakeLine)->ArgName("lowerCase")->Arg(0)->Arg(1);

void TextKeyUp(benchmark::State& state, const char* typed, std::uint16_t key)
{
    QuietWindow window;
    window.typed = typed;
    LineGenerator lines;
    TypingExercise exercise(window, lines);
    // Repeats the same key; the generator has no list loaded here.
    for (auto _ : state)
        exercise.TextKeyUp(key);
    benchmark::DoNotOptimize(exercise.KeyCount());
}
BENCHMARK_CAPTURE(TextKeyUp, Matching, "Abcdefg Abcdefg Abcdefg Abcdefg Abcdef", 'F');
// Differs from Matching only in the 38th, last character: x for f.
BENCHMARK_CAPTURE(TextKeyUp, Mismatching, "Abcdefg Abcdefg Abcdefg Abcdefg Abcdex", 'X');

} // namespace
