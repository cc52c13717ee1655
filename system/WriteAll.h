// Writing a whole buffer to a file descriptor, for the settings file and the word-list command.

#pragma once

#include <string_view>

// Writes all of `bytes` at the descriptor's current position, however many write calls it takes
// (a pipe or a full disk takes part of it at a time; a signal may cut a call short). Returns 0, or
// the errno of the call that failed.
int writeAll(int fd, std::string_view bytes);
