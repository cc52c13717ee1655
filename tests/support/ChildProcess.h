// Running a piece of a test in a child process of its own, for what ends the process it runs in.

#pragma once

#include "ReadToEnd.h"

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// How a child process ended: its exit code (100 plus the signal's number when a signal ended it)
// and what it wrote to its standard error.
struct Ended {
    int code = -1;
    std::string errors;
};

// Runs `body` in a child process that ends the way the body ends it and gives how it ended; a
// body that returns ends the child with the code 95.
inline Ended inChild(const std::function<void()>& body)
{
    int errors[2];
    if (::pipe(errors) != 0)
        throw std::runtime_error("pipe failed");
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(errors[0]);
        ::dup2(errors[1], STDERR_FILENO);
        ::close(errors[1]);
        body();
        ::_exit(95); // the body was to end the process itself
    }
    ::close(errors[1]);
    Ended ended;
    ended.errors = readToEnd(errors[0]);
    ::close(errors[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ended.code = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    return ended;
}
