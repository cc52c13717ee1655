// The word list and the template lines made from it (LineGenerator), with the random source and
// the clock that seed each line.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The name under which the exercise loads its word list, looked up in the current working
// directory (not beside the program file).
inline constexpr char kWordListFileName[] = "slovnik.sk";

// The template-box text while there is no word to draw (an empty or unreadable word list):
// "Žiadne slová na precvičenie" in code page 1250 (Ž = 0x8E, á = 0xE1, č = 0xE8).
inline constexpr char kNoWordsText[] = "\x8E"
                                       "iadne slov\xE1 na precvi\xE8"
                                       "enie";

// Where the line generator's randomness comes from. It is seeded anew at the start of every
// line, then asked for whole numbers; tests put a scripted source in its place.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seed(std::uint32_t value) = 0;
    // A whole number drawn uniformly from 0 to `highest`, both included.
    virtual std::uint32_t draw(std::uint32_t highest) = 0;
};

// The time of day in Coordinated Universal Time as milliseconds since midnight, from the system
// clock: ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds.
std::uint32_t utcMillisecondsSinceMidnight();

// Lower-cases the letters A to Z of `text` in place; every other byte, the accented capitals of
// code page 1250 among them, stays as it is.
void lowerCaseAscii(std::string& text);

// The word list and the making of template lines from it. It knows nothing of windows or
// settings: the caller passes the lower-case choice with every line it asks for.
//
// A word is one line of the word-list file byte for byte (code page 1250, never converted): a
// line ends at CR or CR LF, a lone LF stays inside the word, a 0x1A byte ends the data. The table
// holds 1024 words; the lines of a longer file after the 1024th are ignored.
//
// Nothing to draw: after a load that read no word (an empty file, or one that failed to open),
// hasWords() is false and MakeLine() returns an empty string. No exercise can run then; the
// exercise shows kNoWordsText in the template box and keeps the typing box disabled.
class LineGenerator {
public:
    static constexpr std::size_t kCapacity = 1024;
    using WordTable = std::array<std::string, kCapacity>;
    using TimeOfDay = std::function<std::uint32_t()>;

    LineGenerator();
    ~LineGenerator();
    LineGenerator(const LineGenerator&) = delete;
    LineGenerator& operator=(const LineGenerator&) = delete;

    // The program-wide list, empty until the main window is first shown.
    static LineGenerator& program();

    // The most bytes one load reads: 1024 lines have no business being larger. A larger file is
    // refused rather than read.
    static constexpr std::uint64_t kLargestFile = std::uint64_t(4) << 20;

    // Reads `fileName` (opened under that name unchanged) into the table. Throws IoError when the
    // file cannot be opened, read or closed; the words read before the failure stay loaded and
    // are counted. A line the failure cuts short is not: only whole lines become words.
    // Only a regular file (or a link to one) of at most kLargestFile bytes is read: a named pipe,
    // a device or a socket is refused at once (EINVAL), without waiting for a writer, and so is a
    // larger file (EFBIG), each with a message that names the file and the reason.
    void LoadWordList(const std::string& fileName);

    // A new template line of at least 35 and at most 40 characters (or the first word alone when
    // it is longer), words drawn from all but the last word of the list (the only word when there
    // is one), separated by single spaces. The line is shorter than 35 characters only when no
    // drawable word can fit behind it any more. Empty when there is no word.
    std::string MakeLine(bool lowerCase);

    bool hasWords() const { return m_wordCount > 0; }
    std::int32_t WordCount() const { return m_wordCount; }
    const WordTable& WordList() const { return m_words; }

    // Test hooks: the clock that seeds every line and the source of the draws. An empty function
    // or a null source restores the system clock or the built-in generator. The source is not
    // owned and must outlive its use.
    void setTimeOfDay(TimeOfDay timeOfDay);
    void setRandomSource(RandomSource* source);

private:
    const std::string& drawWord();
    void noteDrawableWords();

    WordTable m_words;
    std::int32_t m_wordCount = 0;
    // The length of the shortest drawable word, so that a line no word can lengthen is finished.
    std::size_t m_shortestDrawable = 0;
    TimeOfDay m_timeOfDay;
    std::unique_ptr<RandomSource> m_builtInRandom;
    RandomSource* m_random;
};
