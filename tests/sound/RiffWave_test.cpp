/*
 * Checks the parser that finds the samples in a RIFF/WAVE image held in memory. Most images are
 * built in code from `riff`, `chunk` and `fmtBody`, so a table row can spoil one field and name
 * the exact error expected. The table drives one parameterized test, which compares the error
 * first and looks at the samples only for accepted images. The remaining tests parse a real file
 * and then cut valid images at every length, first with `parseWaveImage` and then with
 * `parseWaveRequest` on memory that ends at an unreadable page.
 */
#include "sound/RiffWave.h"

#include "WaveFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace wavefiles;

namespace {

// Three 16-bit mono frames. The bytes all differ, so samples taken from a wrong offset also fail
// the content comparison.
const std::string kSamples = std::string("\x01\x02\x03\x04\x05\x06", 6);

struct ParseCase {
    // Becomes part of the gtest name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::string image;
    WaveError error;
    std::size_t dataOffset = 0; // where the samples start when the image is accepted
    // Counts whole frames only, so it can be less than the chunk's own size: three data bytes at
    // two bytes a frame give 2.
    std::size_t dataBytes = 0;
};

// Overwrites the four size bytes at offset 4 of a copy; the image keeps its length, so the stated
// size and the real one can disagree. The stated size counts from offset 8: 4 + 24 covers "WAVE"
// and the format chunk and leaves the data chunk outside.
std::string withRiffSize(std::string image, std::uint32_t size)
{
    return image.replace(4, 4, le32(size));
}

std::vector<ParseCase> parseCases()
{
    // 8 header bytes and a 16-byte body. After the 12-byte RIFF header it ends at 36, and a data
    // chunk's 8-byte header then puts the samples at 44.
    const std::string fmt = chunk("fmt ", pcm16Mono());
    const std::string data = chunk("data", kSamples);
    // An offset is 44 plus whatever precedes the samples: the odd "DISP" chunk adds 8 + 3 + 1 pad
    // byte, giving 56. The rows with zero and nine channels keep the block alignment consistent (0
    // and 18), so only the channel count can be the reason for refusal.
    return {
        {"PlainFormatThenData", riff(fmt + data), WaveError::None, 44, 6},
        {"OtherChunksPassedOver", riff(chunk("LIST", "INFOxxxx") + fmt + chunk("JUNK", "") + data),
            WaveError::None, 68, 6},
        {"PadByteAfterOddChunk", riff(fmt + chunk("DISP", "abc") + data), WaveError::None, 56, 6},
        {"DataBeforeFormat", riff(data + fmt), WaveError::None, 20, 6},
        {"LongerFormatChunk", riff(chunk("fmt ", pcm16Mono() + le16(0)) + data), WaveError::None,
            46, 6},
        {"PartialFrameLeftOut", riff(fmt + chunk("data", "\x01\x02\x03")), WaveError::None, 44, 2},
        {"LastOddChunkWithoutPad", riff(fmt + data + "odd!" + le32(1) + "x"), WaveError::None, 44,
            6},
        {"ChunksBeyondRiffSizeIgnored", withRiffSize(riff(fmt + data), 4 + 24), WaveError::NoData},
        {"TooShort", std::string("RIFF\x04\0\0\0", 8), WaveError::NotRiffWave},
        {"NotRiff", "RIFX" + riff(fmt + data).substr(4), WaveError::NotRiffWave},
        {"NotWave", riff(fmt + data).replace(8, 4, "AVI "), WaveError::NotRiffWave},
        {"RiffSizePastEnd", withRiffSize(riff(fmt + data), 4 + 24 + 14 + 100),
            WaveError::Truncated},
        {"RiffSizeBelowHeader", withRiffSize(riff(fmt + data), 2), WaveError::NotRiffWave},
        {"ChunkSizePastEnd", riff(fmt + "data" + le32(1000) + kSamples), WaveError::Truncated},
        {"HugeChunkSize", riff(fmt + "data" + le32(0xFFFFFFFF) + kSamples), WaveError::Truncated},
        {"ShortFormatChunk", riff(chunk("fmt ", pcm16Mono().substr(0, 14)) + data),
            WaveError::Truncated},
        {"NoFormat", riff(data), WaveError::NoFormat},
        {"NoData", riff(fmt), WaveError::NoData},
        {"EmptyData", riff(fmt + chunk("data", "")), WaveError::NoData},
        {"ZeroChannels", riff(chunk("fmt ", fmtBody(1, 0, 22050, 0, 16)) + data),
            WaveError::UnsupportedFormat},
        {"NineChannels", riff(chunk("fmt ", fmtBody(1, 9, 22050, 18, 16)) + data),
            WaveError::UnsupportedFormat},
        {"ZeroRate", riff(chunk("fmt ", fmtBody(1, 1, 0, 2, 16)) + data),
            WaveError::UnsupportedFormat},
        {"AbsurdRate", riff(chunk("fmt ", fmtBody(1, 1, 4000000000u, 2, 16)) + data),
            WaveError::UnsupportedFormat},
        {"TwelveBits", riff(chunk("fmt ", fmtBody(1, 1, 22050, 2, 12)) + data),
            WaveError::UnsupportedFormat},
        {"BlockAlignWrong", riff(chunk("fmt ", fmtBody(1, 2, 22050, 2, 16)) + data),
            WaveError::UnsupportedFormat},
        {"CompressedFormat", riff(chunk("fmt ", fmtBody(2, 1, 22050, 2, 16)) + data),
            WaveError::UnsupportedFormat},
        {"FloatTakesOnly32Bits", riff(chunk("fmt ", fmtBody(3, 1, 22050, 2, 16)) + data),
            WaveError::UnsupportedFormat},
    };
}

class ParseWaveImage : public testing::TestWithParam<ParseCase> { };

TEST_P(ParseWaveImage, FindsTheSamplesOrSaysWhy)
{
    const ParseCase& c = GetParam();
    WaveImage wave;
    ASSERT_EQ(parseWaveImage(c.image.data(), c.image.size(), wave), c.error);
    // A refused image must leave the sample pointer null, so a caller can't pick up a position
    // from a half-parsed image.
    if (c.error != WaveError::None) {
        EXPECT_EQ(wave.samples, nullptr);
        return;
    }
    // The samples are a view into the caller's image, not a copy, which is why the distance
    // between the two pointers is the offset.
    const auto* base = reinterpret_cast<const std::uint8_t*>(c.image.data());
    EXPECT_EQ(wave.samples - base, static_cast<std::ptrdiff_t>(c.dataOffset));
    EXPECT_EQ(wave.sampleBytes, c.dataBytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(wave.samples), wave.sampleBytes),
        kSamples.substr(0, c.dataBytes));
}

// gtest lists these as "Images/ParseWaveImage", apart from the plain tests below that share the
// suite name.
INSTANTIATE_TEST_SUITE_P(Images, ParseWaveImage, testing::ValuesIn(parseCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseWaveImage, ReadsAWaveFileFromDisk)
{
    const auto image = readFile(VETRINK_TEST_DATA_DIR "/wave/short.wav");
    ASSERT_FALSE(image.empty());
    WaveImage wave;
    ASSERT_EQ(parseWaveImage(image.data(), image.size(), wave), WaveError::None);
    EXPECT_EQ(wave.format, (WaveFormat{1, 1, 22050, 2, 16}));
    // This call gets no length and relies on the header's size field, so it comes after the parse
    // has accepted the image.
    EXPECT_EQ(riffImageSize(image.data()), image.size());
}

// Every shortened copy of a valid image is refused: no size in it is trusted beyond the bytes.
TEST(ParseWaveImage, RefusesEveryTruncatedImage)
{
    // 80 bytes in all, with the samples ending at 66. Longer prefixes hold every sample and must
    // still be refused, because the RIFF size reaches to the end; even the last pad byte counts.
    const std::string image = riff(chunk("LIST", "INFOabc") + chunk("fmt ", pcm16Mono())
        + chunk("data", kSamples) + chunk("DISP", "12345"));
    for (std::size_t size = 0; size < image.size(); ++size) {
        std::string prefix = image.substr(0, size);
        WaveImage wave;
        EXPECT_NE(parseWaveImage(prefix.data(), prefix.size(), wave), WaveError::None) << size;
    }
}

// A play request's bytes end right before an unreadable page: the known size bounds every read,
// the header's size field included.
TEST(ParseWaveRequest, ReadsNothingBeyondTheKnownSize)
{
    const std::string image = riff(chunk("fmt ", pcm16Mono()) + chunk("data", kSamples));
    for (std::size_t size = 0; size < image.size(); ++size) {
        const GuardedBytes prefix(image.substr(0, size));
        // A null pointer here would let the refusal below pass without testing any bounds.
        ASSERT_NE(prefix.data(), nullptr);
        WaveImage wave;
        EXPECT_NE(parseWaveRequest(prefix.data(), prefix.size, wave), WaveError::None) << size;
    }
    const GuardedBytes whole(image);
    WaveImage wave;
    ASSERT_EQ(parseWaveRequest(whole.data(), whole.size, wave), WaveError::None);
    EXPECT_EQ(wave.sampleBytes, kSamples.size());
    // Without a known size the header is the bound, and it is right here.
    ASSERT_EQ(parseWaveRequest(whole.data(), kUnknownImageSize, wave), WaveError::None);
    EXPECT_EQ(wave.sampleBytes, kSamples.size());
}

} // namespace
