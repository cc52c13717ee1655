#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// What the fuzz targets share: the check that makes libFuzzer keep an input, and the input seen as
// bytes of text.

// Aborts, naming the check that failed, so that libFuzzer keeps the input.
inline void require(
    bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "check failed: %s:%d\n", file, line);
    std::abort();
}

// The input as it would stand in a file: every byte a char.
inline std::string_view inputBytes(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}
