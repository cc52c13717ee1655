// Feeds arbitrary bytes to the RIFF WAVE reader as an image of exactly that size: whatever the
// sizes inside claim, nothing outside the bytes may be read and an accepted image must lie inside.
// The bytes go in as the sound service takes a play request too: with the size the caller knows,
// and, where the header claims no more than the bytes hold, with the header as the only bound.

#include "sound/RiffWave.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkInside(const WaveImage& wave, const std::uint8_t* data, std::size_t size)
{
    if (wave.samples < data || wave.samples + wave.sampleBytes > data + size
        || wave.sampleBytes == 0 || wave.sampleBytes % wave.format.blockAlign != 0)
        std::abort();
    // Touch every sample so that the sanitizer sees a read outside the input.
    volatile std::uint8_t sum = 0;
    for (std::size_t i = 0; i < wave.sampleBytes; ++i)
        sum = sum + wave.samples[i];
}

bool same(const WaveImage& a, const WaveImage& b)
{
    return a.format == b.format && a.samples == b.samples && a.sampleBytes == b.sampleBytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WaveImage wave;
    const WaveError error = parseWaveImage(data, size, wave);
    if (error == WaveError::None)
        checkInside(wave, data, size);

    WaveImage request;
    if (parseWaveRequest(data, size, request) != error || !same(request, wave))
        std::abort();

    if (size >= 8 && riffImageSize(data) <= size) {
        WaveImage bounded;
        const WaveError byHeader = parseWaveImage(data, riffImageSize(data), bounded);
        if (parseWaveRequest(data, kUnknownImageSize, request) != byHeader
            || !same(request, bounded))
            std::abort();
        if (byHeader == WaveError::None)
            checkInside(request, data, size);
    }
    return 0;
}
