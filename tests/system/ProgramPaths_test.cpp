#include "system/ProgramPaths.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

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

// The settings file beside the program, in every build (the build's own choice is the next tests').
TEST(ProgramPaths, IsTheDirectoryOfThisProgram)
{
    setProgramDirectoryForTesting({});
    setSettingsPlaceForTesting(SettingsPlace::BesideProgram);
    const std::string expected = directoryWithSlash(fs::canonical("/proc/self/exe"));
    EXPECT_EQ(programDirectory().toStdString(), expected);
    EXPECT_EQ(settingsFilePath().toStdString(), expected + "vetrink.ini");
    setSettingsPlaceForTesting(std::nullopt);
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

struct UserPathRow {
    const char* name;
    const char* xdgConfigHome;
    const char* home;
    const char* expected;
};

void PrintTo(const UserPathRow& row, std::ostream* out)
{
    *out << row.name;
}

class UserSettingsPathTest : public testing::TestWithParam<UserPathRow> { };

// Only an absolute XDG_CONFIG_HOME counts; anything else falls back to ~/.config.
TEST_P(UserSettingsPathTest, FollowsTheXdgBaseDirectories)
{
    const UserPathRow& row = GetParam();
    EXPECT_EQ(
        userSettingsFilePath(QString::fromUtf8(row.xdgConfigHome), QString::fromUtf8(row.home))
            .toStdString(),
        row.expected);
}

INSTANTIATE_TEST_SUITE_P(Environments, UserSettingsPathTest,
    testing::Values(
        UserPathRow{"absolute config home", "/cfg", "/home/u", "/cfg/vetrink/vetrink.ini"},
        UserPathRow{"config home with slash", "/cfg/", "/home/u", "/cfg/vetrink/vetrink.ini"},
        UserPathRow{"unset config home", "", "/home/u", "/home/u/.config/vetrink/vetrink.ini"},
        UserPathRow{
            "relative config home", "cfg", "/home/u", "/home/u/.config/vetrink/vetrink.ini"},
        UserPathRow{
            "tilde config home", "~/cfg", "/home/u/", "/home/u/.config/vetrink/vetrink.ini"},
        UserPathRow{"root's home", "", "/", "/.config/vetrink/vetrink.ini"},
        UserPathRow{"letters beyond ASCII", "/home/žofia/nastavenia", "/x",
            "/home/žofia/nastavenia/vetrink/vetrink.ini"},
        UserPathRow{"no absolute folder at all", "cfg", "home", ""}));

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The build's own choice, as CMake's VETRINK_USER_SETTINGS made it, and the environment it reads.
TEST(ProgramPaths, SettingsFileLiesWhereTheBuildChose)
{
    setProgramDirectoryForTesting({});
    setSettingsPlaceForTesting(std::nullopt);
#ifdef VETRINK_USER_SETTINGS
    EXPECT_EQ(settingsPlace(), SettingsPlace::UserConfiguration);
#else
    EXPECT_EQ(settingsPlace(), SettingsPlace::BesideProgram);
#endif

    setSettingsPlaceForTesting(SettingsPlace::UserConfiguration);
    {
        const ScopedEnvironment config("XDG_CONFIG_HOME", "/elsewhere/cfg");
        const ScopedEnvironment home("HOME", "/home/u");
        EXPECT_EQ(settingsFilePath().toStdString(), "/elsewhere/cfg/vetrink/vetrink.ini");
    }
    {
        const ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
        const ScopedEnvironment home("HOME", "/home/u");
        EXPECT_EQ(settingsFilePath().toStdString(), "/home/u/.config/vetrink/vetrink.ini");
    }
    {
        // Without a usable $HOME the password database's home folder serves.
        const ScopedEnvironment config("XDG_CONFIG_HOME", "relative");
        const ScopedEnvironment home("HOME", nullptr);
        const std::string path = settingsFilePath().toStdString();
        EXPECT_TRUE(path.starts_with("/")) << path;
        EXPECT_TRUE(path.ends_with("/.config/vetrink/vetrink.ini")) << path;
    }
    setSettingsPlaceForTesting(std::nullopt);
}

TEST(ProgramPaths, MakesTheMissingFoldersPrivateAndLeavesTheOthers)
{
    ScratchDirectory scratch;
    const fs::path there = scratch.path() / "there";
    fs::create_directory(there);
    ::chmod(there.c_str(), 0755);
    const fs::path file = there / "a" / "b" / "vetrink.ini";
    makeFoldersFor(QString::fromStdString(file.string()));
    ASSERT_TRUE(fs::is_directory(file.parent_path()));
    EXPECT_FALSE(fs::exists(file));
    const auto mode = [](const fs::path& path) {
        struct stat status { };
        ::stat(path.c_str(), &status);
        return status.st_mode & 07777;
    };
    EXPECT_EQ(mode(there / "a"), 0700u);
    EXPECT_EQ(mode(there / "a" / "b"), 0700u);
    EXPECT_EQ(mode(there), 0755u);

    // Beside the program nothing is made, even where the folder is gone.
    setProgramDirectoryForTesting(QString::fromStdString((scratch.path() / "gone").string()));
    makeSettingsFolder();
    EXPECT_FALSE(fs::exists(scratch.path() / "gone"));
    setProgramDirectoryForTesting({});
}

} // namespace
