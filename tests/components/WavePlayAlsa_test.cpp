#include "components/WavePlay.h"

#include "sound/SoundService.h"
#include "streaming/MemoryStream.h"
#include "streaming/StoredDescription.h"

#include "AllocationCounter.h"
#include "AlsaFileDevice.h"
#include "WaveFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace {

// The player on the real ALSA service, playing into the test's file device.
class WavePlayerOnAlsa : public testing::Test {
protected:
    void SetUp() override
    {
        service.setDeviceName(device.deviceName());
        SoundService::setProgram(&service);
        sound = wavefiles::readFile(VETRINK_TEST_DATA_DIR "/wave/short.wav");
        ASSERT_FALSE(sound.empty());
        // Asynchronous requests are answered from what the service knows of the device.
        ASSERT_TRUE(AlsaFileDevice::waitFor(
            [&] { return service.deviceState() == AlsaSoundService::DeviceState::Working; }));
    }
    void TearDown() override
    {
        AlsaFaults::serverLatencyMs = 0;
        SoundService::setProgram(nullptr);
    }

    std::unique_ptr<TWavePlayer> makePlayer()
    {
        auto player = std::make_unique<TWavePlayer>(nullptr);
        player->Sound()->Write(sound.data(), std::int64_t(sound.size()));
        return player;
    }

    AlsaFileDevice device{testing::UnitTest::GetInstance()->current_test_info()->name()};
    AlsaSoundService service;
    std::vector<std::uint8_t> sound;
};

TEST_F(WavePlayerOnAlsa, OneShotPlaysTheDataChunkAndReadsInactive)
{
    auto player = makePlayer();
    player->Play();
    EXPECT_FALSE(player->Active());
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
    // short.wav's 200 samples start at offset 72.
    const std::vector<std::uint8_t> samples(sound.begin() + 72, sound.begin() + 72 + 400);
    EXPECT_EQ(wavefiles::readFile(device.path), samples);
}

// The error sound plays at every wrong key: an asynchronous Play hands the stream's bytes to the
// service as they lie and allocates nothing on the caller's thread. Only the service's very first
// request starts its worker thread, once for the whole program.
TEST_F(WavePlayerOnAlsa, AsyncPlayAllocatesNothing)
{
    auto player = makePlayer();
    player->Play();
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
    for (int round = 0; round < 2; ++round) {
        AllocationCounter::allocations = 0;
        AllocationCounter::counting = true;
        player->Play();
        AllocationCounter::counting = false;
        EXPECT_EQ(AllocationCounter::allocations, 0) << "Play number " << round + 2;
        ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
    }
}

// The main window's player (no-stop) plays again at the next wrong key while its sound is still
// heard: Play ends that sound first, so the no-stop flag does not refuse the new one, which is
// written whole.
TEST_F(WavePlayerOnAlsa, PlayingAgainEndsTheSoundAndStartsAnew)
{
    service.setIdleClose(std::chrono::seconds(30));
    auto player = makePlayer();
    ASSERT_EQ(player->playFlags(), 0x0015u);
    // A sound server that holds the end of each sound for a while, so that the first is still
    // heard when the second Play comes.
    AlsaFaults::serverLatencyMs = 10000;
    AlsaFaults::lastWriteNs = 0;
    player->Play();
    ASSERT_TRUE(AlsaFileDevice::waitFor([] { return AlsaFaults::lastWriteNs != 0; }));
    ASSERT_TRUE(service.busy());
    const std::int64_t firstWrite = AlsaFaults::lastWriteNs;
    player->Play();
    EXPECT_TRUE(AlsaFileDevice::waitFor([&] { return AlsaFaults::lastWriteNs != firstWrite; }));
    EXPECT_TRUE(service.busy());
    player->Stop();
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
    // short.wav's 200 samples start at offset 72.
    std::vector<std::uint8_t> twice(sound.begin() + 72, sound.begin() + 72 + 400);
    twice.insert(twice.end(), sound.begin() + 72, sound.begin() + 72 + 400);
    EXPECT_EQ(wavefiles::readFile(device.path), twice);
}

TEST_F(WavePlayerOnAlsa, DestroyingAPlayingPlayerStopsItsSoundFirst)
{
    auto player = makePlayer();
    player->setLoop(true);
    player->Play();
    ASSERT_TRUE(player->Active());
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return device.size() > 0; }));
    // The stream's memory goes right after the stop: a read of it after that is a use after free,
    // which the sanitizer build reports.
    player.reset();
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
    const long size = device.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(device.size(), size);
}

TEST_F(WavePlayerOnAlsa, AnotherPlayersStopEndsTheSound)
{
    auto looping = makePlayer();
    looping->setLoop(true);
    looping->Play();
    ASSERT_TRUE(service.busy());
    makePlayer()->Stop();
    EXPECT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
    EXPECT_TRUE(looping->Active()); // its own record, not the service's
}

// A looping Play that the service refuses leaves Active False: on a missing device. One whose
// first open has not ended has not failed: the Play is accepted, Active reads True, and the loop
// sounds once the open ends.
struct OpeningDevice {
    const char* name;
    bool fifoWithoutReader; // its open ends only when the test reads the FIFO
    bool active;
};

class LoopWhileTheDeviceIsNotReady : public WavePlayerOnAlsa,
                                     public testing::WithParamInterface<OpeningDevice> { };

TEST_P(LoopWhileTheDeviceIsNotReady, IsActiveOnlyWhenAccepted)
{
    const OpeningDevice& d = GetParam();
    const AlsaFileDevice other(std::string("LoopWhileTheDeviceIsNotReady-") + d.name);
    if (d.fifoWithoutReader) {
        ASSERT_TRUE(other.makeFifo());
        service.setDeviceName(other.deviceName());
        ASSERT_TRUE(AlsaFileDevice::waitFor([] { return SoundWorkers::oneIsOpening(); }));
    } else {
        service.setDeviceName("vetrink_no_such_device");
        ASSERT_TRUE(AlsaFileDevice::waitFor(
            [&] { return service.deviceState() == AlsaSoundService::DeviceState::Failed; }));
    }
    auto player = makePlayer();
    player->setLoop(true);
    player->Play();
    EXPECT_EQ(player->Active(), d.active);
    player->setActive(true);
    EXPECT_EQ(player->Active(), d.active);
    EXPECT_EQ(service.busy(), d.active);
    if (d.fifoWithoutReader) {
        // The open ends, and the loop that waited for it sounds.
        FifoReader reader(other.path);
        reader.drain();
        EXPECT_TRUE(AlsaFileDevice::waitFor([&] { return reader.bytesRead() > 800; }));
        player->Stop();
        ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, LoopWhileTheDeviceIsNotReady,
    testing::Values(
        OpeningDevice{"Missing", false, false}, OpeningDevice{"StillOpening", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WavePlayerOnAlsa, StoredActivePlayerLoadsSilent)
{
    service.setIdleClose(std::chrono::seconds(30));
    auto original = makePlayer();
    original->setLoop(true);
    original->setActive(true);
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return device.size() > 0; }));
    TMemoryStream stored;
    writeComponent(*original, stored);
    original.reset();
    ASSERT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));

    // The device is kept open after the original's sound, so anything the loaded player played
    // would still land in the same file.
    const long written = device.size();
    ASSERT_GT(written, 0);

    TWavePlayer loaded(nullptr);
    readComponent(loaded, stored);
    EXPECT_FALSE(loaded.Active());
    EXPECT_FALSE(service.busy());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(device.size(), written);
}

// The program's own service opens its device only once prepared (at the first key pressed in the
// main window). A looping sound asked for before then begins the open and is accepted: the player
// is active, and the loop sounds once the device is open.
TEST(WavePlayerBeforeTheFirstKey, LoopBeginsTheOpenAndSoundsOnceOpen)
{
    const AlsaFileDevice device(testing::UnitTest::GetInstance()->current_test_info()->name());
    AlsaSoundService service(AlsaSoundService::FirstOpen::WhenPrepared);
    service.setDeviceName(device.deviceName());
    SoundService::setProgram(&service);
    const auto sound = wavefiles::readFile(VETRINK_TEST_DATA_DIR "/wave/short.wav");
    TWavePlayer player(nullptr);
    player.Sound()->Write(sound.data(), std::int64_t(sound.size()));
    player.setLoop(true);

    player.Play();
    EXPECT_TRUE(player.Active());
    EXPECT_TRUE(AlsaFileDevice::waitFor([&] { return device.size() > 800; }));
    player.Stop();
    EXPECT_TRUE(AlsaFileDevice::waitFor([&] { return !service.busy(); }));
    EXPECT_EQ(service.deviceState(), AlsaSoundService::DeviceState::Working);
    SoundService::setProgram(nullptr);
}

} // namespace
