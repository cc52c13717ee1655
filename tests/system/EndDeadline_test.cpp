// The limit on the application object's teardown: a teardown that hangs ends the process with the
// program's exit status once the limit has passed, and one that finishes in time ends nothing.

#include "system/EndDeadline.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the teardown under the deadline does in the child, after which the child ends with
// kOwnEnd. A teardown that hangs takes far longer than any limit here.
constexpr int kOwnEnd = 9;
constexpr auto kHangs = 30s;

struct Row {
    const char* name;
    int status; // the exit status the program was to end with
    std::chrono::milliseconds limit;
    std::chrono::milliseconds teardown;
    int code; // how the child ends
    bool cutShort; // the deadline ended it and said so
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.name;
}

class EndDeadlineTest : public testing::TestWithParam<Row> { };

TEST_P(EndDeadlineTest, EndsAHangingTeardownWithTheStatusAndNothingElse)
{
    const Row& row = GetParam();
    const auto start = Clock::now();
    const Ended ended = inChild([&] {
        {
            const EndDeadline deadline(row.status, row.limit);
            std::this_thread::sleep_for(row.teardown);
        }
        std::exit(kOwnEnd);
    });
    const auto took = Clock::now() - start;

    EXPECT_EQ(ended.code, row.code) << ended.errors;
    const std::string said = "vetrink: the application's teardown did not finish within "
        + std::to_string(row.limit.count()) + " ms; the program ends without it\n";
    if (row.cutShort) {
        EXPECT_EQ(ended.errors, said);
        // Not before the limit, and long before the teardown would have ended.
        EXPECT_GE(took, row.limit);
        EXPECT_LT(took, kHangs / 2);
    } else {
        EXPECT_EQ(ended.errors, "");
        // The watch ends with the teardown, not at its limit.
        EXPECT_LT(took, row.limit / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Teardowns, EndDeadlineTest,
    testing::Values(Row{"HangsAfterASuccess", 0, 300ms, kHangs, 0, true},
        Row{"HangsAfterAFailure", 3, 300ms, kHangs, 3, true},
        Row{"FinishesAtOnce", 3, 60s, 0ms, kOwnEnd, false},
        Row{"FinishesAfterAWhile", 0, 60s, 200ms, kOwnEnd, false}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
