// Opening the word list or the settings file only when it is a regular file, so that a named pipe
// or a device in its place can neither hold the program up nor feed it for ever.

#pragma once

#include <sys/stat.h>
#include <sys/types.h>

// Opens a file that must be a regular one without ever waiting on it: a named pipe in its place
// would hold up open() until a writer came, and a device (a link to /dev/zero) could be read for
// ever. Returns the descriptor (close-on-exec, no controlling terminal, blocking again) and fills
// `status` with what fstat tells of it; -1 with errno set otherwise: EISDIR for a directory,
// EINVAL for anything else that is not a regular file (`status` then says what it is), or the
// error of the open itself.
int openRegularFile(const char* path, int flags, mode_t mode, struct stat& status);
