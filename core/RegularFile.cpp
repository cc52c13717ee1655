// Opening a file that must be a regular one, without waiting on a pipe or a device.

#include "core/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

int openRegularFile(const char* path, int flags, mode_t mode, struct stat& status)
{
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    int error = 0;
    if (::fstat(fd, &status) != 0)
        error = errno;
    else if (S_ISDIR(status.st_mode))
        error = EISDIR;
    else if (!S_ISREG(status.st_mode))
        error = EINVAL;
    else if (const int fileFlags = ::fcntl(fd, F_GETFL);
             fileFlags < 0 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}
