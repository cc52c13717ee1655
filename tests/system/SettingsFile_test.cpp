// The end's save of the two settings: made exactly once, by its owner or at exit() from the values
// it was last given, however the program ends.

#include "system/SettingsFile.h"

#include "core/IoError.h"
#include "system/ProgramPaths.h"

#include "ChildProcess.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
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

// The file beside the program in either build: in the user's configuration folder the save would
// make the missing folders that these tests leave missing.
[[maybe_unused]] const bool kBesideProgram
    = (setSettingsPlaceForTesting(SettingsPlace::BesideProgram), true);

const std::string kBefore = "[Settings]\r\nLines=10\r\nCase=1\r\nMine=keep\r\n";
const std::string kNewPair = "[Settings]\r\nLines=7\r\nCase=0\r\nMine=keep\r\n";
// What a test writes over the file after a save, to see that no second save comes.
const std::string kLaterHand = "; changed by hand after the save\r\n";

TEST(FinalSettingsSave, TheOwnersSaveIsTheOnlyOne)
{
    TempDirectory dir;
    const std::string path = (dir.path() / "vetrink.ini").string();
    writeBytes(path, kBefore);
    FinalSettingsSave save(path, {10, true});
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
    FinalSettingsSave save(path, {10, true});
    save.update({3, true});
    save.update({7, false});
    save.saveAtExit();
    EXPECT_EQ(readBytes(path), kNewPair);

    writeBytes(path, kLaterHand);
    save.saveAtExit();
    EXPECT_EQ(readBytes(path), kLaterHand);
}

// A save that failed shows its error once; trying again at exit would show a second.
TEST(FinalSettingsSave, AFailedSaveIsNotTriedAgain)
{
    TempDirectory dir;
    const std::string folder = (dir.path() / "not yet").string();
    const std::string path = folder + "/vetrink.ini";
    FinalSettingsSave save(path, {10, true});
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

struct ConfirmedRow {
    const char* name;
    SettingsPair confirmed;
    std::function<void()> end; // what ends the child after OK
    std::string after;
};

void PrintTo(const ConfirmedRow& row, std::ostream* out)
{
    *out << row.name;
}

class ConfirmedTest : public testing::TestWithParam<ConfirmedRow> { };

// The settings dialog's OK keeps a changed pair at once: an end that makes no save of the
// program's (SIGKILL, the OOM killer, Qt's _exit(1) when the Wayland compositor goes) keeps it.
TEST_P(ConfirmedTest, AConfirmedPairOutlivesAnEndWithoutSave)
{
    const ConfirmedRow& row = GetParam();
    TempDirectory dir;
    const std::string path = (dir.path() / "vetrink.ini").string();
    writeBytes(path, kBefore);
    const Ended ended = inChild([&] {
        static FinalSettingsSave* save = nullptr;
        save = new FinalSettingsSave(path, {10, true});
        save->keepConfirmed(row.confirmed);
        row.end();
    });
    EXPECT_EQ(ended.errors, "");
    EXPECT_EQ(readBytes(path), row.after);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ends, ConfirmedTest, testing::Values(
    ConfirmedRow{"SIGKILL after OK", {7, false}, [] { ::raise(SIGKILL); }, kNewPair},
    ConfirmedRow{"_exit(1) after OK, as when the compositor goes", {7, false}, [] { ::_exit(1); },
        kNewPair},
    // The pair read at the start: nothing to keep, and the file is not touched.
    ConfirmedRow{"OK without a change, then SIGKILL", {10, true}, [] { ::raise(SIGKILL); },
        kBefore}));
// clang-format on

// A pair kept at OK is not written again by a later OK with the same pair; the end's save still
// comes, and a failure at OK is not reported there.
TEST(FinalSettingsSave, KeepConfirmedWritesOnlyAChange)
{
    TempDirectory dir;
    const std::string path = (dir.path() / "vetrink.ini").string();
    writeBytes(path, kBefore);
    FinalSettingsSave save(path, {10, true});
    save.keepConfirmed({7, false});
    EXPECT_EQ(readBytes(path), kNewPair);
    writeBytes(path, kLaterHand);
    save.keepConfirmed({7, false});
    EXPECT_EQ(readBytes(path), kLaterHand);
    EXPECT_TRUE(save.isDue());
    save.save({7, false});
    EXPECT_EQ(readBytes(path), kLaterHand + "[Settings]\r\nLines=7\r\nCase=0\r\n");

    FinalSettingsSave failing((dir.path() / "gone/vetrink.ini").string(), {10, true});
    EXPECT_NO_THROW(failing.keepConfirmed({3, true}));
    EXPECT_THROW(failing.save({3, true}), IoError);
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
    TempDirectory dir;
    const std::string path = row.folderMissing ? (dir.path() / "gone/vetrink.ini").string()
                                               : (dir.path() / "vetrink.ini").string();
    if (!row.folderMissing)
        writeBytes(path, kBefore);

    const Ended ended = inChild([&] {
        // Never freed, as the forms are not when exit() ends the program (and kept where the
        // leak check sees it).
        static FinalSettingsSave* save = nullptr;
        save = new FinalSettingsSave(path, {10, true});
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
