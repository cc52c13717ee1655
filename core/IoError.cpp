// The input/output error and the short texts it gives for the common errno values.

#include "core/IoError.h"

#include <cerrno>
#include <cstring>

IoError::IoError(int code, const std::string& message)
    : std::runtime_error(message)
    , m_code(code)
{ }

IoError IoError::fromErrno(int code)
{
    // The short texts users of the program know from its first platform; anything rarer gets
    // the system's own wording.
    switch (code) {
    case ENOENT:
        return IoError(code, "File not found");
    case ENOTDIR:
        return IoError(code, "Path not found");
    case EMFILE:
    case ENFILE:
        return IoError(code, "Too many open files");
    case EACCES:
    case EPERM:
    case EISDIR:
        return IoError(code, "File access denied");
    case EBADF:
        return IoError(code, "Invalid file handle");
    case ENOSPC:
        return IoError(code, "Disk full");
    case EROFS:
        return IoError(code, "Disk is write-protected");
    case EIO:
        return IoError(code, "Input/output error");
    default:
        return IoError(code, std::strerror(code));
    }
}
