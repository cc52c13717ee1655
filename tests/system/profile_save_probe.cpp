// Saves the two settings the way the settings dialog does when the program ends (writeSettings:
// under the settings lock, both keys with one change of the file). The fault tests run it under
// strace and kill it at chosen system calls.
//
//   profile_save_probe <settings file> <lines> <case> [named]
//
// With "named", the temporary files are named ones, as on a file system without unnamed files.
//
// Exit codes: 0 saved, 1 the save raised an I/O error (its message goes to the standard error),
// 2 wrong arguments.

#include "core/IoError.h"
#include "system/ProfileFile.h"
#include "system/SettingsFile.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[4]) == "named")
        setUnnamedTemporaryFilesForTesting(false);
    else if (argc != 4)
        return 2;
    // The tests count the system calls after this one: what comes before is the program's start.
    const int marker = ::open("/vetrink-save-starts-here", O_RDONLY | O_CLOEXEC);
    if (marker >= 0)
        ::close(marker);

    const std::string path = argv[1];
    try {
        writeSettings(path, {std::atoi(argv[2]), std::atoi(argv[3]) != 0});
    } catch (const IoError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
