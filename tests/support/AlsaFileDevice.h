#pragma once

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The test sound device, and faults that a real device shows and the file device does not. This
// header defines ALSA functions of its own: include it in exactly one source file of a program.

// The test sound device of tests/data/alsa/asound.conf (the test's ALSA_CONFIG_PATH): every
// sample played lands raw in a file of its own.
class AlsaFileDevice {
public:
    // `name` is the test's name; a parameterised test's ("Suite/Row") has a '/' that must not
    // turn into a directory nobody made, where no sample could ever land.
    explicit AlsaFileDevice(const std::string& name)
        : path(testing::TempDir() + "vetrink-" + fileNamePart(name) + "-"
            + std::to_string(::getpid()) + ".raw")
    {
        std::remove(path.c_str());
    }
    ~AlsaFileDevice() { std::remove(path.c_str()); }

    std::string deviceName() const { return "vetrink_file:FILE=" + path; }

    long size() const
    {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
    }

    // Waits (a few seconds at most) until `condition` holds; the tests' only waiting.
    static bool waitFor(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Makes the device's file a FIFO, so that a test decides whether and when the samples are
    // taken: without a reader the device cannot even open, and once the FIFO is full it cannot
    // take another sample.
    bool makeFifo() const { return ::mkfifo(path.c_str(), 0600) == 0; }

    const std::string path;

private:
    static std::string fileNamePart(std::string name)
    {
        for (char& c : name) {
            if (c == '/')
                c = '-';
        }
        return name;
    }
};

// What the sound service's worker threads (named "vetrink-sound") are doing, as the kernel reports
// it: a test sees for itself that the worker is held in a call, without timing anything.
class SoundWorkers {
public:
    // The system call that a thread sleeps in, with its first three arguments.
    struct Call {
        long number = -1; // -1: running, not in a call
        unsigned long args[3] = {};
    };

    static std::vector<Call> calls()
    {
        std::vector<Call> result;
        DIR* tasks = ::opendir("/proc/self/task");
        if (!tasks)
            return result;
        while (const dirent* task = ::readdir(tasks)) {
            const std::string dir = std::string("/proc/self/task/") + task->d_name;
            std::string name;
            std::getline(std::ifstream(dir + "/comm"), name);
            if (name != "vetrink-sound")
                continue;
            std::string line;
            std::getline(std::ifstream(dir + "/syscall"), line);
            std::istringstream fields(line);
            Call call;
            std::string number;
            fields >> number;
            if (number != "running") {
                call.number = std::stol(number);
                for (unsigned long& arg : call.args)
                    fields >> std::hex >> arg;
            }
            result.push_back(call);
        }
        ::closedir(tasks);
        return result;
    }

    // A worker sleeps in an open, as it does in the open of a FIFO that nobody reads.
    static bool oneIsOpening()
    {
        for (const Call& call : calls()) {
            if (call.number == SYS_openat)
                return true;
        }
        return false;
    }

    // A worker sleeps in a write to the file `path`.
    static bool oneIsWritingTo(const std::string& path)
    {
        for (const Call& call : calls()) {
            if (call.number == SYS_write && fdPath(int(call.args[0])) == path)
                return true;
        }
        return false;
    }

    // A worker sleeps until it is woken, with no time limit: it wakes up for nothing by itself.
    static bool oneSleepsWithoutATimer()
    {
        for (const Call& call : calls()) {
            // poll(fds, n, -1), or ppoll(fds, n, NULL, ...).
            if (call.number == SYS_poll && std::uint32_t(call.args[2]) == 0xFFFFFFFFu)
                return true;
            if (call.number == SYS_ppoll && call.args[2] == 0)
                return true;
        }
        return false;
    }

private:
    static std::string fdPath(int fd)
    {
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        return n > 0 ? std::string(target, std::size_t(n)) : std::string();
    }
};

// The reading end of an AlsaFileDevice's FIFO. It opens without waiting for a writer; until
// drain() it reads nothing, so the FIFO fills up and the writer stops. drain() reads everything
// from then on, until the reader is destroyed.
class FifoReader {
public:
    explicit FifoReader(const std::string& path)
        : fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK))
    { }
    ~FifoReader()
    {
        finish = true;
        if (drainer.joinable())
            drainer.join();
        if (fd >= 0)
            ::close(fd);
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    bool isOpen() const { return fd >= 0; }

    // Bytes written and not yet read.
    long buffered() const
    {
        int n = 0;
        return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
    }

    void drain()
    {
        if (drainer.joinable())
            return;
        drainer = std::thread([this] {
            char buffer[4096];
            while (!finish) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    read += n;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }

    // How many bytes drain() has read so far.
    long bytesRead() const { return read; }

private:
    int fd;
    std::atomic<bool> finish{false};
    std::atomic<long> read{0};
    std::thread drainer;
};

// The faults, all off until a test turns them on. The program's own definitions of these ALSA
// functions take the place of the library's (for ALSA's calls between its plugins too); each hands
// the call on to the library unless its fault is on.
namespace AlsaFaults {
// Preparing and writing fail as when the device has been unplugged.
inline std::atomic<bool> deviceGone{false};
// Opening fails as for a device that is not there.
inline std::atomic<bool> openRefused{false};
// How often the service has opened a device (or tried to).
inline std::atomic<int> opens{0};
// A sound server: after the last samples written, it reports this much more delay, going down
// as time passes; with `delayFrozen` the delay never goes down.
inline std::atomic<long> serverLatencyMs{0};
inline std::atomic<bool> delayFrozen{false};
inline std::atomic<std::int64_t> lastWriteNs{0};
// ALSA's plugins call these functions of each other; only the service's own call is faked.
inline thread_local int depth = 0;

inline std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

template <typename Function> Function* library(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

// When the server's sound of the samples written last ends.
inline std::int64_t serverEndNs()
{
    return lastWriteNs + serverLatencyMs * 1000000;
}
} // namespace AlsaFaults

extern "C" int snd_pcm_open(snd_pcm_t** pcm, const char* name, snd_pcm_stream_t stream, int mode)
{
    static auto* real
        = AlsaFaults::library<int(snd_pcm_t**, const char*, snd_pcm_stream_t, int)>("snd_pcm_open");
    if (AlsaFaults::depth == 0)
        ++AlsaFaults::opens;
    if (AlsaFaults::openRefused)
        return -ENOENT;
    ++AlsaFaults::depth;
    const int result = real(pcm, name, stream, mode);
    --AlsaFaults::depth;
    return result;
}

extern "C" int snd_pcm_prepare(snd_pcm_t* pcm)
{
    static auto* real = AlsaFaults::library<int(snd_pcm_t*)>("snd_pcm_prepare");
    if (AlsaFaults::deviceGone)
        return -ENODEV;
    return real(pcm);
}

extern "C" snd_pcm_sframes_t snd_pcm_writei(
    snd_pcm_t* pcm, const void* buffer, snd_pcm_uframes_t size)
{
    static auto* real
        = AlsaFaults::library<snd_pcm_sframes_t(snd_pcm_t*, const void*, snd_pcm_uframes_t)>(
            "snd_pcm_writei");
    if (AlsaFaults::deviceGone)
        return -ENODEV;
    ++AlsaFaults::depth;
    const snd_pcm_sframes_t written = real(pcm, buffer, size);
    --AlsaFaults::depth;
    if (AlsaFaults::depth == 0 && written > 0)
        AlsaFaults::lastWriteNs = AlsaFaults::nowNs();
    return written;
}

extern "C" int snd_pcm_delay(snd_pcm_t* pcm, snd_pcm_sframes_t* delay)
{
    static auto* real = AlsaFaults::library<int(snd_pcm_t*, snd_pcm_sframes_t*)>("snd_pcm_delay");
    ++AlsaFaults::depth;
    const int result = real(pcm, delay);
    --AlsaFaults::depth;
    if (result < 0 || AlsaFaults::depth > 0 || AlsaFaults::serverLatencyMs == 0)
        return result;
    const std::int64_t leftNs = AlsaFaults::delayFrozen
        ? AlsaFaults::serverLatencyMs * 1000000
        : AlsaFaults::serverEndNs() - AlsaFaults::nowNs();
    unsigned rate = 0;
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    if (leftNs > 0 && snd_pcm_hw_params_current(pcm, params) == 0
        && snd_pcm_hw_params_get_rate(params, &rate, nullptr) == 0)
        *delay += snd_pcm_sframes_t(leftNs * rate / 1000000000);
    return result;
}
