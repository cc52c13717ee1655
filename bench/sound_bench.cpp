// The cost of the error sound on the user-interface thread: what the wave player's Play costs at a
// wrong key while a sound still plays, how long the worker then takes to get the first samples to
// ALSA, the longest stall of the caller while the sound server is stopped (SIGSTOP), and the
// wake-ups of a quiet program. Two devices: the tests' file device, writing to /dev/null, and a
// real PulseAudio server with a null sink, started here for the user running the benchmark,
// reached through ALSA's pulse plugin and ended here. Without `pulseaudio` (or without the plugin)
// the PulseAudio rows are left out, with a line that says so.
//
// The program's first wrong key, pressed and released back to back in a fresh process while its
// device is still to be opened: how long after the release its first samples reach ALSA, with the
// system's own ALSA configuration ("default") on the benchmark's PulseAudio server, and the share
// of such keys that sound at all. Each key is a process of its own (`sound_bench --first-key`),
// since ALSA reads its configuration and loads the sound server's plugin once a process.
//
// `sound_bench --first-open` measures instead what the program's first open of its device costs,
// in this fresh process: the time from prepare() to the device's state being known, and the
// resident memory and the shared libraries that it adds (ALSA's configuration, and where it
// installs one a sound server's plugin). The device is the program's: $VETRINK_ALSA_DEVICE or
// "default" in the ALSA configuration of the environment.

#include "components/WavePlay.h"
#include "sound/SoundService.h"
#include "streaming/MemoryStream.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A folder of the benchmark's own for the ALSA configuration and the sound server's files,
// removed at the end.
struct WorkDirectory {
    WorkDirectory()
    {
        char pattern[] = "/tmp/vetrink-sound-bench-XXXXXX";
        if (::mkdtemp(pattern))
            path = pattern;
    }
    ~WorkDirectory()
    {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    std::string path;
};

WorkDirectory& workDirectory()
{
    static WorkDirectory dir;
    return dir;
}

// The tests' devices, and "vetrink_pulse" through ALSA's pulse plugin. Set before ALSA first
// reads its configuration, which the first sound service does.
struct AlsaConfiguration {
    AlsaConfiguration()
    {
        if (const char* given = std::getenv("ALSA_CONFIG_PATH")) {
            wasGiven = true;
            original = given;
        }
        const std::string conf = workDirectory().path + "/asound.conf";
        std::ofstream(conf) << "<" VETRINK_SOURCE_DIR "/tests/data/alsa/asound.conf>\n"
                            << "pcm.vetrink_pulse {\n    type pulse\n}\n";
        setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
    }
    // Back to the configuration of the environment the benchmark was started in.
    void restore() const
    {
        if (wasGiven)
            setenv("ALSA_CONFIG_PATH", original.c_str(), 1);
        else
            unsetenv("ALSA_CONFIG_PATH");
    }

    bool wasGiven = false;
    std::string original;
} alsaConfiguration;

constexpr const char* kFileDevice = "vetrink_file:FILE=/dev/null";
constexpr const char* kPulseDevice = "vetrink_pulse";

// A PulseAudio server of the benchmark's own, with one null sink, reached through a socket in the
// work folder. Started at the first use and ended at exit (and with the benchmark, should it die).
class PulseServer {
public:
    static PulseServer& get()
    {
        static PulseServer server;
        return server;
    }

    bool running() const { return pid > 0; }
    const std::string& whyNot() const { return problem; }

    void stop() { ::kill(pid, SIGSTOP); }
    void resume() { ::kill(pid, SIGCONT); }

    void end()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGCONT);
        ::kill(pid, SIGTERM);
        int status = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid = -1;
    }

private:
    PulseServer()
    {
        const std::string program = findProgram("pulseaudio");
        if (program.empty()) {
            problem = "pulseaudio is not installed (Debian: pulseaudio libasound2-plugins)";
            return;
        }
        const std::string dir = workDirectory().path + "/pulse";
        std::filesystem::create_directories(dir + "/run");
        const std::string socketPath = dir + "/native";
        const std::string clientConf = dir + "/client.conf";
        std::ofstream(clientConf) << "autospawn = no\n";

        std::vector<std::string> args
            = {program, "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
                "--log-target=stderr", "--log-level=error", "--load=module-null-sink",
                "--load=module-native-protocol-unix socket=" + socketPath + " auth-anonymous=1"};
        std::vector<std::string> env = {"HOME=" + dir, "XDG_RUNTIME_DIR=" + dir,
            "PULSE_RUNTIME_PATH=" + dir + "/run", "PULSE_STATE_PATH=" + dir, "PATH=/usr/bin:/bin"};
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string log = dir + "/server.log";

        const pid_t child = ::fork();
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (child < 0) {
            problem = std::string("cannot start pulseaudio: ") + std::strerror(errno);
            return;
        }
        pid = child;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!accepts(socketPath)) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                problem = "pulseaudio did not start";
                return;
            }
            if (Clock::now() > deadline) {
                end();
                problem = "pulseaudio did not start in time";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        setenv("PULSE_SERVER", ("unix:" + socketPath).c_str(), 1);
        setenv("PULSE_CLIENTCONFIG", clientConf.c_str(), 1);
    }
    ~PulseServer() { end(); }

    static std::string findProgram(const std::string& name)
    {
        const char* path = std::getenv("PATH");
        const std::string dirs = std::string(path ? path : "") + ":/usr/bin:/bin";
        for (std::size_t start = 0; start < dirs.size();) {
            const std::size_t end = std::min(dirs.find(':', start), dirs.size());
            const std::string candidate = dirs.substr(start, end - start) + "/" + name;
            if (end > start && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
            start = end + 1;
        }
        return {};
    }

    static bool accepts(const std::string& socketPath)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }

    pid_t pid = -1;
    std::string problem;
};

std::vector<char> errorSound()
{
    std::ifstream in(VETRINK_SOURCE_DIR "/resources/sound/error.wav", std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
}

bool waitFor(const std::function<bool()>& condition)
{
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The main window's player (all flags False) on a service of its own, whose device has opened.
class Bench {
public:
    Bench(benchmark::State& state, const char* device, std::chrono::milliseconds idleClose)
    {
        service = std::make_unique<AlsaSoundService>();
        service->setIdleClose(idleClose);
        service->setDeviceName(device);
        SoundService::setProgram(service.get());
        player = std::make_unique<TWavePlayer>(nullptr);
        const std::vector<char> sound = errorSound();
        player->Sound()->Write(sound.data(), std::int64_t(sound.size()));
        if (!waitFor(
                [&] { return service->deviceState() != AlsaSoundService::DeviceState::Unknown; })
            || service->deviceState() != AlsaSoundService::DeviceState::Working) {
            state.SkipWithError("the sound device does not open");
            end();
        }
    }
    ~Bench() { end(); }

    bool ready() const { return player != nullptr; }

    bool waitIdle()
    {
        return waitFor([&] { return !service->busy(); });
    }

    // Plays the sound until its first samples are in, then stops it. (A sound server with a null
    // sink reports two seconds of sound still to come at the end of each sound.) The start is told
    // by the count of starts: two sounds in a row may start to the nanosecond equally fast.
    bool startAndStop()
    {
        const auto before = service->startedSounds();
        player->Play();
        const bool started = waitFor([&] { return service->startedSounds() != before; });
        player->Stop();
        return waitIdle() && started;
    }

    // One wrong key: the wave player's Play, timed on the calling thread.
    double timedPlay()
    {
        const auto start = Clock::now();
        player->Play();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    std::unique_ptr<AlsaSoundService> service;
    std::unique_ptr<TWavePlayer> player;

private:
    void end()
    {
        player.reset();
        if (service)
            waitIdle();
        SoundService::setProgram(nullptr);
        service.reset();
    }
};

// The figures of a run of keys: median, 99th percentile and longest, in microseconds.
void report(benchmark::State& state, std::vector<double>& seconds)
{
    if (seconds.empty())
        return;
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_us"] = seconds[seconds.size() / 2] * 1e6;
    state.counters["p99_us"] = seconds[seconds.size() * 99 / 100] * 1e6;
    state.counters["max_us"] = seconds.back() * 1e6;
}

constexpr auto kKeptOpen = std::chrono::milliseconds(30000);
constexpr auto kClosedAfterEach = std::chrono::milliseconds(0);

// A wrong key every 10 ms, well inside the 84 ms of the error sound: each Play stops the sound of
// the key before and starts it anew. The null device behind the file device takes a sound as fast
// as it comes, so there a looping sound of another player is started before each key, for the
// key to stop.
constexpr auto kKeyGap = std::chrono::milliseconds(10);

void BM_WrongKeyWhileASoundPlays(benchmark::State& state, const char* device)
{
    Bench bench(state, device, kKeptOpen);
    if (!bench.ready())
        return;
    const bool instantDevice = std::strcmp(device, kFileDevice) == 0;
    TWavePlayer other(nullptr);
    other.setLoop(true);
    other.setStopOthers(true);
    const std::vector<char> sound = errorSound();
    other.Sound()->Write(sound.data(), std::int64_t(sound.size()));
    bench.player->Play();
    std::vector<double> seconds;
    long playing = 0;
    AllocationCounter::allocations = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(kKeyGap);
        if (instantDevice)
            other.Play();
        playing += bench.service->busy();
        AllocationCounter::counting = true;
        const double t = bench.timedPlay();
        AllocationCounter::counting = false;
        state.SetIterationTime(t);
        seconds.push_back(t);
    }
    report(state, seconds);
    // The share of keys that met a sound still playing, and what the caller allocated per key.
    state.counters["while_playing"] = double(playing) / double(seconds.size());
    state.counters["allocations_per_key"]
        = double(AllocationCounter::allocations) / double(seconds.size());
}

// The sound server stopped (SIGSTOP), as when it hangs: the longest that a wrong key holds up the
// caller. The device is open from a sound just before, or closed after it.
void BM_WrongKeyWithTheServerStopped(benchmark::State& state, bool deviceOpen)
{
    Bench bench(state, kPulseDevice, deviceOpen ? kKeptOpen : kClosedAfterEach);
    if (!bench.ready() || !bench.startAndStop())
        return;
    PulseServer::get().stop();
    std::vector<double> seconds;
    for (auto _ : state) {
        std::this_thread::sleep_for(kKeyGap);
        const double t = bench.timedPlay();
        state.SetIterationTime(t);
        seconds.push_back(t);
    }
    // 1 when the worker was still held by the server at the end: the case measured.
    state.counters["worker_held"] = bench.service->busy();
    PulseServer::get().resume();
    report(state, seconds);
}

// From the request to the first samples handed to ALSA, on the worker: with the device kept open
// between sounds, and closed after each one.
void BM_SoundStart(benchmark::State& state, const char* device, bool keptOpen)
{
    Bench bench(state, device, keptOpen ? kKeptOpen : kClosedAfterEach);
    if (!bench.ready())
        return;
    std::vector<double> start;
    for (auto _ : state) {
        if (!bench.startAndStop()) {
            state.SkipWithError("a sound did not start or end");
            break;
        }
        const double t = std::chrono::duration<double>(bench.service->lastStartLatency()).count();
        state.SetIterationTime(t);
        start.push_back(t);
    }
    std::sort(start.begin(), start.end());
    if (!start.empty())
        state.counters["median_us"] = start[start.size() / 2] * 1e6;
}

// Context switches of the process's threads other than the calling one: each is a wake-up.
long wakeupsOfOtherThreads()
{
    long total = 0;
    const std::string self = std::to_string(::gettid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self)
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0
                || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return total;
}

// Wake-ups per second of the sound's threads (the worker's and the sound library's) while nobody
// types, after a sound: with the device kept open, and closed after the sound.
void BM_QuietWakeups(benchmark::State& state, const char* device, bool keptOpen)
{
    Bench bench(state, device, keptOpen ? kKeptOpen : kClosedAfterEach);
    if (!bench.ready() || !bench.startAndStop())
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    long wakeups = 0;
    double seconds = 0;
    for (auto _ : state) {
        const long before = wakeupsOfOtherThreads();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        wakeups += wakeupsOfOtherThreads() - before;
        seconds += t;
        state.SetIterationTime(t);
    }
    state.counters["wakeups_per_s"] = double(wakeups) / seconds;
}

// A stop ending a looping sound: the caller only hands it over; the worker puts the sound down.
void BM_StopLoopingSound(benchmark::State& state, const char* device)
{
    Bench bench(state, device, kKeptOpen);
    if (!bench.ready())
        return;
    bench.player->setLoop(true);
    for (auto _ : state) {
        bench.player->Play();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto start = Clock::now();
        bench.player->Stop();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!bench.waitIdle()) {
            state.SkipWithError("the sound went on after the stop");
            break;
        }
    }
}

// A play request on a device that is not there fails at once.
void BM_MissingDeviceFails(benchmark::State& state)
{
    AlsaSoundService service;
    service.setDeviceName("vetrink_no_such_device");
    const std::vector<char> sound = errorSound();
    const auto known
        = [&] { return service.deviceState() != AlsaSoundService::DeviceState::Unknown; };
    if (!waitFor(known)) {
        state.SkipWithError("the open did not end");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool played
            = service.sndPlaySound(sound.data(), SND_ASYNC | SND_NOSTOP | SND_MEMORY, sound.size());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (played) {
            state.SkipWithError("a missing device accepted the request");
            break;
        }
    }
}

// One fresh process's first wrong key (`sound_bench --first-key`): its output, "REQUEST_US
// sounded MS" or "REQUEST_US silent".
struct FirstKey {
    bool ran = false;
    bool sounded = false;
    double requestMicroseconds = 0; // what the Play of the release cost its caller
    double onsetMilliseconds = 0;
};

FirstKey runFirstKey()
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        // The ALSA configuration of the environment that the benchmark was started in.
        alsaConfiguration.restore();
        ::dup2(out[1], 1);
        ::execl("/proc/self/exe", "sound_bench", "--first-key", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0)
        return {};
    FirstKey key;
    key.ran = true;
    key.requestMicroseconds = std::atof(text.c_str());
    if (const auto at = text.find(" sounded "); at != std::string::npos) {
        key.sounded = true;
        key.onsetMilliseconds = std::atof(text.c_str() + at + 9);
    }
    return key;
}

void BM_FirstWrongKeyOfAFreshProgram(benchmark::State& state)
{
    std::vector<double> onsets;
    std::vector<double> requests;
    int keys = 0;
    for (auto _ : state) {
        const FirstKey key = runFirstKey();
        if (!key.ran) {
            state.SkipWithError("the fresh process did not run");
            break;
        }
        ++keys;
        requests.push_back(key.requestMicroseconds);
        // A silent key counts as no time: the share below tells how many there were.
        state.SetIterationTime(key.onsetMilliseconds / 1000);
        if (key.sounded)
            onsets.push_back(key.onsetMilliseconds);
    }
    std::sort(onsets.begin(), onsets.end());
    if (!onsets.empty()) {
        state.counters["onset_median_ms"] = onsets[onsets.size() / 2];
        state.counters["onset_max_ms"] = onsets.back();
    }
    if (keys > 0) {
        state.counters["sounded"] = double(onsets.size()) / keys;
        std::sort(requests.begin(), requests.end());
        state.counters["request_median_us"] = requests[requests.size() / 2];
    }
}

// Fixed counts keep every run, however brief its asked time, to a few seconds; more keys come
// from --benchmark_repetitions.
constexpr int kKeys = 50;
constexpr int kSounds = 10;

// Why the PulseAudio rows cannot run; empty when they can. Starts the server.
std::string pulseProblem()
{
    PulseServer& server = PulseServer::get();
    if (!server.running())
        return server.whyNot();
    AlsaSoundService probe;
    probe.setDeviceName(kPulseDevice);
    waitFor([&] { return probe.deviceState() != AlsaSoundService::DeviceState::Unknown; });
    if (probe.deviceState() != AlsaSoundService::DeviceState::Working)
        return "ALSA's pulse plugin does not reach the server (Debian: libasound2-plugins)";
    return {};
}

template <typename... Args>
void add(const char* name, int iterations, benchmark::TimeUnit unit, Args&&... args)
{
    benchmark::RegisterBenchmark(name, std::forward<Args>(args)...)
        ->UseManualTime()
        ->Unit(unit)
        ->Iterations(iterations);
}

void registerBenchmarks(bool withPulse)
{
    using benchmark::kMicrosecond;
    using benchmark::kMillisecond;
    add("BM_WrongKeyWhileASoundPlays/File", kKeys, kMicrosecond, BM_WrongKeyWhileASoundPlays,
        kFileDevice);
    if (withPulse) {
        add("BM_WrongKeyWhileASoundPlays/Pulse", kKeys, kMicrosecond, BM_WrongKeyWhileASoundPlays,
            kPulseDevice);
        add("BM_WrongKeyWithTheServerStopped/DeviceOpen", kKeys, kMicrosecond,
            BM_WrongKeyWithTheServerStopped, true);
        add("BM_WrongKeyWithTheServerStopped/DeviceClosed", kKeys, kMicrosecond,
            BM_WrongKeyWithTheServerStopped, false);
    }
    add("BM_SoundStart/FileKeptOpen", kKeys, kMicrosecond, BM_SoundStart, kFileDevice, true);
    if (withPulse) {
        add("BM_SoundStart/PulseKeptOpen", kSounds, kMicrosecond, BM_SoundStart, kPulseDevice,
            true);
        add("BM_SoundStart/PulseClosedAfterEach", kSounds, kMicrosecond, BM_SoundStart,
            kPulseDevice, false);
        add("BM_QuietWakeups/PulseKeptOpen", 5, kMillisecond, BM_QuietWakeups, kPulseDevice, true);
        add("BM_QuietWakeups/PulseClosed", 5, kMillisecond, BM_QuietWakeups, kPulseDevice, false);
    }
    add("BM_StopLoopingSound/File", kKeys, kMicrosecond, BM_StopLoopingSound, kFileDevice);
    if (withPulse)
        add("BM_StopLoopingSound/Pulse", kSounds, kMicrosecond, BM_StopLoopingSound, kPulseDevice);
    add("BM_MissingDeviceFails", kKeys, kMicrosecond, BM_MissingDeviceFails);
    if (withPulse)
        add("BM_FirstWrongKeyOfAFreshProgram/PulseSystemConfiguration", kSounds, kMillisecond,
            BM_FirstWrongKeyOfAFreshProgram);
}

long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

long mappedLibraries()
{
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> paths;
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            paths.push_back(line.substr(slash));
    }
    std::sort(paths.begin(), paths.end());
    return long(std::unique(paths.begin(), paths.end()) - paths.begin());
}

int measureFirstOpen()
{
    alsaConfiguration.restore();
    AlsaSoundService service(AlsaSoundService::FirstOpen::WhenPrepared);
    const long memoryBefore = residentKilobytes();
    const long librariesBefore = mappedLibraries();
    const auto start = Clock::now();
    service.prepare();
    if (!waitFor([&] { return service.deviceState() != AlsaSoundService::DeviceState::Unknown; })) {
        std::fprintf(stderr, "sound_bench: the first open did not end\n");
        return 1;
    }
    const double milliseconds
        = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const bool working = service.deviceState() == AlsaSoundService::DeviceState::Working;
    std::printf("first open of the device: %.2f ms (%s), VmRSS %+ld kB, %+ld shared libraries\n",
        milliseconds, working ? "working" : "failed", residentKilobytes() - memoryBefore,
        mappedLibraries() - librariesBefore);
    return 0;
}

// The program's first key, wrong: the press prepares the service, as the main window's first key
// does, and the release plays the error sound at once. Prints what the release's Play cost in
// microseconds, then "sounded MS", the time from the release to the first samples handed to ALSA,
// or "silent".
int measureFirstKey()
{
    alsaConfiguration.restore();
    AlsaSoundService service(AlsaSoundService::FirstOpen::WhenPrepared);
    SoundService::setProgram(&service);
    TWavePlayer player(nullptr);
    const std::vector<char> sound = errorSound();
    player.Sound()->Write(sound.data(), std::int64_t(sound.size()));
    service.prepare();
    const auto release = Clock::now();
    player.Play();
    std::printf("%.3f", std::chrono::duration<double, std::micro>(Clock::now() - release).count());
    // A sound that has not started within half a second of its request never will.
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (service.startedSounds() == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    const bool sounded = service.startedSounds() != 0;
    if (sounded)
        std::printf(" sounded %.3f\n",
            std::chrono::duration<double, std::milli>(service.lastStartLatency()).count());
    else
        std::printf(" silent\n");
    waitFor([&] { return !service.busy(); });
    SoundService::setProgram(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--first-open") == 0)
        return measureFirstOpen();
    if (argc == 2 && std::strcmp(argv[1], "--first-key") == 0)
        return measureFirstKey();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::string problem = pulseProblem();
    if (!problem.empty())
        std::fprintf(
            stderr, "sound_bench: %s; the PulseAudio rows are left out.\n", problem.c_str());
    registerBenchmarks(problem.empty());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PulseServer::get().end();
    return 0;
}
