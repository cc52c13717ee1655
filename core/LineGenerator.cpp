// Loading the word list from slovnik.sk and drawing template lines from it, with the built-in
// random source that picks the words.

#include "core/LineGenerator.h"

#include "core/IoError.h"
#include "core/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kCr = '\x0D';
constexpr char kLf = '\x0A';
constexpr char kEndOfData = '\x1A';

constexpr std::size_t kLongestLine = 40;
constexpr std::size_t kShortestLine = 35;
// A bound on draws in a row that do not fit, for a random source that never yields a word that
// would fit. A uniform draw over at most 1023 words misses this often in a row practically never.
constexpr int kMostMissesInARow = 1 << 20;

// SplitMix64: tiny, fast to seed (every line reseeds it) and good enough for picking words.
class BuiltInRandom final : public RandomSource {
public:
    void seed(std::uint32_t value) override { m_state = value; }

    std::uint32_t draw(std::uint32_t highest) override
    {
        if (highest == UINT32_MAX)
            return next();
        // Lemire's multiply-and-reject: uniform over 0..highest without a division per draw.
        const std::uint64_t range = std::uint64_t(highest) + 1;
        std::uint64_t product = std::uint64_t(next()) * range;
        auto low = std::uint32_t(product);
        if (low < range) {
            const auto threshold = std::uint32_t((std::uint64_t(1) << 32) % range);
            while (low < threshold) {
                product = std::uint64_t(next()) * range;
                low = std::uint32_t(product);
            }
        }
        return std::uint32_t(product >> 32);
    }

private:
    std::uint32_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return std::uint32_t((z ^ (z >> 31)) >> 32);
    }

    std::uint64_t m_state = 0;
};

// Closes the file on every way out of the load; only a close at the end is checked.
class FileCloser {
public:
    explicit FileCloser(int fd)
        : m_fd(fd)
    { }
    ~FileCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

    void close()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            throw IoError::fromErrno(errno);
    }

private:
    int m_fd;
};

IoError wordListTooLarge(const std::string& fileName, std::uint64_t size)
{
    return IoError(EFBIG,
        "Cannot read the word list " + fileName + ": it has " + std::to_string(size)
            + " bytes, more than the " + std::to_string(LineGenerator::kLargestFile) + " ("
            + std::to_string(LineGenerator::kLargestFile >> 20) + " MiB) a word list may have");
}

const char* fileKind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a file of another kind";
}

IoError notARegularFile(const std::string& fileName, mode_t mode)
{
    return IoError(EINVAL,
        "Cannot read the word list " + fileName + ": it is " + fileKind(mode)
            + ", not a regular file");
}

} // namespace

std::uint32_t utcMillisecondsSinceMidnight()
{
    using namespace std::chrono;
    constexpr std::int64_t kDay = 24 * 60 * 60 * 1000;
    const std::int64_t now
        = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return std::uint32_t(((now % kDay) + kDay) % kDay);
}

void lowerCaseAscii(std::string& text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 0x20);
    }
}

LineGenerator::LineGenerator()
    : m_builtInRandom(std::make_unique<BuiltInRandom>())
    , m_random(m_builtInRandom.get())
{ }

LineGenerator::~LineGenerator() = default;

LineGenerator& LineGenerator::program()
{
    static LineGenerator instance;
    return instance;
}

void LineGenerator::setTimeOfDay(TimeOfDay timeOfDay)
{
    m_timeOfDay = std::move(timeOfDay);
}

void LineGenerator::setRandomSource(RandomSource* source)
{
    m_random = source ? source : m_builtInRandom.get();
}

void LineGenerator::LoadWordList(const std::string& fileName)
{
    m_wordCount = 0;
    // Whatever way the load ends, the drawing rules must match the words that are there.
    struct DrawableNote {
        LineGenerator& generator;
        ~DrawableNote() { generator.noteDrawableWords(); }
    } note{*this};

    // A pipe or a device (a link to /dev/zero) is refused before anything is read from it: it
    // could block the start-up or never end. A directory keeps the error a read from it gives.
    struct stat status { };
    const int fd = openRegularFile(fileName.c_str(), O_RDONLY, 0, status);
    if (fd < 0) {
        const int code = errno;
        if (code == EINVAL)
            throw notARegularFile(fileName, status.st_mode);
        // A socket cannot be opened at all; say what it is rather than "No such device".
        if (code == ENXIO && ::stat(fileName.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            throw notARegularFile(fileName, status.st_mode);
        throw IoError::fromErrno(code);
    }
    FileCloser closer(fd);
    const auto size = std::uint64_t(status.st_size);
    if (size > LineGenerator::kLargestFile)
        throw wordListTooLarge(fileName, size);

    char buffer[64 * 1024];
    std::uint64_t total = 0; // bytes read so far
    std::string* word = nullptr; // the word being read, not yet counted
    bool skipLf = false; // a CR ended the previous chunk; an LF opening this one belongs to it
    bool dataEnded = false;
    while (!dataEnded) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw IoError::fromErrno(errno);
        }
        if (got == 0)
            break;
        // A file that grew after it was measured, or whose size the system does not know (as in
        // /proc), is still read no further than the bound.
        total += std::uint64_t(got);
        if (total > LineGenerator::kLargestFile)
            throw wordListTooLarge(fileName, std::max(total, size));
        const char* at = buffer;
        const char* end = buffer + got;
        if (const void* stop = std::memchr(at, kEndOfData, std::size_t(got))) {
            end = static_cast<const char*>(stop);
            dataEnded = true;
        }
        if (skipLf && at < end && *at == kLf)
            ++at;
        skipLf = false;
        while (at < end) {
            if (!word) {
                if (m_wordCount == std::int32_t(kCapacity)) {
                    dataEnded = true;
                    break;
                }
                word = &m_words[std::size_t(m_wordCount)];
                word->clear();
            }
            const void* cr = std::memchr(at, kCr, std::size_t(end - at));
            if (!cr) {
                word->append(at, end);
                at = end;
                break;
            }
            const char* lineEnd = static_cast<const char*>(cr);
            word->append(at, lineEnd);
            word = nullptr;
            ++m_wordCount;
            at = lineEnd + 1;
            if (at < end) {
                if (*at == kLf)
                    ++at;
            } else if (!dataEnded) {
                skipLf = true;
            }
        }
    }
    // The last line needs no line end.
    if (word)
        ++m_wordCount;
    closer.close();
}

void LineGenerator::noteDrawableWords()
{
    const auto drawable = std::size_t(std::max(m_wordCount - 1, std::int32_t(1)));
    m_shortestDrawable = 0;
    if (m_wordCount == 0)
        return;
    m_shortestDrawable = m_words[0].size();
    for (std::size_t i = 1; i < drawable; ++i)
        m_shortestDrawable = std::min(m_shortestDrawable, m_words[i].size());
}

const std::string& LineGenerator::drawWord()
{
    // All words but the last one; the only one when there is one.
    const auto highest = std::uint32_t(std::max(m_wordCount - 2, std::int32_t(0)));
    std::uint32_t r = m_random->draw(highest);
    if (r > highest)
        r %= highest + 1;
    return m_words[r];
}

std::string LineGenerator::MakeLine(bool lowerCase)
{
    if (m_wordCount == 0)
        return {};
    m_random->seed(m_timeOfDay ? m_timeOfDay() : utcMillisecondsSinceMidnight());

    std::string line;
    line.reserve(kLongestLine);
    line = drawWord();
    int missesInARow = 0;
    for (;;) {
        const std::string& word = drawWord();
        if (word.size() + line.size() < kLongestLine) {
            line += ' ';
            line += word;
            missesInARow = 0;
            continue;
        }
        if (line.size() >= kShortestLine)
            break;
        // Shorter than it should be, but no drawable word can lengthen it any more.
        if (line.size() + m_shortestDrawable >= kLongestLine)
            break;
        if (++missesInARow == kMostMissesInARow)
            break;
    }
    if (lowerCase)
        lowerCaseAscii(line);
    return line;
}
