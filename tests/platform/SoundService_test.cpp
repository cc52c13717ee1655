#include "platform/SoundService.h"

#include "AlsaFileDevice.h"
#include "WaveFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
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
    void TearDown() override
    {
        AlsaFaults::deviceGone = false;
        AlsaFaults::serverLatencyMs = 0;
        AlsaFaults::delayFrozen = false;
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
    std::string name;
    std::string image; // handed over with exactly its own size, right before an unreadable page
    unsigned flags;
};

class AlsaRefuses : public AlsaSound, public testing::WithParamInterface<Refused> { };

TEST_P(AlsaRefuses, FailsAndSoundsNothing)
{
    const Refused& r = GetParam();
    const GuardedBytes bytes(r.image);
    ASSERT_NE(bytes.data(), nullptr);
    EXPECT_FALSE(service.sndPlaySound(bytes.data(), r.flags, bytes.size));
    EXPECT_FALSE(service.busy());
    EXPECT_LE(device.size(), 0);
}

const std::string kGood = riff(chunk("fmt ", pcm16Mono()) + chunk("data", "abcd"));

std::vector<Refused> refusedRequests()
{
    std::vector<Refused> rows = {
        {"NotAWave", "this is not a sound", SND_MEMORY | SND_ASYNC},
        {"SizesPastTheImage", kGood.substr(0, kGood.size() - 1), SND_MEMORY | SND_ASYNC},
        {"ZeroChannels", riff(chunk("fmt ", fmtBody(1, 0, 22050, 2, 16)) + chunk("data", "abcd")),
            SND_MEMORY | SND_ASYNC},
        {"AbsurdRate", riff(chunk("fmt ", fmtBody(1, 1, 900000, 2, 16)) + chunk("data", "abcd")),
            SND_MEMORY | SND_ASYNC},
        {"FileNameRequest", kGood, SND_ASYNC},
        {"WaitingForALoop", kGood, SND_MEMORY | SND_SYNC | SND_LOOP},
    };
    // Shorter than the header: not even the header's size field may be read.
    for (std::size_t size = 0; size < 12; ++size)
        rows.push_back({"First" + std::to_string(size) + "Bytes", kGood.substr(0, size),
            SND_MEMORY | SND_ASYNC});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Requests, AlsaRefuses, testing::ValuesIn(refusedRequests()),
    [](const auto& info) { return info.param.name; });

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

// A device that goes away while it is open: the request that meets it fails, and the next one
// opens the device again instead of counting it as ready.
TEST_F(AlsaSound, DeviceThatFailsIsReportedAndOpenedAgain)
{
    ASSERT_TRUE(play(SND_MEMORY | SND_SYNC));
    AlsaFaults::deviceGone = true;
    EXPECT_FALSE(play(SND_MEMORY | SND_SYNC));
    EXPECT_FALSE(play(SND_MEMORY | SND_SYNC));
    EXPECT_FALSE(service.busy());
    AlsaFaults::deviceGone = false;
    EXPECT_TRUE(play(SND_MEMORY | SND_SYNC));
    // The file device starts its file anew when it is opened.
    EXPECT_EQ(written(), samples);
}

// A sound server reports the samples it still holds as delay, which may be more than ALSA's buffer
// holds: a synchronous request returns once the server says it has played them.
TEST_F(AlsaSound, SyncPlayWaitsForTheServersDelay)
{
    AlsaFaults::serverLatencyMs = 300;
    const bool played = play(SND_MEMORY | SND_SYNC);
    const std::int64_t returned = AlsaFaults::nowNs();
    AlsaFaults::serverLatencyMs = 0;
    EXPECT_TRUE(played);
    EXPECT_GE(returned, AlsaFaults::lastWriteNs + 300 * 1000000LL);
    EXPECT_EQ(written(), samples);
}

// Runs `call` on a thread of its own and waits for it a few seconds at most. A call that has not
// returned by then has hung; `unstick` frees whatever holds it, so that the test still ends.
bool returnsInTime(
    const std::function<bool()>& call, const std::function<void()>& unstick, bool* result = nullptr)
{
    auto future = std::async(std::launch::async, call);
    const bool inTime = future.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!inTime)
        unstick();
    const bool value = future.get();
    if (result)
        *result = value;
    return inTime;
}

TEST_F(AlsaSound, DelayThatNeverFallsDoesNotHoldUpASyncPlay)
{
    AlsaFaults::serverLatencyMs = 60000;
    AlsaFaults::delayFrozen = true;
    const auto release = [] { AlsaFaults::serverLatencyMs = 0; };
    EXPECT_TRUE(returnsInTime([&] { return play(SND_MEMORY | SND_SYNC); }, release));
    release();
    AlsaFaults::delayFrozen = false;
}

// The file device writes into a FIFO, which the test reads only when it chooses: without a reader
// the device never finishes opening, and a reader that does not read makes it stop taking samples.
class AlsaStuckDevice : public testing::Test {
protected:
    void SetUp() override
    {
        image = readFile(VETRINK_TEST_DATA_DIR "/wave/short.wav");
        ASSERT_FALSE(image.empty());
        ASSERT_TRUE(device.makeFifo());
        service->setDeviceName(device.deviceName());
    }
    // The service goes first, while the FIFO is read, so that its worker can finish.
    void TearDown() override
    {
        unstick();
        service.reset();
    }

    bool play(unsigned flags) { return service->sndPlaySound(image.data(), flags, image.size()); }
    void stop() { service->sndPlaySound(nullptr, SND_MEMORY); }
    bool returns(const std::function<bool()>& call, bool* result = nullptr)
    {
        return returnsInTime(
            call, [this] { unstick(); }, result);
    }
    void unstick()
    {
        if (!reader)
            reader.emplace(device.path);
        reader->drain();
    }

    AlsaFileDevice device{testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::optional<FifoReader> reader;
    std::unique_ptr<AlsaSoundService> service = std::make_unique<AlsaSoundService>();
    std::vector<std::uint8_t> image;
};

// The wave player stops before each Play, and the main window plays at every wrong key.
TEST_F(AlsaStuckDevice, OpenThatNeverEndsHoldsUpNoLaterRequest)
{
    bool played = true;
    ASSERT_TRUE(returns([&] { return play(SND_MEMORY | SND_ASYNC | SND_NOSTOP); }, &played));
    EXPECT_FALSE(played);
    for (int key = 0; key < 3; ++key) {
        played = true;
        EXPECT_TRUE(returns(
            [&] {
                stop();
                return play(SND_MEMORY | SND_ASYNC | SND_NOSTOP);
            },
            &played))
            << "request " << key + 2;
        EXPECT_FALSE(played);
    }
    EXPECT_FALSE(service->busy());
    // As the program ends.
    EXPECT_TRUE(returns([&] {
        service.reset();
        return true;
    }));
}

TEST_F(AlsaStuckDevice, DeviceThatStopsTakingSamplesHoldsUpNoStop)
{
    reader.emplace(device.path);
    ASSERT_TRUE(reader->isOpen());
    ASSERT_TRUE(play(SND_MEMORY | SND_ASYNC | SND_LOOP));
    // The FIFO holds 64 KiB at most, a little over a second and a half of this sound.
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return reader->buffered() > 60000; }));
    EXPECT_TRUE(returns([&] {
        stop();
        return true;
    }));
    EXPECT_FALSE(service->busy());
    EXPECT_TRUE(returns([&] { return play(SND_MEMORY | SND_ASYNC | SND_NOSTOP); }));
    stop();
    // Once the device takes samples again, so does the service.
    reader->drain();
    EXPECT_TRUE(AlsaFileDevice::waitFor([&] { return play(SND_MEMORY | SND_SYNC); }));
}

} // namespace
