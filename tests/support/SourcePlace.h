#pragma once

// Where a helper was called from, so that the failure it records names the test's own line.
// It stands in for std::source_location, which Debian's clang 14 cannot build with libstdc++ 12
// (it lacks __builtin_source_location); the file and line builtins work in both compilers.
struct SourcePlace {
    static constexpr SourcePlace current(
        const char* file = __builtin_FILE(), unsigned line = __builtin_LINE())
    {
        return SourcePlace{file, line};
    }
    constexpr const char* file_name() const { return fileName; }
    constexpr unsigned line() const { return lineNumber; }

    const char* fileName;
    unsigned lineNumber;
};
