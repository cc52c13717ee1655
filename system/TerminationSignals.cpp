// The signal handlers and the pipe that carry SIGTERM, SIGINT and SIGHUP into the event loop.

#include "system/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <limits>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the handler; -1 while no object exists.
volatile std::sig_atomic_t writeEnd = -1;
// When the first signal since arm() came, in milliseconds of the monotonic clock; kNone before.
// Lock-free atomics are what a signal handler may touch besides volatile sig_atomic_t.
constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> firstSignalAt{kNone};
std::atomic<std::int64_t> graceMilliseconds{TerminationSignals::kGrace.count()};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

std::int64_t monotonicMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now); // async-signal-safe
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

extern "C" void onTerminationSignal(int signalNumber)
{
    // Only async-signal-safe calls here, with errno kept for the code it interrupted.
    const int savedErrno = errno;
    const std::int64_t now = monotonicMilliseconds();
    std::int64_t first = kNone;
    if (!firstSignalAt.compare_exchange_strong(first, now)
        && now - first >= graceMilliseconds.load()) {
        // The end has had its time and still runs: the system's default ends it. The signal is
        // blocked while its handler runs, so it is delivered as soon as the handler returns.
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(signalNumber, &fallback, nullptr);
        ::raise(signalNumber);
        errno = savedErrno;
        return;
    }
    const auto byte = static_cast<unsigned char>(signalNumber);
    const int fd = writeEnd;
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (writeEnd >= 0)
        throw std::logic_error("TerminationSignals exists already");
    // Non-blocking both ways: a full pipe must not stop the handler, and the reader empties it.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("no pipe for the termination signals");
    writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    arm();
}

TerminationSignals::~TerminationSignals()
{
    // The handlers stay: the program is ending, and its last steps (the static destructors, the
    // handlers run at exit) must not be cut short by a signal either.
    writeEnd = -1;
    delete m_notifier;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void TerminationSignals::arm()
{
    firstSignalAt.store(kNone);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: the signal must not make a system call of the interrupted code fail (a save
    // under way among them).
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

void TerminationSignals::setGraceForTesting(std::chrono::milliseconds grace)
{
    graceMilliseconds.store(grace.count());
}

void TerminationSignals::readPipe()
{
    unsigned char bytes[16];
    ssize_t got;
    while ((got = ::read(m_pipe[0], bytes, sizeof bytes)) != 0) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return; // EAGAIN: the pipe is empty
        }
        for (ssize_t i = 0; i < got; ++i)
            Q_EMIT received(bytes[i]);
    }
}
