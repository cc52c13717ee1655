#include "sound/RiffWave.h"

#include "WaveFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace wavefiles;

namespace {

std::vector<std::uint8_t> errorSound()
{
    return readFile(VETRINK_ERROR_SOUND);
}

std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t u16At(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

std::string idAt(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::string(b.begin() + at, b.begin() + at + 4);
}

// The layout of the error sound: one row per field, at its offset in the file.
struct Field {
    std::size_t offset;
    int width; // 0: a four-character id, 2 or 4: a little-endian number
    const char* id;
    std::uint32_t value;
};

const Field kLayout[] = {
    {0, 0, "RIFF", 0}, {4, 4, nullptr, 5700}, {8, 0, "WAVE", 0}, {12, 0, "fmt ", 0},
    {16, 4, nullptr, 16}, {20, 2, nullptr, 1}, // PCM
    {22, 2, nullptr, 1}, // channels
    {24, 4, nullptr, 22050}, {28, 4, nullptr, 44100}, {32, 2, nullptr, 2}, // block alignment
    {34, 2, nullptr, 16}, // bits per sample
    {36, 0, "data", 0}, {40, 4, nullptr, 3724}, // 1862 samples
    {3768, 0, "LIST", 0}, {3772, 4, nullptr, 44}, {3776, 0, "INFO", 0}, {3780, 0, "ICOP", 0},
    {3784, 4, nullptr, 32}, {3820, 0, "DISP", 0}, {3824, 4, nullptr, 35},
    {3828, 4, nullptr, 1}, // clipboard format: text
    {3864, 0, "DISP", 0}, {3868, 4, nullptr, 1836},
    {3872, 4, nullptr, 8}, // clipboard format: device-independent bitmap
    {3876, 4, nullptr, 40}, // bitmap header size
    {3880, 4, nullptr, 29}, // width
    {3884, 4, nullptr, 24}, // height
    {3888, 2, nullptr, 1}, // planes
    {3890, 2, nullptr, 8}, // bits per pixel
    {3908, 4, nullptr, 256}, // colours used
};

TEST(ErrorSound, FollowsTheLayoutTable)
{
    const auto sound = errorSound();
    ASSERT_EQ(sound.size(), 5708u);
    for (const Field& f : kLayout) {
        SCOPED_TRACE("offset " + std::to_string(f.offset));
        if (f.width == 0)
            EXPECT_EQ(idAt(sound, f.offset), f.id);
        else if (f.width == 2)
            EXPECT_EQ(u16At(sound, f.offset), f.value);
        else
            EXPECT_EQ(u32At(sound, f.offset), f.value);
    }
}

// Each text ends within its field: the copyright in 32 bytes, the title in 31 and a pad byte.
TEST(ErrorSound, TextsAreZeroTerminatedInTheirFields)
{
    const auto sound = errorSound();
    ASSERT_EQ(sound.size(), 5708u);
    const struct {
        std::size_t start, size;
    } texts[] = {{3788, 32}, {3832, 31}};
    for (const auto& text : texts) {
        EXPECT_NE(sound[text.start], 0) << "empty text at " << text.start;
        EXPECT_EQ(sound[text.start + text.size - 1], 0) << "unterminated text at " << text.start;
    }
    EXPECT_EQ(sound[3863], 0) << "pad byte";
}

// The bitmap's header, colour table and rows (each padded to whole 32-bit words) fill its chunk
// and the file to the last byte, as the header's own fields give them.
TEST(ErrorSound, BitmapFillsItsChunk)
{
    const auto sound = errorSound();
    ASSERT_EQ(sound.size(), 5708u);
    const std::size_t header = u32At(sound, 3876);
    const std::size_t width = u32At(sound, 3880), height = u32At(sound, 3884);
    const std::size_t bits = u16At(sound, 3890), colours = u32At(sound, 3908);
    const std::size_t rowBytes = (width * bits + 31) / 32 * 4;
    const std::size_t bitmapBytes = header + colours * 4 + height * rowBytes;
    EXPECT_EQ(3876 + bitmapBytes, sound.size());
    // The chunk holds the clipboard format and the bitmap.
    EXPECT_EQ(u32At(sound, 3868), 4 + bitmapBytes);
    EXPECT_EQ(u32At(sound, 3892), 0u) << "uncompressed";
    EXPECT_EQ(u32At(sound, 3896), height * rowBytes) << "size of the rows";
}

// A soft sound: it starts and ends at silence, so it does not click, and is clearly audible
// without reaching full scale.
TEST(ErrorSound, IsASoftBeepThatFadesOut)
{
    const auto sound = errorSound();
    ASSERT_EQ(sound.size(), 5708u);
    int peak = 0;
    for (std::size_t i = 0; i < 1862; ++i)
        peak = std::max(peak, std::abs(int(std::int16_t(u16At(sound, 44 + 2 * i)))));
    EXPECT_GT(peak, 32767 / 8);
    EXPECT_LT(peak, 32767 / 2);
    for (std::size_t i : {0u, 1861u})
        EXPECT_LE(std::abs(int(std::int16_t(u16At(sound, 44 + 2 * i)))), 64) << i;

    WaveImage wave;
    ASSERT_EQ(parseWaveImage(sound.data(), sound.size(), wave), WaveError::None);
    EXPECT_EQ(wave.samples, sound.data() + 44);
    EXPECT_EQ(wave.sampleBytes, 3724u);
}

TEST(ErrorSound, GeneratorMakesTheCommittedBytes)
{
    const std::string copy = testing::TempDir() + "error_regenerated.wav";
    const std::string command
        = "python3 '" VETRINK_SOURCE_DIR "/tools/make_error_sound.py' '" + copy + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFile(copy), errorSound());
    std::remove(copy.c_str());
}

} // namespace
