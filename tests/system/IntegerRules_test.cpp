/*
 * Table-driven checks of which texts parseInteger turns into a signed 32-bit value and which it
 * refuses with an empty optional. The suites below all feed one parameterized test, so a new case
 * is just another row.
 */
#include "system/IntegerRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

struct Row {
    std::string text;
    // Empty means refused, which stays distinct from a parsed 0: "0" expects 0, "false" expects no
    // value.
    std::optional<std::int32_t> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Row's namespace to name
// the text in failure messages.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << '"' << row.text << '"';
}

class IntegerRulesTest : public testing::TestWithParam<Row> { };

TEST_P(IntegerRulesTest, ParsesOrRefuses)
{
    const Row& row = GetParam();
    EXPECT_EQ(parseInteger(row.text), row.expected);
}

constexpr auto kFails = std::nullopt;

// clang-format off
INSTANTIATE_TEST_SUITE_P(SettingsExamples, IntegerRulesTest, testing::Values(
    Row{"0x1A", 26}, Row{"$1a", 26}, Row{"X1A", 26},
    Row{"+7", 7}, Row{"007", 7}, Row{"-3", -3},
    Row{"-2147483648", INT32_MIN},
    Row{"", kFails}, Row{"12abc", kFails}, Row{"1.5", kFails}, Row{"-$10", kFails},
    Row{"0x", kFails}, Row{"2147483648", kFails},
    // The values of the boolean key.
    Row{"0", 0}, Row{"0x0", 0}, Row{"1", 1}, Row{"2", 2}, Row{"-1", -1}, Row{"false", kFails}));

// Leading zeros neither mean octal ("010" is 10) nor count towards overflow; only the value is
// bounded.
INSTANTIATE_TEST_SUITE_P(Decimal, IntegerRulesTest, testing::Values(
    Row{"2147483647", INT32_MAX}, Row{"-2147483649", kFails},
    Row{"+2147483647", INT32_MAX}, Row{"+2147483648", kFails},
    Row{"010", 10}, Row{"-0", 0}, Row{"+0", 0},
    Row{"00000000000000000000042", 42},
    Row{"99999999999999999999999", kFails}, Row{"-99999999999999999999999", kFails},
    Row{"+", kFails}, Row{"-", kFails}, Row{"+-1", kFails}, Row{"--1", kFails},
    Row{"- 1", kFails}, Row{"1e3", kFails}, Row{"1,5", kFails}, Row{"١", kFails}));

// The digits are a 32-bit pattern, so $80000000 is INT32_MIN and 0xFFFFFFFF is -1, while
// $100000000 needs a 33rd bit and is refused. A sign before a prefix is refused too.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, IntegerRulesTest, testing::Values(
    Row{"0X1a", 26}, Row{"x1a", 26}, Row{"$FF", 255}, Row{"$aBcD", 0xABCD},
    Row{"$7FFFFFFF", INT32_MAX}, Row{"$80000000", INT32_MIN}, Row{"0xFFFFFFFF", -1},
    Row{"$00000000FFFFFFFF", -1},
    Row{"$100000000", kFails}, Row{"0xFFFFFFFFFFFFFFFFF", kFails},
    Row{"$", kFails}, Row{"x", kFails}, Row{"X", kFails}, Row{"0X", kFails},
    Row{"+$10", kFails}, Row{"+0x10", kFails}, Row{"-0x10", kFails}, Row{"$$10", kFails},
    Row{"0x0x1", kFails}, Row{"$1G", kFails}, Row{"00x1", kFails}, Row{"$ 1", kFails}));

// Only leading spaces are skipped. The last row passes length 3 to keep the embedded NUL, and
// splits its literal because "\02" would be a single octal escape.
INSTANTIATE_TEST_SUITE_P(Blanks, IntegerRulesTest, testing::Values(
    Row{"   12", 12}, Row{" -3", -3}, Row{"  $1a", 26}, Row{" ", kFails}, Row{"    ", kFails},
    Row{"12 ", kFails}, Row{"\t12", kFails}, Row{"12\t", kFails}, Row{"\n12", kFails},
    Row{"12\r", kFails}, Row{std::string("1\0" "2", 3), kFails}));
// clang-format on

TEST(IntegerRules, ReadsOnlyTheGivenView)
{
    // A view into a longer buffer: the digits behind its end must not be read.
    const std::string buffer = "1234567";
    EXPECT_EQ(parseInteger(std::string_view(buffer).substr(0, 3)), 123);
}

} // namespace
