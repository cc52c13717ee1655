// Feeds arbitrary bytes to the RIFF WAVE reader as an image of exactly that size: whatever the
// sizes inside claim, nothing outside the bytes may be read and an accepted image must lie inside.

#include "platform/RiffWave.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WaveImage wave;
    if (parseWaveImage(data, size, wave) != WaveError::None)
        return 0;
    if (wave.samples < data || wave.samples + wave.sampleBytes > data + size
        || wave.sampleBytes == 0 || wave.sampleBytes % wave.format.blockAlign != 0)
        std::abort();
    // Touch every sample so that the sanitizer sees a read outside the input.
    volatile std::uint8_t sum = 0;
    for (std::size_t i = 0; i < wave.sampleBytes; ++i)
        sum = sum + wave.samples[i];
    return 0;
}
