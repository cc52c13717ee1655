// The end's save of the two settings: made exactly once, by its owner or at exit() from the values
// it was last given, however the program ends.

#include "system/SettingsFile.h"

#include "core/IoError.h"
#include "system/ProgramPaths.h"

#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

QString q(const std::string& path)
{
    return QString::fromStdString(path);
}

const std::string kBefore = "[Settings]\r\nLines=10\r\nCase=1\r\nMine=keep\r\n";
const std::string kNewPair = "[Settings]\r\nLines=7\r\nCase=0\r\nMine=keep\r\n";
// What a test writes over the file after a save, to see that no second save comes.
const std::string kLaterHand = "; changed by hand after the save\r\n";

// Runs `body` in a child process that ends the way the body ends it (exit() for the cases
// here) and gives its exit code and its standard error.
struct Ended {
    int code = -1;
    std::string errors;
};

Ended inChild(const std::function<void()>& body)
{
    int errors[2];
    if (::pipe(errors) != 0)
        throw std::runtime_error("pipe failed");
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(errors[0]);
        ::dup2(errors[1], STDERR_FILENO);
        ::close(errors[1]);
        body();
        ::_exit(95); // the body was to end the process itself
    }
    ::close(errors[1]);
    Ended ended;
    char buffer[512];
    for (ssize_t got; (got = ::read(errors[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            ended.errors.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    ::close(errors[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ended.code = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    return ended;
}

TEST(FinalSettingsSave, TheOwnersSaveIsTheOnlyOne)
{
    TempDirectory dir;
    const std::string path = (dir.path() / "vetrink.ini").string();
    writeBytes(path, kBefore);
    FinalSettingsSave save(q(path), {10, true});
    EXPECT_TRUE(save.isDue());
    save.save({7, false});
    EXPECT_FALSE(save.isDue());
    EXPECT_EQ(readBytes(path), kNewPair);

    writeBytes(path, kLaterHand);
    save.save({8, true});
    save.saveAtExit();
    EXPECT_EQ(readBytes(path), kLaterHand);
}

TEST(FinalSettingsSave, AtExitItWritesTheValuesLastGivenOnce)
{
    TempDirectory dir;
    const std::string path = (dir.path() / "vetrink.ini").string();
    writeBytes(path, kBefore);
    FinalSettingsSave save(q(path), {10, true});
    save.update({3, true});
    save.update({7, false});
    save.saveAtExit();
    EXPECT_EQ(readBytes(path), kNewPair);

    writeBytes(path, kLaterHand);
    save.saveAtExit();
    EXPECT_EQ(readBytes(path), kLaterHand);
}

// The settings file beside the program, whose folder a save never makes: in a build that keeps
// it in the user's configuration folder (VETRINK_USER_SETTINGS) the save makes a missing folder,
// and no save could fail for want of one.
struct BesideProgram {
    BesideProgram() { setSettingsPlaceForTesting(SettingsPlace::BesideProgram); }
    ~BesideProgram() { setSettingsPlaceForTesting(std::nullopt); }
};

// A save that failed shows its error once; trying again at exit would show a second.
TEST(FinalSettingsSave, AFailedSaveIsNotTriedAgain)
{
    const BesideProgram place;
    TempDirectory dir;
    const std::string folder = (dir.path() / "not yet").string();
    const std::string path = folder + "/vetrink.ini";
    FinalSettingsSave save(q(path), {10, true});
    try {
        save.save({7, false});
        FAIL() << "the save succeeded";
    } catch (const IoError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
    }
    fs::create_directory(folder);
    save.saveAtExit();
    EXPECT_FALSE(fs::exists(path));
}

struct ExitRow {
    const char* name;
    bool ownerSaves; // before exit()
    bool folderMissing;
    int exitCode;
    std::string after; // empty: no file
    std::string errors;
};

void PrintTo(const ExitRow& row, std::ostream* out)
{
    *out << row.name;
}

class ExitTest : public testing::TestWithParam<ExitRow> { };

// The program ends with exit() while the save's owner still lives, as Qt's X11 plugin ends it
// when the display goes away: the handler at exit makes a save still due, and only that.
TEST_P(ExitTest, ExitMakesTheSaveStillDue)
{
    const ExitRow& row = GetParam();
    const BesideProgram place;
    TempDirectory dir;
    const std::string path = row.folderMissing ? (dir.path() / "gone/vetrink.ini").string()
                                               : (dir.path() / "vetrink.ini").string();
    if (!row.folderMissing)
        writeBytes(path, kBefore);

    const Ended ended = inChild([&] {
        // Never freed, as the forms are not when exit() ends the program (and kept where the
        // leak check sees it).
        static FinalSettingsSave* save = nullptr;
        save = new FinalSettingsSave(q(path), {10, true});
        save->update({7, false});
        if (row.ownerSaves) {
            save->save({7, false});
            writeBytes(path, kLaterHand);
        }
        std::exit(row.exitCode);
    });

    EXPECT_EQ(ended.code, row.exitCode) << ended.errors;
    EXPECT_EQ(ended.errors, row.errors.empty() ? "" : row.errors + path + ".\n");
    EXPECT_EQ(fs::exists(path) ? readBytes(path) : std::string(), row.after);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ends, ExitTest, testing::Values(
    ExitRow{"display gone, dialog alive", false, false, 1, kNewPair, ""},
    ExitRow{"saved by its owner before", true, false, 0, kLaterHand, ""},
    ExitRow{"folder gone: the error on the standard error stream", false, true, 1, "",
        "Unable to write to "}));
// clang-format on

} // namespace
