// The program's sound service (SoundService): one WAVE sound from memory at a time, played
// through ALSA by a worker thread (AlsaSoundService), or recorded by a test's double.

#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

// The flags of a play request; a request without SND_MEMORY (a file name) is not supported.
inline constexpr unsigned SND_SYNC = 0x0000;
inline constexpr unsigned SND_ASYNC = 0x0001;
inline constexpr unsigned SND_NODEFAULT = 0x0002;
inline constexpr unsigned SND_MEMORY = 0x0004;
inline constexpr unsigned SND_LOOP = 0x0008;
inline constexpr unsigned SND_NOSTOP = 0x0010;

// The program's one sound service: plays a RIFF WAVE image from memory, in place, one sound at a
// time for the whole program, and stops it. A null image is the stop request. The program-wide
// instance plays through ALSA; tests put a recording one in its place.
class SoundService {
public:
    static constexpr std::size_t kUnknownSize = std::numeric_limits<std::size_t>::max();

    virtual ~SoundService() = default;

    // The image's extent is read from its RIFF header.
    bool sndPlaySound(const void* image, unsigned flags)
    {
        return sndPlaySound(image, flags, kUnknownSize);
    }
    // As above, and the image is never read beyond `available` bytes, whatever its header says.
    virtual bool sndPlaySound(const void* image, unsigned flags, std::size_t available) = 0;

    // The program is up (its window has drawn its first frame): a service that readies its device
    // in the background may begin now. Returns at once.
    virtual void prepare() { }

    // The program-wide service: the ALSA one unless a test has put another in its place.
    static SoundService& program();
    // Puts `service` in place of the program-wide one (nullptr goes back to ALSA). The caller
    // keeps ownership.
    static void setProgram(SoundService* service);
};

#include <chrono>
#include <memory>
#include <string>

// The sound service on ALSA: one worker thread owns the device and plays each sound handed to
// it, so that no key waits for the device. docs/development.md ("Sound") gives its rules.
class AlsaSoundService : public SoundService {
public:
    enum class DeviceState {
        Unknown, // an open is on its way; nothing is known yet
        Working,
        Failed,
    };

    // When the worker first opens the device: the program's own service waits for prepare(), so
    // that the open competes with nothing before the first frame.
    enum class FirstOpen {
        AtOnce,
        WhenPrepared, // or at the first request, whichever comes first
    };

    // The device is $VETRINK_ALSA_DEVICE when set, "default" otherwise.
    explicit AlsaSoundService(FirstOpen first = FirstOpen::AtOnce);
    ~AlsaSoundService() override;

    bool sndPlaySound(const void* image, unsigned flags, std::size_t available) override;
    using SoundService::sndPlaySound;
    // The worker begins the first open, unless it has begun already.
    void prepare() override;

    // The worker closes the device and opens this one (once the first open may begin); until that
    // open has ended the state is Unknown.
    void setDeviceName(const std::string& name);
    // How long the device stays open after a sound (and after the open at the start); 0, the
    // default, closes it as each sound ends.
    void setIdleClose(std::chrono::milliseconds delay);

    // For tests and measurements:
    // What asynchronous requests are answered from.
    DeviceState deviceState() const;
    // Whether the worker is at a sound: playing it, about to, or putting it down after a stop.
    bool busy() const;
    // For the latest sound: from the request to the first samples handed to ALSA.
    std::chrono::nanoseconds lastStartLatency() const;
    // How many sounds have had their first samples handed to ALSA. Two sounds may well start
    // equally fast, so a new start shows here and not in a new latency; the latency is set first,
    // so once this count has moved on, lastStartLatency() is that of the sound that moved it.
    std::uint64_t startedSounds() const;

private:
    struct Impl;
    // Shared with the worker thread, which may outlive the service when the device holds it in a
    // call that never returns.
    std::shared_ptr<Impl> m;
};
