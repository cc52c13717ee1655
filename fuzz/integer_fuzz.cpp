// Checks the settings' integer rules on arbitrary text against a plain restatement of them, and
// that every value the program writes (signed decimal) or a user may write in hexadecimal reads
// back as itself.

#include "system/IntegerRules.h"

#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

int digitValue(char c, int base)
{
    int value = 99;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// The digits as a number in `base`, or none when there are none, one is no digit, or the value
// passes `limit`.
std::optional<std::uint64_t> digits(std::string_view text, int base, std::uint64_t limit)
{
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        value = value * std::uint64_t(base) + std::uint64_t(digit);
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

std::optional<std::int32_t> byTheRules(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.substr(0, prefix.size()) == prefix) {
            const auto value = digits(text.substr(prefix.size()), 16, 0xFFFFFFFFu);
            if (!value)
                return std::nullopt;
            return std::int32_t(std::uint32_t(*value));
        }
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const auto value = digits(text, 10, negative ? 2147483648u : 2147483647u);
    if (!value)
        return std::nullopt;
    return negative ? std::int32_t(-std::int64_t(*value)) : std::int32_t(*value);
}

void readsBackAs(const std::string& text, std::int32_t value)
{
    const auto read = parseInteger(text);
    require(read && *read == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = inputBytes(data, size);
    const auto parsed = parseInteger(text);
    require(parsed == byTheRules(text));
    if (parsed)
        readsBackAs(std::to_string(*parsed), *parsed);

    if (size >= 4) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, data, sizeof bits);
        const auto value = std::int32_t(bits);
        char hex[16];
        readsBackAs(std::to_string(value), value);
        readsBackAs("  " + std::to_string(value), value);
        std::snprintf(hex, sizeof hex, "$%x", unsigned(bits));
        readsBackAs(hex, value);
        std::snprintf(hex, sizeof hex, "0X%08X", unsigned(bits));
        readsBackAs(hex, value);
        std::snprintf(hex, sizeof hex, "x%X", unsigned(bits));
        readsBackAs(hex, value);
    }
    return 0;
}
