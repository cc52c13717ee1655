// The ALSA sound service: its worker thread, the opening and closing of the device, the playing.

#include "sound/SoundService.h"

#include "sound/AlsaLibrary.h"
#include "sound/RiffWave.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

SoundService* g_program = nullptr;

snd_pcm_format_t alsaFormat(const WaveFormat& f)
{
    if (f.formatTag == 3)
        return SND_PCM_FORMAT_FLOAT_LE;
    switch (f.bitsPerSample) {
    case 8:
        return SND_PCM_FORMAT_U8;
    case 16:
        return SND_PCM_FORMAT_S16_LE;
    case 24:
        return SND_PCM_FORMAT_S24_3LE;
    default:
        return SND_PCM_FORMAT_S32_LE;
    }
}

using Clock = std::chrono::steady_clock;

// Room for about 40 ms in ALSA's buffer: a stop is heard at once, and a busy moment of the worker
// does not starve the device.
constexpr unsigned kLatencyMicroseconds = 40000;
// A device call that has not returned after this long has stopped answering, and a sound that has
// not started this long after its request is no longer wanted.
constexpr auto kAnswerLimit = std::chrono::milliseconds(500);
// The worker copies the image out this many milliseconds of sound at a time.
constexpr int kChunkMilliseconds = 10;
// The longest wait for room in the device's buffer before the write is tried again, for a device
// whose descriptors never say that there is room.
constexpr int kLongestWaitForRoom = 100;
// The longest sleep while the tail of a sound is heard, between looks at how much is left.
constexpr auto kTailStep = std::chrono::milliseconds(10);
// Beyond its own length and an open, how long a synchronous request waits for its sound to end.
constexpr auto kSyncSlack = std::chrono::seconds(3);
// The longest wait for the tail of a sound that the device says is still to be heard.
constexpr auto kLongestTail = std::chrono::seconds(2);
// The format the device is opened with before any sound has asked for one: the error sound's
// (22050 samples per second, one channel, 16 bits), so that the program's first sound finds the
// device ready.
constexpr WaveFormat kFirstFormat{1, 1, 22050, 2, 16};

static_assert(SoundService::kUnknownSize == kUnknownImageSize);

std::chrono::microseconds framesToTime(std::int64_t frames, unsigned rate)
{
    return std::chrono::microseconds(frames * 1000000 / rate);
}

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// What became of one sound on the worker.
enum class Outcome {
    Played, // to its end
    Dropped, // stopped, or too late to start; the device is fine
    OpenFailed,
    DeviceFailed, // opened, and then failed
};

} // namespace

SoundService& SoundService::program()
{
    if (g_program)
        return *g_program;
    static AlsaSoundService alsa(AlsaSoundService::FirstOpen::WhenPrepared);
    return alsa;
}

void SoundService::setProgram(SoundService* service)
{
    g_program = service;
}

struct AlsaSoundService::Impl {
    Impl()
        : wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    { }
    ~Impl()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    mutable std::mutex mutex;
    std::condition_variable done; // callers wait on it: synchronous requests, the destructor
    const int wakeFd; // an eventfd; the worker waits on it, beside the device's own descriptors
    std::thread worker;
    bool shutdown = false;
    bool workerExited = false;

    // Requests are numbered; the latest is nextId. A stop cancels every request up to the latest:
    // the worker never starts a cancelled one and leaves one it is playing at its next chunk.
    std::uint64_t nextId = 0;
    std::atomic<std::uint64_t> cancelledId{0}; // written under the mutex
    bool pending = false; // the latest request waits for the worker
    WaveImage request;
    bool requestLoop = false;
    Clock::time_point requestTime;
    std::uint64_t currentId = 0; // the request the worker is at, 0 when none
    std::uint64_t finishedId = 0; // the latest request the worker is done with
    std::uint64_t failedId = 0; // the latest request that did not play to its end

    // What asynchronous requests are answered from; the worker sets it after each open and sound.
    DeviceState state = DeviceState::Unknown;
    bool openAllowed = true; // the first open has been asked for; false until prepared
    bool openWanted = true; // the worker is to open the device without waiting for a sound
    std::string deviceName = "default";
    // The device stays open this long after a sound. Closed at once by default: on a sound server
    // an open device wakes the program several times a second, and opening it again adds about a
    // millisecond to the next sound's start, which nobody hears.
    std::chrono::milliseconds idleClose{0};
    // When the worker went into the device call it is in (nowNs), 0 while it is in none.
    std::atomic<std::int64_t> callSince{0};
    std::atomic<std::int64_t> startLatency{0};
    std::atomic<std::uint64_t> soundsStarted{0}; // counted after startLatency is set

    // The worker's alone.
    snd_pcm_t* pcm = nullptr;
    WaveFormat pcmFormat;
    std::string pcmName;
    snd_pcm_uframes_t bufferFrames = 0;
    Clock::time_point lastUse; // when the device last did something
    std::vector<std::uint8_t> chunk;
    std::vector<pollfd> pollFds;

    bool cancelled(std::uint64_t id) const { return cancelledId.load() >= id; }
    // What a no-stop request counts as a sound that plays.
    bool soundPlaying() const { return pending || (currentId != 0 && !cancelled(currentId)); }
    bool deviceStuck() const
    {
        const std::int64_t since = callSince.load();
        return since != 0 && nowNs() - since > std::chrono::nanoseconds(kAnswerLimit).count();
    }
    void wake() const;
    void cancelLocked();

    void run();
    Outcome play(std::uint64_t id, const WaveImage& image, bool loop, const std::string& name,
        Clock::time_point since);
    template <typename Call> auto deviceCall(Call call);
    bool openDevice(const std::string& name, const WaveFormat& format);
    void closeDevice();
    Outcome render(std::uint64_t id, const WaveImage& image, bool loop, Clock::time_point since);
    bool writeChunk(std::uint64_t id, std::size_t frames, std::size_t frameBytes, bool& first,
        Clock::time_point since);
    int waitForRoom();
    void waitForWake(int timeoutMilliseconds);
    void waitForEnd(std::uint64_t id);
};

AlsaSoundService::AlsaSoundService(FirstOpen first)
    : m(std::make_shared<Impl>())
{
    m->openAllowed = first == FirstOpen::AtOnce;
    m->openWanted = m->openAllowed;
    if (const char* device = std::getenv("VETRINK_ALSA_DEVICE"); device && *device)
        m->deviceName = device;
    // Without a way to wake a worker there is none, and every request fails.
    if (m->wakeFd >= 0)
        m->worker = std::thread([impl = m] { impl->run(); });
}

AlsaSoundService::~AlsaSoundService()
{
    std::unique_lock lock(m->mutex);
    m->shutdown = true;
    m->cancelLocked();
    m->wake();
    if (!m->worker.joinable())
        return;
    // A worker held in a device call that does not return must not hold up the program's exit:
    // it is let go, and the state that it shares ends with it.
    const auto patience = m->deviceStuck() ? std::chrono::milliseconds(0) : kAnswerLimit;
    const bool exited = m->done.wait_for(lock, patience, [&] { return m->workerExited; });
    lock.unlock();
    if (exited)
        m->worker.join();
    else
        m->worker.detach();
}

void AlsaSoundService::setDeviceName(const std::string& name)
{
    std::lock_guard lock(m->mutex);
    if (name == m->deviceName)
        return;
    m->deviceName = name;
    m->state = DeviceState::Unknown;
    m->openWanted = m->openAllowed;
    m->wake();
}

void AlsaSoundService::prepare()
{
    std::lock_guard lock(m->mutex);
    if (m->openAllowed)
        return;
    m->openAllowed = true;
    m->openWanted = true;
    m->wake();
}

void AlsaSoundService::setIdleClose(std::chrono::milliseconds delay)
{
    std::lock_guard lock(m->mutex);
    m->idleClose = delay;
    m->wake();
}

AlsaSoundService::DeviceState AlsaSoundService::deviceState() const
{
    std::lock_guard lock(m->mutex);
    return m->state;
}

bool AlsaSoundService::busy() const
{
    std::lock_guard lock(m->mutex);
    return m->pending || m->currentId != 0;
}

std::chrono::nanoseconds AlsaSoundService::lastStartLatency() const
{
    return std::chrono::nanoseconds(m->startLatency.load());
}

std::uint64_t AlsaSoundService::startedSounds() const
{
    return m->soundsStarted.load();
}

void AlsaSoundService::Impl::wake() const
{
    ::eventfd_write(wakeFd, 1);
}

void AlsaSoundService::Impl::cancelLocked()
{
    cancelledId = nextId;
    const bool worthWaking = pending || currentId != 0;
    pending = false;
    if (worthWaking)
        wake();
}

// Everything here is bookkeeping under a lock that the worker holds only for as long: the device
// is the worker's alone.
bool AlsaSoundService::sndPlaySound(const void* image, unsigned flags, std::size_t available)
{
    if (image == nullptr) {
        std::lock_guard lock(m->mutex);
        m->cancelLocked();
        return true;
    }
    if (!(flags & SND_MEMORY))
        return false;
    WaveImage wave;
    const bool playable = parseWaveRequest(image, available, wave) == WaveError::None;
    const bool async = flags & SND_ASYNC;

    std::unique_lock lock(m->mutex);
    if (m->soundPlaying()) {
        if (flags & SND_NOSTOP)
            return false;
        m->cancelLocked();
    }
    if (!playable)
        return false;
    // A sound that loops until stopped would never give a waiting caller back.
    if ((flags & SND_LOOP) && !async)
        return false;
    if (!m->worker.joinable() || m->deviceStuck())
        return false;
    if (!m->openAllowed) {
        // Not prepared yet: this request begins the first open.
        m->openAllowed = true;
        m->openWanted = true;
    }
    if (async && m->state == DeviceState::Failed) {
        // A device that failed may be back: the worker tries it, for the requests to come.
        if (!m->openWanted) {
            m->openWanted = true;
            m->wake();
        }
        return false;
    }

    const std::uint64_t id = ++m->nextId;
    m->request = wave;
    m->requestLoop = flags & SND_LOOP;
    m->requestTime = Clock::now();
    m->pending = true;
    m->wake();
    if (async)
        return true;

    const auto length = framesToTime(
        std::int64_t(wave.sampleBytes / wave.format.blockAlign), wave.format.samplesPerSecond);
    if (!m->done.wait_for(
            lock, length + kAnswerLimit + kSyncSlack, [&] { return m->finishedId >= id; })) {
        // Cancelled, so that it never sounds later and the caller's image is free again.
        if (!m->cancelled(id))
            m->cancelLocked();
        return false;
    }
    return m->failedId != id;
}

void AlsaSoundService::Impl::run()
{
    // Named, so that it can be told apart in a list of the process's threads.
    ::pthread_setname_np(::pthread_self(), "vetrink-sound");
    std::unique_lock lock(mutex);
    WaveFormat format = kFirstFormat;
    while (!shutdown) {
        if (pending) {
            const WaveImage image = request;
            const bool loop = requestLoop;
            const std::uint64_t id = nextId;
            const auto since = requestTime;
            const std::string name = deviceName;
            const bool closeAfter = idleClose.count() == 0;
            pending = false;
            currentId = id;
            format = image.format;
            lock.unlock();
            const Outcome outcome = play(id, image, loop, name, since);
            const bool failed = outcome == Outcome::OpenFailed || outcome == Outcome::DeviceFailed;
            // A device that failed is opened afresh.
            if (failed || closeAfter)
                closeDevice();
            lastUse = Clock::now();
            lock.lock();
            if (name == deviceName) {
                state = failed ? DeviceState::Failed : DeviceState::Working;
                // This sound's open stands for any open asked for. A device that failed while it
                // played is opened again at once, so that one that is back (a sound server that
                // restarted) serves the next request.
                openWanted = outcome == Outcome::DeviceFailed;
            }
            currentId = 0;
            finishedId = id;
            if (outcome != Outcome::Played)
                failedId = id;
            done.notify_all();
            continue;
        }
        if (openWanted) {
            openWanted = false;
            const std::string name = deviceName;
            const bool closeAfter = idleClose.count() == 0;
            lock.unlock();
            const bool ok = openDevice(name, format);
            lock.lock();
            // A name set meanwhile has asked for an open of its own.
            if (name == deviceName)
                state = ok ? DeviceState::Working : DeviceState::Failed;
            // A sound asked for during the open plays on the device just opened, and goes with a
            // device that did not open, as a request to a failed device would.
            if (!ok && pending && name == deviceName) {
                pending = false;
                finishedId = failedId = nextId;
                done.notify_all();
            }
            if (closeAfter && !pending) {
                lock.unlock();
                closeDevice();
                lock.lock();
            }
            lastUse = Clock::now();
            continue;
        }
        // Nothing to do: sleep until woken, or until the device has been quiet long enough to be
        // closed, which happens once.
        int timeout = -1;
        if (pcm) {
            const auto quiet = Clock::now() - lastUse;
            if (quiet >= idleClose) {
                lock.unlock();
                closeDevice();
                lock.lock();
                continue;
            }
            timeout = int(std::chrono::ceil<std::chrono::milliseconds>(idleClose - quiet).count());
        }
        lock.unlock();
        waitForWake(timeout);
        lock.lock();
    }
    lock.unlock();
    closeDevice();
    lock.lock();
    workerExited = true;
    done.notify_all();
}

Outcome AlsaSoundService::Impl::play(const std::uint64_t id, const WaveImage& image, bool loop,
    const std::string& name, Clock::time_point since)
{
    if (!openDevice(name, image.format))
        return Outcome::OpenFailed;
    if (cancelled(id) || Clock::now() - since > kAnswerLimit)
        return Outcome::Dropped;
    return render(id, image, loop, since);
}

// Marks the time spent in `call`, so that callers can tell a device that stopped answering.
template <typename Call> auto AlsaSoundService::Impl::deviceCall(Call call)
{
    callSince = nowNs();
    const auto result = call();
    callSince = 0;
    return result;
}

bool AlsaSoundService::Impl::openDevice(const std::string& name, const WaveFormat& format)
{
    if (pcm && pcmName == name && pcmFormat == format)
        return true;
    closeDevice();
    // The library is loaded with the first open, by this thread: the program's start maps none.
    if (!alsa::load())
        return false;
    // Non-blocking throughout: a busy device fails at once instead of waiting for it, and a
    // device that stops taking samples cannot hold the worker in a write.
    snd_pcm_t* handle = nullptr;
    snd_pcm_uframes_t bufferSize = 0;
    const bool ok = deviceCall([&] {
        if (alsa::snd_pcm_open(&handle, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK)
            < 0)
            return false;
        bool set
            = alsa::snd_pcm_set_params(handle, alsaFormat(format), SND_PCM_ACCESS_RW_INTERLEAVED,
                  format.channels, format.samplesPerSecond, 1, kLatencyMicroseconds)
            == 0;
        snd_pcm_uframes_t periodSize = 0;
        if (set) {
            // Start as soon as one period is in, not when the buffer is full.
            // Of a size that only the library knows, zeroed.
            std::vector<std::max_align_t> space(
                (alsa::snd_pcm_sw_params_sizeof() + sizeof(std::max_align_t) - 1)
                / sizeof(std::max_align_t));
            auto* sw = reinterpret_cast<snd_pcm_sw_params_t*>(space.data());
            set = alsa::snd_pcm_get_params(handle, &bufferSize, &periodSize) == 0
                && alsa::snd_pcm_sw_params_current(handle, sw) == 0
                && alsa::snd_pcm_sw_params_set_start_threshold(handle, sw, periodSize) == 0
                && alsa::snd_pcm_sw_params(handle, sw) == 0;
        }
        if (!set)
            alsa::snd_pcm_close(handle);
        return set;
    });
    if (!ok)
        return false;
    pcm = handle;
    pcmName = name;
    pcmFormat = format;
    bufferFrames = bufferSize;
    return true;
}

void AlsaSoundService::Impl::closeDevice()
{
    if (!pcm)
        return;
    deviceCall([&] { return alsa::snd_pcm_close(pcm); });
    pcm = nullptr;
}

Outcome AlsaSoundService::Impl::render(
    const std::uint64_t id, const WaveImage& image, bool loop, Clock::time_point since)
{
    if (alsa::snd_pcm_state(pcm) != SND_PCM_STATE_PREPARED
        && deviceCall([&] { return alsa::snd_pcm_prepare(pcm); }) < 0)
        return Outcome::DeviceFailed;
    const std::size_t frameBytes = image.format.blockAlign;
    const std::size_t total = image.sampleBytes / frameBytes;
    const std::size_t chunkFrames
        = std::max<std::size_t>(1, image.format.samplesPerSecond * kChunkMilliseconds / 1000);
    if (chunk.size() < chunkFrames * frameBytes)
        chunk.resize(chunkFrames * frameBytes);
    bool first = true;
    bool ok = true;
    bool stopped = false;
    do {
        for (std::size_t done = 0; done < total && ok && !stopped;) {
            const std::size_t n = std::min(chunkFrames, total - done);
            {
                // The caller's image is read only under the lock and only while the request
                // stands: once a stop request has returned, nothing reads it any more.
                std::lock_guard lock(mutex);
                if (cancelled(id)) {
                    stopped = true;
                    break;
                }
                std::memcpy(chunk.data(), image.samples + done * frameBytes, n * frameBytes);
            }
            ok = writeChunk(id, n, frameBytes, first, since);
            stopped = cancelled(id);
            done += n;
        }
    } while (loop && ok && !stopped);
    if (ok && !stopped)
        waitForEnd(id);
    stopped = stopped || cancelled(id);
    deviceCall([&] { return alsa::snd_pcm_drop(pcm); });
    if (!ok)
        return Outcome::DeviceFailed;
    return stopped ? Outcome::Dropped : Outcome::Played;
}

// Writes the chunk's `frames`, waiting for room in the device's buffer or for a stop. False when
// the device failed.
bool AlsaSoundService::Impl::writeChunk(const std::uint64_t id, std::size_t frames,
    std::size_t frameBytes, bool& first, Clock::time_point since)
{
    std::size_t offset = 0;
    while (offset < frames && !cancelled(id)) {
        const snd_pcm_sframes_t written = deviceCall([&] {
            return alsa::snd_pcm_writei(pcm, chunk.data() + offset * frameBytes, frames - offset);
        });
        if (written == -EAGAIN) {
            // An underrun or a suspend is mended and the write tried again.
            if (const int error = waitForRoom();
                error < 0 && deviceCall([&] { return alsa::snd_pcm_recover(pcm, error, 1); }) < 0)
                return false;
            continue;
        }
        if (written < 0) {
            if (deviceCall([&] { return alsa::snd_pcm_recover(pcm, int(written), 1); }) < 0)
                return false;
            continue;
        }
        if (first && written > 0) {
            first = false;
            startLatency
                = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - since)
                      .count();
            ++soundsStarted;
        }
        offset += static_cast<std::size_t>(written);
    }
    return true;
}

// Waits on the device's descriptors and the wake-up together, so that a stop is seen at once.
// Answers as snd_pcm_wait does: negative for a device that needs mending.
int AlsaSoundService::Impl::waitForRoom()
{
    const int count = alsa::snd_pcm_poll_descriptors_count(pcm);
    if (count <= 0) {
        waitForWake(kChunkMilliseconds);
        return 0;
    }
    pollFds.resize(std::size_t(count) + 1);
    const int filled = alsa::snd_pcm_poll_descriptors(pcm, pollFds.data(), unsigned(count));
    if (filled < 0)
        return filled;
    pollFds[std::size_t(filled)] = {wakeFd, POLLIN, 0};
    const int ready = ::poll(pollFds.data(), nfds_t(filled) + 1, kLongestWaitForRoom);
    if (pollFds[std::size_t(filled)].revents) {
        eventfd_t ignored;
        ::eventfd_read(wakeFd, &ignored);
    }
    if (ready <= 0)
        return 0;
    unsigned short revents = 0;
    if (alsa::snd_pcm_poll_descriptors_revents(pcm, pollFds.data(), unsigned(filled), &revents) < 0)
        return 0;
    if (!(revents & (POLLERR | POLLNVAL)))
        return 0;
    switch (alsa::snd_pcm_state(pcm)) {
    case SND_PCM_STATE_XRUN:
        return -EPIPE;
    case SND_PCM_STATE_SUSPENDED:
        return -ESTRPIPE;
    case SND_PCM_STATE_DISCONNECTED:
        return -ENODEV;
    default:
        return -EIO;
    }
}

// Sleeps until a caller wakes the worker or `timeoutMilliseconds` have passed (-1: no limit).
void AlsaSoundService::Impl::waitForWake(int timeoutMilliseconds)
{
    pollfd fd{wakeFd, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMilliseconds) > 0) {
        eventfd_t ignored;
        ::eventfd_read(wakeFd, &ignored);
    }
}

// Waits for what the device says is still to be heard, waking for a stop, which snd_pcm_drain
// would not do. A sound server may report more than our buffer holds; the wait follows it, but
// gives up once the delay stops going down for longer than the buffer lasts, and after the longest
// tail in any case.
void AlsaSoundService::Impl::waitForEnd(const std::uint64_t id)
{
    if (alsa::snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED)
        deviceCall([&] { return alsa::snd_pcm_start(pcm); });
    const unsigned rate = pcmFormat.samplesPerSecond;
    const auto bufferTime = framesToTime(std::int64_t(bufferFrames), rate);
    const auto stallLimit = bufferTime + std::chrono::milliseconds(50);
    const auto start = Clock::now();
    auto lastProgress = start;
    snd_pcm_sframes_t least = 0;
    Clock::time_point deadline;
    for (bool firstRound = true; !cancelled(id); firstRound = false) {
        if (alsa::snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING)
            return;
        snd_pcm_sframes_t delay = 0;
        if (deviceCall([&] { return alsa::snd_pcm_delay(pcm, &delay); }) < 0 || delay <= 0)
            return;
        const auto now = Clock::now();
        if (firstRound) {
            deadline = now + std::min<Clock::duration>(framesToTime(delay, rate), kLongestTail)
                + stallLimit;
            least = delay;
        } else if (delay < least) {
            least = delay;
            lastProgress = now;
        } else if (now - lastProgress > stallLimit) {
            return;
        }
        if (now > deadline)
            return;
        const auto step = std::min<std::chrono::microseconds>(framesToTime(delay, rate), kTailStep);
        waitForWake(int(std::chrono::ceil<std::chrono::milliseconds>(step).count()));
    }
}
