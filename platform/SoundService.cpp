#include "platform/SoundService.h"

#include "platform/RiffWave.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

SoundService* g_program = nullptr;

// ALSA reports its failures on stderr as well as in its results; the results are enough.
void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) { }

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

// Room for about 40 ms in ALSA's buffer: a stop is heard at once, and a busy moment of the worker
// does not starve the device.
constexpr unsigned kLatencyMicroseconds = 40000;
// A request waits this long at most for the device to open; a device that takes longer is
// treated as missing, so the caller never hangs.
constexpr auto kOpenTimeout = std::chrono::milliseconds(500);
// How long the worker waits for room in the device's buffer before it looks at the stop request
// again.
constexpr int kWaitMilliseconds = 10;
// A stop request waits this long at most for the worker to put a sound down. The worker answers
// within one wait for room; a worker that does not is stuck in a device that stopped taking
// samples, and the stop returns all the same.
constexpr auto kStopWait = std::chrono::milliseconds(200);
// Beyond its own length, how long a synchronous request waits for its sound to end.
constexpr auto kSyncSlack = std::chrono::seconds(3);
// The longest wait for the tail of a sound that the device says is still to be heard.
constexpr auto kLongestTail = std::chrono::seconds(2);

static_assert(SoundService::kUnknownSize == kUnknownImageSize);

std::chrono::microseconds framesToTime(std::int64_t frames, unsigned rate)
{
    return std::chrono::microseconds(frames * 1000000 / rate);
}

} // namespace

SoundService& SoundService::program()
{
    if (g_program)
        return *g_program;
    static AlsaSoundService alsa;
    return alsa;
}

void SoundService::setProgram(SoundService* service)
{
    g_program = service;
}

struct AlsaSoundService::Impl {
    mutable std::mutex mutex;
    std::condition_variable wake; // the worker waits on it
    std::condition_variable done; // callers wait on it
    bool shutdown = false;
    bool workerExited = false;

    // Requests are numbered; the latest is nextId. A stop cancels every request up to the latest:
    // the worker never starts a cancelled one and leaves one it is playing at its next chunk.
    bool pending = false; // the latest request waits for the worker
    WaveImage request;
    bool requestLoop = false;
    std::uint64_t nextId = 0;
    std::atomic<std::uint64_t> cancelledId{0}; // written under the mutex
    std::uint64_t openedId = 0;
    bool openedOk = false;
    std::uint64_t renderingId = 0; // the request the worker is writing, 0 when none
    std::uint64_t finishedId = 0;
    std::uint64_t failedId = 0; // the latest request the device failed to play
    // A bounded wait for the worker ran out: it is stuck in the device. Requests fail at once and
    // stops do not wait until the worker comes back.
    bool unresponsive = false;
    std::chrono::steady_clock::time_point requestTime;
    std::atomic<std::int64_t> startLatency{0};

    // What the worker has open, as seen by callers.
    bool deviceOpen = false;
    WaveFormat openFormat;
    std::string openName;

    std::string deviceName = "default";
    // The device stays open this long after a sound. Opening it again on a sound server can take
    // tens of milliseconds, which a request waits for, and a typist pauses longer than a few
    // seconds; an open, idle device costs nothing.
    std::chrono::milliseconds idleClose{30000};
    std::thread worker;

    // The worker's alone.
    snd_pcm_t* pcm = nullptr;
    WaveFormat pcmFormat;
    std::string pcmName;
    snd_pcm_uframes_t bufferFrames = 0;
    std::vector<std::uint8_t> chunk;

    bool cancelled(std::uint64_t id) const { return cancelledId.load() >= id; }
    bool soundPending() const { return nextId > finishedId && !cancelled(nextId); }
    void cancelLocked();
    void stopLocked(std::unique_lock<std::mutex>& lock);
    void run();
    bool openDevice(const std::string& name, const WaveFormat& format);
    void closeDevice();
    bool render(std::uint64_t id, const WaveImage& image, bool loop,
        std::chrono::steady_clock::time_point since);
    bool writeChunk(std::uint64_t id, std::size_t frames, std::size_t frameBytes, bool& first,
        std::chrono::steady_clock::time_point since);
    void waitForEnd(std::uint64_t id);
};

AlsaSoundService::AlsaSoundService()
    : m(std::make_unique<Impl>())
{
    snd_lib_error_set_handler(quietAlsaErrors);
    if (const char* device = std::getenv("VETRINK_ALSA_DEVICE"); device && *device)
        m->deviceName = device;
}

AlsaSoundService::~AlsaSoundService()
{
    std::unique_lock lock(m->mutex);
    m->shutdown = true;
    m->cancelLocked();
    if (!m->worker.joinable())
        return;
    // A worker stuck in a device that never answers must not hold up the program's exit: it is
    // let go with the state it works on, which is left to the end of the process.
    const auto patience = m->unresponsive ? std::chrono::milliseconds(0) : kStopWait + kOpenTimeout;
    const bool exited = m->done.wait_for(lock, patience, [&] { return m->workerExited; });
    lock.unlock();
    if (exited) {
        m->worker.join();
    } else {
        m->worker.detach();
        (void)m.release();
    }
}

void AlsaSoundService::setDeviceName(const std::string& name)
{
    std::lock_guard lock(m->mutex);
    m->deviceName = name;
}

void AlsaSoundService::setIdleClose(std::chrono::milliseconds delay)
{
    std::lock_guard lock(m->mutex);
    m->idleClose = delay;
    m->wake.notify_all();
}

bool AlsaSoundService::busy() const
{
    std::lock_guard lock(m->mutex);
    return m->soundPending();
}

std::chrono::nanoseconds AlsaSoundService::lastStartLatency() const
{
    return std::chrono::nanoseconds(m->startLatency.load());
}

void AlsaSoundService::Impl::cancelLocked()
{
    cancelledId = nextId;
    pending = false;
    wake.notify_all();
}

// Never waits for an open in progress: the cancelled request is not played once it is open. A
// sound being written is waited for, so that it has ended when the stop returns, but only for a
// bounded time.
void AlsaSoundService::Impl::stopLocked(std::unique_lock<std::mutex>& lock)
{
    cancelLocked();
    if (renderingId == 0 || unresponsive)
        return;
    if (!done.wait_for(lock, kStopWait, [&] { return renderingId == 0 || unresponsive; }))
        unresponsive = true;
}

bool AlsaSoundService::sndPlaySound(const void* image, unsigned flags, std::size_t available)
{
    std::unique_lock lock(m->mutex);
    if (image == nullptr) {
        m->stopLocked(lock);
        return true;
    }
    if (!(flags & SND_MEMORY))
        return false;
    if (m->soundPending()) {
        if (flags & SND_NOSTOP)
            return false;
        m->stopLocked(lock);
    }
    WaveImage wave;
    if (parseWaveRequest(image, available, wave) != WaveError::None)
        return false;
    const bool async = flags & SND_ASYNC;
    // A sound that loops until stopped would never give a waiting caller back.
    if ((flags & SND_LOOP) && !async)
        return false;
    if (m->unresponsive)
        return false;

    if (!m->worker.joinable())
        m->worker = std::thread([impl = m.get()] { impl->run(); });
    const std::uint64_t id = ++m->nextId;
    m->request = wave;
    m->requestLoop = flags & SND_LOOP;
    m->requestTime = std::chrono::steady_clock::now();
    m->pending = true;
    const bool ready
        = m->deviceOpen && m->openFormat == wave.format && m->openName == m->deviceName;
    m->wake.notify_all();

    // A request the worker does not take up in time is cancelled, so that it never sounds later
    // and the caller's image is free again.
    const auto giveUp = [&] {
        if (!m->cancelled(id))
            m->cancelLocked();
        m->unresponsive = true;
        return false;
    };
    if (!ready) {
        if (!m->done.wait_for(lock, kOpenTimeout, [&] { return m->openedId >= id; }))
            return giveUp();
        if (!m->openedOk)
            return false;
    }
    if (async)
        return true;
    const auto length = framesToTime(
        std::int64_t(wave.sampleBytes / wave.format.blockAlign), wave.format.samplesPerSecond);
    if (!m->done.wait_for(lock, length + kSyncSlack,
            [&] { return m->finishedId >= id || (m->cancelled(id) && m->renderingId != id); }))
        return giveUp();
    return m->finishedId >= id && m->failedId != id;
}

void AlsaSoundService::Impl::run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        if (!pending && !shutdown) {
            const auto ready = [&] { return pending || shutdown; };
            if (pcm && idleClose.count() > 0) {
                if (!wake.wait_for(lock, idleClose, ready)) {
                    deviceOpen = false;
                    lock.unlock();
                    closeDevice();
                    lock.lock();
                    continue;
                }
            } else {
                wake.wait(lock, ready);
            }
        }
        if (shutdown)
            break;
        const WaveImage image = request;
        const bool loop = requestLoop;
        const std::uint64_t id = nextId;
        const auto since = requestTime;
        const std::string name = deviceName;
        const bool closeAfter = idleClose.count() == 0;
        pending = false;
        if (cancelled(id)) {
            finishedId = id;
            done.notify_all();
            continue;
        }

        lock.unlock();
        bool ok = openDevice(name, image.format);
        lock.lock();
        unresponsive = false;
        deviceOpen = ok;
        openFormat = image.format;
        openName = name;
        openedId = id;
        openedOk = ok;
        done.notify_all();

        if (ok && !cancelled(id)) {
            renderingId = id;
            lock.unlock();
            ok = render(id, image, loop, since);
            lock.lock();
            renderingId = 0;
            unresponsive = false;
            // A device that failed is opened afresh for the next sound.
            if (!ok || closeAfter) {
                deviceOpen = false;
                lock.unlock();
                closeDevice();
                lock.lock();
            }
        }
        if (!ok)
            failedId = id;
        finishedId = id;
        done.notify_all();
    }
    deviceOpen = false;
    lock.unlock();
    closeDevice();
    lock.lock();
    workerExited = true;
    done.notify_all();
}

bool AlsaSoundService::Impl::openDevice(const std::string& name, const WaveFormat& format)
{
    if (pcm && pcmName == name && pcmFormat == format)
        return true;
    closeDevice();
    // Non-blocking throughout: a busy device fails at once instead of waiting for it, and a
    // device that stops taking samples cannot hold the worker in a write.
    snd_pcm_t* handle = nullptr;
    if (snd_pcm_open(&handle, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    bool ok = snd_pcm_set_params(handle, alsaFormat(format), SND_PCM_ACCESS_RW_INTERLEAVED,
                  format.channels, format.samplesPerSecond, 1, kLatencyMicroseconds)
        == 0;
    snd_pcm_uframes_t bufferSize = 0, periodSize = 0;
    if (ok) {
        // Start as soon as one period is in, not when the buffer is full.
        snd_pcm_sw_params_t* sw = nullptr;
        snd_pcm_sw_params_alloca(&sw);
        ok = snd_pcm_get_params(handle, &bufferSize, &periodSize) == 0
            && snd_pcm_sw_params_current(handle, sw) == 0
            && snd_pcm_sw_params_set_start_threshold(handle, sw, periodSize) == 0
            && snd_pcm_sw_params(handle, sw) == 0;
    }
    if (!ok) {
        snd_pcm_close(handle);
        return false;
    }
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
    snd_pcm_close(pcm);
    pcm = nullptr;
}

// False when the device failed; a stop is not a failure.
bool AlsaSoundService::Impl::render(const std::uint64_t id, const WaveImage& image, bool loop,
    std::chrono::steady_clock::time_point since)
{
    if (snd_pcm_state(pcm) != SND_PCM_STATE_PREPARED && snd_pcm_prepare(pcm) < 0)
        return false;
    const std::size_t frameBytes = image.format.blockAlign;
    const std::size_t total = image.sampleBytes / frameBytes;
    const std::size_t chunkFrames
        = std::max<std::size_t>(1, image.format.samplesPerSecond * kWaitMilliseconds / 1000);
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
    snd_pcm_drop(pcm);
    return ok;
}

// Writes the chunk's `frames`, waiting for room a few milliseconds at a time and looking at the
// stop request between the waits. False when the device failed.
bool AlsaSoundService::Impl::writeChunk(const std::uint64_t id, std::size_t frames,
    std::size_t frameBytes, bool& first, std::chrono::steady_clock::time_point since)
{
    std::size_t offset = 0;
    while (offset < frames && !cancelled(id)) {
        const snd_pcm_sframes_t written
            = snd_pcm_writei(pcm, chunk.data() + offset * frameBytes, frames - offset);
        if (written == -EAGAIN) {
            const int ready = snd_pcm_wait(pcm, kWaitMilliseconds);
            // An underrun or a suspend is mended and the write tried again.
            if (ready < 0 && snd_pcm_recover(pcm, ready, 1) < 0)
                return false;
            continue;
        }
        if (written < 0) {
            if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0)
                return false;
            continue;
        }
        if (first && written > 0) {
            first = false;
            startLatency = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now() - since)
                               .count();
        }
        offset += static_cast<std::size_t>(written);
    }
    return true;
}

// Waits for what the device says is still to be heard, looking at the stop request every few
// milliseconds, which snd_pcm_drain would not do. A sound server may report more than our buffer
// holds; the wait follows it, but gives up once the delay stops going down for longer than the
// buffer lasts, and after the longest tail in any case.
void AlsaSoundService::Impl::waitForEnd(const std::uint64_t id)
{
    if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED)
        snd_pcm_start(pcm);
    const unsigned rate = pcmFormat.samplesPerSecond;
    const auto bufferTime = framesToTime(std::int64_t(bufferFrames), rate);
    const auto stallLimit = bufferTime + std::chrono::milliseconds(50);
    const auto start = std::chrono::steady_clock::now();
    auto lastProgress = start;
    snd_pcm_sframes_t least = 0;
    std::chrono::steady_clock::time_point deadline;
    for (bool firstRound = true; !cancelled(id); firstRound = false) {
        if (snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING)
            return;
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (firstRound) {
            deadline = now
                + std::min<std::chrono::steady_clock::duration>(
                    framesToTime(delay, rate), kLongestTail)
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
        std::this_thread::sleep_for(std::min<std::chrono::microseconds>(
            framesToTime(delay, rate), std::chrono::milliseconds(5)));
    }
}
