#include "sound/SoundService.h"

#include "AlsaFileDevice.h"
#include "WaveFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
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
        // Asynchronous requests are answered from what the worker knows of the device.
        ASSERT_TRUE(settled());
        ASSERT_EQ(service.deviceState(), State::Working);
    }
    void TearDown() override
    {
        AlsaFaults::deviceGone = false;
        AlsaFaults::openRefused = false;
        AlsaFaults::serverLatencyMs = 0;
        AlsaFaults::delayFrozen = false;
    }

    using State = AlsaSoundService::DeviceState;

    bool play(unsigned flags) { return service.sndPlaySound(image.data(), flags, image.size()); }
    void stop() { service.sndPlaySound(nullptr, SND_MEMORY); }
    std::vector<std::uint8_t> written() const { return readFile(device.path); }
    // Waits for the worker to finish the open it is at.
    bool settled()
    {
        return AlsaFileDevice::waitFor([&] { return service.deviceState() != State::Unknown; });
    }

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
    service.setIdleClose(std::chrono::seconds(30));
    ASSERT_TRUE(play(SND_MEMORY | SND_ASYNC | SND_NOSTOP));
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
    EXPECT_EQ(written(), samples);
    // The device stays open when asked to; the next sound goes to it all the same.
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
    // The worker puts the sound down by itself, after the stop has returned.
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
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

// A measurement tells a new start by the count: two sounds in a row may take equally long to
// start. A sound counts once, however often it loops; a request that plays nothing does not count.
TEST_F(AlsaSound, EachSoundThatReachesTheDeviceCountsAsStartedOnce)
{
    EXPECT_EQ(service.startedSounds(), 0u);
    ASSERT_TRUE(play(SND_MEMORY | SND_SYNC));
    EXPECT_EQ(service.startedSounds(), 1u);
    ASSERT_TRUE(play(SND_MEMORY | SND_SYNC));
    EXPECT_EQ(service.startedSounds(), 2u);

    ASSERT_TRUE(play(SND_MEMORY | SND_ASYNC | SND_LOOP));
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return device.size() > long(3 * samples.size()); }));
    stop();
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
    EXPECT_EQ(service.startedSounds(), 3u);

    service.setDeviceName("vetrink_no_such_device");
    ASSERT_TRUE(settled());
    EXPECT_FALSE(play(SND_MEMORY | SND_ASYNC));
    EXPECT_FALSE(play(SND_MEMORY | SND_SYNC));
    EXPECT_EQ(service.startedSounds(), 3u);
}

TEST_F(AlsaSound, StopWithNothingPlayingReturnsAtOnce)
{
    stop();
    EXPECT_FALSE(service.busy());
    // The device has been opened at the start and given nothing.
    EXPECT_EQ(device.size(), 0);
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
    testing::internal::CaptureStderr();
    service.setDeviceName("vetrink_no_such_device");
    ASSERT_TRUE(settled());
    EXPECT_EQ(service.deviceState(), State::Failed);
    EXPECT_FALSE(play(SND_MEMORY | SND_ASYNC));
    EXPECT_FALSE(play(SND_MEMORY | SND_SYNC));
    EXPECT_FALSE(service.busy());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The service recovers once the device is there.
    service.setDeviceName(device.deviceName());
    EXPECT_TRUE(play(SND_MEMORY | SND_SYNC));
    EXPECT_EQ(written(), samples);
}

// Before the first open has ended, nothing is known of the device: a synchronous request waits for
// the open and gets the device's own answer.
TEST_F(AlsaSound, SyncRequestRightAfterTheStartGetsTheDevicesAnswer)
{
    const AlsaFileDevice other(
        std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-other");
    AlsaSoundService fresh;
    fresh.setDeviceName(other.deviceName());
    EXPECT_TRUE(fresh.sndPlaySound(image.data(), SND_MEMORY | SND_SYNC, image.size()));
    EXPECT_EQ(readFile(other.path), samples);

    AlsaSoundService missing;
    missing.setDeviceName("vetrink_no_such_device");
    EXPECT_FALSE(missing.sndPlaySound(image.data(), SND_MEMORY | SND_SYNC, image.size()));
}

// The program's own service waits to be prepared (at the first key pressed in its window) before
// it opens anything: reading ALSA's configuration and loading a sound server's plugin then
// cost the start nothing. Once prepared, it opens the device by itself, and the first sound finds
// it known. The file device makes its file as it opens.
TEST(AlsaSoundWhenPrepared, OpensNothingUntilPreparedAndThenWithoutARequest)
{
    const AlsaFileDevice device(testing::UnitTest::GetInstance()->current_test_info()->name());
    const auto image = readFile(VETRINK_TEST_DATA_DIR "/wave/short.wav");
    AlsaSoundService service(AlsaSoundService::FirstOpen::WhenPrepared);
    service.setDeviceName(device.deviceName());
    // The worker has gone to sleep with nothing to do.
    ASSERT_TRUE(AlsaFileDevice::waitFor([] { return SoundWorkers::oneSleepsWithoutATimer(); }));
    EXPECT_EQ(device.size(), -1);
    EXPECT_EQ(service.deviceState(), AlsaSoundService::DeviceState::Unknown);

    service.prepare();
    ASSERT_TRUE(AlsaFileDevice::waitFor(
        [&] { return service.deviceState() != AlsaSoundService::DeviceState::Unknown; }));
    EXPECT_EQ(service.deviceState(), AlsaSoundService::DeviceState::Working);
    EXPECT_EQ(device.size(), 0);
    // The first sound is accepted and played.
    EXPECT_TRUE(service.sndPlaySound(image.data(), SND_MEMORY | SND_ASYNC, image.size()));
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
    EXPECT_EQ(
        readFile(device.path), std::vector<std::uint8_t>(image.begin() + 72, image.begin() + 472));
    // Preparing again opens nothing more and changes nothing.
    service.prepare();
    EXPECT_EQ(service.deviceState(), AlsaSoundService::DeviceState::Working);
}

// A request that comes before the service was prepared begins the first open. An asynchronous one
// is accepted and plays on the device that its open has opened (the file device makes its file
// anew at each open, so the samples show that it was opened once); a synchronous one waits for the
// open and gets the device's own answer. On a device that does not open, the asynchronous request
// is lost with the open, and the requests after it are refused.
TEST(AlsaSoundWhenPrepared, RequestBeforeBeginsTheOpen)
{
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    const auto image = readFile(VETRINK_TEST_DATA_DIR "/wave/short.wav");
    const std::vector<std::uint8_t> samples(image.begin() + 72, image.begin() + 472);
    {
        const AlsaFileDevice device(name + "-async");
        AlsaSoundService service(AlsaSoundService::FirstOpen::WhenPrepared);
        service.setDeviceName(device.deviceName());
        EXPECT_TRUE(service.sndPlaySound(image.data(), SND_MEMORY | SND_ASYNC, image.size()));
        ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
        EXPECT_EQ(service.deviceState(), AlsaSoundService::DeviceState::Working);
        EXPECT_EQ(readFile(device.path), samples);
        EXPECT_EQ(service.startedSounds(), 1u);
    }
    {
        const AlsaFileDevice device(name + "-sync");
        AlsaSoundService service(AlsaSoundService::FirstOpen::WhenPrepared);
        service.setDeviceName(device.deviceName());
        EXPECT_TRUE(service.sndPlaySound(image.data(), SND_MEMORY | SND_SYNC, image.size()));
        EXPECT_EQ(readFile(device.path), samples);
        EXPECT_EQ(service.deviceState(), AlsaSoundService::DeviceState::Working);
    }
    {
        AlsaSoundService service(AlsaSoundService::FirstOpen::WhenPrepared);
        service.setDeviceName("vetrink_no_such_device");
        EXPECT_TRUE(service.sndPlaySound(image.data(), SND_MEMORY | SND_ASYNC, image.size()));
        ASSERT_TRUE(AlsaFileDevice::waitFor(
            [&] { return service.deviceState() == AlsaSoundService::DeviceState::Failed; }));
        ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
        EXPECT_EQ(service.startedSounds(), 0u);
        EXPECT_FALSE(service.sndPlaySound(image.data(), SND_MEMORY | SND_ASYNC, image.size()));
        EXPECT_FALSE(service.sndPlaySound(image.data(), SND_MEMORY | SND_SYNC, image.size()));
    }
}

// A device that failed is not given up: the request that finds it failed is refused, and has the
// worker try it again, so that the requests after it play once the device is back.
TEST_F(AlsaSound, FailedDeviceIsTriedAgainAtTheNextRequest)
{
    AlsaFaults::deviceGone = true;
    AlsaFaults::openRefused = true;
    // Accepted: the device worked when last seen. The worker meets the failure.
    EXPECT_TRUE(play(SND_MEMORY | SND_ASYNC));
    ASSERT_TRUE(AlsaFileDevice::waitFor(
        [&] { return !service.busy() && service.deviceState() == State::Failed; }));
    AlsaFaults::deviceGone = false;
    AlsaFaults::openRefused = false;
    EXPECT_FALSE(play(SND_MEMORY | SND_ASYNC));
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return service.deviceState() == State::Working; }));
    EXPECT_TRUE(play(SND_MEMORY | SND_ASYNC));
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
    EXPECT_EQ(written(), samples);
}

// An image in pages of its own, which the test can make unreadable: a read after that crashes.
class RevocableImage {
public:
    explicit RevocableImage(const std::vector<std::uint8_t>& bytes)
        : length(bytes.size())
    {
        void* p
            = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return;
        base = static_cast<std::uint8_t*>(p);
        std::memcpy(base, bytes.data(), length);
    }
    ~RevocableImage()
    {
        if (base)
            ::munmap(base, length);
    }
    RevocableImage(const RevocableImage&) = delete;
    RevocableImage& operator=(const RevocableImage&) = delete;

    const void* data() const { return base; }
    bool revoke() { return ::mprotect(base, length, PROT_NONE) == 0; }

    const std::size_t length;

private:
    std::uint8_t* base = nullptr;
};

// The caller may free its image as soon as the stop has returned, though the worker puts the
// sound down later.
TEST_F(AlsaSound, ImageIsNeverReadAfterTheStopReturns)
{
    for (int round = 0; round < 3; ++round) {
        RevocableImage owned(image);
        ASSERT_NE(owned.data(), nullptr);
        ASSERT_TRUE(
            service.sndPlaySound(owned.data(), SND_MEMORY | SND_ASYNC | SND_LOOP, owned.length));
        const long before = device.size();
        ASSERT_TRUE(AlsaFileDevice::waitFor(
            [&] { return device.size() > before + 2 * long(samples.size()); }));
        stop();
        ASSERT_TRUE(owned.revoke());
        ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
    }
    // The service goes on with other images.
    EXPECT_TRUE(play(SND_MEMORY | SND_SYNC));
    const auto out = written();
    ASSERT_GE(out.size(), samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), out.end() - samples.size()));
}

// With nothing to play, and the device closed (as each sound ends, or once it has been quiet for a
// while), the worker sleeps until a request wakes it: no timer wakes the program while it waits
// for a key.
class QuietService : public AlsaSound, public testing::WithParamInterface<int> { };

TEST_P(QuietService, SleepsWithoutATimer)
{
    service.setIdleClose(std::chrono::milliseconds(GetParam()));
    for (int sound = 0; sound < 2; ++sound) {
        ASSERT_TRUE(play(SND_MEMORY | SND_SYNC));
        EXPECT_TRUE(AlsaFileDevice::waitFor([] { return SoundWorkers::oneSleepsWithoutATimer(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(IdleClose, QuietService, testing::Values(0, 20),
    [](const auto& info) { return "After" + std::to_string(info.param) + "ms"; });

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

// How often the calling thread went to sleep during `call`: a call that waits for anything
// (a condition, a device, a lock that the worker holds) sleeps at least once; the hand-over of a
// request does not sleep at all.
long sleepsDuring(const std::function<void()>& call)
{
    rusage before{}, after{};
    ::getrusage(RUSAGE_THREAD, &before);
    call();
    ::getrusage(RUSAGE_THREAD, &after);
    return after.ru_nvcsw - before.ru_nvcsw;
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

// The wave player stops before each Play, and the main window plays at every wrong key. The
// first open never ends: every request returns while the worker is still held in that open. Those
// of its first half second are accepted, each in place of the one before, to be played once the
// open ends; once it has been held for half a second the device counts as stopped answering and
// requests are refused.
TEST_F(AlsaStuckDevice, OpenThatNeverEndsHoldsUpNoRequest)
{
    ASSERT_TRUE(AlsaFileDevice::waitFor([] { return SoundWorkers::oneIsOpening(); }));
    for (int key = 0; key < 4; ++key) {
        bool played = false;
        long sleeps = -1;
        EXPECT_TRUE(returns([&] {
            sleeps = sleepsDuring([&] {
                stop();
                played = play(SND_MEMORY | SND_ASYNC | SND_NOSTOP);
            });
            return true;
        })) << "request "
            << key + 1;
        EXPECT_TRUE(played);
        EXPECT_EQ(sleeps, 0);
    }
    EXPECT_TRUE(SoundWorkers::oneIsOpening());
    EXPECT_EQ(service->deviceState(), AlsaSoundService::DeviceState::Unknown);
    EXPECT_TRUE(service->busy());
    EXPECT_TRUE(AlsaFileDevice::waitFor([&] {
        stop();
        return !play(SND_MEMORY | SND_ASYNC | SND_NOSTOP);
    }));
    EXPECT_TRUE(SoundWorkers::oneIsOpening());
    // As the program ends.
    EXPECT_TRUE(returns([&] {
        service.reset();
        return true;
    }));
}

// A sound asked for while the first open is under way plays once the open has ended, on the
// device that it opened, however late in the open it came; one whose open ends more than half a
// second after it was asked for no longer belongs to its key and is dropped.
TEST_F(AlsaStuckDevice, SoundAskedDuringTheOpenPlaysOnceTheOpenEnds)
{
    ASSERT_TRUE(AlsaFileDevice::waitFor([] { return SoundWorkers::oneIsOpening(); }));
    const int opens = AlsaFaults::opens;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(play(SND_MEMORY | SND_ASYNC | SND_NOSTOP));
    unstick();
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service->busy(); }));
    EXPECT_EQ(service->deviceState(), AlsaSoundService::DeviceState::Working);
    EXPECT_EQ(service->startedSounds(), 1u);
    EXPECT_TRUE(AlsaFileDevice::waitFor([&] { return reader->bytesRead() == 400; }));
    EXPECT_EQ(AlsaFaults::opens, opens);
}

TEST_F(AlsaStuckDevice, SoundWhoseOpenEndsTooLateIsDropped)
{
    ASSERT_TRUE(AlsaFileDevice::waitFor([] { return SoundWorkers::oneIsOpening(); }));
    ASSERT_TRUE(play(SND_MEMORY | SND_ASYNC | SND_NOSTOP));
    // Past the half second that a sound may wait for its start.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    unstick();
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] {
        return service->deviceState() == AlsaSoundService::DeviceState::Working && !service->busy();
    }));
    EXPECT_EQ(service->startedSounds(), 0u);
    EXPECT_EQ(reader->bytesRead(), 0);
    // The device serves the next key.
    EXPECT_TRUE(play(SND_MEMORY | SND_SYNC));
    EXPECT_EQ(service->startedSounds(), 1u);
}

// A device that stops taking samples holds the worker in a write. Stops and plays return all the
// same, while the worker is still in that write; once it has been held there long enough, requests
// fail, and once the device takes samples again, the service plays again.
TEST_F(AlsaStuckDevice, WriteThatNeverEndsHoldsUpNoRequest)
{
    reader.emplace(device.path);
    ASSERT_TRUE(reader->isOpen());
    ASSERT_TRUE(AlsaFileDevice::waitFor(
        [&] { return service->deviceState() == AlsaSoundService::DeviceState::Working; }));
    ASSERT_TRUE(play(SND_MEMORY | SND_ASYNC | SND_LOOP));
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return SoundWorkers::oneIsWritingTo(device.path); }));

    long sleeps = -1;
    EXPECT_TRUE(returns([&] {
        sleeps = sleepsDuring([&] { stop(); });
        return true;
    }));
    EXPECT_EQ(sleeps, 0);
    EXPECT_TRUE(SoundWorkers::oneIsWritingTo(device.path));
    // The worker cannot have put the sound down: the stop did not wait for it.
    EXPECT_TRUE(service->busy());
    EXPECT_TRUE(returns([&] {
        sleeps = sleepsDuring([&] {
            stop();
            play(SND_MEMORY | SND_ASYNC | SND_NOSTOP);
        });
        return true;
    }));
    EXPECT_EQ(sleeps, 0);
    EXPECT_TRUE(SoundWorkers::oneIsWritingTo(device.path));
    // Accepted or not by the time it comes, it never sounds once stopped.
    stop();
    // A device held in one call for half a second has stopped answering.
    EXPECT_TRUE(AlsaFileDevice::waitFor([&] {
        stop();
        return !play(SND_MEMORY | SND_ASYNC | SND_NOSTOP);
    }));
    EXPECT_TRUE(SoundWorkers::oneIsWritingTo(device.path));
    stop();

    reader->drain();
    EXPECT_TRUE(AlsaFileDevice::waitFor([&] { return play(SND_MEMORY | SND_SYNC); }));
}

} // namespace
