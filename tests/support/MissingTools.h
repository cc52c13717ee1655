// The start of an end-to-end test that needs programs of the system (an X server, a typist): it
// skips, with the missing one named, where any of them is not installed.

#pragma once

#include <QLatin1String>
#include <QStandardPaths>

#include <cstdio>
#include <initializer_list>

// The exit code the end-to-end tests' CTest files take for a skipped test (SKIP_RETURN_CODE).
inline constexpr int kSkippedTest = 77;

// Whether all of `tools` are on the PATH; if not, says which is missing and why it is needed.
[[nodiscard]] inline bool toolsInstalled(std::initializer_list<const char*> tools, const char* need)
{
    for (const char* tool : tools) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            std::fprintf(stderr, "SKIP: %s is not installed, so %s.\n", tool, need);
            return false;
        }
    }
    return true;
}
