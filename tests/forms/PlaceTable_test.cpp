#include "forms/PlaceTable.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

struct Row {
    const char* name;
    int left;
};

constexpr std::array<Row, 3> kRows{{{"Predloha", 8}, {"Text", 16}, {"SpM", 632}}};

struct Lookup {
    const char* name;
    int left;
};

class PlaceNamed : public testing::TestWithParam<Lookup> { };

} // namespace

// Each control finds its own row, whatever place the row has in the table.
TEST_P(PlaceNamed, FindsTheRowOfTheName)
{
    const Lookup& lookup = GetParam();
    const Row& row = placeNamed(kRows, lookup.name);
    EXPECT_STREQ(row.name, lookup.name);
    EXPECT_EQ(row.left, lookup.left);
}

INSTANTIATE_TEST_SUITE_P(Rows, PlaceNamed,
    testing::Values(Lookup{"Predloha", 8}, Lookup{"Text", 16}, Lookup{"SpM", 632}));

// A control without a row stops the program with its name, in a release build as in any other.
TEST(PlaceNamedDeathTest, StopsNamingAControlWithoutARow)
{
    // A name made at run time: no row can match it by the address of the same literal.
    const std::string missing = std::string("Label") + "9";
    EXPECT_DEATH(placeNamed(kRows, missing.c_str()), "names the control Label9");
}
