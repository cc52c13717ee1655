/*
 * Drives a TypingExercise through whole sessions without a real window. A RecordingWindow holds
 * the typed text, the template line and the settings, and logs the calls the exercise makes on it,
 * so tests can check both the resulting state and the order of the steps. Ticks are sent by
 * calling TimerTimer by hand, so no real time passes. FormCreate has to run first: it loads the
 * word list from the current directory and shows the first line.
 */
#include "core/TypingExercise.h"

#include "core/IoError.h"
#include "core/LineGenerator.h"

#include "RecordingWindow.h"
#include "TempDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Presets the counts the exercise otherwise reaches only after billions of releases.
struct TypingExerciseProbe {
    // Writes the private counts directly. The window, the clock and the speed extremes stay as
    // they are, so a release or a tick must follow before the new counts show.
    static void setCounts(TypingExercise& exercise, std::int32_t keys, std::int32_t errors,
        std::int32_t seconds, std::int32_t linesDone)
    {
        exercise.m_keyCount = keys;
        exercise.m_errorCount = errors;
        exercise.m_seconds = seconds;
        exercise.m_linesDone = linesDone;
    }
};

namespace {

// These are Windows virtual-key codes. In that numbering a letter key has the code of its ASCII
// capital, which is why the tests pass 'A' for the A key.
constexpr std::uint16_t kBackspace = 8;
constexpr std::uint16_t kEnter = 13;
constexpr std::uint16_t kShift = 16;
constexpr std::uint16_t kEnd = 35;
constexpr std::uint16_t kHome = 36;
constexpr std::uint16_t kLeft = 37;
constexpr std::uint16_t kUp = 38;
constexpr std::uint16_t kRight = 39;
constexpr std::uint16_t kDown = 40;
constexpr std::uint16_t kInsert = 45;
constexpr std::uint16_t kDelete = 46;

// With the one word "Abcdefg" every line is this one.
const std::string kSevenLine = "Abcdefg Abcdefg Abcdefg Abcdefg Abcdefg";

class ExerciseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FormCreate opens the word list by its bare name, so the directory with the test's file
        // has to be the current one.
        dir.makeCurrent();
        // A fixed time of day gives the same seed for every line, so a run can be repeated
        // exactly.
        lines->setTimeOfDay([] { return 1000u; });
    }

    void withWordList(std::string_view bytes) { dir.write(kWordListFileName, bytes); }

    // Shown with the one-word list, call record cleared.
    void start(std::string_view bytes = "Abcdefg\r\n")
    {
        withWordList(bytes);
        exercise.FormCreate();
        window.clearCalls();
    }

    void release(const std::string& typed, std::uint16_t key)
    {
        // `typed` is the whole content of the box after the key, not just the new character. It
        // has to be set first because the exercise compares it during the release.
        window.typed = typed;
        exercise.TextKeyUp(key);
    }

    // Types `text` one character at a time onto what is typed, as a user would.
    void type(const std::string& text)
    {
        // Each character goes onto whatever the box holds now. When a line is finished and another
        // follows, the exercise clears the box, so the next call starts a new line. The cast is
        // needed because toupper is undefined for negative values.
        for (char c : text)
            release(window.typed + c, std::uint16_t(std::toupper(static_cast<unsigned char>(c))));
    }

    void expectPauseMarkMeansStopped() const { EXPECT_EQ(window.pauseMark, !window.clockRunning); }

    TempDirectory dir;
    std::unique_ptr<LineGenerator> lines = std::make_unique<LineGenerator>();
    RecordingWindow window;
    // Takes references to the window and the generator, so it has to be declared after both.
    TypingExercise exercise{window, *lines};
};

// ---- Show time ----

TEST_F(ExerciseTest, FormCreateLoadsTheListAndShowsALine)
{
    withWordList("Abcdefg\r\n");
    exercise.FormCreate();
    // This is the full record since the window was made: FormCreate does not touch the clock, the
    // pause mark or the typing box. The state checked below is the one the window started with.
    EXPECT_THAT(
        window.calls, ElementsAre("isLowerCaseChosen", "showTemplateLine(" + kSevenLine + ")"));
    EXPECT_EQ(exercise.KeyCount(), 0);
    EXPECT_EQ(exercise.ErrorCount(), 0);
    EXPECT_EQ(exercise.Seconds(), 0);
    EXPECT_EQ(exercise.MaxSpeed(), 0);
    EXPECT_EQ(exercise.MinSpeed(), 32000);
    EXPECT_TRUE(window.enabled);
    EXPECT_FALSE(window.clockRunning);
    EXPECT_TRUE(window.pauseMark);
}

TEST_F(ExerciseTest, FormCreateMakesTheLineInLowerCaseWhenChosen)
{
    withWordList("Abcdefg\r\n");
    window.lowerCase = true;
    exercise.FormCreate();
    EXPECT_EQ(window.templateText, "abcdefg abcdefg abcdefg abcdefg abcdefg");
}

TEST_F(ExerciseTest, FormCreateResetsCountsButNotLinesDone)
{
    start();
    // A count of 5 keeps the exercise going after the first line, so the wrong X and the tick
    // leave every count at something other than its starting value before the second FormCreate.
    window.lines = 5;
    type(kSevenLine);
    type("X");
    exercise.TimerTimer();
    ASSERT_EQ(exercise.LinesDone(), 1);
    exercise.FormCreate();
    EXPECT_EQ(exercise.LinesDone(), 1);
    EXPECT_EQ(exercise.KeyCount(), 0);
    EXPECT_EQ(exercise.ErrorCount(), 0);
    EXPECT_EQ(exercise.Seconds(), 0);
    EXPECT_EQ(exercise.MinSpeed(), 32000);
}

TEST_F(ExerciseTest, AMissingListSkipsTheRestAndDisablesTyping)
{
    start();
    type("X");
    exercise.TimerTimer();
    ASSERT_EQ(::unlink(kWordListFileName), 0);
    window.clearCalls();
    // A marker text: if it is still there afterwards, the failed load did not replace the line on
    // show.
    window.templateText = "Predloha";
    try {
        exercise.FormCreate();
        FAIL() << "no error raised";
    } catch (const IoError& error) {
        EXPECT_EQ(error.code(), ENOENT);
        EXPECT_STREQ(error.what(), "File not found");
    }
    EXPECT_THAT(window.calls, ElementsAre("disableTypingBox"));
    EXPECT_EQ(window.templateText, "Predloha");
    EXPECT_FALSE(window.enabled);
    // The counts stay as they were; only the speed extremes are reset before the load.
    EXPECT_EQ(exercise.KeyCount(), 1);
    EXPECT_EQ(exercise.ErrorCount(), 1);
    EXPECT_EQ(exercise.Seconds(), 1);
    EXPECT_EQ(exercise.MaxSpeed(), 0);
    EXPECT_EQ(exercise.MinSpeed(), 32000);
}

TEST_F(ExerciseTest, WithoutWordsNoExerciseCanStart)
{
    start("");
    EXPECT_EQ(window.templateText, kNoWordsText);
    EXPECT_FALSE(window.enabled);

    // Starting again normally enables the box. Without words it must stay disabled, or the notice
    // itself could be typed as an exercise.
    exercise.Zaaodznova1Click();
    EXPECT_EQ(window.templateText, kNoWordsText);
    EXPECT_FALSE(window.enabled);
    EXPECT_FALSE(window.called("enableTypingBox"));
}

// The literal is split after \xe8 because the e that follows would be read as another hex digit.
TEST_F(ExerciseTest, TheNoWordsTextIsCp1250)
{
    // The output of `python3 -c "print('Žiadne slová na precvičenie'.encode('cp1250'))"`.
    EXPECT_EQ(std::string(kNoWordsText),
        "\x8e"
        "iadne slov\xe1 na precvi\xe8"
        "enie");
}

// ---- Key releases ----

struct Release {
    std::string typed;
    std::uint16_t key;
};

// One row is a series of releases on the template "Abcdefgh" and the figures expected after the
// last of them.
struct KeyCase {
    const char* name;
    std::vector<Release> releases;
    std::int32_t keys;
    std::int32_t errors;
    std::int32_t accuracy;
    bool red;
    // The error sound goes with every release that does not match, editing keys included, so this
    // can be larger than the number of errors.
    int sounds;
};

void PrintTo(const KeyCase& row, std::ostream* out)
{
    *out << row.name;
}

class KeyReleaseTest : public ExerciseTest, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(KeyReleaseTest, CountsStrokesAndErrors)
{
    start();
    // No row types this text in full, so no line gets finished and the counts come from the
    // releases alone.
    window.templateText = "Abcdefgh";
    for (const Release& r : GetParam().releases)
        release(r.typed, r.key);
    EXPECT_EQ(exercise.KeyCount(), GetParam().keys);
    EXPECT_EQ(exercise.ErrorCount(), GetParam().errors);
    EXPECT_EQ(window.accuracy(), GetParam().accuracy);
    EXPECT_EQ(window.red, GetParam().red);
    EXPECT_EQ(window.soundsPlayed, GetParam().sounds);
}

// Text matches when it is a beginning of the template, so an empty box matches too. A match adds a
// stroke and a mismatch adds an error, whatever the key, so releasing Shift counts as well.
// Editing keys differ: on a match they add nothing, and on a mismatch they take a stroke off, down
// to 0, and add no error. A wrong first release raises the strokes from 0 to 1, which gives the
// accuracy something to divide by: 100 - 100 / 1 = 0.
INSTANTIATE_TEST_SUITE_P(Releases, KeyReleaseTest,
    ::testing::Values(KeyCase{"FirstReleaseWrong", {{"X", 'X'}}, 1, 1, 0, true, 1},
        KeyCase{"BackspaceAfterFirstWrong", {{"X", 'X'}, {"", kBackspace}}, 1, 1, 50, false, 1},
        KeyCase{"ShiftCountsTwiceOnMatch", {{"A", 'A'}, {"A", kShift}}, 2, 0, 100, false, 0},
        KeyCase{
            "ShiftAfterWrongCapitalIsASecondError", {{"B", 'B'}, {"B", kShift}}, 1, 2, 0, true, 2},
        KeyCase{"EmptyBoxMatches", {{"", 'Q'}}, 1, 0, 100, false, 0},
        KeyCase{"CaseSensitive", {{"a", 'A'}}, 1, 1, 0, true, 1},
        KeyCase{"BeyondTheLineEnd", {{"Abcdefghi", 'I'}}, 1, 1, 0, true, 1},
        KeyCase{"EditingKeyOnMatchAddsNothing", {{"A", 'A'}, {"A", kLeft}, {"A", kDelete}}, 1, 0,
            100, false, 0},
        KeyCase{"EditingKeysTakeStrokesDownToZero",
            {{"A", 'A'}, {"Ab", 'B'}, {"Abx", 'X'}, {"Abx", kLeft}, {"Abx", kRight},
                {"Abx", kLeft}},
            0, 1, 0, true, 4},
        KeyCase{"SevenEditingKeysNeverAnError",
            {{"X", kBackspace}, {"X", kEnter}, {"X", kLeft}, {"X", kUp}, {"X", kRight},
                {"X", kDown}, {"X", kDelete}},
            0, 0, 100, true, 7},
        KeyCase{"HomeEndInsertAreNoEditingKeys", {{"X", kHome}, {"X", kEnd}, {"X", kInsert}}, 1, 3,
            0, true, 3},
        KeyCase{"MatchRestoresTheColour", {{"X", 'X'}, {"A", 'A'}}, 2, 1, 50, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExerciseTest, AReleaseRunsItsStepsInOrder)
{
    start();
    window.templateText = "Abcdefgh";
    release("X", 'X');
    EXPECT_THAT(window.calls,
        ElementsAre("startClock", "clearPauseMark", "makeTypingBoxRed", "playErrorSound",
            "setAccuracy(0)"));
    window.clearCalls();
    release("", kBackspace);
    // The accuracy counts the Backspace as a second stroke, 100 - 100 / 2 = 50, although the
    // stroke count ends at 1. The clock is already running, so it is not started again.
    EXPECT_THAT(window.calls, ElementsAre("makeTypingBoxNormal", "setAccuracy(50)"));
}

struct AccuracyCase {
    int strokes;
    int errors;
    std::int32_t computed; // what the gauge is given
    std::int32_t shown;
};

class AccuracyTest : public ExerciseTest, public ::testing::WithParamInterface<AccuracyCase> { };

TEST_P(AccuracyTest, DropsTheRemainderAndHoldsZero)
{
    start();
    window.templateText = "Abcdefgh";
    // An empty box matches, so this adds strokes without any error. They come first so that the
    // wrong releases find a count above 0 and leave it unchanged.
    for (int i = 0; i < GetParam().strokes; ++i)
        release("", 'A');
    for (int i = 0; i < GetParam().errors; ++i)
        release("X", 'X');
    // The exercise passes on the raw figure, which may be negative; holding it at 0 is left to the
    // gauge.
    EXPECT_EQ(window.calls.back(), "setAccuracy(" + std::to_string(GetParam().computed) + ")");
    EXPECT_EQ(window.accuracy(), GetParam().shown);
}

// The division drops its remainder before it is subtracted, so results lean upwards: 100 * 1 / 40
// is 2 and gives 98, and 100 * 3 / 7 is 42 and gives 58. Two errors in one stroke give 100 - 200 =
// -100.
INSTANTIATE_TEST_SUITE_P(Figures, AccuracyTest,
    ::testing::Values(AccuracyCase{40, 1, 98, 98}, AccuracyCase{7, 3, 58, 58},
        AccuracyCase{1, 2, -100, 0}, AccuracyCase{3, 3, 0, 0}));

// ---- Ticks ----

struct SpeedCase {
    int strokes;
    int ticks;
    const char* speed;
    std::int32_t highest;
    std::int32_t lowest;
};

class SpeedTest : public ExerciseTest, public ::testing::WithParamInterface<SpeedCase> { };

TEST_P(SpeedTest, RoundsHalfToEvenAndKeepsExtremes)
{
    start();
    window.templateText = "Abcdefgh";
    for (int i = 0; i < GetParam().strokes; ++i)
        release("", 'A');
    for (int i = 0; i < GetParam().ticks; ++i)
        exercise.TimerTimer();
    EXPECT_EQ(window.speed, GetParam().speed);
    EXPECT_EQ(exercise.Seconds(), GetParam().ticks);
    EXPECT_EQ(exercise.MaxSpeed(), GetParam().highest);
    EXPECT_EQ(exercise.MinSpeed(), GetParam().lowest);
}

// Speeds tick by tick: 1 stroke 60 30 20 15 12 10 8.57 7.5; 3 strokes 180 90 60 45 36 30 25.7 22.5.
INSTANTIATE_TEST_SUITE_P(Figures, SpeedTest,
    ::testing::Values(SpeedCase{1, 8, "8", 15, 8}, SpeedCase{3, 8, "22", 45, 22},
        SpeedCase{10, 3, "200", 0, 200}, SpeedCase{0, 5, "0", 0, 0},
        SpeedCase{5, 4, "75", 75, 75}));

// ---- Lines and the end ----

TEST_F(ExerciseTest, ALineCountOfTwoEndsAtTheSecondLine)
{
    start();
    window.lines = 2;
    type(kSevenLine);
    EXPECT_EQ(exercise.LinesDone(), 1);
    EXPECT_EQ(window.typed, "");
    EXPECT_EQ(window.templateText, kSevenLine);
    EXPECT_EQ(window.resultsShown, 0);
    // With the count not yet reached, a new line is shown and then the box is cleared. These last
    // four calls are the whole change of line.
    const auto tail = std::vector<std::string>(window.calls.end() - 4, window.calls.end());
    EXPECT_THAT(tail,
        ElementsAre("lineCount", "isLowerCaseChosen", "showTemplateLine(" + kSevenLine + ")",
            "clearTypedText"));

    // Eight matching strokes and one error. The tick then sees 39 + 8 = 47 strokes in one second,
    // a speed of 2820. The results still show that figure, as no later tick works it out again.
    type("Abcdefg X");
    exercise.TimerTimer();
    release("Abcdefg ", kBackspace);
    window.clearCalls();
    type(kSevenLine.substr(8));
    EXPECT_EQ(exercise.LinesDone(), 2);
    EXPECT_EQ(window.resultsShown, 1);
    EXPECT_EQ(window.typed, kSevenLine);
    // The clock is stopped before the results open, so no tick is due while the dialog waits. The
    // box is disabled but keeps the finished text.
    const auto end = std::vector<std::string>(window.calls.end() - 7, window.calls.end());
    EXPECT_THAT(end,
        ElementsAre("setAccuracy(99)", "lineCount", "stopClock", "setPauseMark", "disableTypingBox",
            "setResultTexts", "showResultsModal"));
    EXPECT_FALSE(window.clockRunning);
    EXPECT_TRUE(window.pauseMark);
    EXPECT_FALSE(window.enabled);

    // 39 + 8 + 0 (a Backspace on a match adds none) + 31, one error.
    EXPECT_EQ(window.results.Us, "2820");
    // The highest speed is not tracked before the fourth tick, so after a single tick it is still
    // 0 while the lowest is already set.
    EXPECT_EQ(window.results.Mu, "0");
    EXPECT_EQ(window.results.MinU, "2820");
    EXPECT_EQ(window.results.StlK, "78");
    EXPECT_EQ(window.results.DlzT, "1 s");
    EXPECT_EQ(window.results.Chib, "1");
    EXPECT_EQ(window.results.Chyb, "99 %"); // 100 - 100 / 78
}

TEST_F(ExerciseTest, AnExerciseWithoutATickReportsStartingFigures)
{
    start();
    window.lines = 1;
    type(kSevenLine);
    EXPECT_EQ(window.results.Us, "0");
    EXPECT_EQ(window.results.Mu, "0");
    // 32000 is the starting value that any lower speed replaces. Without a tick there was no
    // speed, so it reaches the results as it is.
    EXPECT_EQ(window.results.MinU, "32000");
    EXPECT_EQ(window.results.DlzT, "0 s");
    EXPECT_EQ(window.results.Chyb, "100 %");
}

TEST_F(ExerciseTest, TheResultsReportTheAccuracyTheGaugeHolds)
{
    start();
    window.lines = 1;
    // More errors than strokes all the way to the end: 60 errors in 40 strokes works out at -50,
    // which the gauge holds, shows and reports as 0.
    for (int i = 0; i < 60; ++i)
        release("X", 'X');
    // The first wrong release made the count 1, and this Backspace on a match leaves it there. The
    // 39 strokes of the line bring it to 40, and 100 - 6000 / 40 is -50.
    release("", kBackspace);
    type(kSevenLine);
    EXPECT_EQ(exercise.KeyCount(), 40);
    EXPECT_EQ(window.results.Chib, "60");
    EXPECT_EQ(window.results.Chyb, "0 %");
}

class LineCountTest : public ExerciseTest, public ::testing::WithParamInterface<std::int32_t> { };

TEST_P(LineCountTest, ACountNeverReachedRunsOn)
{
    start();
    type(kSevenLine);
    type(kSevenLine);
    // Two lines are done by now. The count is compared for equality when a line is finished, so 1
    // and 2 are already passed and 0 and -1 cannot be met; the exercise runs on to five lines.
    window.lines = GetParam();
    for (int i = 0; i < 3; ++i)
        type(kSevenLine);
    EXPECT_EQ(exercise.LinesDone(), 5);
    EXPECT_EQ(window.resultsShown, 0);
    EXPECT_TRUE(window.enabled);
    EXPECT_EQ(window.typed, "");
}

INSTANTIATE_TEST_SUITE_P(Settings, LineCountTest, ::testing::Values(1, 2, 0, -1));

TEST_F(ExerciseTest, PauseAfterTheEndRunsTheClockWithoutNewResults)
{
    start();
    window.lines = 1;
    type(kSevenLine);
    // Pause just toggles the clock, even after the end. The 39 strokes then give 2340 after one
    // tick and 1170 after two, while the box stays disabled and no second set of results opens.
    exercise.Pauza1Click();
    exercise.TimerTimer();
    exercise.TimerTimer();
    EXPECT_TRUE(window.clockRunning);
    EXPECT_FALSE(window.enabled);
    EXPECT_EQ(exercise.Seconds(), 2);
    EXPECT_EQ(window.speed, "1170");
    EXPECT_EQ(exercise.MinSpeed(), 1170);
    EXPECT_EQ(window.resultsShown, 1);
}

// ---- Start again, pause, settings ----

TEST_F(ExerciseTest, StartAgainMakesItReadyAndKeepsTheColour)
{
    start();
    window.lines = 3;
    type(kSevenLine);
    type("X");
    for (int i = 0; i < 5; ++i)
        exercise.TimerTimer();
    window.clearCalls();

    exercise.Zaaodznova1Click();
    // The box gets no call for its colour, so a red one stays red until the next matching release,
    // as the end of this test shows. The line count goes back to 0 here, unlike in FormCreate.
    EXPECT_THAT(window.calls,
        ElementsAre("enableTypingBox", "isLowerCaseChosen", "showTemplateLine(" + kSevenLine + ")",
            "stopClock", "setPauseMark", "clearTypedText", "setSpeedText(0)", "setAccuracy(100)"));
    EXPECT_EQ(exercise.LinesDone(), 0);
    EXPECT_EQ(exercise.KeyCount(), 0);
    EXPECT_EQ(exercise.ErrorCount(), 0);
    EXPECT_EQ(exercise.Seconds(), 0);
    EXPECT_EQ(exercise.MaxSpeed(), 0);
    EXPECT_EQ(exercise.MinSpeed(), 32000);
    EXPECT_TRUE(window.red);

    release("A", 'A');
    EXPECT_FALSE(window.red);
}

TEST_F(ExerciseTest, StartAgainAfterTheEndEnablesTyping)
{
    start();
    window.lines = 1;
    type(kSevenLine);
    ASSERT_FALSE(window.enabled);
    exercise.Zaaodznova1Click();
    EXPECT_TRUE(window.enabled);
    EXPECT_TRUE(window.pauseMark);
    EXPECT_FALSE(window.clockRunning);
}

TEST_F(ExerciseTest, ThePauseMarkIsSetExactlyWhenTheClockIsStopped)
{
    withWordList("Abcdefg\r\n");
    window.lines = 1;
    // Sends a tick while the settings are open, so the rule is also tested with a tick inside
    // another step.
    window.onSettingsModal = [this] { exercise.TimerTimer(); };
    // The steps are one session and depend on their order: "finish" types the line from its third
    // character, which works because the earlier steps left "Ab" in the box.
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"show", [&] { exercise.FormCreate(); }},
        {"first release", [&] { release("A", 'A'); }},
        {"tick", [&] { exercise.TimerTimer(); }},
        {"pause", [&] { exercise.Pauza1Click(); }},
        {"release while paused", [&] { release("Ab", 'B'); }},
        {"pause again", [&] { exercise.Pauza1Click(); }},
        {"resume", [&] { exercise.Pauza1Click(); }},
        {"settings while running", [&] { exercise.Nastavenia1Click(); }},
        {"finish", [&] { type(kSevenLine.substr(2)); }},
        {"pause when finished", [&] { exercise.Pauza1Click(); }},
        {"tick when finished", [&] { exercise.TimerTimer(); }},
        {"start again while running", [&] { exercise.Zaaodznova1Click(); }},
        {"settings when ready", [&] { exercise.Nastavenia1Click(); }},
        {"start again when ready", [&] { exercise.Zaaodznova1Click(); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        // The check is the same for each step, so this trace is what tells which step a failure
        // belongs to.
        SCOPED_TRACE(name);
        expectPauseMarkMeansStopped();
    }
    EXPECT_EQ(window.resultsShown, 1);
}

TEST_F(ExerciseTest, PauseTogglesOnlyTheClockAndTheMark)
{
    start();
    // The clock has not started yet, so the first click starts it without any key having been
    // typed.
    exercise.Pauza1Click();
    EXPECT_THAT(window.calls, ElementsAre("startClock", "clearPauseMark"));
    window.clearCalls();
    exercise.Pauza1Click();
    EXPECT_THAT(window.calls, ElementsAre("stopClock", "setPauseMark"));
    EXPECT_TRUE(window.enabled);
}

TEST_F(ExerciseTest, ChoosingLowerCaseLowersTheCurrentLine)
{
    start();
    window.templateText = "AbCZ \xC1\xC8\x8A\x8E"; // Á Č Š Ž keep their case
    window.typed = "Ab";
    // Stands for the user changing the option in the open dialog. The choice is read after the
    // dialog closes, so the new value applies at once.
    window.onSettingsModal = [this] { window.lowerCase = true; };
    exercise.Nastavenia1Click();
    EXPECT_THAT(window.calls,
        ElementsAre(
            "showSettingsModal", "isLowerCaseChosen", "showTemplateLine(abcz \xC1\xC8\x8A\x8E)"));
    EXPECT_EQ(window.typed, "Ab");

    window.clearCalls();
    // Switching back does not bring the capitals back: the line on show was changed itself, and
    // capitals return with the next line that is made.
    window.onSettingsModal = [this] { window.lowerCase = false; };
    exercise.Nastavenia1Click();
    EXPECT_THAT(window.calls, ElementsAre("showSettingsModal", "isLowerCaseChosen"));
    EXPECT_EQ(window.templateText, "abcz \xC1\xC8\x8A\x8E");
}

TEST_F(ExerciseTest, TheClockRunsOnWhileTheSettingsAreOpen)
{
    start();
    release("A", 'A');
    // The dialog does not pause the exercise, so both ticks count as seconds of typing time.
    window.onSettingsModal = [this] {
        exercise.TimerTimer();
        exercise.TimerTimer();
    };
    exercise.Nastavenia1Click();
    EXPECT_EQ(exercise.Seconds(), 2);
    EXPECT_TRUE(window.clockRunning);
    EXPECT_EQ(exercise.KeyCount(), 1);
}

// ---- Counts at the 32-bit limit ----

TEST_F(ExerciseTest, CountsStopAtTheLimit)
{
    start();
    window.templateText = "Abcdefgh";
    TypingExerciseProbe::setCounts(exercise, INT32_MAX, 0, 0, 0);
    release("A", 'A');
    EXPECT_EQ(exercise.KeyCount(), INT32_MAX);
    EXPECT_EQ(window.accuracy(), 100);
    // An editing key on a match must leave the count alone here too. Adding a stroke that is held
    // at the limit and then taking one off would leave INT32_MAX - 1.
    release("A", kLeft);
    EXPECT_EQ(exercise.KeyCount(), INT32_MAX);

    exercise.TimerTimer();
    // The product with 60 is far beyond 32 bits and is held at INT32_MAX. That is above 32000, so
    // the lowest speed does not change.
    EXPECT_EQ(window.speed, "2147483647");
    EXPECT_EQ(exercise.MinSpeed(), 32000);

    // One stroke with the most possible errors pushes the accuracy below the 32-bit range, so it
    // is held at INT32_MIN. The seconds stay at their limit, and 60 / INT32_MAX rounds to a speed
    // of 0.
    TypingExerciseProbe::setCounts(exercise, 1, INT32_MAX, INT32_MAX, 0);
    release("X", 'X');
    EXPECT_EQ(exercise.ErrorCount(), INT32_MAX);
    EXPECT_EQ(window.calls.back(), "setAccuracy(" + std::to_string(INT32_MIN) + ")");
    EXPECT_EQ(window.accuracy(), 0);
    exercise.TimerTimer();
    EXPECT_EQ(exercise.Seconds(), INT32_MAX);
    EXPECT_EQ(window.speed, "0");

    // The release takes the errors to INT32_MAX, equal to the strokes, so the accuracy is exactly
    // 100 - 100 = 0. That comes out right only if 100 * errors is worked out in more than 32 bits.
    TypingExerciseProbe::setCounts(exercise, INT32_MAX, INT32_MAX - 1, 5, INT32_MAX);
    release("X", 'X');
    EXPECT_EQ(window.accuracy(), 0);
    window.lines = 10;
    // A template of one letter lets a single release finish a line, with the number of lines
    // already at its limit.
    window.templateText = "A";
    release("A", 'A');
    EXPECT_EQ(exercise.LinesDone(), INT32_MAX);
}

} // namespace
