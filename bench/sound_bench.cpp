// The cost of the error sound: how long the wave player's Play takes on an asynchronous request,
// whether it allocates, and how soon the first samples reach ALSA. The sound goes to the tests'
// file device, writing to /dev/null, so no sound card is needed.

#include "components/WavePlay.h"
#include "platform/MemoryStream.h"
#include "platform/SoundService.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <thread>
#include <vector>

namespace {

struct UseTestDevice {
    UseTestDevice()
    {
        setenv("ALSA_CONFIG_PATH", VETRINK_SOURCE_DIR "/tests/data/alsa/asound.conf", 1);
    }
} useTestDevice;

struct Setup {
    Setup()
    {
        service.setDeviceName("vetrink_file:FILE=/dev/null");
        SoundService::setProgram(&service);
        std::ifstream in(VETRINK_SOURCE_DIR "/resources/sound/error.wav", std::ios::binary);
        const std::vector<char> sound((std::istreambuf_iterator<char>(in)), {});
        player.Sound()->Write(sound.data(), std::int64_t(sound.size()));
    }
    ~Setup() { SoundService::setProgram(nullptr); }

    void waitIdle()
    {
        while (service.busy())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }

    AlsaSoundService service;
    TWavePlayer player{nullptr};
};

void run(benchmark::State& state, bool warm)
{
    Setup setup;
    setup.service.setIdleClose(std::chrono::milliseconds(warm ? 10000 : 0));
    setup.player.Play(); // the first sound opens the device and starts the worker
    setup.waitIdle();
    double firstSamples = 0;
    long calls = 0;
    AllocationCounter::allocations = 0;
    for (auto _ : state) {
        AllocationCounter::counting = true;
        const auto start = std::chrono::steady_clock::now();
        setup.player.Play();
        const auto end = std::chrono::steady_clock::now();
        AllocationCounter::counting = false;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        setup.waitIdle();
        firstSamples
            += std::chrono::duration<double, std::micro>(setup.service.lastStartLatency()).count();
        ++calls;
    }
    state.counters["first_samples_us"] = firstSamples / double(calls);
    state.counters["allocations_per_play"] = double(AllocationCounter::allocations) / double(calls);
}

// The device is open from the sound before, as while someone types.
void BM_PlayAsync(benchmark::State& state)
{
    run(state, true);
}
// Every sound opens the device again, as after a pause in typing.
void BM_PlayAsyncDeviceClosed(benchmark::State& state)
{
    run(state, false);
}

// How soon a stop ends a looping sound that is being written: the stop request returns only when
// the sound is over.
void BM_StopLoopingSound(benchmark::State& state)
{
    Setup setup;
    setup.service.setIdleClose(std::chrono::milliseconds(10000));
    setup.player.setLoop(true);
    for (auto _ : state) {
        setup.player.Play();
        // Let the worker get into its writing before the stop comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto start = std::chrono::steady_clock::now();
        setup.player.Stop();
        const auto end = std::chrono::steady_clock::now();
        if (setup.service.busy()) {
            state.SkipWithError("the sound went on after the stop returned");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

// How soon a play request fails when there is no such sound device.
void BM_MissingDeviceFails(benchmark::State& state)
{
    Setup setup;
    setup.service.setDeviceName("vetrink_no_such_device");
    const void* image = setup.player.Sound()->Memory();
    const auto size = static_cast<std::size_t>(setup.player.Sound()->Size());
    // The program's first request also has ALSA read its configuration.
    setup.service.sndPlaySound(image, SND_ASYNC | SND_NOSTOP | SND_MEMORY, size);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool played
            = setup.service.sndPlaySound(image, SND_ASYNC | SND_NOSTOP | SND_MEMORY, size);
        const auto end = std::chrono::steady_clock::now();
        if (played) {
            state.SkipWithError("a missing device accepted the request");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

} // namespace

BENCHMARK(BM_StopLoopingSound)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_MissingDeviceFails)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_PlayAsync)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_PlayAsyncDeviceClosed)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);
