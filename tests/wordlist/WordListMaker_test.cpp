/*
 * Checks the conversion of UTF-8 word lists and running text into code page 1250 lists with CRLF
 * line ends, made in one call to makeWordList. Two tables drive most of it: accepted rows must
 * give exact bytes and no problems, refused rows must give exact problems and no bytes. So the
 * outcome is all or nothing, while warnings may accompany a written list. Separate tests cover the
 * limit on different words, the shortened report on long lines, the warning about spaces, and a
 * round trip through LineGenerator, which reads the bytes from a file.
 */
#include "wordlist/WordListMaker.h"

#include "core/LineGenerator.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <vector>

// GoogleTest finds this printer by argument-dependent lookup, so it stands outside the unnamed
// namespace, beside the type. Without it a failed comparison would not show the line and message
// in readable form.
void PrintTo(const WordListProblem& problem, std::ostream* out)
{
    *out << problem.line << ": " << problem.message.toStdString();
}

namespace {

// The code page 1250 bytes below are the output of `printf '%s' 'č' | iconv -t cp1250 | xxd`
// for each letter: á E1, Á C1, č E8, Č C8, ň F2, š 9A, ý FD, ž 9E, Ž 8E, ’ 92, µ B5, ß DF.
struct Accepted {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores.
    const char* name;
    // Built from a literal, so a zero byte inside a row's text would cut the input short there.
    std::string input;
    WordListOptions options;
    // Code page 1250 bytes, not UTF-8, with CRLF after each word, the last one too, even where the
    // input has no final line end.
    std::string expected;
};

const WordListOptions kLines{};
// Designated initializers must follow the order in which the options are declared: runningText
// before lowerCaseFirst.
const WordListOptions kText{.runningText = true};
const WordListOptions kLower{.lowerCaseFirst = true};
const WordListOptions kTextLower{.runningText = true, .lowerCaseFirst = true};

class AcceptedInput : public testing::TestWithParam<Accepted> { };

TEST_P(AcceptedInput, GivesTheseBytes)
{
    const Accepted& row = GetParam();
    const WordList list = makeWordList(row.input, row.options);
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(list.problems.empty()) << list.problems.front().message.toStdString();
    EXPECT_EQ(list.bytes, row.expected);
}

// Some literals are split after a hex escape because the escape takes in every hex digit that
// follows: "\xC8" joined to "ESKO" would read the E as part of the number. Repeats are compared
// after the case change: of pes, Pes, mačka, pes only Pes and Mačka remain. In running text a
// hyphen or apostrophe stays between letters, as in E-mail, but "-a- b--c 'd'" gives four
// one-letter words.
INSTANTIATE_TEST_SUITE_P(WordListMaker, AcceptedInput,
    testing::Values(Accepted{"LfLineEnds", "Ahoj\nSvet\n", kLines, "Ahoj\r\nSvet\r\n"},
        Accepted{"CrLfLineEndsAndNoneAtTheEnd", "ahoj\r\nsvet", kLines, "Ahoj\r\nSvet\r\n"},
        Accepted{"LoneCrEndsALine", "a\rb\r", kLines, "A\r\nB\r\n"},
        Accepted{"FirstLetterUpperTheRestAsGiven", "mačka\nčESKO\nUSA\n", kLines,
            "Ma\xE8ka\r\n\xC8"
            "ESKO\r\nUSA\r\n"},
        Accepted{"FirstLetterLower", "Mačka\nŽaba\nUSA\n", kLower,
            "ma\xE8ka\r\n\x9E"
            "aba\r\nuSA\r\n"},
        Accepted{"EmptyAndBlankLinesDropped", "\n\nA\n   \n\t\r\nB\n\n", kLines, "A\r\nB\r\n"},
        Accepted{"SpacesAroundDroppedInsideMadeSingle", "  dobrý \t deň  \n", kLines,
            "Dobr\xFD de\xF2\r\n"},
        Accepted{"RepeatsDroppedAfterTheCaseIsMade", "pes\nPes\nmačka\npes\n", kLines,
            "Pes\r\nMa\xE8ka\r\n"},
        Accepted{"ByteOrderMarkSkipped", "\xEF\xBB\xBFslovo\n", kLines, "Slovo\r\n"},
        // "c" followed by U+030C COMBINING CARON is the letter č.
        Accepted{"DecomposedLettersComposed",
            "c\xCC\x8C"
            "aj\n",
            kLines,
            "\xC8"
            "aj\r\n"},
        Accepted{"RunningTextGivesItsWords",
            "Dnes je pekný deň, však? Áno \xE2\x80\x94 je.\nE-mail: don’t (2026)\n", kText,
            "Dnes\r\nJe\r\nPekn\xFD\r\nDe\xF2\r\nV\x9A"
            "ak\r\n\xC1no\r\nE-mail\r\nDon\x92t\r\n2026\r\n"},
        Accepted{"RunningTextDropsSignsTheCodePageLacks",
            "Ahoj \xF0\x9F\x98\x80 svet \xE2\x98\xBA!", kText, "Ahoj\r\nSvet\r\n"},
        Accepted{"RunningTextHyphenOnlyBetweenLetters", "-a- b--c 'd'\n", kTextLower,
            "a\r\nb\r\nc\r\nd\r\n"},
        // The capital of µ is Greek and the code page has no capital ß: the letters stay.
        Accepted{"FirstLetterKeptWhenItsCapitalIsNotInTheCodePage", "µm\nßa\n", kLines,
            "\xB5m\r\n\xDF"
            "a\r\n"}),
    [](const testing::TestParamInfo<Accepted>& info) { return std::string(info.param.name); });

struct Refused {
    const char* name;
    std::string input;
    WordListOptions options;
    // Compared whole and in order. Line numbers count from 1; 0 marks a problem of the input as a
    // whole, such as having no words.
    std::vector<WordListProblem> expected;
};

class RefusedInput : public testing::TestWithParam<Refused> { };

TEST_P(RefusedInput, GivesTheseProblemsAndNoBytes)
{
    const Refused& row = GetParam();
    const WordList list = makeWordList(row.input, row.options);
    EXPECT_EQ(list.problems, row.expected);
    EXPECT_EQ(list.bytes, "");
}

// A character is named once a line, in order of appearance: "øre og ærlig ø" reports ø, then æ.
// Running text is refused for a letter the code page lacks, though a mere sign is dropped there;
// in a list the sign is refused too. In the long-line row, the first and last lines have exactly
// 40 characters (16+1+16+1+6 in the last) and pass, while the fourth has 41.
INSTANTIATE_TEST_SUITE_P(WordListMaker, RefusedInput,
    testing::Values(
        Refused{"EveryCharacterTheCodePageLacksByLine", "ahoj\nøre og ærlig ø\nčaj\nΩ\n", kLines,
            {{2, QStringLiteral("not in code page 1250: \"ø\" (U+00F8), \"æ\" (U+00E6)")},
                {4, QStringLiteral("not in code page 1250: \"Ω\" (U+03A9)")}}},
        Refused{"CharacterOutsideTheBasicPlane", "\xF0\x9F\x98\x80x\n", kLines,
            {{1, QStringLiteral("not in code page 1250: \"😀\" (U+1F600)")}}},
        Refused{"LettersInRunningText", "dobre\nmôj Ωmega tak\n", kText,
            {{2, QStringLiteral("not in code page 1250: \"Ω\" (U+03A9)")}}},
        // 0x1A would end the list where it stands; the other controls cannot be typed.
        Refused{"ControlCharacters",
            "a\x07"
            "b\nc\x1A"
            "d\n",
            kLines,
            {{1, QStringLiteral("control character U+0007")},
                {2, QStringLiteral("control character U+001A")}}},
        // "čaj" in code page 1250, the list given already converted.
        Refused{"NotUtf8",
            "ok\n\xE8"
            "aj\n",
            kLines, {{2, QStringLiteral("not UTF-8 text")}}},
        Refused{"Empty", "", kLines, {{0, QStringLiteral("no words")}}},
        Refused{"BlankLinesOnly", "\n  \r\n\t\n", kLines, {{0, QStringLiteral("no words")}}},
        Refused{"PunctuationOnly", "... , !\n", kText, {{0, QStringLiteral("no words")}}},
        // 40 characters fit a template line; a 41st never does. Characters, not UTF-8 bytes.
        Refused{"LinesLongerThanATemplateLine",
            std::string(40, 'a') + "\n" + std::string(41, 'b') + "\n" + "ok\n"
                + "čšťžýáíéúäôňľďĺŕ čšťžýáíéúäôňľďĺŕ čšťžýáí\n"
                + "čšťžýáíéúäôňľďĺŕ čšťžýáíéúäôňľďĺŕ čšťžýá\n",
            kLines,
            {{2, QStringLiteral("41 characters, more than a template line holds (40)")},
                {4, QStringLiteral("41 characters, more than a template line holds (40)")},
                {0,
                    QStringLiteral("one word a line is read; for running text, whose words are "
                                   "to be taken from it, use --text")}}},
        Refused{"WordOfRunningTextLongerThanATemplateLine",
            "krátke slová\na " + std::string(41, 'x') + " b\n", kText,
            {{2,
                QStringLiteral("the word \"") + QString(41, u'x')
                    + QStringLiteral("\" has 41 characters, more than a template line holds "
                                     "(40)")}}}),
    [](const testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

std::string numberedWords(int count, const char* repeated = "")
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text.append("w").append(std::to_string(i)).append("\n").append(repeated);
    return text;
}

TEST(WordListMaker, HoldsAtMost1024DifferentWords)
{
    const WordList full = makeWordList(numberedWords(1024), kLines);
    EXPECT_TRUE(full.problems.empty());
    EXPECT_EQ(full.wordCount, 1024);
    // "W1024" and CRLF make 7 bytes, so this checks that the last word allowed was written and not
    // cut off.
    EXPECT_EQ(full.bytes.substr(full.bytes.size() - 7), "W1024\r\n");

    // Repeats of a word already given do not count.
    const WordList repeated = makeWordList(numberedWords(1024, "w1\n"), kLines);
    EXPECT_TRUE(repeated.problems.empty());
    EXPECT_EQ(repeated.wordCount, 1024);

    const WordList over = makeWordList(numberedWords(1500, "w1\n"), kLines);
    ASSERT_EQ(over.problems.size(), 1u);
    EXPECT_EQ(over.problems[0],
        (WordListProblem{0,
            QStringLiteral("1500 different words, but a word list holds at most 1024 (word 1025 "
                           "is on line 2049)")}));
    EXPECT_EQ(over.bytes, "");
}

// Running text given as a list: the first ten long lines are named, the rest counted, and the
// hint comes once.
TEST(WordListMaker, NamesTheFirstTenLongLinesAndCountsTheRest)
{
    std::string text;
    for (int i = 1; i <= 25; ++i)
        text += "Toto je riadok bežného textu, ktorý je oveľa dlhší než riadok predlohy.\n";
    const WordList list = makeWordList(text, kLines);
    // Ten named lines, one count of the other 25 - 10 = 15, and one hint make 12. The lines are
    // identical, yet each counts: a line that is too long is not dropped as a repeat.
    ASSERT_EQ(list.problems.size(), 12u);
    EXPECT_EQ(list.problems[9].line, 10);
    EXPECT_EQ(list.problems[10],
        (WordListProblem{
            0, QStringLiteral("15 more lines with words longer than a template line")}));
    EXPECT_EQ(list.problems[11].line, 0);
    EXPECT_TRUE(list.problems[11].message.contains(QLatin1String("--text")));
    EXPECT_EQ(list.bytes, "");
    // These lines hold spaces too, but refused lines bring no warning about them.
    EXPECT_TRUE(list.warnings.empty());
}

// A word holding a space is written, once, with a warning naming its line; running text never
// makes one.
TEST(WordListMaker, WarnsAboutWordsWithSpaces)
{
    const WordList list = makeWordList("jeden\ndobrý  deň\ndva\ndobrý deň\n", kLines);
    EXPECT_TRUE(list.problems.empty());
    EXPECT_EQ(list.bytes, "Jeden\r\nDobr\xFD de\xF2\r\nDva\r\n");
    EXPECT_EQ(list.warnings,
        (std::vector<WordListProblem>{{2,
            QStringLiteral("the word \"dobrý deň\" holds a space: a template line shows it as "
                           "more than one word")}}));
    EXPECT_TRUE(makeWordList("dobrý deň\n", kText).warnings.empty());
}

// What the command writes, the program's own loader reads back word for word.
TEST(WordListMaker, ReadsBackThroughTheProgramsLoader)
{
    const WordList list = makeWordList("žaba\r\nšťastie\n  kôň  \nčaj\n", kLines);
    ASSERT_TRUE(list.problems.empty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("slovnik.sk")).toStdString();
    // The temporary stream closes the file at the end of this statement, before the loader opens
    // it. Binary mode keeps the CRLF bytes unchanged on every platform.
    std::ofstream(path, std::ios::binary) << list.bytes;

    LineGenerator generator;
    generator.LoadWordList(path);
    // Asserted, not merely expected, because the next statement reads four entries, which are
    // words only if that many were loaded.
    ASSERT_EQ(generator.WordCount(), 4);
    const std::vector<std::string> words(
        generator.WordList().begin(), generator.WordList().begin() + 4);
    // Bytes as the loader keeps them, without line ends: 8A is Š, 9D is ť, F4 is ô. The input's
    // order is kept, not sorted.
    EXPECT_EQ(words,
        (std::vector<std::string>{"\x8E"
                                  "aba",
            "\x8A\x9D"
            "astie",
            "K\xF4\xF2",
            "\xC8"
            "aj"}));
}

} // namespace
