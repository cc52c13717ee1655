// The integer rules of the settings file and of the line-count field (parseInteger).

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The settings' integer rules, used for the keys of the settings file and for the text of the
// line-count field: leading spaces, then a signed decimal number within 32 bits, or a hexadecimal
// number behind "$", "x", "X", "0x" or "0X" up to FFFFFFFF (read as two's complement), and
// nothing after it. Returns no value when the text is not an integer by those rules.
std::optional<std::int32_t> parseInteger(std::string_view text);
