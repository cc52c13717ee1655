#include "platform/SoundService.h"

#include "AlsaFileDevice.h"
#include "WaveFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace wavefiles;

namespace {

class AlsaSound : public testing::Test {
protected:
    void SetUp() override
    {
        image = readFile(VETRINK_TEST_DATA_DIR "/wave/short.wav");
        ASSERT_FALSE(image.empty());
        // short.wav: a 28-byte LIST chunk and "fmt ", then 200 samples at offset 72.
        samples.assign(image.begin() + 72, image.begin() + 72 + 400);
        service.setDeviceName(device.deviceName());
    }

    bool play(unsigned flags) { return service.sndPlaySound(image.data(), flags, image.size()); }
    void stop() { service.sndPlaySound(nullptr, SND_MEMORY); }
    std::vector<std::uint8_t> written() const { return readFile(device.path); }

    AlsaFileDevice device{testing::UnitTest::GetInstance()->current_test_info()->name()};
    AlsaSoundService service;
    std::vector<std::uint8_t> image;
    std::vector<std::uint8_t> samples;
};

TEST_F(AlsaSound, SyncPlayReturnsAfterExactlyTheDataSamplesAreWritten)
{
    ASSERT_TRUE(play(SND_MEMORY | SND_SYNC));
    EXPECT_FALSE(service.busy());
    EXPECT_EQ(written(), samples);
}

TEST_F(AlsaSound, AsyncPlayWritesTheSamplesByItself)
{
    ASSERT_TRUE(play(SND_MEMORY | SND_ASYNC | SND_NOSTOP));
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
    EXPECT_EQ(written(), samples);
    // The device stays open; the next sound goes to it all the same.
    ASSERT_TRUE(play(SND_MEMORY | SND_SYNC));
    std::vector<std::uint8_t> twice = samples;
    twice.insert(twice.end(), samples.begin(), samples.end());
    EXPECT_EQ(written(), twice);
}

TEST_F(AlsaSound, LoopRepeatsUntilStopAndStopEndsTheWriting)
{
    ASSERT_TRUE(play(SND_MEMORY | SND_ASYNC | SND_LOOP));
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return device.size() > long(3 * samples.size()); }));
    EXPECT_TRUE(service.busy());
    stop();
    EXPECT_FALSE(service.busy());
    const long size = device.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(device.size(), size);

    const auto out = written();
    ASSERT_GT(out.size(), 3 * samples.size());
    EXPECT_EQ(out.size() % 2, 0u);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], samples[i % samples.size()]) << "byte " << i;
}

TEST_F(AlsaSound, NoStopRequestFailsWhileASoundPlays)
{
    ASSERT_TRUE(play(SND_MEMORY | SND_ASYNC | SND_LOOP));
    EXPECT_FALSE(play(SND_MEMORY | SND_ASYNC | SND_NOSTOP));
    EXPECT_FALSE(play(SND_MEMORY | SND_SYNC | SND_NOSTOP));
    EXPECT_TRUE(service.busy());
    // Without the no-stop flag the new sound ends the old one and plays once.
    EXPECT_TRUE(play(SND_MEMORY | SND_SYNC));
    EXPECT_FALSE(service.busy());
    const auto out = written();
    ASSERT_GE(out.size(), samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), out.end() - samples.size()));
}

TEST_F(AlsaSound, StopWithNothingPlayingReturnsAtOnce)
{
    stop();
    EXPECT_FALSE(service.busy());
    EXPECT_EQ(device.size(), -1);
}

struct Refused {
    const char* name;
    std::string image;
    unsigned flags;
    std::size_t available; // 0: the image's own size
};

class AlsaRefuses : public AlsaSound, public testing::WithParamInterface<Refused> { };

TEST_P(AlsaRefuses, FailsAndSoundsNothing)
{
    const Refused& r = GetParam();
    EXPECT_FALSE(
        service.sndPlaySound(r.image.data(), r.flags, r.available ? r.available : r.image.size()));
    EXPECT_FALSE(service.busy());
    EXPECT_LE(device.size(), 0);
}

const std::string kGood = riff(chunk("fmt ", pcm16Mono()) + chunk("data", "abcd"));

INSTANTIATE_TEST_SUITE_P(Requests, AlsaRefuses,
    testing::Values(Refused{"NotAWave", "this is not a sound", SND_MEMORY | SND_ASYNC, 0},
        Refused{"SizesPastTheImage", kGood, SND_MEMORY | SND_ASYNC, kGood.size() - 1},
        Refused{"ZeroChannels",
            riff(chunk("fmt ", fmtBody(1, 0, 22050, 2, 16)) + chunk("data", "abcd")),
            SND_MEMORY | SND_ASYNC, 0},
        Refused{"AbsurdRate",
            riff(chunk("fmt ", fmtBody(1, 1, 900000, 2, 16)) + chunk("data", "abcd")),
            SND_MEMORY | SND_ASYNC, 0},
        Refused{"FileNameRequest", kGood, SND_ASYNC, 0},
        Refused{"WaitingForALoop", kGood, SND_MEMORY | SND_SYNC | SND_LOOP, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlsaSound, MissingDeviceFailsQuietly)
{
    service.setDeviceName("vetrink_no_such_device");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(play(SND_MEMORY | SND_ASYNC));
    EXPECT_FALSE(play(SND_MEMORY | SND_SYNC));
    EXPECT_FALSE(service.busy());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The service recovers once the device is there.
    service.setDeviceName(device.deviceName());
    EXPECT_TRUE(play(SND_MEMORY | SND_SYNC));
    EXPECT_EQ(written(), samples);
}

// The file device starts its file anew at each opening.
TEST_F(AlsaSound, ClosingAfterEachSoundLosesNothing)
{
    service.setIdleClose(std::chrono::milliseconds(0));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(play(SND_MEMORY | SND_SYNC));
        EXPECT_EQ(written(), samples);
    }
}

} // namespace
