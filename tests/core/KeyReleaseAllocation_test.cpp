/*
 * Checks that two key releases and a timer tick allocate nothing, for a match, a mismatch, an
 * editing key and text longer than a line. Construction happens before the counter is switched on,
 * so its allocations do not count.
 */
#include "core/LineGenerator.h"
#include "core/TypingExercise.h"

#include "AllocationCounter.h"
#include "QuietWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
    AllocationCounter::allocations = 0;
    AllocationCounter::counting = true;
    // The second release repeats the key with the clock already started, so both the starting and
    // the running path are counted.
    exercise.TextKeyUp(GetParam().key);
    exercise.TextKeyUp(GetParam().key);
    exercise.TimerTimer();
    AllocationCounter::counting = false;
    EXPECT_EQ(AllocationCounter::allocations, 0);
}

INSTANTIATE_TEST_SUITE_P(Releases, KeyReleaseAllocation,
    ::testing::Values(AllocationCase{"Match", "Abcdefg Abc", 'C'},
        AllocationCase{"Mismatch", "Abx", 'X'}, AllocationCase{"EditingKey", "Abx", 8},
        AllocationCase{"LongerThanTheLine", "Abcdefg Abcdefg Abcdefg Abcdefg Abcdefg A", 'A'}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
