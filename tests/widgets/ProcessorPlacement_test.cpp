#include "widgets/Fonts.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <functional>
#include <thread>

// A helper thread made to work beside the program's thread leaves that thread's processor, and
// stays where it is where there is no other.

namespace {

struct Placement {
    cpu_set_t before;
    cpu_set_t after;
    int asked;
    int runningOn;
};

// Runs on a thread of its own, so that the test's thread keeps its processors: narrows the
// thread's processors with `narrow`, asks it to leave the processor `choose` names, and tells
// what it was allowed before and after and where it then ran.
Placement placeThread(const std::function<void(cpu_set_t&)>& narrow,
    const std::function<int(const cpu_set_t&)>& choose)
{
    Placement placement{};
    std::thread([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        ::sched_getaffinity(0, sizeof set, &set);
        narrow(set);
        ::sched_setaffinity(0, sizeof set, &set);
        ::sched_getaffinity(0, sizeof placement.before, &placement.before);
        placement.asked = choose(placement.before);
        moveOffProcessor(placement.asked);
        ::sched_getaffinity(0, sizeof placement.after, &placement.after);
        placement.runningOn = ::sched_getcpu();
    }).join();
    return placement;
}

int firstAllowed(const cpu_set_t& set)
{
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            return cpu;
    return -1;
}

int processorsAllowed()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ::sched_getaffinity(0, sizeof set, &set);
    return CPU_COUNT(&set);
}

} // namespace

TEST(ProcessorPlacement, LeavesTheProcessorItRunsOnForAnyOtherAllowed)
{
    if (processorsAllowed() < 2)
        GTEST_SKIP() << "the test may run on one processor only";
    const Placement placement
        = placeThread([](cpu_set_t&) {}, [](const cpu_set_t&) { return ::sched_getcpu(); });
    cpu_set_t expected = placement.before;
    CPU_CLR(placement.asked, &expected);
    EXPECT_TRUE(CPU_EQUAL(&placement.after, &expected));
    EXPECT_NE(placement.runningOn, placement.asked);
}

// On a machine, or in a container, of one processor the thread goes on where it is.
TEST(ProcessorPlacement, StaysOnTheOneProcessorAllowed)
{
    const Placement placement = placeThread(
        [](cpu_set_t& set) {
            const int only = firstAllowed(set);
            CPU_ZERO(&set);
            CPU_SET(only, &set);
        },
        firstAllowed);
    EXPECT_EQ(CPU_COUNT(&placement.before), 1);
    EXPECT_TRUE(CPU_EQUAL(&placement.after, &placement.before));
    EXPECT_EQ(placement.runningOn, placement.asked);
}
