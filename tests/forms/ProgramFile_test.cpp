#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

// The version record travels inside the program file itself, whatever tool later reads it.
TEST(ProgramFile, CarriesItsVersionRecord)
{
    std::ifstream in(VETRINK_BIN_DIR "/vetrink", std::ios::binary);
    ASSERT_TRUE(in) << "the program file is built before the tests run";
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    using namespace std::string_literals;
    const std::string record = "Language=041B\0CodePage=1250\0FileVersion=0.6.0.1\0"
                               "ProductVersion=1.0.0.0\0ProductName=Vetrink\0"
                               "FileDescription=Benchmark strojopisu :)\0"s;
    EXPECT_NE(bytes.find(record), std::string::npos);
}
