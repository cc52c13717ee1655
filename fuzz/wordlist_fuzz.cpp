// Loads arbitrary bytes as the word-list file and makes a line from them with draws the input
// chooses. The words loaded must be the file's lines by the file rules (a line ends at CR or CR LF,
// a lone LF stays in the word, 0x1A ends the data, no empty word after a last line end, at most
// 1024 words), and the line must be the one the drawing rules give for those draws, within the
// length rules.

#include "core/LineGenerator.h"

#include "fuzz/FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kShortest = 35;
constexpr std::size_t kLongest = 40;

// The file's words by the file rules, written out plainly and apart from the loader.
std::vector<std::string> expectedWords(std::string_view file)
{
    const std::string_view data = file.substr(0, file.find('\x1A'));
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < data.size() && words.size() < LineGenerator::kCapacity) {
        const auto cr = data.find('\r', at);
        if (cr == std::string_view::npos) {
            words.emplace_back(data.substr(at));
            break;
        }
        words.emplace_back(data.substr(at, cr - at));
        at = cr + 1;
        if (at < data.size() && data[at] == '\n')
            ++at;
    }
    return words;
}

// Draws taken from the input while it lasts, then every word in turn, so that a word that fits is
// always drawn at last. Every draw is recorded with the range it was asked for.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<std::uint8_t> script)
        : m_script(std::move(script))
    { }
    void seed(std::uint32_t) override { }
    std::uint32_t draw(std::uint32_t highest) override
    {
        std::uint32_t value = 0;
        if (m_next + 1 < m_script.size()) {
            value = std::uint32_t(m_script[m_next]) | std::uint32_t(m_script[m_next + 1]) << 8;
            m_next += 2;
        } else {
            value = m_turn++;
        }
        value %= highest + 1;
        highests.push_back(highest);
        draws.push_back(value);
        return value;
    }

    std::vector<std::uint32_t> highests;
    std::vector<std::uint32_t> draws;

private:
    std::vector<std::uint8_t> m_script;
    std::size_t m_next = 0;
    std::uint32_t m_turn = 0;
};

std::string lowered(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

const std::string& wordListPath()
{
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/wordlist-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        static std::string directory = pattern;
        std::atexit([] {
            ::unlink((directory + "/slovnik.sk").c_str());
            ::rmdir(directory.c_str());
        });
        return pattern + "/slovnik.sk";
    }();
    return path;
}

void writeWordList(const std::string& bytes)
{
    const int fd = ::open(wordListPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    require(fd >= 0);
    require(::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()));
    require(::close(fd) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool lowerCase = input.ConsumeBool();
    const std::string file = input.ConsumeRandomLengthString();
    ScriptedRandom random(input.ConsumeRemainingBytes<std::uint8_t>());

    static LineGenerator generator;
    writeWordList(file);
    generator.LoadWordList(wordListPath());

    const std::vector<std::string> words = expectedWords(file);
    require(generator.WordCount() == std::int32_t(words.size()));
    require(generator.hasWords() == !words.empty());
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = generator.WordList()[i];
        require(word == words[i]);
        require(word.find('\r') == std::string::npos && word.find('\x1A') == std::string::npos);
    }

    generator.setRandomSource(&random);
    generator.setTimeOfDay([] { return 0u; });
    const std::string line = generator.MakeLine(lowerCase);
    generator.setRandomSource(nullptr);
    generator.setTimeOfDay({});
    if (words.empty()) {
        require(line.empty());
        return 0;
    }

    // All words but the last one are drawn; the only one when there is one.
    const std::size_t drawable = words.size() == 1 ? 1 : words.size() - 1;
    std::size_t shortest = words[0].size();
    for (std::size_t i = 0; i < drawable; ++i)
        shortest = std::min(shortest, words[i].size());
    const std::uint32_t highest = std::uint32_t(drawable - 1);
    require(std::all_of(random.highests.begin(), random.highests.end(),
        [&](std::uint32_t h) { return h == highest; }));
    // A list of one word may be drawn from without asking the source.
    std::vector<std::uint32_t> draws = random.draws;
    if (words.size() == 1 && draws.empty())
        draws.assign(kLongest + 1, 0);

    // The drawing rules, step by step over the recorded draws.
    require(!draws.empty());
    std::string expected = words[draws[0]];
    std::size_t used = 1;
    bool finished = false;
    while (used < draws.size()) {
        const std::string& word = words[draws[used++]];
        if (word.size() + expected.size() < kLongest) {
            expected += ' ';
            expected += word;
            continue;
        }
        if (expected.size() >= kShortest || expected.size() + shortest >= kLongest) {
            finished = true;
            break;
        }
    }
    require(finished);
    require(words.size() == 1 || used == draws.size());
    require(line == (lowerCase ? lowered(expected) : expected));

    // What the rules promise of every line.
    require(line.size() <= kLongest || line.size() == words[draws[0]].size());
    require(line.size() >= kShortest || line.size() + shortest >= kLongest);
    return 0;
}
