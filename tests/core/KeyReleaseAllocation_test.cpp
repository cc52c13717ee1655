#include "core/ExerciseWindow.h"
#include "core/LineGenerator.h"
#include "core/TypingExercise.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

// Every allocation of this test program is counted, so a test can see that a key release makes
// none.
namespace {
int allocations = 0;
}

// GCC sees the free() of the replaced delete meet the replaced new and calls it a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// A window whose operations allocate nothing, so that any allocation is the exercise's own.
class QuietWindow : public ExerciseWindow {
public:
    std::string line = "Abcdefg Abcdefg Abcdefg Abcdefg Abcdefg";
    std::string typed;
    bool running = false;

    std::string_view templateLine() const override { return line; }
    void showTemplateLine(std::string_view) override { }
    std::string_view typedText() const override { return typed; }
    void clearTypedText() override { }
    bool isTypingBoxRed() const override { return false; }
    void makeTypingBoxRed() override { }
    void makeTypingBoxNormal() override { }
    void setTypingBoxEnabled(bool) override { }
    void playErrorSound() override { }
    void setAccuracy(std::int32_t) override { }
    std::int32_t accuracy() const override { return 100; }
    void setSpeedText(std::string_view) override { }
    std::string speedText() const override { return "0"; }
    bool isClockRunning() const override { return running; }
    void startClock() override { running = true; }
    void stopClock() override { running = false; }
    void setPauseMark(bool) override { }
    bool isPauseMarkSet() const override { return !running; }
    void setResultTexts(const ResultTexts&) override { }
    void showResultsModal() override { }
    std::int32_t lineCount() const override { return 10; }
    bool isLowerCaseChosen() const override { return false; }
    void showSettingsModal() override { }
};

struct AllocationCase {
    const char* name;
    const char* typed;
    std::uint16_t key;
};

class KeyReleaseAllocation : public ::testing::TestWithParam<AllocationCase> { };

TEST_P(KeyReleaseAllocation, AllocatesNothing)
{
    QuietWindow window;
    window.typed = GetParam().typed;
    LineGenerator lines;
    TypingExercise exercise(window, lines);
    const int before = allocations;
    exercise.TextKeyUp(GetParam().key);
    exercise.TextKeyUp(GetParam().key);
    exercise.TimerTimer();
    EXPECT_EQ(allocations, before);
}

INSTANTIATE_TEST_SUITE_P(Releases, KeyReleaseAllocation,
    ::testing::Values(AllocationCase{"Match", "Abcdefg Abc", 'C'},
        AllocationCase{"Mismatch", "Abx", 'X'}, AllocationCase{"EditingKey", "Abx", 8},
        AllocationCase{"LongerThanTheLine", "Abcdefg Abcdefg Abcdefg Abcdefg Abcdefg A", 'A'}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
