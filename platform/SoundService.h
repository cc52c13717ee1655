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

    // The program-wide service: the ALSA one unless a test has put another in its place.
    static SoundService& program();
    // Puts `service` in place of the program-wide one (nullptr goes back to ALSA). The caller
    // keeps ownership.
    static void setProgram(SoundService* service);
};

#include <chrono>
#include <memory>
#include <string>

// The sound service on ALSA. One worker thread owns the PCM handle: it reads the caller's image
// about 10 ms at a time as the sound plays, writes without blocking and looks at the stop request
// between writes. No request waits without a limit for the device. The device stays open for a
// while after a sound so that the next one starts at once.
class AlsaSoundService : public SoundService {
public:
    // The device is $VETRINK_ALSA_DEVICE when set, "default" otherwise.
    AlsaSoundService();
    ~AlsaSoundService() override;

    bool sndPlaySound(const void* image, unsigned flags, std::size_t available) override;
    using SoundService::sndPlaySound;

    // Takes effect at the next sound.
    void setDeviceName(const std::string& name);
    // How long the device stays open after a sound; 0 closes it as each sound ends.
    void setIdleClose(std::chrono::milliseconds delay);

    // Whether a sound is playing or about to (for tests and measurements).
    bool busy() const;
    // For the latest sound: from the request to the first samples handed to ALSA.
    std::chrono::nanoseconds lastStartLatency() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
