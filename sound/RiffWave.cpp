// Reading the chunks of a RIFF WAVE image and checking that its format can be played.

#include "sound/RiffWave.h"

#include <cstring>

namespace {

std::uint16_t u16(const std::uint8_t* p)
{
    // Built byte by byte, low byte first, so neither alignment nor the host's byte order matters:
    // 0x44 0xAC gives 44100.
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t u32(const std::uint8_t* p)
{
    // Each byte is widened before its shift; as a promoted int, a top byte of 0x80 or more would
    // reach the sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
        | std::uint32_t(p[3]) << 24;
}

bool isId(const std::uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

// The sample layouts ALSA takes without conversion on our side.
bool isPlayable(const WaveFormat& f)
{
    if (f.channels < 1 || f.channels > 8)
        return false;
    if (f.samplesPerSecond < 1000 || f.samplesPerSecond > 192000)
        return false;
    // Stays false for tags other than 1 and 3, which refuses them whatever their sample size.
    bool sizeKnown = false;
    if (f.formatTag == 1)
        sizeKnown = f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24
            || f.bitsPerSample == 32;
    else if (f.formatTag == 3)
        sizeKnown = f.bitsPerSample == 32;
    // Stereo 16-bit needs 2 * (16 / 8) = 4. Passing also proves blockAlign nonzero, which later
    // divisions by it rely on.
    return sizeKnown && f.blockAlign == f.channels * (f.bitsPerSample / 8);
}

} // namespace

std::size_t riffImageSize(const void* image)
{
    return std::size_t(8) + u32(static_cast<const std::uint8_t*>(image) + 4);
}

WaveError parseWaveImage(const void* image, std::size_t size, WaveImage& result)
{
    // Cleared first and filled only on success, so a failed parse leaves no stale pointer.
    result = WaveImage();
    const auto* bytes = static_cast<const std::uint8_t*>(image);
    if (bytes == nullptr || size < 12 || !isId(bytes, "RIFF") || !isId(bytes + 8, "WAVE"))
        return WaveError::NotRiffWave;
    const std::size_t declared = riffImageSize(bytes);
    if (declared > size)
        return WaveError::Truncated;
    // A smaller extent would make end - offset wrap around in the loop below.
    if (declared < 12)
        return WaveError::NotRiffWave;

    const std::size_t end = declared;
    bool haveFormat = false;
    WaveFormat format;
    const std::uint8_t* samples = nullptr;
    std::size_t sampleBytes = 0;
    bool haveData = false;
    std::size_t offset = 12;
    while (end - offset >= 8) {
        const std::uint8_t* header = bytes + offset;
        const std::size_t chunkSize = u32(header + 4);
        // Compared with what is left, not added to offset, so a huge size cannot overflow the
        // check.
        if (chunkSize > end - offset - 8)
            return WaveError::Truncated;
        const std::uint8_t* body = header + 8;
        // The first chunk of each kind counts; later duplicates are skipped.
        if (isId(header, "fmt ") && !haveFormat) {
            if (chunkSize < 16)
                return WaveError::Truncated;
            format.formatTag = u16(body);
            format.channels = u16(body + 2);
            format.samplesPerSecond = u32(body + 4);
            format.blockAlign = u16(body + 12);
            format.bitsPerSample = u16(body + 14);
            haveFormat = true;
        } else if (isId(header, "data") && !haveData) {
            samples = body;
            sampleBytes = chunkSize;
            haveData = true;
        }
        // A 5-byte chunk advances 8 + 5 + 1 = 14. The pad is skipped only before the end, so
        // offset never passes it.
        offset += 8 + chunkSize;
        if (chunkSize % 2 == 1 && offset < end)
            ++offset;
    }
    if (!haveFormat)
        return WaveError::NoFormat;
    if (!haveData)
        return WaveError::NoData;
    // Checked after the loop because the data chunk may come before the format.
    if (!isPlayable(format))
        return WaveError::UnsupportedFormat;
    // Drops a partial last frame: 10 bytes at blockAlign 4 become 8.
    sampleBytes -= sampleBytes % format.blockAlign;
    if (sampleBytes == 0)
        return WaveError::NoData;
    result.format = format;
    // Points into the caller's image, which must outlive its use.
    result.samples = samples;
    result.sampleBytes = sampleBytes;
    return WaveError::None;
}

WaveError parseWaveRequest(const void* image, std::size_t available, WaveImage& result)
{
    // Null goes this way too, as parseWaveImage rejects it before riffImageSize would read through
    // it.
    if (available != kUnknownImageSize || image == nullptr)
        return parseWaveImage(image, available, result);
    // The caller vouches for the header; its size field is all there is to go by.
    return parseWaveImage(image, riffImageSize(image), result);
}
