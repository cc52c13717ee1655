/*
 * Checks how TIniFile reads and writes an ini file, using real files in a scratch directory that
 * each test makes for itself. The usual path is that writeBytes stages the exact bytes, iniAt
 * opens a TIniFile on them, and the result is compared with a returned value or with the whole
 * file as readBytes gives it. Tests that need lesser rights or a size limit do the write in a
 * forked child through inChild. The child's exit code tells how the write ended, and the parent
 * then inspects the files. Tables of rows drive the reading, writing and refusal cases.
 */
#include "platform/ProfileFile.h"

#include "core/IoError.h"

#include <gtest/gtest.h>

#include <QString>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The account a privileged test run drops to, so that file permissions apply again.
constexpr uid_t kNobody = 65534;

// Owns a new directory for the length of a test and removes it with everything in it, also when an
// assertion ends the test early.
class ScratchDirectory {
public:
    ScratchDirectory()
    {
        // mkdtemp replaces the six X in place with a unique ending, so it needs a string it may
        // change, and the name is final only after the call.
        std::string pattern = (fs::temp_directory_path() / "vetrink-ini-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
        // mkdtemp makes the directory 0700. The unprivileged account in inChild must be able to
        // enter it, and 0755 allows that without letting it create files there.
        fs::permissions(m_path, fs::perms(0755));
    }
    ~ScratchDirectory()
    {
        // A test may have left the directory at 0555, where its entries cannot be unlinked, so the
        // owner's rights come back first. The error_code forms keep the destructor from throwing.
        std::error_code ignored;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    // Tests compare this with the one expected name to show that a write left no temporary file
    // behind. The order of several names would be unspecified.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    fs::path m_path;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller goes on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TIniFile iniAt(const std::string& path)
{
    return TIniFile(QString::fromStdString(path));
}

// Follows symbolic links, and drops the file type bits so that the result compares directly with a
// value such as 0640.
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
    // The child works on a copy of the memory, so variables it changes are lost to the parent. It
    // leaves by _exit, which runs no destructors; otherwise its copy of ScratchDirectory would
    // delete the files before the parent looks at them.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first, because once the user is no longer root the process may not change
        // its group. Code 90 marks a failed drop.
        if (dropPrivileges && ::geteuid() == 0) {
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(90);
        }
        // Stays 91 when the body throws, so an unexpected exception differs from the codes a body
        // returns.
        int code = 91;
        try {
            code = body();
        } catch (...) { }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives 100 plus its number, so signal 9 becomes 109 and cannot
    // pass for a refusal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Exit codes of a write in a child.
constexpr int kWritten = 0;
// The IoError carried exactly the expected message, path included.
constexpr int kRefusedWithPath = 1;
// An IoError came, but with another message.
constexpr int kRefusedOtherwise = 2;

// Turns the outcome into an exit code, as an exception cannot cross from the child to the parent.
// Anything but an IoError passes through and becomes 91 in inChild.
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
    // A 10 here mostly means that the text is not a valid integer and the default came back, as
    // for "12abc" or for "2147483648", one above the largest 32-bit value.
    std::int32_t lines;
    // True for a number other than 0 and also for text that is no number, since the default is
    // true: "-1" and "false" both give true, "0x0" gives false.
    bool upperCase;
};

// GoogleTest finds this overload by the argument's type and uses it to show the row in its
// messages, instead of dumping the raw bytes of the struct.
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
    ValueRow{"  0x1A\t", 26, true}, ValueRow{" 0 ", 0, false}));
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

// A result of "default" means that the key was not found. The row with an empty value expects ""
// instead, so a key that is present but empty counts as found. Only the first section of a name is
// searched: in "first of two sections" the key stands in the second one and is not seen.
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
    ReadRow{"code page bytes kept", "[Settings]\r\nLines=\x9Ailt \xE1\r\n", "\x9Ailt \xE1"}));
// clang-format on

TEST(ProfileFileRead, MissingOrUnreadableFileGivesDefaults)
{
    ScratchDirectory dir;
    // A directory can stand where the file should be; reading it must fall back like a missing
    // file does.
    fs::create_directory(dir.path() / "a directory");
    for (const std::string& path :
        {dir.file("missing.ini"), dir.file("a directory"), dir.file("missing-dir/vetrink.ini")}) {
        const TIniFile ini = iniAt(path);
        EXPECT_EQ(ini.ReadString("Settings", "Lines", "x"), "x") << path;
        EXPECT_EQ(ini.ReadInteger("Settings", "Lines", 10), 10) << path;
        EXPECT_TRUE(ini.ReadBool("Settings", "Case", true)) << path;
        // Asked with both defaults, so that a fixed answer of true would not pass.
        EXPECT_FALSE(ini.ReadBool("Settings", "Case", false)) << path;
    }
}

TEST(ProfileFileRead, ReadsTheFileAnewEachTime)
{
    ScratchDirectory dir;
    const std::string path = dir.file("vetrink.ini");
    // Made before the file exists and used for both reads, so a value kept from construction or
    // from the first read would show up as a wrong number.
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
    // The first write creates the file with its section, and the second finds that section and
    // adds its key below. A file started from nothing gets CRLF line ends.
    ini.WriteInteger("Settings", "Lines", 10);
    ini.WriteBool("Settings", "Case", true);
    EXPECT_EQ(readBytes(path), "[Settings]\r\nLines=10\r\nCase=1\r\n");
    EXPECT_EQ(
        modeOf(path), 0666 & ~[] {
            // The mask can be read only by setting it, so it is set to 0 and put back at once.
            // With a mask of 022 the expected mode is 0644.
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
    // The whole file after both writes, so a changed blank or line end elsewhere fails the row
    // too.
    std::string after;
};

void PrintTo(const WriteRow& row, std::ostream* out)
{
    *out << row.name;
}

class WriteTest : public testing::TestWithParam<WriteRow> { };

// Writes "Lines" and then "Case", as the program does when it ends.
TEST_P(WriteTest, ChangesOnlyTheTwoKeys)
{
    const WriteRow& row = GetParam();
    ScratchDirectory dir;
    const std::string path = dir.file("vetrink.ini");
    writeBytes(path, row.before);
    TIniFile ini = iniAt(path);
    // The order shows in the result where keys are new. In "only the first of two sections", Lines
    // is missing from the first section and goes in below Case=0; then Case is changed where it
    // stands, which gives Case=1 before Lines=4. The second section keeps its Lines=3. Added lines
    // end as the file's lines do, with LF in an LF file.
    ini.WriteInteger("Settings", "Lines", row.lines);
    ini.WriteBool("Settings", "Case", row.upperCase);
    EXPECT_EQ(readBytes(path), row.after);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"vetrink.ini"});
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
    WriteRow{"a commented key is not the key",
        "[Settings]\n;Lines=3\n", 4, true, "[Settings]\nLines=4\nCase=1\n;Lines=3\n"}));
// clang-format on

TEST(ProfileFileWrite, KeepsPermissionsAndWritesThroughLinks)
{
    ScratchDirectory dir;
    const std::string target = dir.file("real.ini");
    const std::string link = dir.file("vetrink.ini");
    writeBytes(target, "[Settings]\nLines=1\n");
    // Differs from the 0644 that a new file gets under the common mask 022, so a replacement that
    // did not carry the mode over would be noticed.
    fs::permissions(target, fs::perms(0640));
    // The relative target is resolved from the link's own directory, not from the working
    // directory.
    fs::create_symlink("real.ini", link);

    iniAt(link).WriteInteger("Settings", "Lines", 2);

    // Replacing the name itself would have turned the link into a regular file and left the target
    // with Lines=1.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readBytes(target), "[Settings]\nLines=2\n");
    EXPECT_EQ(modeOf(target), 0640u);
}

struct RefusedRow {
    const char* name;
    std::string relativePath;
    // The errno value the IoError must carry, which tells the three causes apart although their
    // messages have the same form.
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
    // Both obstacles are staged for every row, and the row's path picks the one it runs into. The
    // "missing" directory is simply never made.
    writeBytes(dir.file("plain"), "not a directory");
    fs::create_directories(dir.path() / "vetrink.ini");
    const std::string path = dir.file(GetParam().relativePath);
    try {
        iniAt(path).WriteInteger("Settings", "Lines", 10);
        // Reached only when nothing was thrown; FAIL records the failure and returns from the
        // test.
        FAIL() << "the write succeeded";
    } catch (const IoError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
        EXPECT_EQ(error.code(), GetParam().code);
    }
    // A refused write must not clear the obstacle out of its way.
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "plain"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "vetrink.ini"));
}

INSTANTIATE_TEST_SUITE_P(Paths, RefusedWriteTest,
    testing::Values(RefusedRow{"missing directory", "missing/vetrink.ini", ENOENT},
        RefusedRow{"parent is a file", "plain/vetrink.ini", ENOTDIR},
        RefusedRow{"path is a directory", "vetrink.ini", EISDIR}));

// The caller passes a relative name, yet the message must name the file from the root, as worked
// out from the current directory.
TEST(ProfileFileWrite, ReportsTheAbsolutePathOfARelativeName)
{
    try {
        TIniFile(QStringLiteral("no-such-directory-here/vetrink.ini"))
            .WriteInteger("Settings", "Lines", 1);
        FAIL() << "the write succeeded";
    } catch (const IoError& error) {
        EXPECT_EQ(std::string(error.what()),
            "Unable to write to "
                + (fs::current_path() / "no-such-directory-here/vetrink.ini").string());
    }
}

// A directory that takes no new file, holding a file that may be written. As root, permission
// bits bind nobody, so the write runs in a child under an unprivileged account that owns the file
// but not the directory.
class ReadOnlyDirectoryTest : public testing::Test {
protected:
    // Sets up the file and the rights, then records its state for later comparison. The file has
    // to be written first, because a directory at 0555 would not let an ordinary user create it.
    void stage(bool fileWritable)
    {
        writeBytes(path, "; kept\r\n[Settings]\r\nLines=5\r\nCase=0\r\n");
        // As root the directory stays root's at 0755, so the child's account cannot add files.
        // Giving it the file makes 0644 writable for it; without the chown the same mode lets it
        // only read.
        if (::geteuid() == 0) {
            if (fileWritable) {
                ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
            }
            fs::permissions(path, fs::perms(0644));
        } else {
            // An ordinary user owns both, so the mode bits alone decide: 0444 refuses the write to
            // the file, and 0555 refuses new names in the directory.
            fs::permissions(path, fs::perms(fileWritable ? 0644 : 0444));
            fs::permissions(dir.path(), fs::perms(0555));
        }
        ::stat(path.c_str(), &before);
    }

    ScratchDirectory dir;
    // Must stay below dir, since members are initialised in the order of their declaration and
    // this one uses it.
    std::string path = dir.file("vetrink.ini");
    struct stat before { };
};

TEST_F(ReadOnlyDirectoryTest, WritableFileIsRewrittenInPlace)
{
    stage(true);
    // Longer and then shorter than before: the file grows and is cut back.
    EXPECT_EQ(inChild(true, [&] { return writeLines(path, -2147483647); }), kWritten);
    EXPECT_EQ(readBytes(path), "; kept\r\n[Settings]\r\nLines=-2147483647\r\nCase=0\r\n");
    // The first write made the value 11 characters long instead of 1, so this one shortens the
    // file by ten bytes. Without cutting it, ten old bytes would trail at the end.
    EXPECT_EQ(inChild(true, [&] { return writeLines(path, 7); }), kWritten);
    EXPECT_EQ(readBytes(path), "; kept\r\n[Settings]\r\nLines=7\r\nCase=0\r\n");

    struct stat after { };
    ::stat(path.c_str(), &after);
    // The same inode proves that the file was rewritten and not replaced by another under its
    // name.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"vetrink.ini"});
}

TEST_F(ReadOnlyDirectoryTest, NeitherWritableRaisesAndKeepsTheFile)
{
    stage(false);
    // The file is refused and so is a new one beside it, which leaves the write no way through.
    // The error must still name the path of the settings file.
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
    // This makes 631 bytes, below the limit of 1024 set in the child. The new line of 2008 bytes
    // would bring it to 2639, so the write starts with room and runs out part of the way.
    const std::string original
        = "[Settings]\r\nLines=5\r\nCase=0\r\n" + std::string(600, ';') + "\r\n";
    writeBytes(path, original);

    const int result = inChild(false, [&] {
        // By default this signal kills the process. Ignored, it lets the write fail with an error
        // that can be reported as an IoError.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit binds only the child, so the parent can go on writing files of any size. Code
        // 92 marks a limit that could not be set.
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
    // A file cut off at the limit, or emptied before the failed write, would differ here.
    EXPECT_EQ(readBytes(path), original);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"vetrink.ini"});
}

} // namespace
