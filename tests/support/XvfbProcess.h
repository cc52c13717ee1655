// The one way the tests and the window benchmarks start a private X server: Xvfb with no window
// manager, on a display that it picks itself or on one chosen. Plain C++ on POSIX, so that the
// benchmarks, which load no Qt, start it as the tests do.

#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class XvfbProcess {
public:
    struct Options {
        // Empty: the server takes the first free display (-displayfd), so that servers started
        // side by side never meet on one; that is :0 on a machine whose desktop has not started.
        std::string display;
        std::string screen = "1024x768x24";
        // A black root window instead of the server's grey weave.
        bool blackRoot = false;
    };

    XvfbProcess() = default;
    ~XvfbProcess() { stop(); }
    XvfbProcess(const XvfbProcess&) = delete;
    XvfbProcess& operator=(const XvfbProcess&) = delete;

    // Starts the server and waits up to `limit` until it names its display ("-displayfd": it
    // writes the number once it is ready, on a chosen display too); false, with error(), when it
    // does not.
    [[nodiscard]] bool start(const Options& options, std::chrono::milliseconds limit)
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return failed("Xvfb: pipe failed");
        const std::string fd = std::to_string(pipeFds[1]);
        std::vector<std::string> words{"Xvfb"};
        if (!options.display.empty())
            words.push_back(options.display);
        for (const char* word : {"-displayfd", fd.c_str(), "-screen", "0", options.screen.c_str(),
                 "-nolisten", "tcp", "-noreset"})
            words.emplace_back(word);
        if (options.blackRoot)
            words.emplace_back("-br");
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(pipeFds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execvp("Xvfb", argv.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        if (m_pid < 0) {
            ::close(pipeFds[0]);
            return failed("Xvfb: fork failed");
        }
        const std::string number = readLine(pipeFds[0], limit);
        ::close(pipeFds[0]);
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) {
            m_display = ':' + number;
            return true;
        }
        int status = 0;
        const bool ended = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
        if (ended)
            m_pid = -1;
        if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 127)
            return failed("Xvfb is not installed");
        if (!options.display.empty())
            return failed("Xvfb did not start on " + options.display + " (is it taken?)");
        return failed("Xvfb gave no display");
    }

    // ":N"
    const std::string& display() const { return m_display; }
    const std::string& error() const { return m_error; }

    // Ends the server with `signalNumber` and waits up to `limit` for it to be gone; false when
    // it is not, or was not running.
    [[nodiscard]] bool end(int signalNumber, std::chrono::milliseconds limit)
    {
        if (m_pid <= 0)
            return false;
        ::kill(m_pid, signalNumber);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        do {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    // Ends the server (SIGTERM, SIGKILL where that does not end it within two seconds).
    void stop()
    {
        if (m_pid <= 0 || end(SIGTERM, std::chrono::seconds(2)))
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    bool failed(std::string why)
    {
        m_error = std::move(why);
        stop();
        return false;
    }

    // One line from `fd`, waiting up to `limit` in all.
    static std::string readLine(int fd, std::chrono::milliseconds limit)
    {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return {};
            pollfd wait{fd, POLLIN, 0};
            const int ready = ::poll(&wait, 1, int(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return {};
            char c;
            if (::read(fd, &c, 1) != 1)
                return {};
            if (c == '\n')
                return line;
            line += c;
        }
    }

    pid_t m_pid = -1;
    std::string m_display;
    std::string m_error;
};
