// A GoogleTest program whose cases pass, fail or skip as their names say, for the test of the test
// command's summary (tst_buildsummary); --gtest_filter chooses the cases to run.

#include <gtest/gtest.h>

// Passes by doing nothing.
TEST(Probe, Passes) { }

TEST(Probe, Fails)
{
    FAIL() << "the probe fails on purpose";
}

TEST(Probe, Skipped)
{
    GTEST_SKIP() << "the probe skips on purpose";
}
