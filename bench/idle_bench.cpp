// Wakeups of the idle program: the voluntary context switches of all its threads
// (/proc/PID/task/*/status) over a window of seconds, in each state of an exercise, with the
// program's window focused and not. Each state is reached with XTEST keys, then left alone for a
// settling time (longer than the cursor's blink timeout) before the window starts. The program
// runs from a folder of its own with the one-word list "aaaa" and one line per exercise:
//
//   not started    the window as it opens
//   running        after the first three words and their spaces, "aaaa aaaa aaaa ": the clock
//                  ticks once a second, and with 15 strokes the speed shown changes at nearly
//                  every tick, so the speed label is drawn anew
//   paused         F3 pressed in the typing box, its release sent elsewhere (a release in the box
//                  would start the clock again)
//   results open   the rest of the line typed: the results dialog open over the main window
//                  (focused: the dialog has the focus)
//   finished       the results dialog closed with Enter
//
// "Unfocused" gives the input focus to the root window, the pointer resting outside the window.
// Beside the wakeups the output gives the redraws the server saw in the program's windows over
// the same seconds (DAMAGE reports, those less than 50 ms apart counted as one).
// Sound goes to the tests' null ALSA device unless --system-sound is given; the output says which.
//
//   build/bin/idle_bench [--settle S] [--window S] [--threads] [--system-sound]
//
// --threads names the threads that woke in each state, with their counts.
#include "XSession.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr xcb_keysym_t kKeyA = 0x61;
constexpr xcb_keysym_t kSpace = 0x20;
constexpr xcb_keysym_t kF3 = 0xFFC0;
constexpr xcb_keysym_t kReturn = 0xFF0D;

struct Row {
    std::string state;
    bool focused;
    long switches;
    int redraws;
    double seconds;
    std::string threads;
};

} // namespace

int main(int argc, char** argv)
{
    int settle = 11;
    int window = 20;
    bool threads = false;
    bool systemSound = false;
    if (!parseOptions(argc, argv, {{"--settle", &settle}, {"--window", &window}},
            {{"--threads", &threads}, {"--system-sound", &systemSound}},
            "[--settle S] [--window S] [--threads] [--system-sound]"))
        return 2;
    try {
        const std::string bin = programDirectory();
        const std::string folder = makeProgramFolder(bin, "[Settings]\r\nLines=1\r\nCase=0\r\n");
        XServer server;
        const StartedProgram shown(server, folder, soundEnvironment(systemSound));
        const Program& program = shown.program;
        const xcb_window_t mainWindow = shown.frame.window;
        // With the focus on the root window, keys go to the window under the pointer: the
        // pointer waits in a corner the centred main window does not reach.
        server.fakeMotion(0, 0);
        server.focus(mainWindow);
        server.drain(std::chrono::milliseconds(300));

        const auto key = [&](xcb_keysym_t sym) {
            server.fakeKey(true, server.keycodeOf(sym));
            server.fakeKey(false, server.keycodeOf(sym));
            server.drain(std::chrono::milliseconds(30));
        };
        std::vector<Row> rows;
        // `focusWindow` is the window that has the focus when focused.
        const auto measure = [&](const char* state, bool focused,
                                 xcb_window_t focusWindow = XCB_NONE) {
            server.focus(focused ? (focusWindow ? focusWindow : mainWindow) : server.root());
            server.drain(std::chrono::seconds(settle));
            const auto before = program.voluntarySwitches();
            const auto from = Clock::now();
            const auto until = from + std::chrono::seconds(window);
            int redraws = 0;
            Clock::time_point lastDamage{};
            while (const auto damage = server.nextDamage(until)) {
                if (redraws == 0 || damage->at - lastDamage > std::chrono::milliseconds(50))
                    ++redraws;
                lastDamage = damage->at;
            }
            const auto after = program.voluntarySwitches();
            long sum = 0;
            std::string woke;
            for (const auto& [thread, count] : after) {
                const auto earlier = before.find(thread);
                const long delta = count - (earlier == before.end() ? 0 : earlier->second);
                sum += delta;
                if (delta > 0) {
                    woke += ' ';
                    woke += program.threadName(thread);
                    woke += ':';
                    woke += std::to_string(delta);
                }
            }
            rows.push_back(
                {state, focused, sum, redraws, millisecondsBetween(from, Clock::now()) / 1000, {}});
            std::fprintf(stderr, "%s, %s: %ld\n", state, focused ? "focused" : "unfocused", sum);
            if (threads)
                rows.back().threads = woke;
        };

        measure("not started", true);
        measure("not started", false);

        server.focus(mainWindow);
        const std::string first = "aaaa aaaa aaaa ";
        for (const char c : first)
            key(c == ' ' ? kSpace : kKeyA);
        measure("running", true);
        measure("running", false);

        server.focus(mainWindow);
        server.drain(std::chrono::milliseconds(50));
        server.fakeKey(true, server.keycodeOf(kF3));
        server.drain(std::chrono::milliseconds(50));
        server.focus(server.root());
        server.fakeKey(false, server.keycodeOf(kF3));
        server.drain(std::chrono::milliseconds(50));
        measure("paused", true);
        measure("paused", false);

        server.focus(mainWindow);
        server.drain(std::chrono::milliseconds(50));
        const std::string rest = "aaaa aaaa aaaa aaaa aaaa";
        for (const char c : rest)
            key(c == ' ' ? kSpace : kKeyA);
        server.drain(std::chrono::milliseconds(500));
        xcb_window_t results = XCB_NONE;
        for (const xcb_window_t shownWindow : server.mappedWindowsOf(program.pid()))
            if (shownWindow != mainWindow)
                results = shownWindow;
        if (results == XCB_NONE)
            throw std::runtime_error("no results dialog came after the last line");
        measure("results open", true, results);
        measure("results open", false);
        // Enter presses the dialog's OK.
        server.focus(results);
        server.drain(std::chrono::milliseconds(50));
        key(kReturn);
        measure("finished", true);
        measure("finished", false);
        const bool stillRunning = program.running();
        std::filesystem::remove_all(folder);
        if (!stillRunning)
            throw std::runtime_error("the program ended during the run");

        std::printf("voluntary context switches of all threads over %d s, after %d s without a "
                    "key\n",
            window, settle);
        std::printf("%s\n", soundDescription(systemSound).c_str());
        std::printf(
            "%-14s %-10s %10s %10s %10s\n", "state", "focus", "switches", "per s", "redraws");
        for (const Row& row : rows)
            std::printf("%-14s %-10s %10ld %10.2f %10d\n", row.state.c_str(),
                row.focused ? "focused" : "unfocused", row.switches, row.switches / row.seconds,
                row.redraws);
        if (threads) {
            for (const Row& row : rows)
                std::printf("%s, %s:%s\n", row.state.c_str(), row.focused ? "focused" : "unfocused",
                    row.threads.c_str());
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "idle_bench: %s\n", error.what());
        return 1;
    }
}
