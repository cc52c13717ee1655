#include "system/ProgramPaths.h"

#include "ReadToEnd.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <QString>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "vetrink-paths-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        // The temporary directory may itself be reached through a link; resolving it here lets
        // later string comparisons match the resolved path a started program reports.
        m_path = fs::canonical(pattern);
    }
    ~ScratchDirectory()
    {
        // With an error code remove_all reports failure without throwing a filesystem error, which
        // would end the process if it left a destructor.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// What the shell command prints on its standard output.
std::string outputOf(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "<popen failed>";
    const std::string output = readToEnd(::fileno(pipe));
    ::pclose(pipe);
    return output;
}

// Runs `program` with `argument` in the working directory `workingDirectory`; returns its output.
std::string run(const fs::path& workingDirectory, const fs::path& program, const char* argument)
{
    return outputOf(
        "cd '" + workingDirectory.string() + "' && '" + program.string() + "' " + argument);
}

TEST(ProgramPaths, IsTheDirectoryOfThisProgram)
{
    setProgramDirectoryForTesting({});
    setSettingsPlaceForTesting(SettingsPlace::BesideProgram);
    const std::string expected = directoryWithSlash(fs::canonical("/proc/self/exe"));
    EXPECT_EQ(programDirectory().native(), expected);
    EXPECT_EQ(settingsFilePath().native(), expected + "vetrink.ini");
    setSettingsPlaceForTesting(std::nullopt);
}

// "café" in Latin-1: a folder name that is not UTF-8, which any Linux user can make.
const std::string kLatin1Cafe = "caf\xE9";

struct ProbeRow {
    const char* name;
    bool throughLink;
    const char* argument;
    std::string folder = "programs"; // of the copy
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type.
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
    const fs::path programs = scratch.path() / GetParam().folder;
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
        ProbeRow{"link with application", true, "app"},
        ProbeRow{"copy in a folder not UTF-8", false, "", kLatin1Cafe},
        ProbeRow{"link with application to a folder not UTF-8", true, "app", kLatin1Cafe},
        ProbeRow{"copy in a UTF-8 folder", false, "app", "kaviare\xC5\x88"}));

TEST(ProgramPaths, TestHookReplacesTheDirectory)
{
    setProgramDirectoryForTesting("/some/place");
    EXPECT_EQ(programDirectory().native(), "/some/place/");
    EXPECT_EQ(settingsFilePath().native(), "/some/place/vetrink.ini");
    setProgramDirectoryForTesting("/other/");
    EXPECT_EQ(settingsFilePath().native(), "/other/vetrink.ini");

    setProgramDirectoryForTesting({});
    EXPECT_EQ(programDirectory().native(), directoryWithSlash(fs::canonical("/proc/self/exe")));
}

// One environment and the path it must give; an empty expected path means no settings file can be
// placed.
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
    EXPECT_EQ(userSettingsFilePath(row.xdgConfigHome, row.home).native(), row.expected);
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
        UserPathRow{"no absolute folder at all", "cfg", "home", ""},
        UserPathRow{"config home not UTF-8", "/home/u/caf\xE9", "/home/u",
            "/home/u/caf\xE9/vetrink/vetrink.ini"},
        UserPathRow{
            "home not UTF-8", "", "/home/caf\xE9", "/home/caf\xE9/.config/vetrink/vetrink.ini"}));

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnvironment {
public:
    // A null value removes the variable. Only the name's pointer is kept, so the name must outlive
    // this object.
    ScopedEnvironment(const char* name, const char* value)
        : m_name(name)
    {
        // The old value is copied because setenv may invalidate the pointer getenv returned.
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
    // Empty means the variable was unset, which differs from being set to an empty string.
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
        EXPECT_EQ(settingsFilePath().native(), "/elsewhere/cfg/vetrink/vetrink.ini");
    }
    {
        const ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
        const ScopedEnvironment home("HOME", "/home/u");
        EXPECT_EQ(settingsFilePath().native(), "/home/u/.config/vetrink/vetrink.ini");
    }
    {
        // The environment's bytes as they are, not turned into text and back.
        const ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
        const ScopedEnvironment home("HOME", "/home/caf\xE9");
        EXPECT_EQ(settingsFilePath().native(), "/home/caf\xE9/.config/vetrink/vetrink.ini");
    }
    {
        // Without a usable $HOME the password database's home folder serves.
        const ScopedEnvironment config("XDG_CONFIG_HOME", "relative");
        const ScopedEnvironment home("HOME", nullptr);
        const std::string path = settingsFilePath().native();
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
    makeFoldersFor(file);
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
}

// ---- The real program in a folder of any name, under any locale ------------------------------

// The environment the program runs in: its own home and runtime folder, the offscreen platform
// and `locale`, with the test's own locales (ProgramPaths_test.cmake) on LOCPATH. The runtime
// folder's name is UTF-8: Qt's own use of it takes file names as UTF-8 text.
std::vector<std::string> programEnvironment(
    const std::string& locale, const fs::path& home, const fs::path& runtime)
{
    return {"PATH=/usr/bin:/bin", "HOME=" + home.native(), "XDG_RUNTIME_DIR=" + runtime.native(),
        "QT_QPA_PLATFORM=offscreen", "LC_ALL=" + locale, "LANG=" + locale,
        std::string("LOCPATH=") + VETRINK_TEST_LOCALES, "TZ=UTC"};
}

// The character set `locale` has for a program started with that environment, so that a locale
// that failed to be made cannot pass for one that works.
std::string charmapOf(const std::string& locale)
{
    std::string command = "env -i ";
    for (const std::string& entry : programEnvironment(locale, "/", "/"))
        command += "'" + entry + "' ";
    return outputOf(command + "locale charmap 2>&1");
}

// Whether the process has its handler for SIGTERM in place (/proc/PID/status, SigCgt).
bool catchesSigterm(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("SigCgt:"))
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

struct ProgramRun {
    int exitCode = -1; // 100 + the signal for a program killed by one
    std::string errors;
};

// Starts `folder`/vetrink in `folder`, ends it with SIGTERM as soon as it handles the signal (as
// the end of a desktop session does) and gives how it ended and what it wrote to standard error.
ProgramRun runAndEnd(const fs::path& folder, const std::vector<std::string>& environment)
{
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0)
        return {};
    const std::string program = (folder / "vetrink").native();
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>("vetrink"), nullptr};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0 || ::dup2(errors[1], STDERR_FILENO) < 0)
            ::_exit(126);
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    ::close(errors[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    bool ended = false;
    while (!catchesSigterm(pid) && std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended)
        ::kill(pid, SIGTERM);
    ProgramRun run;
    run.errors = readToEnd(errors[0]);
    ::close(errors[0]);
    if (!ended)
        ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    return run;
}

// A path as the error box and the standard error stream show it: as text, each byte that is not
// part of UTF-8 shown as U+FFFD, whatever the locale.
std::string shownAsText(const std::string& path)
{
    return QString::fromUtf8(path).toStdString();
}

struct LocaleRow {
    const char* locale;
    const char* charmap; // what `locale charmap` says for it
};

struct FolderRow {
    const char* name;
    std::string folder;
    bool oversized; // a settings file over the bound, which the end cannot write and reports
};

class RealProgramTest : public testing::TestWithParam<std::tuple<LocaleRow, FolderRow>> { };

// The program and its settings file in a folder of any name a user can make, under each locale:
// beside the program, or in a home of that name in a per-user build. It reads the file (Lines
// 0x1A, Case 0) and writes it back in its own form when it ends, and where it cannot, the end's
// error names the file byte for byte as under a UTF-8 locale.
TEST_P(RealProgramTest, FindsItsSettingsFileWhereverItLies)
{
    const auto& [locale, row] = GetParam();
    ScratchDirectory scratch;
    const fs::path named = scratch.path() / row.folder;
    const fs::path folder = named / "program";
    const fs::path home = named / "home";
    const fs::path runtime = scratch.path() / "runtime";
    for (const fs::path& made : {folder, home, runtime})
        fs::create_directories(made);
    ::chmod(runtime.c_str(), 0700);
    ASSERT_EQ(charmapOf(locale.locale), std::string(locale.charmap) + "\n");

    fs::copy_file(VETRINK_BIN_DIR "/vetrink", folder / "vetrink");
    // "Čaj" in code page 1250.
    writeBytes(folder / "slovnik.sk",
        "\xC8"
        "aj\r\n");
#ifdef VETRINK_USER_SETTINGS
    const fs::path ini = home / ".config/vetrink/vetrink.ini";
    fs::create_directories(ini.parent_path());
#else
    const fs::path ini = folder / "vetrink.ini";
#endif
    std::string before = "[Settings]\r\nLines=0x1A\r\nCase=0\r\n";
    if (row.oversized)
        before += ";" + std::string(1 << 20, 'x') + "\r\n";
    writeBytes(ini, before);

    const ProgramRun run = runAndEnd(folder, programEnvironment(locale.locale, home, runtime));

    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::string unable = "Unable to write to " + shownAsText(ini.native()) + ".\n";
    // Nothing else is said: no warning of Qt's about the locale either.
    if (row.oversized) {
        EXPECT_TRUE(readBytes(ini) == before);
        EXPECT_EQ(run.errors, unable);
    } else {
        EXPECT_EQ(readBytes(ini), "[Settings]\r\nLines=26\r\nCase=0\r\n");
        EXPECT_EQ(run.errors, "");
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Locales, RealProgramTest, testing::Combine(
    testing::Values(LocaleRow{"C", "ANSI_X3.4-1968"}, LocaleRow{"C.UTF-8", "UTF-8"},
        LocaleRow{"sk_SK.UTF-8", "UTF-8"}, LocaleRow{"sk_SK.ISO-8859-2", "ISO-8859-2"}),
    testing::Values(FolderRow{"Latin1Folder", kLatin1Cafe, false},
        FolderRow{"Latin1FolderUnwritable", kLatin1Cafe, true},
        FolderRow{"Utf8FolderUnwritable", "kaviare\xC5\x88", true},
        // Any byte but '/' and NUL may stand in a name.
        FolderRow{"OddBytesFolder", "-x new\nline 'q' \"q\" \\ $HOME \x01\x7F\xFF", false})),
    [](const testing::TestParamInfo<RealProgramTest::ParamType>& info) {
        std::string name = std::string(std::get<0>(info.param).locale) + "_"
            + std::get<1>(info.param).name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });
// clang-format on

} // namespace
