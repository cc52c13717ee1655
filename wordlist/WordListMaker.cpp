// Making a word list from UTF-8 text: lines or running text, the case, code page 1250, problems.

#include "wordlist/WordListMaker.h"

#include "system/Cp1250.h"

#include <QStringDecoder>
#include <QStringList>

#include <set>

namespace {

// A character counts as held when toCp1250 gives something other than the single byte
// kUnencodableCp1250Byte. U+001A is refused whatever it converts to.
bool encodable(char32_t character)
{
    return character != U'\x1A'
        && toCp1250(QString::fromUcs4(&character, 1)) != std::string(1, kUnencodableCp1250Byte);
}

// Pads to at least four hexadecimal digits: a tab gives "U+0009", while a longer code such as
// "U+1F600" keeps all its digits.
QString codePointName(char32_t character)
{
    return QStringLiteral("U+%1")
        .arg(static_cast<uint>(character), 4, 16, QLatin1Char('0'))
        .toUpper();
}

// The lines of `text`, each ended by LF, CR LF or CR; a line end at the very end adds no line.
std::vector<std::string_view> splitLines(std::string_view text)
{
    // The views point into `text` and copy nothing, so they are valid only as long as its bytes
    // are. Blank lines are kept, since the caller counts line numbers by index: "a\r\n\nb" gives
    // "a", "" and "b".
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.push_back(text.substr(start, i - start));
        // Steps over the LF of a CR LF pair, which would otherwise count as a second, blank line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

bool isWordCharacter(char32_t character)
{
    return QChar::isLetterOrNumber(character) || QChar::isMark(character);
}

bool isJoiner(char32_t character)
{
    return character == U'-' || character == U'\'' || character == U'\u2019';
}

QStringList wordsOfText(const QString& line)
{
    // Works on whole code points, so a character outside the 16-bit range is one element and not
    // two surrogates.
    const QList<uint> characters = line.toUcs4();
    QStringList words;
    QList<uint> word;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char32_t character = characters[i];
        // A joiner stays only between word characters: "don't" is one word, "-foo" loses its
        // hyphen, and "foo--bar" splits in two because the first hyphen is followed by another.
        const bool joins = isJoiner(character) && !word.isEmpty() && i + 1 < characters.size()
            && isWordCharacter(characters[i + 1]);
        if (isWordCharacter(character) || joins) {
            word.append(character);
            continue;
        }
        if (!word.isEmpty())
            words.append(QString::fromUcs4(
                reinterpret_cast<const char32_t*>(word.constData()), word.size()));
        word.clear();
    }
    // A word that runs to the end of the line has no separator after it to store it in the loop.
    if (!word.isEmpty())
        words.append(
            QString::fromUcs4(reinterpret_cast<const char32_t*>(word.constData()), word.size()));
    return words;
}

// The word with its first character in the case asked for, when the code page holds that letter.
QString withFirstCase(const QString& word, bool lowerCase)
{
    // `word` must not be empty; makeWordList skips empty words before it calls this. A surrogate
    // pair is read as one character.
    const char32_t first = word.at(0).isHighSurrogate() && word.size() > 1
        ? QChar::surrogateToUcs4(word.at(0), word.at(1))
        : word.at(0).unicode();
    const char32_t changed = lowerCase ? QChar::toLower(first) : QChar::toUpper(first);
    // The micro sign is an example of the second case: its capital is the Greek letter U+039C,
    // which code page 1250 lacks, so the word stays as it is.
    if (changed == first || !encodable(changed))
        return word;
    return QString::fromUcs4(&changed, 1) + word.mid(QChar::requiresSurrogates(first) ? 2 : 1);
}

// Collects, over the words of one line, the characters the word-list file cannot hold.
class LineRefusal {
public:
    // Whether the file can hold all of `word`.
    bool accepts(const QString& word)
    {
        // The loop does not stop at the first refused character, so message() can name all of them
        // at once.
        bool accepted = true;
        for (const uint character : word.toUcs4()) {
            const char32_t c = character;
            // Tested before the code page, so a control character is listed only as such and by
            // its code, not printed into the message.
            if (QChar::category(c) == QChar::Other_Control) {
                addOnce(m_controls, codePointName(c));
                accepted = false;
            } else if (!encodable(c)) {
                addOnce(m_unencodable,
                    QStringLiteral("\"%1\" (%2)").arg(QString::fromUcs4(&c, 1), codePointName(c)));
                accepted = false;
            }
        }
        return accepted;
    }

    // One message naming every refused character of the line; empty when there is none.
    QString message() const
    {
        QStringList parts;
        if (!m_unencodable.isEmpty())
            parts.append(QStringLiteral("not in code page 1250: ")
                + m_unencodable.join(QStringLiteral(", ")));
        if (!m_controls.isEmpty())
            parts.append(
                QStringLiteral("control character ") + m_controls.join(QStringLiteral(", ")));
        // With both kinds on a line this gives, for example: not in code page 1250: "Ω" (U+03A9);
        // control character U+0007.
        return parts.join(QStringLiteral("; "));
    }

private:
    static void addOnce(QStringList& list, const QString& item)
    {
        if (!list.contains(item))
            list.append(item);
    }

    QStringList m_controls;
    QStringList m_unencodable;
};

// Running text given as a list has a long line nearly everywhere: the first few are named.
constexpr int kTooLongLinesNamed = 10;

QString tooLongMessage(const QString& word, std::size_t length, const WordListOptions& options)
{
    // A line of running text may hold many words, so the message has to name the long one; in a
    // list the line number already points to it.
    if (options.runningText)
        return QStringLiteral("the word \"%1\" has %2 characters, more than a template line "
                              "holds (%3)")
            .arg(word)
            .arg(length)
            .arg(kMaxWordLength);
    return QStringLiteral("%1 characters, more than a template line holds (%2)")
        .arg(length)
        .arg(kMaxWordLength);
}

} // namespace

// Takes each line through decoding, splitting, the character check, the change of case, the length
// check and the removal of duplicates. Problems are collected rather than ending the run, so one
// call reports them for the whole text; any problem leaves `bytes` empty, while wordCount keeps
// its count.
WordList makeWordList(std::string_view text, const WordListOptions& options)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    // The mark would otherwise become part of the first line. substr stops at the end of the text,
    // so a text shorter than three bytes is fine.
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());

    WordList result;
    // Holds the encoded words after the change of case, so "Dom" and "dom" count as one word.
    std::set<std::string> seen;
    int lineWithFirstTooMany = 0;
    int linesTooLong = 0;
    const std::vector<std::string_view> lines = splitLines(text);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const int lineNumber = static_cast<int>(index) + 1;
        // A fresh decoder for each line keeps an error from spreading to the next. Stateless makes
        // a sequence cut off at the line's end an error instead of waiting for more bytes.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = decoder.decode(
            QByteArrayView(lines[index].data(), static_cast<qsizetype>(lines[index].size())));
        if (decoder.hasError()) {
            result.problems.push_back({lineNumber, QStringLiteral("not UTF-8 text")});
            continue;
        }
        // Joins a letter and a following combining mark where one character exists for both: "c"
        // with U+030C becomes "č", which the code page holds. Both spellings then also count as
        // the same word.
        const QString line = decoded.normalized(QString::NormalizationForm_C);
        // In a list the whole line is one word, with its outer spaces removed and inner runs
        // reduced to one. A blank line gives an empty word, which the loop skips.
        const QStringList words
            = options.runningText ? wordsOfText(line) : QStringList{line.simplified()};
        LineRefusal refusal;
        std::vector<WordListProblem> tooLong;
        for (const QString& word : words) {
            if (word.isEmpty() || !refusal.accepts(word))
                continue;
            // Encoded only after accepts() has passed the word, so no character is lost in the
            // conversion.
            std::string bytes = toCp1250(withFirstCase(word, options.lowerCaseFirst));
            // One byte a character in the code page.
            if (bytes.size() > static_cast<std::size_t>(kMaxWordLength)) {
                tooLong.push_back({lineNumber, tooLongMessage(word, bytes.size(), options)});
                continue;
            }
            // A repeated word is dropped without a message and the first one keeps its place.
            // Coming before the space check, this also limits that warning to once a word.
            if (!seen.insert(bytes).second)
                continue;
            if (!options.runningText && word.contains(u' '))
                result.warnings.push_back({lineNumber,
                    QStringLiteral("the word \"%1\" holds a space: a template line shows it as "
                                   "more than one word")
                        .arg(word)});
            // The count passes this value once, which fixes the line of the first word over the
            // limit. Counting goes on, so the message can give the full total.
            if (++result.wordCount == kMaxWords + 1)
                lineWithFirstTooMany = lineNumber;
            result.bytes += bytes;
            result.bytes += "\r\n";
        }
        if (const QString refused = refusal.message(); !refused.isEmpty())
            result.problems.push_back({lineNumber, refused});
        // Counts lines, not words: with 12 such lines the first 10 are reported with all their
        // long words, and the closing message speaks of 2 more.
        if (!tooLong.empty() && ++linesTooLong <= kTooLongLinesNamed)
            result.problems.insert(result.problems.end(), tooLong.begin(), tooLong.end());
    }
    if (result.wordCount > kMaxWords) {
        // Line numbers start at 1, so 0 marks a problem of the whole list.
        result.problems.push_back({0,
            QStringLiteral(
                "%1 different words, but a word list holds at most %2 (word %3 is on line "
                "%4)")
                .arg(result.wordCount)
                .arg(kMaxWords)
                .arg(kMaxWords + 1)
                .arg(lineWithFirstTooMany)});
    } else if (result.wordCount == 0 && result.problems.empty()) {
        // Added only when nothing else was reported; otherwise the earlier problems already
        // explain why no word was left.
        result.problems.push_back({0, QStringLiteral("no words")});
    }
    if (linesTooLong > kTooLongLinesNamed)
        result.problems.push_back({0,
            QStringLiteral("%1 more lines with words longer than a template line")
                .arg(linesTooLong - kTooLongLinesNamed)});
    if (linesTooLong > 0 && !options.runningText)
        result.problems.push_back({0,
            QStringLiteral("one word a line is read; for running text, whose words are to be "
                           "taken from it, use --text")});
    // A refused list is not written, so what would only be warned about does not matter.
    if (!result.problems.empty()) {
        result.bytes.clear();
        result.warnings.clear();
    }
    return result;
}
