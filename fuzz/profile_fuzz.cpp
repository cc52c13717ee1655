// Sets one key in arbitrary profile-file bytes, as a write of the settings does, and checks what a
// write promises: the key then reads as the value written; every byte outside that key's line is
// kept (the line is changed in its place, or one line is added, or a new section of two lines goes
// at the end, and a last line without a line end may get one); every other key reads the same.

#include "system/ProfileFile.h"

#include "fuzz/FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The file's lines, each with its line end (LF, CR LF or a CR alone, as the Windows profile
// functions read them), the last maybe without.
std::vector<std::string_view> lines(std::string_view bytes)
{
    std::vector<std::string_view> result;
    while (!bytes.empty()) {
        const auto end = bytes.find_first_of("\r\n");
        std::size_t length = bytes.size();
        if (end != std::string_view::npos)
            length = end + (bytes.substr(end, 2) == "\r\n" ? 2 : 1);
        result.push_back(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    return result;
}

std::string_view body(std::string_view line)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

bool endsLine(std::string_view line)
{
    return !line.empty() && (line.back() == '\n' || line.back() == '\r');
}

bool isLineEnd(std::string_view end)
{
    return end == "\n" || end == "\r\n" || end == "\r";
}

constexpr std::string_view kBlanks = " \t\v\f\x1A";

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Only the key's line may differ, in its place or as one line added; or a new section follows.
void checkKept(std::string_view before, std::string_view after, std::string_view section,
    const std::string& keyLine)
{
    const auto a = lines(before);
    const auto b = lines(after);
    std::size_t same = 0;
    while (same < a.size() && same < b.size() && a[same] == b[same])
        ++same;
    if (b.size() == a.size()) {
        if (same == a.size())
            return; // The key's line was already the line a write makes.
        require(body(b[same]) == keyLine);
        require(b[same].substr(body(b[same]).size()) == a[same].substr(body(a[same]).size()));
        for (std::size_t i = same + 1; i < a.size(); ++i)
            require(a[i] == b[i]);
        return;
    }
    // A last line without a line end gets one when something goes behind it.
    const auto endedLast = [&](std::size_t i) {
        return i + 1 == a.size() && !endsLine(a[i]) && b[i].substr(0, a[i].size()) == a[i]
            && isLineEnd(b[i].substr(a[i].size()));
    };
    std::size_t at = same;
    if (at < a.size() && endedLast(at))
        ++at;
    if (b.size() == a.size() + 1) {
        require(
            at <= a.size() && body(b[at]) == keyLine && isLineEnd(b[at].substr(keyLine.size())));
        for (std::size_t i = at; i < a.size(); ++i)
            require(a[i] == b[i + 1]);
        return;
    }
    require(b.size() == a.size() + 2 && at == a.size());
    require(body(b[at]) == "[" + std::string(section) + "]" && body(b[at + 1]) == keyLine);
    require(isLineEnd(b[at].substr(body(b[at]).size())));
    require(isLineEnd(b[at + 1].substr(keyLine.size())));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr std::array<std::string_view, 4> kSections{
        "Settings", "settings", "Other", "S"};
    static constexpr std::array<std::string_view, 4> kKeys{"Lines", "Case", "CASE", "Mine"};
    FuzzedDataProvider input(data, size);
    const std::string_view section = input.PickValueInArray(kSections);
    const std::string_view key = input.PickValueInArray(kKeys);
    // The program writes integers; any one-line text without blanks around it reads back as well.
    std::string value;
    if (input.ConsumeBool()) {
        value = std::to_string(input.ConsumeIntegral<std::int32_t>());
    } else {
        for (const char c : input.ConsumeRandomLengthString(64)) {
            if (c != '\r' && c != '\n')
                value += c;
        }
        value = std::string(trimmed(value));
    }
    const std::string before = input.ConsumeRemainingBytesAsString();

    const std::string after = withProfileValue(before, section, key, value);
    require(profileValue(after, section, key) == value);
    checkKept(before, after, section, std::string(key) + "=" + value);

    // Every other name that the file holds, in every section it holds, reads as before.
    std::vector<std::string_view> sections{section};
    std::vector<std::string_view> keys{key};
    for (const std::string_view line : lines(before)) {
        const auto text = trimmed(body(line));
        if (!text.empty() && text.front() == '[' && text.find(']') != std::string_view::npos)
            sections.push_back(trimmed(text.substr(1, text.find(']') - 1)));
        else if (text.find('=') != std::string_view::npos)
            keys.push_back(trimmed(text.substr(0, text.find('='))));
        if (sections.size() > 12 || keys.size() > 12)
            break;
    }
    for (const std::string_view s : sections) {
        for (const std::string_view k : keys) {
            if (!(sameName(s, section) && sameName(k, key)))
                require(profileValue(before, s, k) == profileValue(after, s, k));
        }
    }
    return 0;
}
