#include "core/ExerciseWindow.h"
#include "core/LineGenerator.h"
#include "core/TypingExercise.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

const std::string kBundledList = VETRINK_SOURCE_DIR "/resources/slovnik.sk";

// A window that does nothing, so that only the exercise's own work is measured.
class IdleWindow : public ExerciseWindow {
public:
    std::string line = "Abcdefg Abcdefg Abcdefg Abcdefg Abcdefg";
    std::string typed;

    std::string_view templateLine() const override { return line; }
    void showTemplateLine(std::string_view) override { }
    std::string_view typedText() const override { return typed; }
    void clearTypedText() override { }
    bool isTypingBoxRed() const override { return false; }
    void makeTypingBoxRed() override { }
    void makeTypingBoxNormal() override { }
    void setTypingBoxEnabled(bool) override { }
    void playErrorSound() override { }
    void setAccuracy(std::int32_t value) override { benchmark::DoNotOptimize(value); }
    std::int32_t accuracy() const override { return 100; }
    void setSpeedText(std::string_view) override { }
    std::string speedText() const override { return "0"; }
    bool isClockRunning() const override { return true; }
    void startClock() override { }
    void stopClock() override { }
    void setPauseMark(bool) override { }
    bool isPauseMarkSet() const override { return false; }
    void setResultTexts(const ResultTexts&) override { }
    void showResultsModal() override { }
    std::int32_t lineCount() const override { return 10; }
    bool isLowerCaseChosen() const override { return false; }
    void showSettingsModal() override { }
};

void LoadWordList(benchmark::State& state)
{
    auto generator = std::make_unique<LineGenerator>();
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
BENCHMARK(MakeLine)->ArgName("lowerCase")->Arg(0)->Arg(1);

void TextKeyUp(benchmark::State& state, const char* typed, std::uint16_t key)
{
    IdleWindow window;
    window.typed = typed;
    LineGenerator lines;
    TypingExercise exercise(window, lines);
    for (auto _ : state)
        exercise.TextKeyUp(key);
    benchmark::DoNotOptimize(exercise.KeyCount());
}
BENCHMARK_CAPTURE(TextKeyUp, Matching, "Abcdefg Abcdefg Abcdefg Abcdefg Abcdef", 'F');
BENCHMARK_CAPTURE(TextKeyUp, Mismatching, "Abcdefg Abcdefg Abcdefg Abcdefg Abcdex", 'X');

} // namespace
