#include "system/ProgramPaths.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string directoryWithSlash(const fs::path& file)
{
    return file.parent_path().string() + "/";
}

class ScratchDirectory {
public:
    ScratchDirectory()
    {
        std::string pattern = (fs::temp_directory_path() / "vetrink-paths-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = fs::canonical(pattern);
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Runs `program` with `argument` in the working directory `workingDirectory`; returns its output.
std::string run(const fs::path& workingDirectory, const fs::path& program, const char* argument)
{
    const std::string command
        = "cd '" + workingDirectory.string() + "' && '" + program.string() + "' " + argument;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "<popen failed>";
    std::string output;
    char buffer[512];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    ::pclose(pipe);
    return output;
}

TEST(ProgramPaths, IsTheDirectoryOfThisProgram)
{
    setProgramDirectoryForTesting({});
    const std::string expected = directoryWithSlash(fs::canonical("/proc/self/exe"));
    EXPECT_EQ(programDirectory().toStdString(), expected);
    EXPECT_EQ(settingsFilePath().toStdString(), expected + "vetrink.ini");
}

struct ProbeRow {
    const char* name;
    bool throughLink;
    const char* argument;
};

void PrintTo(const ProbeRow& row, std::ostream* out)
{
    *out << row.name;
}

class ProgramPathsProbeTest : public testing::TestWithParam<ProbeRow> { };

// The program is started from elsewhere, under a link in one directory to a copy in another: the
// answer is the copy's directory, never the link's and never the working directory.
TEST_P(ProgramPathsProbeTest, ResolvesLinksAndIgnoresTheWorkingDirectory)
{
    ScratchDirectory scratch;
    const fs::path programs = scratch.path() / "programs";
    const fs::path links = scratch.path() / "links";
    const fs::path elsewhere = scratch.path() / "elsewhere";
    for (const fs::path& dir : {programs, links, elsewhere})
        fs::create_directory(dir);
    const fs::path copy = programs / "probe";
    fs::copy_file(PROGRAM_DIRECTORY_PROBE, copy);
    fs::create_symlink(copy, links / "probe");

    const fs::path started = GetParam().throughLink ? links / "probe" : copy;
    EXPECT_EQ(run(elsewhere, started, GetParam().argument), programs.string() + "/");
}

INSTANTIATE_TEST_SUITE_P(Starts, ProgramPathsProbeTest,
    testing::Values(ProbeRow{"copy", false, ""}, ProbeRow{"link", true, ""},
        ProbeRow{"link with application", true, "app"}));

TEST(ProgramPaths, TestHookReplacesTheDirectory)
{
    setProgramDirectoryForTesting(QStringLiteral("/some/place"));
    EXPECT_EQ(programDirectory(), QStringLiteral("/some/place/"));
    EXPECT_EQ(settingsFilePath(), QStringLiteral("/some/place/vetrink.ini"));
    setProgramDirectoryForTesting(QStringLiteral("/other/"));
    EXPECT_EQ(settingsFilePath(), QStringLiteral("/other/vetrink.ini"));

    setProgramDirectoryForTesting({});
    EXPECT_EQ(
        programDirectory().toStdString(), directoryWithSlash(fs::canonical("/proc/self/exe")));
}

} // namespace
