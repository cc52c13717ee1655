// What the loader does with a word list that is not a plain file of words: a named pipe (which
// once froze the start-up inside open()), a link to /dev/zero (which once grew memory without
// bound), a directory, a socket, a file larger than a load may read; and that regular files and
// links to them still load.

#include "core/IoError.h"
#include "core/LineGenerator.h"

#include "TempDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

constexpr char kWords[] = "Ab\r\nCd\r\n";

// Makes the word list under test in `dir` and returns the name to load it by.
using MakeFile = std::function<std::string(const TempDirectory& dir)>;

struct FileCase {
    const char* name;
    MakeFile make;
    int code; // 0: the load succeeds
    std::string reason; // a part of the message; the message also names the file
    std::vector<std::string> words; // the words loaded
};

void PrintTo(const FileCase& row, std::ostream* out)
{
    *out << row.name;
}

std::string regularFile(const TempDirectory& dir)
{
    return dir.write("slovnik.sk", kWords);
}

std::string linkTo(const TempDirectory& dir, const std::filesystem::path& target)
{
    const std::filesystem::path link = dir.path() / "slovnik.sk";
    std::filesystem::create_symlink(target, link);
    return link.string();
}

// A file of `size` bytes that begins with the two words; the rest is a hole of zero bytes.
std::string fileOfSize(const TempDirectory& dir, std::uint64_t size)
{
    const std::string file = dir.write("slovnik.sk", kWords);
    if (::truncate(file.c_str(), off_t(size)) != 0)
        throw std::runtime_error("cannot grow " + file);
    return file;
}

std::string namedPipe(const TempDirectory& dir)
{
    const std::string file = (dir.path() / "slovnik.sk").string();
    if (::mkfifo(file.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make the named pipe " + file);
    return file;
}

std::string listeningSocket(const TempDirectory& dir)
{
    const std::string file = (dir.path() / "slovnik.sk").string();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || file.size() >= sizeof address.sun_path)
        throw std::runtime_error("cannot make a socket");
    file.copy(address.sun_path, file.size());
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd); // the socket file stays
    if (!bound)
        throw std::runtime_error("cannot bind the socket " + file);
    return file;
}

const std::string kBigWord(LineGenerator::kLargestFile - sizeof kWords + 1, '\0');

class WordListFileKinds : public ::testing::TestWithParam<FileCase> {
protected:
    TempDirectory dir;
    std::unique_ptr<LineGenerator> generator = std::make_unique<LineGenerator>();
};

TEST_P(WordListFileKinds, LoadsRegularFilesAndRefusesTheRestAtOnce)
{
    const FileCase& row = GetParam();
    // A list from before, so that a refusal is seen to empty it.
    TempDirectory before;
    generator->LoadWordList(before.write("before.sk", "Old\r\n"));
    const std::string file = row.make(dir);

    // The load runs on a thread of its own, so a load that blocks fails this row instead of
    // hanging the whole test.
    auto load = std::async(std::launch::async, [&]() -> std::pair<int, std::string> {
        try {
            generator->LoadWordList(file);
            return {0, {}};
        } catch (const IoError& error) {
            return {error.code(), error.what()};
        }
    });
    if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // A writer that comes and goes lets a reader stuck on the pipe go on.
        const int writer = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
        load.wait();
        FAIL() << "the load of " << file << " blocked";
    }
    const auto [code, message] = load.get();

    EXPECT_EQ(code, row.code) << message;
    if (row.code != 0) {
        EXPECT_THAT(message, HasSubstr(row.reason));
        if (row.code != EISDIR) {
            EXPECT_THAT(message, HasSubstr(file));
        }
    }
    const auto& table = generator->WordList();
    EXPECT_THAT(std::vector<std::string>(table.begin(), table.begin() + generator->WordCount()),
        ElementsAreArray(row.words));
}

INSTANTIATE_TEST_SUITE_P(Kinds, WordListFileKinds,
    ::testing::Values(FileCase{"RegularFile", regularFile, 0, {}, {"Ab", "Cd"}},
        FileCase{"LinkToRegularFile",
            [](const TempDirectory& dir) { return linkTo(dir, dir.write("words.sk", kWords)); }, 0,
            {}, {"Ab", "Cd"}},
        // 4 MiB is read: the two words and one more of zero bytes up to the end.
        FileCase{"ExactlyTheLargestFile",
            [](const TempDirectory& dir) { return fileOfSize(dir, LineGenerator::kLargestFile); },
            0, {}, {"Ab", "Cd", kBigWord}},
        FileCase{"OneByteMoreThanTheLargestFile",
            [](const TempDirectory& dir) {
                return fileOfSize(dir, LineGenerator::kLargestFile + 1);
            },
            EFBIG, "it has 4194305 bytes, more than the 4194304 (4 MiB) a word list may have", {}},
        FileCase{"NamedPipe", namedPipe, EINVAL, "it is a named pipe, not a regular file", {}},
        FileCase{"LinkToDevZero", [](const TempDirectory& dir) { return linkTo(dir, "/dev/zero"); },
            EINVAL, "it is a character device, not a regular file", {}},
        FileCase{"Socket", listeningSocket, EINVAL, "it is a socket, not a regular file", {}},
        // A directory keeps the error that reading one gives.
        FileCase{"Directory",
            [](const TempDirectory& dir) {
                std::filesystem::create_directory(dir.path() / "slovnik.sk");
                return (dir.path() / "slovnik.sk").string();
            },
            EISDIR, "File access denied", {}},
        FileCase{"LinkToDirectory",
            [](const TempDirectory& dir) { return linkTo(dir, dir.path()); }, EISDIR,
            "File access denied", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WordListFileKinds, TheMessageNamesTheFileAsGiven)
{
    TempDirectory dir;
    dir.makeCurrent();
    ASSERT_EQ(::mkfifo(kWordListFileName, 0600), 0);
    LineGenerator generator;
    try {
        generator.LoadWordList(kWordListFileName);
        FAIL() << "no error raised";
    } catch (const IoError& error) {
        EXPECT_STREQ(error.what(),
            "Cannot read the word list slovnik.sk: it is a named pipe, not a regular file");
    }
}

} // namespace
