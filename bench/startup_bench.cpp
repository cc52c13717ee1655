// Start-up against the yardstick: Vetrink and a bare Qt window of the same controls
// (bare_window), started in turn in one private Xvfb, each timed from its fork to the first damage
// the server sees in one of its windows. Prints medians, extremes, the ratio of the medians, the
// median of the ratios within a round (the runs of a round share whatever else the machine was
// doing then) and the resident memory of each, read half a second after the first frame.
// A third program, the bare window in the main window's faces and sizes (bare_window_fonts),
// tells what of the difference is the fonts of the form, and Vetrink is compared with it too.
// Each program is then started once more in the round and stopped (SIGSTOP) as soon as the server
// sees its first frame: the processor time it took until then in all its threads, user and system
// (/proc/PID/task/*/schedstat), is the start's own work, which one processor cannot hide behind
// another. It is read before the program is killed, since the kernel's work of ending a process
// grows with the memory it has mapped and is no part of its start.
//
//   build/bin/startup_bench [--rounds N] [--bus] [--instructions [--keep-counts DIR]]
//                           [--program NAME=PATH]...
//
// --instructions counts instead each program's instructions to its first frame under callgrind:
// the program runs under valgrind, and as soon as the server sees its first frame callgrind is
// told to write its counts (callgrind_control --dump) and the program is killed. --keep-counts
// keeps those counts in DIR, as NAME.ROUND.callgrind.1, for callgrind_annotate.
// --bus starts a private session bus, which the programs then find (Qt asks it for the
// accessibility bus and the desktop's settings). --program adds another program to each round,
// such as an older build of Vetrink to compare with; it runs in the folder of the benchmark.
#include "XSession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

struct Sample {
    double firstFrame = 0;
    double rssMegabytes = 0;
    double hwmMegabytes = 0;
    double cpuToFrame = 0; // the processor time of a start stopped at its first frame
};

Sample runOnce(
    XServer& server, const std::string& path, const std::string& directory, const SessionBus* bus)
{
    server.drain();
    Program program(server, path, directory, {}, bus);
    const auto frame = waitFirstFrame(server, program, std::chrono::seconds(20));
    if (!frame)
        throw std::runtime_error(path + " drew nothing within 20 s");
    if (std::getenv("VETRINK_BENCH_VERBOSE"))
        std::fprintf(stderr, "%s: first damage %dx%d+%d+%d of a %dx%d window\n", path.c_str(),
            frame->area.width, frame->area.height, frame->area.x, frame->area.y,
            frame->geometry.width, frame->geometry.height);
    Sample sample;
    sample.firstFrame = millisecondsBetween(program.started(), frame->at);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sample.rssMegabytes = program.statusKilobytes("VmRSS") / 1024.0;
    sample.hwmMegabytes = program.statusKilobytes("VmHWM") / 1024.0;

    server.drain();
    Program measured(server, path, directory, {}, bus);
    if (!waitFirstFrame(server, measured, std::chrono::seconds(20)))
        throw std::runtime_error(path + " drew nothing within 20 s");
    sample.cpuToFrame = measured.endCpuMilliseconds();
    return sample;
}

// The instructions the program ran until its first frame, all threads, under callgrind.
// With `keep` set, the counts stay there as `keep`.N (callgrind_annotate reads them) instead of
// being removed.
double instructionsToFirstFrame(XServer& server, const std::string& path,
    const std::string& directory, const SessionBus* bus, const std::string& keep)
{
    const CallgrindCounts counts("startup");
    server.drain();
    Program program(server, "valgrind", directory, {}, bus, counts.arguments(path));
    if (!waitFirstFrame(server, program, std::chrono::seconds(120)))
        throw std::runtime_error(path + " drew nothing under callgrind within 120 s");
    counts.control(program.pid(), "--dump");
    program.endCpuMilliseconds();
    return counts.takeDump(keep);
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 9;
    bool withBus = false;
    bool countInstructions = false;
    std::string keepCounts;
    const std::string bin = programDirectory();
    std::vector<std::pair<std::string, std::string>> programs{{"bare Qt", bin + "/bare_window"},
        {"bare fonts", bin + "/bare_window_fonts"}, {"Vetrink", bin + "/vetrink"}};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (option == "--bus")
            withBus = true;
        else if (option == "--instructions")
            countInstructions = true;
        else if (option == "--keep-counts" && i + 1 < argc)
            keepCounts = argv[++i];
        else if (option == "--program" && i + 1 < argc
            && std::strchr(argv[i + 1], '=') != nullptr) {
            const std::string named = argv[++i];
            programs.emplace_back(
                named.substr(0, named.find('=')), named.substr(named.find('=') + 1));
        } else {
            std::fprintf(stderr,
                "usage: %s [--rounds N] [--bus] [--instructions [--keep-counts DIR]] "
                "[--program NAME=PATH]...\n",
                argv[0]);
            return 2;
        }
    }
    try {
        XServer server;
        std::unique_ptr<SessionBus> bus;
        if (withBus)
            bus = std::make_unique<SessionBus>();
        if (countInstructions) {
            std::printf("instructions to the first painted frame under callgrind, median of %d, "
                        "%s session bus\n",
                rounds, withBus ? "with a" : "no");
            for (const auto& [name, path] : programs) {
                std::vector<double> counts;
                for (int round = 0; round < rounds; ++round) {
                    std::string keep;
                    if (!keepCounts.empty()) {
                        std::string file = name;
                        std::replace(file.begin(), file.end(), ' ', '-');
                        keep = keepCounts + "/" + file + "." + std::to_string(round) + ".callgrind";
                    }
                    counts.push_back(instructionsToFirstFrame(server, path, bin, bus.get(), keep));
                }
                std::printf("%-10s %8.1f million\n", name.c_str(), summarise(counts).median / 1e6);
            }
            return 0;
        }
        std::map<std::string, std::vector<Sample>> samples;
        // One warm-up round fills the page cache and the font cache; it is not counted.
        for (int round = -1; round < rounds; ++round) {
            for (std::size_t k = 0; k < programs.size(); ++k) {
                // Turn which one goes first, so none always follows another.
                const auto& [name, path]
                    = programs[(k + (round > 0 ? round : 0)) % programs.size()];
                const Sample sample = runOnce(server, path, bin, bus.get());
                if (round >= 0)
                    samples[name].push_back(sample);
            }
        }

        std::printf("start-up to the first painted frame, %d interleaved rounds, %s session bus\n",
            rounds, withBus ? "with a" : "no");
        std::printf("%s\n", soundDescription(true).c_str());
        std::printf("%-10s %10s %10s %10s %7s %7s %10s %10s %8s %7s\n", "program", "median ms",
            "min ms", "max ms", "ratio", "paired", "VmRSS MB", "VmHWM MB", "cpu ms", "paired");
        const auto column = [&](const std::string& name, double Sample::*field) {
            std::vector<double> values;
            for (const Sample& s : samples[name])
                values.push_back(s.*field);
            return summarise(values);
        };
        // Of `field`: the ratio of the medians and the median of the ratios within a round.
        const auto against
            = [&](const std::string& name, const std::string& yardstick, double Sample::*field) {
                  std::vector<double> ratios;
                  for (std::size_t r = 0; r < samples[name].size(); ++r)
                      ratios.push_back(samples[name][r].*field / samples[yardstick][r].*field);
                  return std::pair{column(name, field).median / column(yardstick, field).median,
                      summarise(ratios).median};
              };
        for (const auto& [name, path] : programs) {
            const Summary time = column(name, &Sample::firstFrame);
            const auto [ratio, paired] = against(name, "bare Qt", &Sample::firstFrame);
            std::printf("%-10s %10.1f %10.1f %10.1f %7.2f %7.2f %10.1f %10.1f %8.1f %7.2f\n",
                name.c_str(), time.median, time.min, time.max, ratio, paired,
                column(name, &Sample::rssMegabytes).median,
                column(name, &Sample::hwmMegabytes).median,
                column(name, &Sample::cpuToFrame).median,
                against(name, "bare Qt", &Sample::cpuToFrame).second);
        }
        const auto [ratio, paired] = against("Vetrink", "bare fonts", &Sample::firstFrame);
        const auto [cpuRatio, cpuPaired] = against("Vetrink", "bare fonts", &Sample::cpuToFrame);
        std::printf("Vetrink against bare fonts: ratio %.2f, paired %.2f; processor time: ratio "
                    "%.2f, paired %.2f\n",
            ratio, paired, cpuRatio, cpuPaired);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "startup_bench: %s\n", error.what());
        return 1;
    }
}
