#pragma once

#include "XvfbProcess.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What the window benchmarks share: a private X server, a private session bus, programs started in
// them, and what the server sees those programs draw. Everything is observed from the server's
// side (DAMAGE on the programs' windows, XTEST for keys), never from a timer inside a program.

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to);

// A private Xvfb on a display it picks itself (-displayfd) or VETRINK_BENCH_DISPLAY names, with
// no window manager; the connection watches every top-level window that appears and the damage
// done to it.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return m_display; }
    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    // A change the server reported: a window drawn into, or a top-level window mapped (the server
    // reports the window damaged as it maps it, with nothing drawn yet).
    struct Damage {
        Clock::time_point at;
        xcb_window_t window;
        xcb_rectangle_t area; // relative to the window
        xcb_rectangle_t geometry; // the window's place on the screen
    };

    // Waits until `deadline` for the next damage report on any watched window; reports of other
    // kinds are taken on the way (new windows get watched).
    std::optional<Damage> nextDamage(Clock::time_point deadline);
    // Whether the window shows something other than black at the middle of `damage`: drawn
    // into, not only mapped over the server's black root.
    bool painted(const Damage& damage);
    // Takes every report that has come in so far, and any that come within `quiet`.
    void drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(0));

    // The key code that gives `keysym` without modifiers.
    xcb_keycode_t keycodeOf(xcb_keysym_t keysym) const;
    // A key press or release through XTEST, flushed at once.
    void fakeKey(bool press, xcb_keycode_t code);
    void fakeMotion(int x, int y);
    void fakeButton(bool press, int button);
    void focus(xcb_window_t window);

    // The process that made `window`, from its _NET_WM_PID (which Qt sets on every window it
    // makes) or else its client leader's; 0 when neither says. Asked once per window.
    pid_t processOf(xcb_window_t window);
    // The mapped top-level windows whose process is `pid`, in stacking order (the topmost last).
    std::vector<xcb_window_t> mappedWindowsOf(pid_t pid);

private:
    void take(xcb_generic_event_t* event, Clock::time_point at);

    XvfbProcess m_server;
    std::string m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    std::uint8_t m_damageEvent = 0;
    std::vector<Damage> m_pending;
    std::map<xcb_window_t, pid_t> m_processes;
    xcb_atom_t m_pidAtom = 0;
    xcb_atom_t m_leaderAtom = 0;
    std::vector<xcb_keysym_t> m_keysyms;
    int m_firstKeycode = 0;
    int m_keysymsPerCode = 0;
};

// A private session bus (dbus-daemon --session) for the programs that are to find one.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;
    const std::string& address() const { return m_address; }

private:
    pid_t m_daemon = -1;
    std::string m_address;
};

// A program started on the private display, its output thrown away; killed when this ends.
class Program {
public:
    // `environment` entries NAME=VALUE are added to (or replace those of) the benchmark's own.
    // `arguments` come after the program's name.
    Program(const XServer& server, const std::string& path, const std::string& workingDirectory,
        const std::vector<std::string>& environment, const SessionBus* bus,
        const std::vector<std::string>& arguments = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return m_pid; }
    Clock::time_point started() const { return m_started; }
    bool running() const;

    // Kilobytes from /proc/PID/status ("VmRSS", "VmHWM").
    long statusKilobytes(const char* field) const;
    // The name of one of its threads (/proc/PID/task/TID/comm).
    std::string threadName(int thread) const;
    // The processor time the program has taken so far, in clock ticks.
    long cpuTicks() const;
    // Voluntary context switches of each thread the program has now, by thread id.
    std::map<int, long> voluntarySwitches() const;
    // Stops the program at once (SIGSTOP) and gives the processor time it took until then in all
    // its threads, user and system, in milliseconds (/proc/PID/task/*/schedstat); then ends it
    // (SIGKILL). Read while it is stopped, the time leaves out what the kernel does to end it,
    // which grows with the memory it has mapped and is no work of its start.
    double endCpuMilliseconds();

private:
    pid_t m_pid = -1;
    std::string m_path;
    Clock::time_point m_started;
};

// The first frame the server saw a program draw after it was started: the first damage to a
// window that the started process made (by its _NET_WM_PID), and the window. Another program's
// windows on the same display are passed over.
std::optional<XServer::Damage> waitFirstFrame(
    XServer& server, const Program& program, std::chrono::milliseconds limit);

// Counting a program's instructions under callgrind: the program runs as valgrind's argument
// with arguments(), is told with control() (callgrind_control --zero, --dump) to start its counts
// anew or write them, and takeDump() gives the instructions of what was written, whose files go
// (or stay as `keep`.N, for callgrind_annotate). Throws on failure.
class CallgrindCounts {
public:
    // `name` tells the counts' file in the temporary folder from another benchmark's.
    explicit CallgrindCounts(const std::string& name);

    std::vector<std::string> arguments(const std::string& path) const;
    void control(pid_t pid, const char* command) const;
    double takeDump(const std::string& keep = {}) const;

private:
    std::string m_out;
};

// A program copied into `folder` by makeProgramFolder, started on the private display with
// `environment` and waited for until the server has seen its first frame (20 s at most; throws
// when none comes).
struct StartedProgram {
    StartedProgram(
        XServer& server, const std::string& folder, const std::vector<std::string>& environment);

    Program program;
    XServer::Damage frame{}; // the first frame it drew, in its main window
};

struct Summary {
    double median = 0, min = 0, max = 0;
    std::size_t count = 0;
};
Summary summarise(std::vector<double> values);

// A new folder in the temporary directory holding a copy of the program, a word list of the one
// word `word` (four letters: every template line is eight of them, "aaaa aaaa ... aaaa") and
// `settings` as its settings file. The caller removes it.
std::string makeProgramFolder(
    const std::string& bin, const std::string& settings, const std::string& word = "aaaa");

// Where the programs' sound goes: the tests' ALSA configuration, whose default device is a null
// device (the default), or the system's own. soundEnvironment() gives the environment entries
// for Program, soundDescription() the line a benchmark prints with its figures.
std::vector<std::string> soundEnvironment(bool systemSound);
std::string soundDescription(bool systemSound);

// The folder of the program itself, so the benchmarks find their siblings (bare_window, vetrink).
std::string programDirectory();

// The options of a benchmark's command line: one that takes a whole number after it, one that
// stands alone and is set when given.
struct NumberOption {
    const char* name;
    int* value;
};
struct FlagOption {
    const char* name;
    bool* value;
};
// Reads argv[1..] into the options. Anything else (a number option with nothing after it too)
// prints "usage: PROGRAM `usage`" and returns false.
bool parseOptions(int argc, char** argv, std::initializer_list<NumberOption> numbers,
    std::initializer_list<FlagOption> flags, const char* usage);
