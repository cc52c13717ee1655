#pragma once

#include <cerrno>
#include <cstddef>
#include <string>
#include <unistd.h>

// What a descriptor gives until its end (a child's pipe until the child and its copies closed
// it); a read cut short by a signal goes on, and one that fails ends it.
inline std::string readToEnd(int fd)
{
    std::string bytes;
    char buffer[512];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            bytes.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    return bytes;
}
