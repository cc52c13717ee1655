// Finding the format and the samples of a WAVE sound held in memory, for the sound service.

#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

// Finds the sound in a RIFF WAVE image held in memory: the "fmt " chunk's format and where the
// "data" chunk's samples lie. It copies and allocates nothing, and reads nothing outside the image;
// it does not play anything.
struct WaveFormat {
    std::uint16_t formatTag = 0; // 1 integer PCM, 3 floating point
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;

    bool operator==(const WaveFormat&) const = default;
};

struct WaveImage {
    WaveFormat format;
    const std::uint8_t* samples = nullptr;
    std::size_t sampleBytes = 0; // a whole number of frames, never 0 in a parsed image
};

enum class WaveError {
    None,
    NotRiffWave, // no "RIFF" ... "WAVE" header
    Truncated, // a size points past the end of the image
    NoFormat,
    NoData,
    UnsupportedFormat, // a format, channel count, rate or sample size that is not played
};

// The extent that the image's RIFF header claims (8 + its size field); reads 8 bytes.
std::size_t riffImageSize(const void* image);

// Reads `image`, of which `size` bytes may be read. Chunks other than "fmt " and "data" are passed
// over; odd-sized chunks are followed by a pad byte (a missing pad byte at the very end is
// tolerated).
WaveError parseWaveImage(const void* image, std::size_t size, WaveImage& result);

// A play request's extent when the caller does not know it.
inline constexpr std::size_t kUnknownImageSize = std::numeric_limits<std::size_t>::max();

// Reads a play request's image: bounded by `available` when the caller knows it (nothing beyond it
// is read, not even the header's size field), by the header's own size field otherwise.
WaveError parseWaveRequest(const void* image, std::size_t available, WaveImage& result);
