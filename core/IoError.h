// The program's one error for failed file operations (IoError): the errno value and a short
// message, which the error box shows.

#pragma once

#include <stdexcept>
#include <string>

// The program's input/output error: a file operation that failed, with the system's error code
// (errno) and a short message. Every layer raises this one type for file failures, and the
// standard error box shows its message.
class IoError : public std::runtime_error {
public:
    IoError(int code, const std::string& message);

    // The error for the errno value `code`: the usual short texts for the common codes ("File not
    // found", "Path not found", "File access denied", "Too many open files", ...), the system's
    // own text otherwise.
    static IoError fromErrno(int code);

    int code() const noexcept { return m_code; }

private:
    int m_code;
};
