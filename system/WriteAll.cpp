// Writing a whole buffer to a file descriptor.

#include "system/WriteAll.h"

#include <cerrno>
#include <cstddef>
#include <unistd.h>

// Drops from the view's front what each write took; an empty view makes no call.
int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0) {
            // EINTR means no byte was taken, so the same view is offered again.
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return 0;
}
