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
