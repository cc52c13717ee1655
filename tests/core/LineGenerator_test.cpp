/*
 * Checks LineGenerator from the bytes of a word list on disk to the finished practice line, along
 * with IoError, ASCII lower-casing, the shipped word list and the UTC clock helper. The fixtures
 * build on one another: WordListFile writes a file into a temporary directory and loads it, and
 * MakeLineTest adds a settable time of day, which seeds the draws. Tests that need particular
 * words put a ScriptedRandom in place of the built-in generator; others make lines for many seeds
 * and check what must hold for them all. Without a loaded list a line comes out empty.
 */
#include "core/IoError.h"
#include "core/LineGenerator.h"

#include "ScriptedRandom.h"
#include "TempDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using ::testing::ElementsAreArray;

namespace {

// Copies the first WordCount() entries of the table. Those are the words of the current load, so
// the tests compare against this copy and not against the whole table.
std::vector<std::string> loadedWords(const LineGenerator& generator)
{
    const auto& table = generator.WordList();
    return {table.begin(), table.begin() + generator.WordCount()};
}

// The words of a line, split at single spaces (an empty word shows as an empty piece).
std::vector<std::string> wordsOf(const std::string& line)
{
    // Starting with one empty piece makes leading and doubled spaces visible: " Ab  Ab" splits
    // into "", "Ab", "" and "Ab".
    std::vector<std::string> words(1);
    for (char c : line) {
        if (c == ' ')
            words.emplace_back();
        else
            words.back() += c;
    }
    return words;
}

// Joins the copies with single spaces. The first copy is there from the start, so a count of 0
// would still give one word.
std::string repeated(const std::string& word, int times)
{
    std::string line = word;
    for (int i = 1; i < times; ++i)
        line += " " + word;
    return line;
}

class WordListFile : public ::testing::Test {
protected:
    std::unique_ptr<LineGenerator> generator = std::make_unique<LineGenerator>();
    TempDirectory dir;

    void load(std::string_view bytes) { generator->LoadWordList(dir.write("slovnik.sk", bytes)); }
};

// ---- Loading ----

struct LoadCase {
    // Becomes part of the test's name, so googletest needs it to be unique in the table and made
    // of letters, digits or underscores.
    const char* name;
    std::string bytes;
    std::vector<std::string> words;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LoadCase. It prints the name alone; otherwise a failure could dump a word of 100000 characters.
void PrintTo(const LoadCase& row, std::ostream* out)
{
    *out << row.name;
}

class LoadWordListTest : public WordListFile, public ::testing::WithParamInterface<LoadCase> { };

TEST_P(LoadWordListTest, ReadsEveryLineByteForByte)
{
    load(GetParam().bytes);
    EXPECT_THAT(loadedWords(*generator), ElementsAreArray(GetParam().words));
    // hasWords() goes by the number of entries, not by their content: a file with nothing but CR
    // LF holds one empty word and still counts as having words.
    EXPECT_EQ(generator->hasWords(), !GetParam().words.empty());
}

// One byte short of a chunk, so a CR that follows it is the last byte of the first chunk and the
// LF of that pair is the first byte of the second.
const std::string kChunkFill(65535, 'a'); // the loader reads in chunks of 64 KiB

// The rows fix these rules: CR or CR LF ends a line, a lone LF is an ordinary character, and 0x1A
// ends the data wherever it stands. A last line without an end still counts if it has characters,
// but nothing is added after a final CR LF. Some literals are split after a hex escape because a
// following letter such as E or a would be read as one more hex digit.
INSTANTIATE_TEST_SUITE_P(Formats, LoadWordListTest,
    ::testing::Values(LoadCase{"AbCdEf", "Ab\r\nCd\r\nEf\r\n", {"Ab", "Cd", "Ef"}},
        LoadCase{"EmptyLastLine", "Ab\r\nCd\r\nEf\r\n\r\n", {"Ab", "Cd", "Ef", ""}},
        LoadCase{"EmptyMiddleLine", "Ab\r\n\r\nEf\r\n", {"Ab", "", "Ef"}},
        LoadCase{"NoFinalLineEnd", "Ab\r\nCd", {"Ab", "Cd"}},
        LoadCase{"LfOnly", "Ab\nCd\nEf\n", {"Ab\nCd\nEf\n"}},
        LoadCase{"CrOnly", "Ab\rCd\rEf", {"Ab", "Cd", "Ef"}},
        LoadCase{"CrCrLf", "Ab\r\r\nCd", {"Ab", "", "Cd"}},
        LoadCase{"LfBeforeCrLf", "Ab\n\r\nCd", {"Ab\n", "Cd"}},
        LoadCase{"CrLfLf", "Ab\r\n\nCd", {"Ab", "\nCd"}},
        LoadCase{"CtrlZInWord", "Ab\r\nCd\x1A\r\nEf\r\n", {"Ab", "Cd"}},
        LoadCase{"CtrlZAfterLineEnd",
            "Ab\r\n\x1A"
            "Ef\r\n",
            {"Ab"}},
        LoadCase{"CtrlZFirst",
            "\x1A"
            "Ab\r\n",
            {}},
        LoadCase{"EmptyFile", "", {}}, LoadCase{"OnlyLineEnd", "\r\n", {""}},
        LoadCase{"SpacesAndTabsKept", " Ab\t \r\n\tCd", {" Ab\t ", "\tCd"}},
        // "Šťastie", "Žaba" in code page 1250
        LoadCase{"Cp1250Unchanged",
            "\x8A\x9D"
            "astie\r\n\x8E"
            "aba\r\n",
            {"\x8A\x9D"
             "astie",
                "\x8E"
                "aba"}},
        LoadCase{"LongLine", std::string(100000, 'x') + "\r\nAb", {std::string(100000, 'x'), "Ab"}},
        LoadCase{"CrLfAcrossChunks", kChunkFill + "\r\nCd", {kChunkFill, "Cd"}},
        LoadCase{"CrAtChunkEnd", kChunkFill + "\rCd", {kChunkFill, "Cd"}},
        LoadCase{"CtrlZInSecondChunk",
            kChunkFill
                + "\r\nCd\x1A"
                  "Ef",
            {kChunkFill, "Cd"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The table takes 1024 words. The last six of these 1030 lines, W1024 to W1029, are dropped
// without an error.
TEST_F(WordListFile, KeepsTheFirst1024LinesOfALongerFile)
{
    std::string bytes;
    for (int i = 0; i < 1030; ++i)
        bytes.append("W").append(std::to_string(i)).append("\r\n");
    load(bytes);
    ASSERT_EQ(generator->WordCount(), 1024);
    EXPECT_EQ(generator->WordList().front(), "W0");
    EXPECT_EQ(generator->WordList().back(), "W1023");
    EXPECT_EQ(generator->WordList().size(), 1024u);
}

// The last word is ended by the end of the file and not by a CR LF, and it must still get the last
// free place.
TEST_F(WordListFile, ExactlyFull1024WithoutFinalLineEnd)
{
    std::string bytes;
    for (int i = 0; i < 1024; ++i)
        bytes.append(i ? "\r\nW" : "W").append(std::to_string(i));
    load(bytes);
    ASSERT_EQ(generator->WordCount(), 1024);
    EXPECT_EQ(generator->WordList().back(), "W1023");
}

// The second list is shorter on purpose: words left over from the first would show up if the count
// were not started afresh.
TEST_F(WordListFile, ANewLoadReplacesTheOldCount)
{
    load("Ab\r\nCd\r\nEf\r\n");
    load("Gh\r\n");
    EXPECT_THAT(loadedWords(*generator), ElementsAreArray({"Gh"}));
}

// ---- Failures ----

TEST_F(WordListFile, MissingFileIsFileNotFoundAndEmptiesTheList)
{
    // Two words are loaded first, so the checks at the end show that a failed load empties the
    // list and does not keep the earlier words.
    load("Ab\r\nCd\r\n");
    try {
        generator->LoadWordList((dir.path() / "missing.sk").string());
        FAIL() << "no error raised";
    } catch (const IoError& error) {
        EXPECT_EQ(error.code(), ENOENT);
        EXPECT_STREQ(error.what(), "File not found");
    }
    EXPECT_EQ(generator->WordCount(), 0);
    EXPECT_FALSE(generator->hasWords());
    EXPECT_EQ(generator->MakeLine(false), "");
}

TEST_F(WordListFile, BareNameIsLookedUpInTheWorkingDirectory)
{
    TempDirectory other;
    other.write(kWordListFileName, "Ab\r\n");
    dir.makeCurrent(); // holds no word list
    EXPECT_THROW(generator->LoadWordList(kWordListFileName), IoError);
    other.makeCurrent();
    generator->LoadWordList(kWordListFileName);
    EXPECT_EQ(generator->WordCount(), 1);
}

TEST_F(WordListFile, ADirectoryInThePathIsPathNotFound)
{
    // "plain" is a regular file, so using it as a directory in the path fails with ENOTDIR and not
    // with ENOENT.
    const std::string file = dir.write("plain", "Ab\r\n");
    try {
        generator->LoadWordList(file + "/slovnik.sk");
        FAIL() << "no error raised";
    } catch (const IoError& error) {
        EXPECT_EQ(error.code(), ENOTDIR);
        EXPECT_STREQ(error.what(), "Path not found");
    }
}

TEST_F(WordListFile, ADirectoryCannotBeRead)
{
    // On Linux a directory can be opened for reading and the failure, EISDIR, comes at the read. A
    // loader that checked just the open would take it for an empty file.
    try {
        generator->LoadWordList(dir.path().string());
        FAIL() << "no error raised";
    } catch (const IoError& error) {
        EXPECT_EQ(error.code(), EISDIR);
        EXPECT_STREQ(error.what(), "File access denied");
    }
    EXPECT_EQ(generator->WordCount(), 0);
}

TEST_F(WordListFile, AFileWithoutReadPermissionIsAccessDenied)
{
    // Permission bits do not stop root from reading, so the expected error could not occur there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string file = dir.write("slovnik.sk", "Ab\r\n");
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    try {
        generator->LoadWordList(file);
        FAIL() << "no error raised";
    } catch (const IoError& error) {
        EXPECT_EQ(error.code(), EACCES);
        EXPECT_STREQ(error.what(), "File access denied");
    }
}

struct ErrnoCase {
    int code;
    const char* message;
};

class IoErrorTexts : public ::testing::TestWithParam<ErrnoCase> { };

TEST_P(IoErrorTexts, ShortTextForCommonCodes)
{
    const IoError error = IoError::fromErrno(GetParam().code);
    EXPECT_EQ(error.code(), GetParam().code);
    EXPECT_STREQ(error.what(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Codes, IoErrorTexts,
    ::testing::Values(ErrnoCase{ENOENT, "File not found"}, ErrnoCase{ENOTDIR, "Path not found"},
        ErrnoCase{EMFILE, "Too many open files"}, ErrnoCase{ENFILE, "Too many open files"},
        ErrnoCase{EACCES, "File access denied"}, ErrnoCase{EPERM, "File access denied"},
        ErrnoCase{ENOSPC, "Disk full"}));

// The rows above run under the suite name Codes/IoErrorTexts, so this plain test can share the
// name without a clash, though it does not use the fixture.
TEST(IoErrorTexts, OtherCodesUseTheSystemsText)
{
    // ENOEXEC has no short text of its own, so the message has to be the one strerror gives.
    const IoError error = IoError::fromErrno(ENOEXEC);
    EXPECT_EQ(error.code(), ENOEXEC);
    EXPECT_STREQ(error.what(), std::strerror(ENOEXEC));
}

// ---- Making lines ----

class MakeLineTest : public WordListFile {
protected:
    void SetUp() override
    {
        // The hook reads the member at every call, so a test picks the seed of its next line by
        // assigning timeOfDay, even after this set-up has run.
        generator->setTimeOfDay([this] { return timeOfDay; });
    }

    // Lines for many seeds from the built-in generator.
    std::vector<std::string> manyLines(int count, bool lowerCase = false)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) {
            // Steps of 7919 ms give every line a different seed. Even 2000 lines stay within a
            // day: 1999 * 7919 is 15830081, below 86400000.
            timeOfDay = std::uint32_t(i * 7919);
            lines.push_back(generator->MakeLine(lowerCase));
        }
        return lines;
    }

    std::uint32_t timeOfDay = 0;
};

// The draw leaves out the last entry of the list, so with three words loaded Ef must not turn up
// in any line.
TEST_F(MakeLineTest, DrawsAllButTheLastWord)
{
    load("Ab\r\nCd\r\nEf\r\n");
    std::set<std::string> seen;
    for (const std::string& line : manyLines(200)) {
        EXPECT_GE(line.size(), 35u);
        EXPECT_LE(line.size(), 40u);
        for (const std::string& word : wordsOf(line))
            seen.insert(word);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Ab", "Cd"}));
}

// The empty line becomes a fourth entry and takes the place that is left out of the draw. Ef can
// now be drawn and the empty word cannot, hence no double spaces.
TEST_F(MakeLineTest, AnEmptyLastLineMakesTheLastWordDrawable)
{
    load("Ab\r\nCd\r\nEf\r\n\r\n");
    ASSERT_EQ(generator->WordCount(), 4);
    std::set<std::string> seen;
    for (const std::string& line : manyLines(200)) {
        EXPECT_EQ(line.find("  "), std::string::npos) << line;
        for (const std::string& word : wordsOf(line))
            seen.insert(word);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Ab", "Cd", "Ef"}));
}

TEST_F(MakeLineTest, AnEmptyWordAddsALoneSpace)
{
    load("Ab\r\n\r\nEf\r\nGh\r\n");
    // The empty word opens the line with no characters, Ab follows after a space, and the next
    // empty word adds its separator alone. That gives " Ab", then " ", then " Ab", then " ", the
    // eight characters checked below.
    ScriptedRandom random({1, 0}); // the empty word, then Ab, round and round
    generator->setRandomSource(&random);
    const std::string line = generator->MakeLine(false);
    EXPECT_EQ(line.substr(0, 8), " Ab  Ab ");
    EXPECT_GE(line.size(), 35u);
    EXPECT_LE(line.size(), 40u);

    bool doubleSpace = false;
    // A null source brings back the built-in generator, which must also draw the empty word in at
    // least one of 200 lines.
    generator->setRandomSource(nullptr);
    for (const std::string& made : manyLines(200))
        doubleSpace = doubleSpace || made.find("  ") != std::string::npos;
    EXPECT_TRUE(doubleSpace);
}

TEST_F(MakeLineTest, SeedsFromTheTimeOfDayAtEveryCallAndDrawsOverWordCountMinusOne)
{
    load("Ab\r\nCd\r\nEf\r\nGh\r\n");
    ScriptedRandom random({2, 0, 1});
    generator->setRandomSource(&random);
    timeOfDay = 45296789; // 12:34:56.789
    generator->MakeLine(false);
    timeOfDay = 86399999;
    generator->MakeLine(false);
    // Exactly one seed per line is expected, and it is the time of day unchanged, up to the last
    // millisecond of the day.
    EXPECT_THAT(random.seeds, ElementsAreArray({45296789u, 86399999u}));
    ASSERT_FALSE(random.highests.empty());
    // The upper bound is inclusive: with four words the draw may give 0, 1 or 2, which leaves out
    // the last word at index 3.
    for (std::uint32_t highest : random.highests)
        EXPECT_EQ(highest, 2u); // WordCount - 2
}

TEST_F(MakeLineTest, TheSameTimeOfDayGivesTheSameLine)
{
    std::string bytes;
    for (int i = 0; i < 100; ++i)
        bytes.append("Word").append(std::to_string(i)).append("\r\n");
    load(bytes);
    timeOfDay = 1234;
    const std::string first = generator->MakeLine(false);
    EXPECT_EQ(generator->MakeLine(false), first);
    // One millisecond later is a different seed. The seeds are fixed, so the comparison comes out
    // the same on every run and does not depend on luck.
    timeOfDay = 1235;
    EXPECT_NE(generator->MakeLine(false), first);
}

TEST_F(MakeLineTest, EachDrawIsUniform)
{
    load("A\r\nB\r\nC\r\nD\r\nE\r\n");
    std::map<std::string, int> counts;
    int total = 0;
    // One-letter words fit 20 to a line, so 2000 lines give 40000 draws over A to D; E is last and
    // left out. At that number the standard deviation of a share is about 0.002, which makes the
    // tolerance of 0.02 wide enough for any even generator.
    for (const std::string& line : manyLines(2000)) {
        for (const std::string& word : wordsOf(line)) {
            ++counts[word];
            ++total;
        }
    }
    ASSERT_EQ(counts.size(), 4u);
    for (const auto& [word, count] : counts) {
        EXPECT_NEAR(double(count) / total, 0.25, 0.02) << word;
    }
}

struct RepeatCase {
    const char* name;
    std::string word;
    int times;
};

void PrintTo(const RepeatCase& row, std::ostream* out)
{
    *out << row.name;
}

class SingleWordTest : public MakeLineTest, public ::testing::WithParamInterface<RepeatCase> { };

// A list with one word is the exception to leaving out the last entry: that word is drawn, as
// there is no other.
TEST_P(SingleWordTest, RepeatsTheOnlyWordAsOftenAsItFits)
{
    load(GetParam().word + "\r\n");
    for (const std::string& line : manyLines(5))
        EXPECT_EQ(line, repeated(GetParam().word, GetParam().times));
}

// The counts follow from a limit of 40 characters with the spaces included. Twenty times "A" takes
// 20 + 19 = 39 and one more would make 41; six times "Abcde" takes 35 and a seventh would make 41.
// The word of 45 characters is over the limit and still makes a line, because the first word is
// taken at any length.
INSTANTIATE_TEST_SUITE_P(Lengths, SingleWordTest,
    ::testing::Values(RepeatCase{"One", "A", 20}, RepeatCase{"Two", "Ab", 13},
        RepeatCase{"Three", "Abc", 10}, RepeatCase{"Five", "Abcde", 6},
        RepeatCase{"Seven", "Abcdefg", 5}, RepeatCase{"LfOnlyFile", "Ab\nCd\nEf\n", 4},
        RepeatCase{"Forty", std::string(40, 'x'), 1},
        RepeatCase{"FortyFive", std::string(45, 'x'), 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Five words of seven letters and four spaces make 39; a sixth word would make 47. The lengths are
// equal, so this holds whatever the draw.
TEST_F(MakeLineTest, SevenLetterWordsGiveFiveWordsIn39Characters)
{
    load("Abcdefg\r\nHijklmn\r\nOprstuv\r\nZaklady\r\nKonecne\r\n");
    for (const std::string& line : manyLines(100)) {
        EXPECT_EQ(line.size(), 39u);
        EXPECT_EQ(wordsOf(line).size(), 5u);
    }
}

TEST_F(MakeLineTest, ALongFirstWordStandsAlone)
{
    const std::string longWord(45, 'L');
    load(longWord + "\r\nAb\r\nCd\r\n");
    // After the long word the script offers Cd, which must be refused because the line is already
    // over the limit.
    ScriptedRandom random({0, 1});
    generator->setRandomSource(&random);
    EXPECT_EQ(generator->MakeLine(false), longWord);
}

TEST_F(MakeLineTest, AWordThatDoesNotFitIsDroppedWithoutATrace)
{
    const std::string thirty(30, 'T');
    load(thirty + "\r\nAbcdefghij\r\nAb\r\nLast\r\n");
    // After the 30 characters the ten-letter word would make 41 and is dropped, with no space left
    // behind. Ab then brings the line to 33 and, a round later, to 36. The line ends there
    // although a third Ab would make just 39, so it is not filled to the last possible word.
    ScriptedRandom random({0, 1, 2}); // 30, then 10 (too long), then 2, round and round
    generator->setRandomSource(&random);
    EXPECT_EQ(generator->MakeLine(false), thirty + " Ab Ab");
}

TEST_F(MakeLineTest, ALineNoWordCanLengthenIsFinishedShort)
{
    const std::string thirty(30, 'T');
    load(thirty + "\r\nAbcdefghij\r\nLast\r\n");
    // After the word of 30 neither drawable word fits. Starting with the ten-letter word, three
    // copies make 32, and a fourth or the long word would pass 40. Both lines stay under the usual
    // 35 characters.
    const std::set<std::string> possible{thirty, "Abcdefghij Abcdefghij Abcdefghij"};
    for (const std::string& line : manyLines(100))
        EXPECT_TRUE(possible.count(line)) << line;
}

TEST_F(MakeLineTest, ASourceThatNeverFitsCannotHangIt)
{
    const std::string thirty(30, 'T');
    load(thirty + "\r\nAbcdefghij\r\nAb\r\nLast\r\n");
    // Ab would fit, but the script offers just the two longer words. The loop therefore needs an
    // end that does not depend on a fitting word being drawn.
    ScriptedRandom random({0, 1}); // never the word that would fit
    generator->setRandomSource(&random);
    EXPECT_EQ(generator->MakeLine(false), thirty);
}

TEST_F(MakeLineTest, ADrawOutOfRangeStaysInsideTheList)
{
    load("Ab\r\nCd\r\nEf\r\n");
    // With three words the valid indexes are 0 and 1, so both scripted values are far outside and
    // have to be brought back into range before the table is read.
    ScriptedRandom random({5000, 4001});
    generator->setRandomSource(&random);
    for (const std::string& word : wordsOf(generator->MakeLine(false)))
        EXPECT_TRUE(word == "Ab" || word == "Cd") << word;
}

TEST_F(MakeLineTest, LowerCaseChangesOnlyAToZ)
{
    // "AbCZ" followed by Á Č Š Ž in code page 1250
    const std::string word = "AbCZ\xC1\xC8\x8A\x8E";
    load(word + "\r\n");
    // The word has eight bytes, so four copies make 35 and a fifth would make 44. The accented
    // capitals keep their bytes.
    EXPECT_EQ(generator->MakeLine(true), repeated("abcz\xC1\xC8\x8A\x8E", 4));
    // Made after the lower-case line, this also shows that lowering works on the line and leaves
    // the loaded words as they were.
    EXPECT_EQ(generator->MakeLine(false), repeated(word, 4));
}

TEST(LowerCaseAscii, OnlyTheBytes0x41To0x5A)
{
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += char(c);
    std::string lowered = all;
    lowerCaseAscii(lowered);
    // The loop starts at 1, so byte c stands at index c - 1.
    for (int c = 1; c < 256; ++c) {
        const char expected = (c >= 'A' && c <= 'Z') ? char(c + 0x20) : char(c);
        EXPECT_EQ(lowered[std::size_t(c - 1)], expected) << "byte " << c;
    }
}

TEST_F(MakeLineTest, NothingToDrawGivesAnEmptyLine)
{
    load("");
    ScriptedRandom random({0});
    generator->setRandomSource(&random);
    EXPECT_FALSE(generator->hasWords());
    EXPECT_EQ(generator->MakeLine(false), "");
    EXPECT_EQ(generator->MakeLine(true), "");
    // An empty list returns before the source is seeded, so there is no draw with a bound of
    // WordCount - 2, which would be negative here.
    EXPECT_TRUE(random.seeds.empty());
}

TEST(BundledWordList, HoldsShortCapitalisedWordsThatMakeGoodLines)
{
    auto generator = std::make_unique<LineGenerator>();
    generator->LoadWordList(VETRINK_TEST_DATA_DIR "/../../resources/slovnik.sk");
    EXPECT_GE(generator->WordCount(), 900);
    EXPECT_LE(generator->WordCount(), 1024);
    // Capitals in code page 1250: A to Z and the accented ones (Š Ť Ž Ľ Á Ä Č ... at 0x8A-0x8E,
    // 0xA5, 0xBC, 0xC0-0xDE).
    const auto isCapital = [](unsigned char c) {
        // 0xD7 lies inside the range of accented capitals but is the multiplication sign in code
        // page 1250, so it is taken out.
        return (c >= 'A' && c <= 'Z') || c == 0x8A || c == 0x8D || c == 0x8E || c == 0xA5
            || c == 0xBC || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    };
    std::set<std::string> distinct;
    for (std::int32_t i = 0; i < generator->WordCount(); ++i) {
        const std::string& word = generator->WordList()[std::size_t(i)];
        EXPECT_GE(word.size(), 2u) << word;
        EXPECT_LE(word.size(), 10u) << word;
        EXPECT_TRUE(isCapital(static_cast<unsigned char>(word.front()))) << word;
        EXPECT_EQ(word.find_first_of(" \t\n\r\x1A"), std::string::npos) << word;
        distinct.insert(word);
    }
    // The set drops duplicates, so equal sizes mean that no word is listed twice and favoured by
    // the draw.
    EXPECT_EQ(distinct.size(), std::size_t(generator->WordCount()));
    // Noon, in milliseconds. The fixed seed gives the same line on each run for a given list.
    generator->setTimeOfDay([] { return 43200000u; });
    const std::string line = generator->MakeLine(false);
    EXPECT_GE(line.size(), 35u);
    EXPECT_LE(line.size(), 40u);
}

// The file as it ships, byte for byte: CR LF after every line and nothing else that ends a line or
// the data, and no more lines than the table holds.
TEST(BundledWordList, IsCrLfTextOfAtMost1024Lines)
{
    std::ifstream in(VETRINK_TEST_DATA_DIR "/../../resources/slovnik.sk", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // A file that cannot be opened reads as empty and stops here, before size() - 2 could wrap
    // around.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_EQ(bytes.find('\x1A'), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            // Each CR must be followed by an LF and each LF preceded by a CR. Counting at the CR
            // alone counts a pair once.
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at " << i;
            ++lines;
        } else if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
        }
    }
    EXPECT_GE(lines, 900u);
    EXPECT_LE(lines, 1024u);
}

TEST(LineGeneratorProgram, IsOneEmptyInstance)
{
    EXPECT_EQ(&LineGenerator::program(), &LineGenerator::program());
    // Holds as long as no other test in this process loads a list into the shared instance.
    EXPECT_EQ(LineGenerator::program().WordCount(), 0);
}

TEST(TimeOfDay, IsTheUtcTimeSinceMidnight)
{
    // The system clock itself, as the program reads it: std::time may read a coarser clock that
    // lags behind it by some milliseconds at a second's boundary.
    const auto secondsNow
        = [] { return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()); };
    // The clock is read before and after the call, so the result has to lie between the two
    // readings, however long the call takes.
    const std::time_t before = secondsNow();
    const std::uint32_t now = utcMillisecondsSinceMidnight();
    const std::time_t after = secondsNow();
    ASSERT_LT(now, 86400000u);
    const auto secondOfDay = [](std::time_t t) {
        std::tm parts{};
        ::gmtime_r(&t, &parts);
        return std::uint32_t((parts.tm_hour * 60 + parts.tm_min) * 60 + parts.tm_sec);
    };
    // A smaller second of the day afterwards means that the count started again at 0, and the two
    // bounds below would then contradict each other.
    if (secondOfDay(after) < secondOfDay(before))
        GTEST_SKIP() << "midnight passed";
    EXPECT_GE(now / 1000, secondOfDay(before));
    EXPECT_LE(now / 1000, secondOfDay(after));
}

} // namespace
