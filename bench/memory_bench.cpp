// Resident memory over a long exercise in the real program: lines typed through XTEST into the
// program's own folder (the one-word list "abcd", an exercise longer than the run), VmRSS read at
// checkpoints once the program has taken everything typed so far. Memory is flat when the last
// checkpoint is within 1 MB of the one after 100 lines.
//
// No letter follows itself: Qt takes a release followed at once by a press of the same key, at
// the same server time, for a held key's repeat, which the program does not judge.
//
// Sound goes to the tests' null ALSA device unless --system-sound is given; the output says which.
//
//   build/bin/memory_bench [--lines N] [--system-sound]
#include "XSession.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Every template line of the one-word list.
constexpr char kLine[] = "abcd abcd abcd abcd abcd abcd abcd abcd";

// Waits until the program has used no processor time for a while: it has taken every key sent.
void waitUntilIdle(XServer& server, const Program& program)
{
    long last = program.cpuTicks();
    for (int still = 0; still < 3;) {
        server.drain(std::chrono::milliseconds(30));
        const long now = program.cpuTicks();
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

} // namespace

int main(int argc, char** argv)
{
    int lines = 10000;
    bool systemSound = false;
    if (!parseOptions(argc, argv, {{"--lines", &lines}}, {{"--system-sound", &systemSound}},
            "[--lines N] [--system-sound]"))
        return 2;
    try {
        const std::string bin = programDirectory();
        const std::string folder
            = makeProgramFolder(bin, "[Settings]\r\nLines=1000000\r\nCase=0\r\n", "abcd");
        XServer server;
        const StartedProgram shown(server, folder, soundEnvironment(systemSound));
        const Program& program = shown.program;
        server.fakeMotion(0, 0);
        server.focus(shown.frame.window);
        waitUntilIdle(server, program);

        std::map<char, xcb_keycode_t> codes;
        for (const char c : std::string(kLine))
            codes[c] = server.keycodeOf(static_cast<xcb_keysym_t>(c));
        std::vector<int> checkpoints{100, 1000, 2000, 5000, 10000, 20000, 50000};
        std::erase_if(checkpoints, [&](int n) { return n >= lines; });
        checkpoints.push_back(lines);
        std::vector<std::pair<int, double>> rows;
        const auto started = Clock::now();
        int typed = 0;
        for (const int checkpoint : checkpoints) {
            while (typed < checkpoint) {
                // Ten lines at a time, then the program catches up.
                for (int n = 0; n < 10 && typed < checkpoint; ++n, ++typed) {
                    for (const char c : std::string(kLine)) {
                        server.fakeKey(true, codes[c]);
                        server.fakeKey(false, codes[c]);
                    }
                }
                waitUntilIdle(server, program);
            }
            if (!program.running())
                throw std::runtime_error("the program ended during the run");
            rows.emplace_back(checkpoint, program.statusKilobytes("VmRSS") / 1024.0);
            std::fprintf(stderr, "%d lines: %.2f MB after %.0f s\n", checkpoint, rows.back().second,
                millisecondsBetween(started, Clock::now()) / 1000);
        }
        std::filesystem::remove_all(folder);

        std::printf("resident memory of the real program over a long exercise (39 keys a line)\n");
        std::printf("%s\n", soundDescription(systemSound).c_str());
        std::printf("%8s %10s %14s\n", "lines", "VmRSS MB", "vs 100 lines");
        for (const auto& [count, megabytes] : rows)
            std::printf("%8d %10.2f %+14.2f\n", count, megabytes, megabytes - rows.front().second);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "memory_bench: %s\n", error.what());
        return 1;
    }
}
