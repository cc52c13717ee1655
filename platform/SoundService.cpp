#include "platform/SoundService.h"

#include "platform/RiffWave.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <mutex>
#include <thread>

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
    std::atomic<bool> stopFlag{false};
    bool shutdown = false;

    // The request handed to the worker; ids count requests, and every request up to finishedId
    // is over.
    bool pending = false;
    WaveImage request;
    bool requestLoop = false;
    std::uint64_t nextId = 0;
    std::uint64_t finishedId = 0;
    std::uint64_t openedId = 0;
    bool openedOk = false;
    std::chrono::steady_clock::time_point requestTime;
    std::atomic<std::int64_t> startLatency{0};

    // What the worker has open, as seen by callers.
    bool deviceOpen = false;
    WaveFormat openFormat;
    std::string openName;

    std::string deviceName = "default";
    std::chrono::milliseconds idleClose{3000};
    std::thread worker;

    // The worker's alone.
    snd_pcm_t* pcm = nullptr;
    WaveFormat pcmFormat;
    std::string pcmName;

    bool soundPending() const { return nextId > finishedId; }
    void stopLocked(std::unique_lock<std::mutex>& lock);
    void run();
    bool openDevice(const std::string& name, const WaveFormat& format);
    void closeDevice();
    void render(const WaveImage& image, bool loop, std::chrono::steady_clock::time_point since);
    void waitForEnd();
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
    {
        std::lock_guard lock(m->mutex);
        m->shutdown = true;
        m->stopFlag = true;
    }
    m->wake.notify_all();
    if (m->worker.joinable())
        m->worker.join();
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

void AlsaSoundService::Impl::stopLocked(std::unique_lock<std::mutex>& lock)
{
    if (!soundPending())
        return;
    stopFlag = true;
    wake.notify_all();
    const std::uint64_t last = nextId;
    done.wait(lock, [&] { return finishedId >= last; });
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
    // The image's own header bounds it unless the caller knows better.
    const std::size_t size = std::min(available, riffImageSize(image));
    WaveImage wave;
    if (parseWaveImage(image, size, wave) != WaveError::None)
        return false;
    const bool async = flags & SND_ASYNC;
    // A sound that loops until stopped would never give a waiting caller back.
    if ((flags & SND_LOOP) && !async)
        return false;

    if (!m->worker.joinable())
        m->worker = std::thread([this] { m->run(); });
    const std::uint64_t id = ++m->nextId;
    m->request = wave;
    m->requestLoop = flags & SND_LOOP;
    m->requestTime = std::chrono::steady_clock::now();
    m->pending = true;
    const bool ready
        = m->deviceOpen && m->openFormat == wave.format && m->openName == m->deviceName;
    m->wake.notify_all();

    if (!ready) {
        const bool answered
            = m->done.wait_for(lock, kOpenTimeout, [&] { return m->openedId >= id; });
        if (!answered) {
            m->stopFlag = true;
            return false;
        }
        if (!m->openedOk)
            return false;
    }
    if (!async)
        m->done.wait(lock, [&] { return m->finishedId >= id; });
    return true;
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

        lock.unlock();
        const bool ok = !stopFlag && openDevice(name, image.format);
        lock.lock();
        deviceOpen = ok;
        openFormat = image.format;
        openName = name;
        openedId = id;
        openedOk = ok;
        done.notify_all();

        if (ok && !stopFlag) {
            lock.unlock();
            render(image, loop, since);
            if (closeAfter)
                closeDevice();
            lock.lock();
            if (closeAfter)
                deviceOpen = false;
        }
        finishedId = id;
        if (finishedId == nextId)
            stopFlag = false;
        done.notify_all();
    }
    lock.unlock();
    closeDevice();
}

bool AlsaSoundService::Impl::openDevice(const std::string& name, const WaveFormat& format)
{
    if (pcm && pcmName == name && pcmFormat == format)
        return true;
    closeDevice();
    // Opened without blocking so that a busy device fails at once instead of waiting for it.
    snd_pcm_t* handle = nullptr;
    if (snd_pcm_open(&handle, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    bool ok = snd_pcm_nonblock(handle, 0) == 0
        && snd_pcm_set_params(handle, alsaFormat(format), SND_PCM_ACCESS_RW_INTERLEAVED,
               format.channels, format.samplesPerSecond, 1, kLatencyMicroseconds)
            == 0;
    if (ok) {
        // Start as soon as one period is in, not when the buffer is full.
        snd_pcm_uframes_t bufferSize = 0, periodSize = 0;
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
    return true;
}

void AlsaSoundService::Impl::closeDevice()
{
    if (!pcm)
        return;
    snd_pcm_close(pcm);
    pcm = nullptr;
}

void AlsaSoundService::Impl::render(
    const WaveImage& image, bool loop, std::chrono::steady_clock::time_point since)
{
    if (snd_pcm_state(pcm) != SND_PCM_STATE_PREPARED && snd_pcm_prepare(pcm) < 0)
        return;
    const std::size_t frameBytes = image.format.blockAlign;
    const snd_pcm_uframes_t total = image.sampleBytes / frameBytes;
    const snd_pcm_uframes_t chunk
        = std::max<snd_pcm_uframes_t>(1, image.format.samplesPerSecond / 100);
    bool first = true;
    bool failed = false;
    do {
        snd_pcm_uframes_t done = 0;
        while (done < total && !stopFlag) {
            const snd_pcm_uframes_t n = std::min(chunk, total - done);
            snd_pcm_sframes_t written = snd_pcm_writei(pcm, image.samples + done * frameBytes, n);
            if (written < 0) {
                // An underrun or a suspend is mended and the chunk written again.
                if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) {
                    failed = true;
                    break;
                }
                continue;
            }
            if (first) {
                first = false;
                startLatency = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now() - since)
                                   .count();
            }
            done += static_cast<snd_pcm_uframes_t>(written);
        }
    } while (loop && !stopFlag && !failed);
    if (!stopFlag && !failed)
        waitForEnd();
    snd_pcm_drop(pcm);
}

// Waits for what is still in ALSA's buffer to be heard, looking at the stop request every few
// milliseconds, which snd_pcm_drain would not do.
void AlsaSoundService::Impl::waitForEnd()
{
    if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED)
        snd_pcm_start(pcm);
    const unsigned rate = pcmFormat.samplesPerSecond;
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::microseconds(kLatencyMicroseconds) + std::chrono::milliseconds(60);
    while (!stopFlag && std::chrono::steady_clock::now() < deadline) {
        if (snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING)
            return;
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0)
            return;
        const auto left = std::chrono::microseconds(delay * 1000000LL / rate);
        std::this_thread::sleep_for(
            std::min<std::chrono::microseconds>(left, std::chrono::milliseconds(5)));
    }
}
