#include "system/ProfileFile.h"

#include "core/IoError.h"
#include "system/SettingsFile.h"

#include "ReadToEnd.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The account a privileged test run drops to, so that file permissions apply again.
constexpr uid_t kNobody = 65534;

class ScratchDirectory {
public:
    ScratchDirectory()
    {
        std::string pattern = (fs::temp_directory_path() / "vetrink-ini-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
        fs::permissions(m_path, fs::perms(0755));
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path m_path;
};

TIniFile iniAt(const std::string& path)
{
    return TIniFile(path);
}

mode_t modeOf(const std::string& path)
{
    struct stat info { };
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Runs `body` in a child process (as an unprivileged account when the test runs as root) and
// returns its exit code; the child's changes to the files are what the caller then inspects.
int inChild(bool dropPrivileges, const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (dropPrivileges && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(90);
        }
        int code = 91;
        try {
            code = body();
        } catch (...) { }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// A process beside the test, running `body`. The two meet through pipes: the child's ready()
// wakes the test's awaitReady(), and the test's release() (or the companion's end) wakes the
// child's awaitRelease().
class Companion {
public:
    explicit Companion(const std::function<int(Companion&)>& body)
    {
        // A child that has already ended must not end the test through its closed pipe.
        std::signal(SIGPIPE, SIG_IGN);
        if (::pipe(m_toTest) != 0 || ::pipe(m_toChild) != 0)
            throw std::runtime_error("pipe failed");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_toTest[0]);
            ::close(m_toChild[1]);
            int code = 91;
            try {
                code = body(*this);
            } catch (...) { }
            ::_exit(code);
        }
        ::close(m_toTest[1]);
        ::close(m_toChild[0]);
    }
    ~Companion()
    {
        if (m_pid > 0)
            finish();
        ::close(m_toTest[0]);
    }
    Companion(const Companion&) = delete;
    Companion& operator=(const Companion&) = delete;

    // In the child.
    void ready()
    {
        const char byte = 1;
        if (::write(m_toTest[1], &byte, 1) != 1)
            ::_exit(94);
    }
    void awaitRelease()
    {
        char byte = 0;
        while (::read(m_toChild[0], &byte, 1) < 0 && errno == EINTR) { }
    }

    // In the test.
    bool awaitReady()
    {
        char byte = 0;
        return ::read(m_toTest[0], &byte, 1) == 1;
    }
    // A byte, not only the end of the pipe: a companion forked later holds a copy of its end.
    void release()
    {
        if (m_toChild[1] < 0)
            return;
        const char byte = 1;
        (void)!::write(m_toChild[1], &byte, 1);
        ::close(m_toChild[1]);
        m_toChild[1] = -1;
    }
    // The child's exit code, or 100 and its signal.
    int finish()
    {
        release();
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    }

private:
    int m_toTest[2]{-1, -1};
    int m_toChild[2]{-1, -1};
    pid_t m_pid = -1;
};

// Exit codes of a write in a child.
constexpr int kWritten = 0;
constexpr int kRefusedWithPath = 1;
constexpr int kRefusedOtherwise = 2;

int writeLines(const std::string& path, std::int32_t lines)
{
    try {
        iniAt(path).WriteInteger("Settings", "Lines", lines);
        return kWritten;
    } catch (const IoError& error) {
        return error.what() == "Unable to write to " + path ? kRefusedWithPath : kRefusedOtherwise;
    }
}

// ---- Reading ---------------------------------------------------------------------------------

struct ValueRow {
    std::string stored;
    std::int32_t lines;
    bool upperCase;
};

void PrintTo(const ValueRow& row, std::ostream* out)
{
    *out << '"' << row.stored << '"';
}

class StoredValueTest : public testing::TestWithParam<ValueRow> { };

// The same text stored under both keys, read as the settings read them: "Lines" as an integer with
// the default 10, "Case" as a boolean with the default true.
TEST_P(StoredValueTest, ReadsLikeTheSettings)
{
    const ValueRow& row = GetParam();
    ScratchDirectory dir;
    const std::string path = dir.file("vetrink.ini");
    writeBytes(path, "[Settings]\r\nLines=" + row.stored + "\r\nCase=" + row.stored + "\r\n");
    const TIniFile ini = iniAt(path);
    EXPECT_EQ(ini.ReadInteger("Settings", "Lines", 10), row.lines);
    EXPECT_EQ(ini.ReadBool("Settings", "Case", true), row.upperCase);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, StoredValueTest, testing::Values(
    ValueRow{"0x1A", 26, true}, ValueRow{"$1a", 26, true}, ValueRow{"X1A", 26, true},
    ValueRow{"+7", 7, true}, ValueRow{"007", 7, true}, ValueRow{"-3", -3, true},
    ValueRow{"-2147483648", INT32_MIN, true},
    ValueRow{"", 10, true}, ValueRow{"12abc", 10, true}, ValueRow{"1.5", 10, true},
    ValueRow{"-$10", 10, true}, ValueRow{"0x", 10, true}, ValueRow{"2147483648", 10, true},
    ValueRow{"0", 0, false}, ValueRow{"0x0", 0, false}, ValueRow{"1", 1, true},
    ValueRow{"2", 2, true}, ValueRow{"-1", -1, true}, ValueRow{"false", 10, true},
    // Blanks around a value are not part of it.
    ValueRow{"  0x1A\t", 26, true}, ValueRow{" 0 ", 0, false},
    // "Case=0" followed by CR CR LF: the CR ends the line, as the Windows profile functions read
    // it (Wine 8.0's GetPrivateProfileIntA gives 0, GetPrivateProfileStringA "0").
    ValueRow{"0\r", 0, false}, ValueRow{"7\r\r", 7, true},
    // VT, FF and the DOS end-of-file mark are blanks there too.
    ValueRow{"0\v\f\x1A", 0, false}));
// clang-format on

struct ReadRow {
    const char* name;
    std::string content;
    std::string expected; // of ReadString("Settings", "Lines", "default")
};

void PrintTo(const ReadRow& row, std::ostream* out)
{
    *out << row.name;
}

class ReadStringTest : public testing::TestWithParam<ReadRow> { };

TEST_P(ReadStringTest, FindsTheKey)
{
    ScratchDirectory dir;
    const std::string path = dir.file("vetrink.ini");
    writeBytes(path, GetParam().content);
    EXPECT_EQ(iniAt(path).ReadString("Settings", "Lines", "default"), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, ReadStringTest, testing::Values(
    ReadRow{"crlf", "[Settings]\r\nLines=12\r\n", "12"},
    ReadRow{"lf", "[Settings]\nLines=12\n", "12"},
    ReadRow{"no final line end", "[Settings]\nLines=12", "12"},
    ReadRow{"names in other case", "[SETTINGS]\r\nlInEs=12\r\n", "12"},
    ReadRow{"blanks around names", "  [ Settings ]  \r\n\t Lines \t= 12 \r\n", "12"},
    ReadRow{"value with inner blanks and equals", "[Settings]\r\nLines= a = b \r\n", "a = b"},
    ReadRow{"empty value", "[Settings]\r\nLines=\r\n", ""},
    ReadRow{"first of two keys", "[Settings]\r\nLines=1\r\nLines=2\r\n", "1"},
    ReadRow{"first of two sections", "[Settings]\r\nCase=0\r\n[settings]\r\nLines=2\r\n", "default"},
    ReadRow{"key of another section", "[Other]\r\nLines=5\r\n[Settings]\r\nCase=0\r\n", "default"},
    ReadRow{"key before any section", "Lines=5\r\n[Settings]\r\n", "default"},
    ReadRow{"commented key", "[Settings]\r\n;Lines=5\r\n  # Lines=6\r\n", "default"},
    ReadRow{"a longer section name", "[Settings2]\r\nLines=5\r\n", "default"},
    ReadRow{"a longer key name", "[Settings]\r\nLines2=5\r\n", "default"},
    ReadRow{"empty file", "", "default"},
    ReadRow{"code page bytes kept", "[Settings]\r\nLines=\x9Ailt \xE1\r\n", "\x9Ailt \xE1"},
    // Line ends as Wine 8.0's GetPrivateProfileStringA reads them: a CR alone ends a line too.
    ReadRow{"CR CR LF", "[Settings]\r\nLines=12\r\r\n", "12"},
    ReadRow{"CR alone", "[Settings]\rLines=12\rCase=0\r", "12"},
    ReadRow{"a CR inside a value ends it", "[Settings]\r\nLines=1\r2\r\n", "1"},
    ReadRow{"a CR before the equals sign ends the name's line", "[Settings]\r\nLines\r=12\r\n",
        "default"},
    ReadRow{"a CR behind the equals sign leaves the value empty", "[Settings]\r\nLines=\r 12\r\n",
        ""}));
// clang-format on

TEST(ProfileFileRead, MissingOrUnreadableFileGivesDefaults)
{
    ScratchDirectory dir;
    fs::create_directory(dir.path() / "a directory");
    // A FIFO would hold up a plain open until something writes to it.
    ASSERT_EQ(::mkfifo(dir.file("a fifo").c_str(), 0644), 0);
    for (const std::string& path : {dir.file("missing.ini"), dir.file("a directory"),
             dir.file("a fifo"), dir.file("missing-dir/vetrink.ini")}) {
        const TIniFile ini = iniAt(path);
        EXPECT_EQ(ini.ReadString("Settings", "Lines", "x"), "x") << path;
        EXPECT_EQ(ini.ReadInteger("Settings", "Lines", 10), 10) << path;
        EXPECT_TRUE(ini.ReadBool("Settings", "Case", true)) << path;
        EXPECT_FALSE(ini.ReadBool("Settings", "Case", false)) << path;
    }
}

TEST(ProfileFileRead, ReadsTheFileAnewEachTime)
{
    ScratchDirectory dir;
    const std::string path = dir.file("vetrink.ini");
    const TIniFile ini = iniAt(path);
    writeBytes(path, "[Settings]\nLines=1\n");
    EXPECT_EQ(ini.ReadInteger("Settings", "Lines", 10), 1);
    writeBytes(path, "[Settings]\nLines=2\n");
    EXPECT_EQ(ini.ReadInteger("Settings", "Lines", 10), 2);
}

// ---- Writing ---------------------------------------------------------------------------------

TEST(ProfileFileWrite, CreatesTheThreeLineFile)
{
    ScratchDirectory dir;
    const std::string path = dir.file("vetrink.ini");
    TIniFile ini = iniAt(path);
    ini.WriteInteger("Settings", "Lines", 10);
    ini.WriteBool("Settings", "Case", true);
    EXPECT_EQ(readBytes(path), "[Settings]\r\nLines=10\r\nCase=1\r\n");
    EXPECT_EQ(
        modeOf(path), 0666 & ~[] {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            return mask;
        }());
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"vetrink.ini"});
}

struct WriteRow {
    const char* name;
    std::string before;
    std::int32_t lines;
    bool upperCase;
    std::string after;
};

void PrintTo(const WriteRow& row, std::ostream* out)
{
    *out << row.name;
}

class WriteTest : public testing::TestWithParam<WriteRow> { };

// Writes "Lines" and then "Case", as the program does when it ends: one key at a time, and both
// with one change of the file, which must give the same bytes.
TEST_P(WriteTest, ChangesOnlyTheTwoKeys)
{
    const WriteRow& row = GetParam();
    ScratchDirectory dir;
    const std::string path = dir.file("vetrink.ini");
    writeBytes(path, row.before);
    TIniFile ini = iniAt(path);
    ini.WriteValues(
        "Settings", {{"Lines", std::to_string(row.lines)}, {"Case", row.upperCase ? "1" : "0"}});
    EXPECT_EQ(readBytes(path), row.after);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"vetrink.ini"});

    writeBytes(path, row.before);
    ini.WriteInteger("Settings", "Lines", row.lines);
    ini.WriteBool("Settings", "Case", row.upperCase);
    EXPECT_EQ(readBytes(path), row.after);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, WriteTest, testing::Values(
    WriteRow{"empty file", "", 10, true, "[Settings]\r\nLines=10\r\nCase=1\r\n"},
    WriteRow{"rewritten in the written form",
        "[Settings]\r\nLines=0x1A\r\nCase=2\r\n", 26, true,
        "[Settings]\r\nLines=26\r\nCase=1\r\n"},
    WriteRow{"signed values", "[Settings]\r\nLines=1\r\nCase=1\r\n", -3, false,
        "[Settings]\r\nLines=-3\r\nCase=0\r\n"},
    WriteRow{"lowest value", "[Settings]\r\nLines=1\r\nCase=1\r\n", INT32_MIN, true,
        "[Settings]\r\nLines=-2147483648\r\nCase=1\r\n"},
    WriteRow{"other lines kept byte for byte",
        "; vetrink\r\n\r\n[Before]\r\nLines = 3\r\n\r\n[ settings ]\r\n  LINES = 0x1A \r\n"
        "; note\r\nWords=\xE1\xE4 \r\ncase=2\n\r\n[After]\nCase=7\n",
        26, true,
        "; vetrink\r\n\r\n[Before]\r\nLines = 3\r\n\r\n[ settings ]\r\nLines=26\r\n"
        "; note\r\nWords=\xE1\xE4 \r\nCase=1\n\r\n[After]\nCase=7\n"},
    WriteRow{"new keys after the section's last key",
        "[Settings]\nOther=1\n; trailing comment\n\n[Next]\nLines=4\n", 12, true,
        "[Settings]\nOther=1\nLines=12\nCase=1\n; trailing comment\n\n[Next]\nLines=4\n"},
    WriteRow{"new keys in a section without keys",
        "[Settings]\r\n\r\n[Next]\r\n", 12, false,
        "[Settings]\r\nLines=12\r\nCase=0\r\n\r\n[Next]\r\n"},
    WriteRow{"new key behind a last line without line end",
        "[Settings]\nLines=5", 6, true, "[Settings]\nLines=6\nCase=1\n"},
    WriteRow{"new section at the end of the file",
        "[Other]\nA=1\n\n", 10, true, "[Other]\nA=1\n\n[Settings]\nLines=10\nCase=1\n"},
    WriteRow{"new section behind a last line without line end",
        "[Other]\r\nA=1", 10, true, "[Other]\r\nA=1\r\n[Settings]\r\nLines=10\r\nCase=1\r\n"},
    WriteRow{"only the first of two sections",
        "[Settings]\nCase=0\n[Settings]\nLines=3\n", 4, true,
        "[Settings]\nCase=1\nLines=4\n[Settings]\nLines=3\n"},
    // A CR alone is a line end, as the Windows profile functions read it.
    WriteRow{"a last line ending in CR keeps it as its line end",
        "[Settings]\nLines=5\nMine=a\r", 6, true, "[Settings]\nLines=6\nMine=a\rCase=1\n"},
    WriteRow{"Case=0 with CR CR LF keeps its line ends",
        "[Settings]\r\nLines=5\r\nCase=0\r\r\n", 5, false,
        "[Settings]\r\nLines=5\r\nCase=0\r\r\n"},
    // A new line taking a lone CR as its end would join an empty line behind it into CR LF.
    WriteRow{"a new key before an empty line, in a file of CR line ends",
        "[Settings]\rOther=1\n\n[Next]\r", 4, true,
        "[Settings]\rOther=1\nLines=4\r\nCase=1\r\n\n[Next]\r"},
    WriteRow{"a changed key keeps its CR line end",
        "[Settings]\rLines=5\rCase=1\r", 6, false, "[Settings]\rLines=6\rCase=0\r"},
    WriteRow{"a commented key is not the key",
        "[Settings]\n;Lines=3\n", 4, true, "[Settings]\nLines=4\nCase=1\n;Lines=3\n"},
    // What an in-place rewrite killed before its cut leaves: a tab and spaces at the very end.
    WriteRow{"padding behind the last line end goes",
        "[Settings]\r\nLines=5\r\nCase=0\r\n\t      ", 6, true,
        "[Settings]\r\nLines=6\r\nCase=1\r\n"},
    WriteRow{"padding on a last line without line end goes",
        "[Settings]\nCase=0\nLines=-2147483647\t  ", 6, true, "[Settings]\nCase=1\nLines=6"},
    WriteRow{"padding of one byte goes", "[Settings]\nLines=5\nCase=1\n\t", 5, true,
        "[Settings]\nLines=5\nCase=1\n"},
    WriteRow{"blank lines and blanks of the file's own stay",
        "[Settings]\r\nLines=5\r\n\r\n \r\n\t\r\n  ", 6, true,
        "[Settings]\r\nLines=6\r\nCase=1\r\n\r\n \r\n\t\r\n  "}));
// clang-format on

TEST(ProfileFileWrite, KeepsPermissionsAndWritesThroughLinks)
{
    ScratchDirectory dir;
    const std::string target = dir.file("real.ini");
    const std::string link = dir.file("vetrink.ini");
    writeBytes(target, "[Settings]\nLines=1\n");
    fs::permissions(target, fs::perms(0640));
    fs::create_symlink("real.ini", link);

    iniAt(link).WriteInteger("Settings", "Lines", 2);

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readBytes(target), "[Settings]\nLines=2\n");
    EXPECT_EQ(modeOf(target), 0640u);
}

struct DanglingRow {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links; // name and target; the first is read
    std::string target; // the file the write makes
};

void PrintTo(const DanglingRow& row, std::ostream* out)
{
    *out << row.name;
}

class DanglingLinkTest : public testing::TestWithParam<DanglingRow> { };

// A link the user made to a file that is not there yet is the user's way of keeping the settings
// elsewhere: the save makes the file where the link leads and keeps the link.
TEST_P(DanglingLinkTest, TheSaveMakesTheTargetAndKeepsTheLink)
{
    const DanglingRow& row = GetParam();
    ScratchDirectory dir;
    fs::create_directory(dir.path() / "elsewhere");
    for (const auto& [name, target] : row.links)
        fs::create_symlink(target, dir.path() / name);
    const std::string link = dir.file(row.links.front().first);
    EXPECT_EQ(readSettings(link), SettingsPair{});

    writeSettings(link, {12, false});

    for (const auto& [name, target] : row.links)
        EXPECT_TRUE(fs::is_symlink(dir.path() / name)) << name;
    EXPECT_EQ(readBytes(dir.file(row.target)), "[Settings]\r\nLines=12\r\nCase=0\r\n");
    EXPECT_EQ(readSettings(link), (SettingsPair{12, false}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Links, DanglingLinkTest, testing::Values(
    DanglingRow{"relative", {{"vetrink.ini", "real.ini"}}, "real.ini"},
    DanglingRow{"into another folder", {{"vetrink.ini", "elsewhere/real.ini"}},
        "elsewhere/real.ini"},
    DanglingRow{"through a second link", {{"vetrink.ini", "second"}, {"second", "elsewhere/x.ini"}},
        "elsewhere/x.ini"}));
// clang-format on

struct RefusedRow {
    const char* name;
    std::string relativePath;
    int code;
};

void PrintTo(const RefusedRow& row, std::ostream* out)
{
    *out << row.name;
}

class RefusedWriteTest : public testing::TestWithParam<RefusedRow> { };

TEST_P(RefusedWriteTest, RaisesUnableToWriteWithTheFullPath)
{
    ScratchDirectory dir;
    writeBytes(dir.file("plain"), "not a directory");
    fs::create_directories(dir.path() / "vetrink.ini");
    ASSERT_EQ(::mkfifo(dir.file("fifo.ini").c_str(), 0644), 0);
    const std::string path = dir.file(GetParam().relativePath);
    try {
        iniAt(path).WriteInteger("Settings", "Lines", 10);
        FAIL() << "the write succeeded";
    } catch (const IoError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
        EXPECT_EQ(error.code(), GetParam().code);
    }
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "plain"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "vetrink.ini"));
}

INSTANTIATE_TEST_SUITE_P(Paths, RefusedWriteTest,
    testing::Values(RefusedRow{"missing directory", "missing/vetrink.ini", ENOENT},
        RefusedRow{"parent is a file", "plain/vetrink.ini", ENOTDIR},
        RefusedRow{"path is a directory", "vetrink.ini", EISDIR},
        RefusedRow{"path is a FIFO", "fifo.ini", EINVAL}));

// A program that could not find its own folder has no settings file: nothing is read, and
// nothing is written or locked in the working folder.
TEST(ProfileFileWrite, AnEmptyNameIsNoFileInTheWorkingFolder)
{
    ScratchDirectory dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    writeBytes("vetrink.ini", "[Settings]\r\nLines=5\r\n");
    EXPECT_EQ(readSettings(""), SettingsPair{});
    EXPECT_THROW(writeSettings("", {7, true}), IoError);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"vetrink.ini"});
    fs::current_path(before);
}

TEST(ProfileFileWrite, ReportsTheAbsolutePathOfARelativeName)
{
    try {
        TIniFile("no-such-directory-here/vetrink.ini").WriteInteger("Settings", "Lines", 1);
        FAIL() << "the write succeeded";
    } catch (const IoError& error) {
        EXPECT_EQ(std::string(error.what()),
            "Unable to write to "
                + (fs::current_path() / "no-such-directory-here/vetrink.ini").string());
    }
}

// A settings file of the bound is read and written; one byte over it is neither: every key reads
// as its default and a write is refused with the path, the file left byte for byte. A write that
// would take a file over the bound is refused too.
TEST(ProfileFileBound, AFileOverTheBoundIsNeitherReadNorWritten)
{
    static_assert(kMaxProfileFileSize == 1024 * 1024);
    const std::string pair = "[Settings]\r\nLines=5\r\nCase=0\r\n";
    const auto ofSize = [&](std::size_t size) {
        return pair + ";" + std::string(size - pair.size() - 3, 'x') + "\r\n";
    };
    struct Row {
        const char* name;
        std::size_t size;
        std::int32_t written;
        bool read;
        bool refused;
    };
    for (const Row& row : {Row{"at the bound", kMaxProfileFileSize, 7, true, false},
             Row{"one byte over the bound", kMaxProfileFileSize + 1, 7, false, true},
             Row{"at the bound, growing past it", kMaxProfileFileSize, -2147483647, true, true}}) {
        SCOPED_TRACE(row.name);
        ScratchDirectory dir;
        const std::string path = dir.file("vetrink.ini");
        const std::string original = ofSize(row.size);
        ASSERT_EQ(original.size(), row.size);
        writeBytes(path, original);

        const TIniFile ini = iniAt(path);
        EXPECT_EQ(ini.ReadInteger("Settings", "Lines", 10), row.read ? 5 : 10);
        EXPECT_EQ(ini.ReadBool("Settings", "Case", true), !row.read);
        try {
            iniAt(path).WriteInteger("Settings", "Lines", row.written);
            EXPECT_FALSE(row.refused) << "the write succeeded";
            EXPECT_EQ(readBytes(path),
                withProfileValue(original, "Settings", "Lines", std::to_string(row.written)));
        } catch (const IoError& error) {
            EXPECT_TRUE(row.refused) << error.what();
            EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
            EXPECT_EQ(error.code(), EFBIG);
            EXPECT_TRUE(readBytes(path) == original) << "the file changed";
        }
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"vetrink.ini"});
    }
}

// A directory that takes no new file, holding a file that may be written. As root, permission
// bits bind nobody, so the write runs in a child under an unprivileged account that owns the file
// but not the directory.
class ReadOnlyDirectoryTest : public testing::Test {
protected:
    void stage(bool fileWritable)
    {
        writeBytes(path, "; kept\r\n[Settings]\r\nLines=5\r\nCase=0\r\n");
        if (::geteuid() == 0) {
            if (fileWritable) {
                ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
            }
            fs::permissions(path, fs::perms(0644));
        } else {
            fs::permissions(path, fs::perms(fileWritable ? 0644 : 0444));
            fs::permissions(dir.path(), fs::perms(0555));
        }
        ::stat(path.c_str(), &before);
    }

    ScratchDirectory dir;
    std::string path = dir.file("vetrink.ini");
    struct stat before { };
};

TEST_F(ReadOnlyDirectoryTest, WritableFileIsRewrittenInPlace)
{
    stage(true);
    // Longer and then shorter than before: the file grows and is cut back.
    EXPECT_EQ(inChild(true, [&] { return writeLines(path, -2147483647); }), kWritten);
    EXPECT_EQ(readBytes(path), "; kept\r\n[Settings]\r\nLines=-2147483647\r\nCase=0\r\n");
    EXPECT_EQ(inChild(true, [&] { return writeLines(path, 7); }), kWritten);
    EXPECT_EQ(readBytes(path), "; kept\r\n[Settings]\r\nLines=7\r\nCase=0\r\n");

    struct stat after { };
    ::stat(path.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"vetrink.ini"});
}

TEST_F(ReadOnlyDirectoryTest, NeitherWritableRaisesAndKeepsTheFile)
{
    stage(false);
    EXPECT_EQ(inChild(true, [&] { return writeLines(path, 7); }), kRefusedWithPath);
    EXPECT_EQ(readBytes(path), "; kept\r\n[Settings]\r\nLines=5\r\nCase=0\r\n");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"vetrink.ini"});
}

// A write that runs out of room, staged with a file-size limit in a child: the old content stays
// whole and no temporary file is left behind.
TEST(ProfileFileWrite, NoRoomLeavesTheOldFileWhole)
{
    ScratchDirectory dir;
    const std::string path = dir.file("vetrink.ini");
    const std::string original
        = "[Settings]\r\nLines=5\r\nCase=0\r\n" + std::string(600, ';') + "\r\n";
    writeBytes(path, original);

    const int result = inChild(false, [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 92;
        try {
            iniAt(path).WriteString("Settings", "Words", std::string(2000, 'w'));
            return kWritten;
        } catch (const IoError& error) {
            return error.what() == "Unable to write to " + path ? kRefusedWithPath
                                                                : kRefusedOtherwise;
        }
    });

    EXPECT_EQ(result, kRefusedWithPath);
    EXPECT_EQ(readBytes(path), original);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"vetrink.ini"});
}

// A read-only file in a folder the user may write: a rename could replace it, but the user may
// not change the file, so the write is refused and the file stays as it was.
TEST(ProfileFileWrite, FileTheUserMayNotWriteIsRefusedAndKept)
{
    ScratchDirectory dir;
    const std::string path = dir.file("vetrink.ini");
    const std::string original = "[Settings]\r\nLines=5\r\nCase=0\r\n";
    writeBytes(path, original);
    fs::permissions(path, fs::perms(0444));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
    }
    struct stat before { };
    ::stat(path.c_str(), &before);

    EXPECT_EQ(inChild(true,
                  [&] {
                      try {
                          iniAt(path).WriteInteger("Settings", "Lines", 7);
                          return kWritten;
                      } catch (const IoError& error) {
                          return error.what() == "Unable to write to " + path
                                  && error.code() == EACCES
                              ? kRefusedWithPath
                              : kRefusedOtherwise;
                      }
                  }),
        kRefusedWithPath);

    struct stat after { };
    ::stat(path.c_str(), &after);
    EXPECT_EQ(readBytes(path), original);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"vetrink.ini"});
}

// Root may write any file its permissions allow, a read-only one among them; the file keeps its
// mode.
TEST(ProfileFileWrite, RootWritesAReadOnlyFileAndKeepsItsMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may write a read-only file";
    ScratchDirectory dir;
    const std::string path = dir.file("vetrink.ini");
    writeBytes(path, "[Settings]\r\nLines=5\r\n");
    fs::permissions(path, fs::perms(0444));
    iniAt(path).WriteInteger("Settings", "Lines", 7);
    EXPECT_EQ(readBytes(path), "[Settings]\r\nLines=7\r\n");
    EXPECT_EQ(modeOf(path), 0444u);
}

// ---- Another user's file ---------------------------------------------------------------------

// Accounts and groups of the table below, by number: the kernel needs no entry in /etc/passwd.
constexpr uid_t kOwner = 61001;
constexpr uid_t kOtherUser = 61002;
constexpr gid_t kSharedGroup = 61101;
constexpr gid_t kOwnersGroup = 61102;
constexpr gid_t kOthersGroup = 61103;

struct Ids {
    uid_t user;
    gid_t group;
    std::vector<gid_t> groups; // supplementary
};

// Runs `body` in a child process with the given ids (the test runs as root) and gives its exit
// code and what it reported: the message of an error it raised, so that a failure shows it.
struct ChildRun {
    int code = -1;
    std::string message;
};

ChildRun asUser(const Ids& ids, const std::function<void()>& body)
{
    int report[2];
    if (::pipe(report) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        const auto say
            = [&](const std::string& text) { (void)!::write(report[1], text.data(), text.size()); };
        if (::setgroups(ids.groups.size(), ids.groups.data()) != 0 || ::setgid(ids.group) != 0
            || ::setuid(ids.user) != 0) {
            say(std::string("cannot take the ids: ") + std::strerror(errno));
            ::_exit(90);
        }
        try {
            body();
        } catch (const IoError& error) {
            say(std::string(error.what()) + " (" + std::strerror(error.code()) + ")");
            ::_exit(1);
        } catch (const std::exception& error) {
            say(error.what());
            ::_exit(2);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    ChildRun run;
    run.message = readToEnd(report[0]);
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    return run;
}

struct OwnerRow {
    const char* name;
    uid_t fileOwner;
    gid_t fileGroup;
    mode_t fileMode;
    gid_t folderGroup;
    mode_t folderMode;
    bool throughLink; // vetrink.ini a link to the file in a folder of its own
    Ids writer;
    bool replaced; // a new file (another inode) rather than the old one rewritten
};

void PrintTo(const OwnerRow& row, std::ostream* out)
{
    *out << row.name;
}

class OwnerGroupModeTest : public testing::TestWithParam<OwnerRow> { };

// Whoever writes and wherever the file lies, the save leaves the file's owner, group and mode as
// they were and every other key in place: a replace that could not keep them gives way to the
// rewrite in place.
TEST_P(OwnerGroupModeTest, TheSaveKeepsOwnerGroupModeAndOtherKeys)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can act as the users and groups of this table";
    const OwnerRow& row = GetParam();
    ScratchDirectory dir;
    const fs::path folder = dir.path() / "shared";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), 0, row.folderGroup), 0);
    ASSERT_EQ(::chmod(folder.c_str(), row.folderMode), 0);
    const std::string file = (folder / (row.throughLink ? "real.ini" : "vetrink.ini")).string();
    const std::string before = "; theirs\r\n[Settings]\r\nLines=5\r\nCase=0\r\nMine=keep\r\n";
    writeBytes(file, before);
    ASSERT_EQ(::chown(file.c_str(), row.fileOwner, row.fileGroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), row.fileMode), 0);
    std::string path = file;
    if (row.throughLink) {
        // The link lies in a folder of the writer's group, beside nothing else.
        const fs::path linkFolder = dir.path() / "mine";
        fs::create_directory(linkFolder);
        ASSERT_EQ(::chown(linkFolder.c_str(), 0, row.writer.group), 0);
        ASSERT_EQ(::chmod(linkFolder.c_str(), 02775), 0);
        path = (linkFolder / "vetrink.ini").string();
        fs::create_symlink(file, path);
    }
    struct stat old { };
    ASSERT_EQ(::stat(file.c_str(), &old), 0);

    const ChildRun run = asUser(row.writer, [&] { writeSettings(path, {12, true}); });

    ASSERT_EQ(run.code, 0) << run.message;
    struct stat now { };
    ASSERT_EQ(::stat(file.c_str(), &now), 0);
    EXPECT_EQ(now.st_uid, old.st_uid);
    EXPECT_EQ(now.st_gid, old.st_gid);
    EXPECT_EQ(now.st_mode & 07777, old.st_mode & 07777);
    EXPECT_EQ(now.st_ino != old.st_ino, row.replaced);
    EXPECT_EQ(readBytes(file), "; theirs\r\n[Settings]\r\nLines=12\r\nCase=1\r\nMine=keep\r\n");
    if (row.throughLink) {
        EXPECT_TRUE(fs::is_symlink(path));
    }
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(entry.path().filename().string().starts_with("vetrink.ini.new-"))
            << entry.path();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Writers, OwnerGroupModeTest, testing::Values(
    OwnerRow{"the owner, in the file's group", kOwner, kOwnersGroup, 0640, kOwnersGroup, 0775,
        false, {kOwner, kOwnersGroup, {}}, true},
    OwnerRow{"the owner, the file in another of its groups", kOwner, kSharedGroup, 0664,
        kSharedGroup, 0775, false, {kOwner, kOwnersGroup, {kSharedGroup}}, true},
    OwnerRow{"the owner, the file in a group it is not in", kOwner, kOthersGroup, 0604,
        kOwnersGroup, 0777, false, {kOwner, kOwnersGroup, {}}, false},
    OwnerRow{"the owner, in a set-group-ID folder of another group", kOwner, kOwnersGroup, 0644,
        kSharedGroup, 02777, false, {kOwner, kOwnersGroup, {}}, true},
    OwnerRow{"a member of the group, in a group-writable install folder", kOwner, kSharedGroup,
        0660, kSharedGroup, 02775, false, {kOtherUser, kOthersGroup, {kSharedGroup}}, false},
    OwnerRow{"a member of the group, through a link to the owner's file", kOwner, kSharedGroup,
        0660, kSharedGroup, 0770, true, {kOtherUser, kOthersGroup, {kSharedGroup}}, false},
    OwnerRow{"root, the file another user's", kOwner, kSharedGroup, 0660, kSharedGroup, 0755,
        false, {0, 0, {}}, true}));
// clang-format on

// The owner of the shared program folder of the table below.
constexpr uid_t kFolderOwner = 61003;

struct PlantedRow {
    const char* name;
    uid_t linkOwner;
    mode_t folderMode; // of the program folder, which holds the link
    uid_t folderOwner;
    bool followed;
};

void PrintTo(const PlantedRow& row, std::ostream* out)
{
    *out << row.name;
}

class PlantedLinkTest : public testing::TestWithParam<PlantedRow> { };

// vetrink.ini in a folder others may write to is a link to the user's own file (~/.profile). It
// is followed only as the kernel follows links in a shared folder: a link of the user's, of the
// folder's owner or of root. Any other is neither read (the defaults apply) nor written through
// (the save raises "Unable to write to"), and no lock file is made where it leads.
TEST_P(PlantedLinkTest, OnlyATrustedLinkIsFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can act as the users of this table";
    const PlantedRow& row = GetParam();
    ScratchDirectory dir;
    const fs::path home = dir.path() / "home";
    const fs::path program = dir.path() / "program";
    fs::create_directory(home);
    fs::create_directory(program);
    ASSERT_EQ(::chown(home.c_str(), kOwner, kOwnersGroup), 0);
    ASSERT_EQ(::chmod(home.c_str(), 0700), 0);
    ASSERT_EQ(::chown(program.c_str(), row.folderOwner, kSharedGroup), 0);
    ASSERT_EQ(::chmod(program.c_str(), row.folderMode), 0);
    const std::string profile = (home / ".profile").string();
    const std::string before = "export EDITOR=vi\n[Settings]\nLines=5\n";
    writeBytes(profile, before);
    ASSERT_EQ(::chown(profile.c_str(), kOwner, kOwnersGroup), 0);
    const std::string link = (program / "vetrink.ini").string();
    fs::create_symlink(profile, link);
    ASSERT_EQ(::lchown(link.c_str(), row.linkOwner, kSharedGroup), 0);

    const ChildRun run = asUser({kOwner, kOwnersGroup, {kSharedGroup}}, [&] {
        const SettingsPair read = readSettings(link);
        if (read.lines != (row.followed ? 5 : 10))
            throw std::runtime_error("read Lines=" + std::to_string(read.lines));
        writeSettings(link, {12, true});
    });

    EXPECT_TRUE(fs::is_symlink(link));
    if (row.followed) {
        EXPECT_EQ(run.code, 0) << run.message;
        EXPECT_EQ(readBytes(profile), "export EDITOR=vi\n[Settings]\nLines=12\nCase=1\n");
    } else {
        EXPECT_EQ(run.code, 1) << run.message;
        EXPECT_EQ(run.message, "Unable to write to " + link + " (Permission denied)");
        EXPECT_EQ(readBytes(profile), before);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(home))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{".profile"});
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Links, PlantedLinkTest, testing::Values(
    PlantedRow{"the user's own link", kOwner, 02775, kFolderOwner, true},
    PlantedRow{"the folder owner's link", kFolderOwner, 02775, kFolderOwner, true},
    PlantedRow{"root's link", 0, 02775, kFolderOwner, true},
    PlantedRow{"another member of the group's link", kOtherUser, 02775, kFolderOwner, false},
    PlantedRow{"another user's link in a sticky folder for all", kOtherUser, 01777, 0, false}));
// clang-format on

// A temporary file "<name>.new-XXXXXX" whose writer was killed goes with the next write; one
// whose writer still holds it, and names that only look alike, stay.
TEST(ProfileFileWrite, NextWriteRemovesTemporaryFilesWhoseWriterIsGone)
{
    ScratchDirectory dir;
    const std::string path = dir.file("vetrink.ini");
    writeBytes(path, "[Settings]\r\nLines=5\r\n");
    writeBytes(dir.file("vetrink.ini.new-AbC123"), "[Settings]\r\nLines=99\r\n");
    writeBytes(dir.file("vetrink.ini.new-zz9ZZ9"), "");
    for (const char* name : {"vetrink.ini.backup", "vetrink.ini.new-AbC1234",
             "vetrink.ini.new-Ab.123", "other.ini.new-AbC123"})
        writeBytes(dir.file(name), "kept");
    const std::string live = dir.file("vetrink.ini.new-Live00");
    writeBytes(live, "being written");
    Companion writer([&](Companion& self) {
        const int fd = ::open(live.c_str(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            return 1;
        self.ready();
        self.awaitRelease();
        return 0;
    });
    ASSERT_TRUE(writer.awaitReady());

    iniAt(path).WriteInteger("Settings", "Lines", 6);

    EXPECT_EQ(writer.finish(), 0);
    EXPECT_EQ(readBytes(path), "[Settings]\r\nLines=6\r\n");
    EXPECT_EQ(dir.entries(),
        (std::vector<std::string>{"other.ini.new-AbC123", "vetrink.ini", "vetrink.ini.backup",
            "vetrink.ini.new-Ab.123", "vetrink.ini.new-AbC1234", "vetrink.ini.new-Live00"}));
}

// ---- Two programs at once --------------------------------------------------------------------

// Saves a pair as the settings dialog does, with a pause between the two keys that lets another
// program in wherever the lock does not keep it out. Exit code 0 when the lock was had.
int savePair(const std::string& path, std::int32_t lines, bool upperCase,
    std::chrono::milliseconds pause = std::chrono::milliseconds(0))
{
    const TIniFileLock lock(path, TIniFileLock::Mode::Write);
    TIniFile ini = iniAt(path);
    ini.WriteInteger("Settings", "Lines", lines);
    std::this_thread::sleep_for(pause);
    ini.WriteBool("Settings", "Case", upperCase);
    return lock.held() ? 0 : 3;
}

// One program pauses between its two keys while the other saves both a little later: without the
// lock the file would end with "Lines" from the later and "Case" from the earlier.
TEST(ProfileFileLock, TwoSavesAtOnceLeaveOnePairWhole)
{
    using std::chrono::milliseconds;
    ScratchDirectory dir;
    const std::string path = dir.file("vetrink.ini");
    for (int round = 0; round < 4; ++round) {
        writeBytes(path, "[Settings]\r\nLines=1\r\nCase=1\r\n");
        const bool firstPauses = round % 2 == 0;
        Companion first([&](Companion& self) {
            self.awaitRelease();
            if (!firstPauses)
                std::this_thread::sleep_for(milliseconds(10));
            return savePair(path, 111, true, firstPauses ? milliseconds(60) : milliseconds(0));
        });
        Companion second([&](Companion& self) {
            self.awaitRelease();
            if (firstPauses)
                std::this_thread::sleep_for(milliseconds(10));
            return savePair(path, 222, false, firstPauses ? milliseconds(0) : milliseconds(60));
        });
        first.release();
        second.release();
        EXPECT_EQ(first.finish(), 0);
        EXPECT_EQ(second.finish(), 0);
        const std::string bytes = readBytes(path);
        EXPECT_TRUE(bytes == "[Settings]\r\nLines=111\r\nCase=1\r\n"
            || bytes == "[Settings]\r\nLines=222\r\nCase=0\r\n")
            << "round " << round << ": " << bytes;
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"vetrink.ini", "vetrink.ini.lock"}));
}

// The read at start-up waits for a save in progress, so it never sees one key of it alone.
TEST(ProfileFileLock, ReadAtStartWaitsForASaveInProgress)
{
    ScratchDirectory dir;
    const std::string path = dir.file("vetrink.ini");
    writeBytes(path, "[Settings]\r\nLines=1\r\nCase=1\r\n");
    Companion saver([&](Companion& self) {
        const TIniFileLock lock(path, TIniFileLock::Mode::Write);
        TIniFile ini = iniAt(path);
        ini.WriteInteger("Settings", "Lines", 111);
        self.ready();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ini.WriteBool("Settings", "Case", false);
        return lock.held() ? 0 : 3;
    });
    ASSERT_TRUE(saver.awaitReady());

    const TIniFileLock lock(path, TIniFileLock::Mode::Read);
    const TIniFile ini = iniAt(path);
    EXPECT_TRUE(lock.held());
    EXPECT_EQ(ini.ReadInteger("Settings", "Lines", 10), 111);
    EXPECT_FALSE(ini.ReadBool("Settings", "Case", true));
    EXPECT_EQ(saver.finish(), 0);
}

TEST(ProfileFileLock, ReadersShareTheLock)
{
    ScratchDirectory dir;
    const std::string path = dir.file("vetrink.ini");
    const TIniFileLock first(path, TIniFileLock::Mode::Read);
    const TIniFileLock second(path, TIniFileLock::Mode::Read, std::chrono::milliseconds(0));
    const TIniFileLock writer(path, TIniFileLock::Mode::Write, std::chrono::milliseconds(0));
    EXPECT_TRUE(first.held());
    EXPECT_TRUE(second.held());
    EXPECT_FALSE(writer.held());
}

// A program that holds the lock and never lets go delays a save by the lock's patience (a second
// for the settings dialog; less here), not for ever.
TEST(ProfileFileLock, ALockNotHadWithinItsPatienceIsNotWaitedFor)
{
    using std::chrono::milliseconds;
    static_assert(TIniFileLock::kPatience == std::chrono::seconds(1));
    ScratchDirectory dir;
    const std::string path = dir.file("vetrink.ini");
    Companion holder([&](Companion& self) {
        const TIniFileLock lock(path, TIniFileLock::Mode::Write);
        self.ready();
        self.awaitRelease();
        return lock.held() ? 0 : 3;
    });
    ASSERT_TRUE(holder.awaitReady());

    const auto start = std::chrono::steady_clock::now();
    const TIniFileLock lock(path, TIniFileLock::Mode::Write, milliseconds(200));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(lock.held());
    EXPECT_GE(waited, milliseconds(200));
    EXPECT_LT(waited, std::chrono::seconds(10));
    // The save goes on without it.
    iniAt(path).WriteInteger("Settings", "Lines", 7);
    EXPECT_EQ(readBytes(path), "[Settings]\r\nLines=7\r\n");
    EXPECT_EQ(holder.finish(), 0);
}

// Where the folder takes no new file there is no lock file: the settings file itself is locked.
TEST_F(ReadOnlyDirectoryTest, LockFallsBackToTheFileItself)
{
    stage(true);
    EXPECT_EQ(inChild(true,
                  [&] {
                      const std::string name = path;
                      const TIniFileLock lock(name, TIniFileLock::Mode::Write);
                      const TIniFileLock other(
                          name, TIniFileLock::Mode::Write, std::chrono::milliseconds(0));
                      return lock.held() && !other.held() ? 0 : 3;
                  }),
        0);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"vetrink.ini"});
}

// ---- Killed during the save ------------------------------------------------------------------

// The system calls of a save at which a kill is staged: every one that changes a file, a name or a
// lock, and the flushes.
constexpr const char* kStagedCalls = "openat,flock,write,pwrite64,fallocate,fsync,fchmod,fchown,"
                                     "linkat,rename,unlink,unlinkat,ftruncate";

// What a program run by runProgram gave: its exit code, or 128 and the signal that ended it, as a
// shell gives them, and what it wrote to its standard error.
struct Ran {
    int status = 0;
    std::string errors;
};

// Runs a program, as an unprivileged account when asked and the test runs as root.
Ran runProgram(const std::vector<std::string>& arguments, bool dropPrivileges = false)
{
    int errors[2];
    if (::pipe(errors) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(errors[0]);
        ::dup2(errors[1], STDERR_FILENO);
        ::close(errors[1]);
        if (dropPrivileges && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                std::perror("runProgram: cannot become nobody");
                ::_exit(90);
            }
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::perror(("runProgram: cannot run " + arguments.front()).c_str());
        ::_exit(93);
    }
    ::close(errors[1]);
    Ran ran;
    char buffer[4096];
    for (ssize_t got; (got = ::read(errors[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            ran.errors.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    ::close(errors[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ran;
}

// The save probe, copied into `folder`: run as another account, it must lie where that account
// may enter, which the build tree need not be (a clone in root's own home folder).
std::string probeIn(const ScratchDirectory& folder)
{
    const std::string probe = folder.file("profile_save_probe");
    fs::copy_file(PROFILE_SAVE_PROBE, probe, fs::copy_options::overwrite_existing);
    fs::permissions(probe, fs::perms(0755));
    return probe;
}

struct KillRow {
    const char* name;
    std::string before;
    std::int32_t lines;
    bool upperCase;
    bool inPlace;
    bool namedTemporaries = false;
};

void PrintTo(const KillRow& row, std::ostream* out)
{
    *out << row.name;
}

class KilledSaveTest : public testing::TestWithParam<KillRow> {
protected:
    // A kill on entering the nth call of its kind, as strace counts them.
    struct KillPoint {
        std::string call;
        int nth;
    };

    // The calls of the save (after the probe's start) at which a kill can leave the files in a
    // state of their own: every staged call but a lock and an open that only reads.
    static std::vector<KillPoint> killPoints(const std::string& traceFile)
    {
        std::vector<KillPoint> points;
        std::map<std::string, int> seen;
        std::ifstream in(traceFile);
        bool started = false;
        for (std::string line; std::getline(in, line);) {
            const auto open = line.find('(');
            if (open == std::string::npos || open == 0 || line.find(' ') < open)
                continue;
            const std::string call = line.substr(0, open);
            const int nth = ++seen[call];
            if (!started) {
                started = line.find("vetrink-save-starts-here") != std::string::npos;
                continue;
            }
            const bool readOnlyOpen = call == "openat" && line.find("O_RDONLY") != std::string::npos
                && line.find("O_CREAT") == std::string::npos;
            if (call != "flock" && !readOnlyOpen)
                points.push_back({call, nth});
        }
        return points;
    }
};

TEST_P(KilledSaveTest, FileReadsWholeAndNoTemporaryFileOutlivesTheNextSave)
{
    const std::string strace = STRACE_PROGRAM;
    if (strace.empty())
        GTEST_SKIP() << "strace is missing: the kills cannot be staged";
    if (runProgram({strace, "-qq", "-o", "/dev/null", "/bin/true"}).status != 0)
        GTEST_SKIP() << "strace cannot trace here (ptrace refused): the kills cannot be staged";
    const KillRow& row = GetParam();
    ScratchDirectory dir;
    ScratchDirectory work;
    const std::string path = dir.file("vetrink.ini");
    const std::string trace = work.file("trace");
    // An empty "before" is a file that is not there yet.
    const auto stage = [&] {
        if (row.before.empty())
            fs::remove(path);
        else
            writeBytes(path, row.before);
    };
    stage();
    const bool asNobody = row.inPlace && ::geteuid() == 0;
    if (row.inPlace) {
        if (asNobody) {
            ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
        }
        fs::permissions(dir.path(), fs::perms(0555));
    }

    // The two states a save may leave, each a whole file: the old pair or the new, never the one
    // key changed without the other.
    const std::string afterBoth = withProfileValue(
        withProfileValue(row.before, "Settings", "Lines", std::to_string(row.lines)), "Settings",
        "Case", row.upperCase ? "1" : "0");
    const auto pairOf = [](const std::string& bytes) {
        return std::pair(
            profileValue(bytes, "Settings", "Lines"), profileValue(bytes, "Settings", "Case"));
    };
    const auto readsAsOneOf
        = [&](const std::string& bytes, const std::vector<std::string>& states) {
              for (const std::string& state : states) {
                  if (bytes == state)
                      return true;
                  // Rewritten in place, a shorter content is padded to the old length before the
                  // cut: a tab, then spaces, at the very end.
                  if (row.inPlace && bytes.size() > state.size() && bytes.starts_with(state)
                      && bytes[state.size()] == '\t'
                      && bytes.find_first_not_of(' ', state.size() + 1) == std::string::npos
                      && pairOf(bytes) == pairOf(state))
                      return true;
              }
              return false;
          };
    const std::vector<std::string> expectedEntries = row.inPlace
        ? std::vector<std::string>{"vetrink.ini"}
        : std::vector<std::string>{"vetrink.ini", "vetrink.ini.lock"};

    // A sanitized probe must not check for leaks at its end: the leak checker cannot run traced.
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> traced{strace, "-qq", "-o", trace, "-E",
        "ASAN_OPTIONS=" + std::string(sanitizerOptions ? sanitizerOptions : "")
            + ":detect_leaks=0"};
    if (asNobody)
        traced.insert(traced.end(), {"-u", "nobody"});
    traced.insert(traced.end(), {"-e", std::string("trace=") + kStagedCalls});
    std::vector<std::string> save{
        probeIn(work), path, std::to_string(row.lines), row.upperCase ? "1" : "0"};
    if (row.namedTemporaries)
        save.push_back("named");

    std::vector<std::string> dryRun = traced;
    dryRun.insert(dryRun.end(), save.begin(), save.end());
    const Ran dry = runProgram(dryRun);
    ASSERT_EQ(dry.status, 0) << "the save failed under strace: " << dry.errors;
    ASSERT_EQ(readBytes(path), afterBoth);
    const std::vector<KillPoint> points = killPoints(trace);
    const auto has = [&](const char* call) {
        return std::any_of(
            points.begin(), points.end(), [&](const KillPoint& p) { return p.call == call; });
    };
    if (row.inPlace) {
        EXPECT_TRUE(has("fallocate") || has("ftruncate"));
    } else {
        // An unnamed temporary file is linked in under its temporary name; a named one has it.
        EXPECT_EQ(has("linkat"), !row.namedTemporaries);
    }

    int kills = 0;
    int leftTemporaries = 0;
    for (const auto& [call, nth] : points) {
        SCOPED_TRACE(call + " #" + std::to_string(nth));
        stage();
        std::vector<std::string> killed = traced;
        killed.insert(
            killed.end(), {"-e", "inject=" + call + ":signal=KILL:when=" + std::to_string(nth)});
        killed.insert(killed.end(), save.begin(), save.end());
        const Ran killedRun = runProgram(killed);
        EXPECT_EQ(killedRun.status, 128 + SIGKILL) << killedRun.errors;
        ++kills;

        const std::string bytes = readBytes(path);
        const auto pair = pairOf(bytes);
        EXPECT_TRUE(pair == pairOf(row.before) || pair == pairOf(afterBoth))
            << "a torn pair: Lines=" << pair.first.value_or("(none)")
            << " Case=" << pair.second.value_or("(none)");
        EXPECT_TRUE(readsAsOneOf(bytes, {row.before, afterBoth})) << bytes;
        const auto entries = dir.entries();
        leftTemporaries += int(std::count_if(entries.begin(), entries.end(),
            [](const std::string& name) { return name.starts_with("vetrink.ini.new-"); }));

        // The next save leaves the new content byte for byte: a temporary file and the padding of
        // an in-place rewrite that a kill left go with it.
        const Ran next = runProgram(save, asNobody);
        EXPECT_EQ(next.status, 0) << next.errors;
        EXPECT_EQ(readBytes(path), afterBoth);
        EXPECT_EQ(dir.entries(), expectedEntries);
    }
    EXPECT_GE(kills, 6);
    // A kill between naming the temporary file and renaming it leaves it, for the next save (with
    // named temporary files, a kill anywhere from the creation to the rename does).
    if (!row.inPlace) {
        EXPECT_GT(leftTemporaries, 0);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Saves, KilledSaveTest, testing::Values(
    KillRow{"replaced", "; kept\r\n[Settings]\r\nLines=5\r\nCase=0\r\nMine=keep\r\n", 12, true,
        false},
    KillRow{"created", "", 10, true, false},
    KillRow{"replaced through named temporary files",
        "; kept\r\n[Settings]\r\nLines=5\r\nCase=0\r\nMine=keep\r\n", 12, true, false, true},
    KillRow{"in place, shorter", "[Settings]\r\nLines=-2147483647\r\nCase=0\r\nMine=keep\r\n", 7,
        true, true},
    KillRow{"in place, longer", "[Settings]\r\nLines=7\r\nCase=0\r\nMine=keep\r\n", -2147483647,
        true, true},
    KillRow{"in place, shorter, no last line end",
        "[Settings]\nMine=keep\nCase=0\nLines=-2147483647", 7, true, true}));
// clang-format on

} // namespace
