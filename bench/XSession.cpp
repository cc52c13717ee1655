/*
 * Runs programs on an X server of their own and measures them from outside, through X events,
 * /proc and callgrind's files. An XServer has to exist first, because a Program takes its DISPLAY
 * from it and because the root window must be watched before windows appear. nextDamage() is the
 * event loop: it hands X events to take(), which starts watching new top-level windows, notes
 * which process owns them and queues damage reports. waitFirstFrame() then sifts those reports by
 * time, process and pixels to find a program's first drawing. Events are handled while
 * nextDamage() or drain() runs, not in the background. Setup failures surface as
 * std::runtime_error thrown through fail().
 */
#include "XSession.h"

#include <xcb/xtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Being [[noreturn]], it lets a function such as keycodeOf() end in a call to it without a return
// statement.
[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what);
}

// Reads one line from `fd`, waiting at most `limit`.
std::string readLine(int fd, std::chrono::milliseconds limit)
{
    std::string line;
    const auto deadline = Clock::now() + limit;
    // The time left is worked out anew on each pass, so a slow trickle of bytes cannot stretch the
    // wait beyond the limit. When time runs out or the other end closes, whatever has arrived is
    // returned, which may be an empty string; SessionBus takes an empty result as failure.
    while (Clock::now() < deadline) {
        pollfd wait{fd, POLLIN, 0};
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // At least 1 ms is asked for: with 0.4 ms left the cast gives 0, which would make poll()
        // return at once and spin, and a negative value would make it wait without limit.
        if (poll(&wait, 1, static_cast<int>(std::max<long>(left.count(), 1))) <= 0)
            continue;
        char c;
        // One byte at a time, so that nothing after the newline is taken from the descriptor.
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    return line;
}

// Ends a child process and reaps it, so no zombie stays behind. It gets 200 waits of 10 ms, about
// 2 s, to react to SIGTERM before SIGKILL. The caller's pid is set to -1, which makes a second
// call do nothing.
void stop(pid_t& pid)
{
    // A pid of 0 or less must not reach kill(), where it means a process group or, for -1, every
    // process that may be signalled.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // SIGKILL cannot be caught or ignored, so the wait after it can be a blocking one.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// Called in the forked child before exec: the redirected descriptors survive exec, so the new
// program inherits them while the benchmark's own output is untouched.
void quietOutput()
{
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
}

} // namespace

// Keeps the fraction, 1500 microseconds giving 1.5, and is negative when `to` lies before `from`.
double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

XServer::XServer()
{
    // The server takes the first free display itself, which is :0 on a machine whose desktop has
    // not started yet; VETRINK_BENCH_DISPLAY=:N chooses one instead.
    const char* chosen = std::getenv("VETRINK_BENCH_DISPLAY");
    const std::string display = chosen ? chosen : "";
    // Requires a colon followed by digits alone: ":99" passes, while ":", "99", ":0.1" and
    // "host:0" are refused before a server is started.
    if (!display.empty()
        && (display.size() < 2 || display[0] != ':'
            || !std::all_of(
                display.begin() + 1, display.end(), [](char c) { return c >= '0' && c <= '9'; })))
        fail("VETRINK_BENCH_DISPLAY must be a display number such as :99, not " + display);
    // A black root: a window mapped and not drawn into yet shows black (see painted()).
    if (!m_server.start({.display = display, .screen = "1280x1024x24", .blackRoot = true},
            std::chrono::seconds(20)))
        fail(m_server.error());
    m_display = m_server.display();

    m_connection = xcb_connect(m_display.c_str(), nullptr);
    if (xcb_connection_has_error(m_connection))
        fail("cannot connect to " + m_display);
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;

    // The reply belongs to xcb's cache for this connection, so it is not freed here, unlike the
    // replies fetched further down.
    const xcb_query_extension_reply_t* damage
        = xcb_get_extension_data(m_connection, &xcb_damage_id);
    if (!damage || !damage->present)
        fail("the X server has no DAMAGE extension");
    // The server assigns extension event numbers at run time, so take() recognises a damage report
    // by this base plus XCB_DAMAGE_NOTIFY.
    m_damageEvent = damage->first_event;
    // DAMAGE expects a client to announce its version before its other requests. The answer is not
    // needed, and discarding it keeps xcb from holding the reply for a reader who does not come.
    xcb_discard_reply(m_connection,
        xcb_damage_query_version(m_connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION)
            .sequence);
    const xcb_query_extension_reply_t* test = xcb_get_extension_data(m_connection, &xcb_test_id);
    if (!test || !test->present)
        fail("the X server has no XTEST extension");

    // The 0 passed as only_if_exists makes the server create a missing atom. On a fresh server no
    // program has used these names yet, and one started later gets the same atoms for them.
    const auto intern = [&](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        if (!reply)
            fail(std::string("cannot intern ") + name);
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    };
    m_pidAtom = intern("_NET_WM_PID");
    m_leaderAtom = intern("WM_CLIENT_LEADER");

    // Reports the creation and destruction of the root's direct children, which are the top-level
    // windows. It is selected before the constructor returns, so a Program, which needs a finished
    // XServer, cannot open a window ahead of it.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);

    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    m_firstKeycode = setup->min_keycode;
    // Both ends of the range count: key codes 8 to 255 make 248.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr);
    if (!mapping)
        fail("no keyboard mapping");
    m_keysymsPerCode = mapping->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
    // Copied, because the symbols lie inside the reply that is freed next. The table is flat,
    // m_keysymsPerCode entries for each key code, starting at m_firstKeycode; it is read once, so
    // a later change of the keyboard mapping would not show in keycodeOf().
    m_keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping));
    std::free(mapping);
    xcb_flush(m_connection);
}

XServer::~XServer()
{
    // The connection is closed while its server still runs; stopping the server comes after.
    if (m_connection)
        xcb_disconnect(m_connection);
    m_server.stop();
}

// Sorts one event by type; the caller keeps ownership and frees it. Events of other types, X
// errors among them (type 0), match no branch and are dropped, which is how the refusals of
// asynchronous requests made here are ignored.
void XServer::take(xcb_generic_event_t* event, Clock::time_point at)
{
    // The top bit only marks events sent by another client with SendEvent, so it is masked off
    // before comparing.
    const int type = event->response_type & 0x7F;
    if (type == XCB_CREATE_NOTIFY) {
        const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
        // A new client may be given the resource ids of one gone before: nothing is known of
        // the window yet.
        m_processes.erase(created->window);
        if (created->parent == m_root) {
            // Watched from its creation on, before its program can draw into it. An input-only
            // window refuses, and the error is ignored.
            const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
            // Raw rectangles are reported for each drawing operation as it happens, so the damage
            // need not be subtracted to get further reports. A coarser level would stay silent
            // until that was done.
            xcb_damage_create(
                m_connection, damage, created->window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
            // Its process is asked as soon as its program names it, before the window is mapped,
            // so that no question to the server falls between a key and the damage it brings.
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            // This also selects events for this connection alone; the mask the window's own
            // program has chosen is separate and stays as it is.
            xcb_change_window_attributes(m_connection, created->window, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(m_connection);
        }
    } else if (type == XCB_DESTROY_NOTIFY) {
        // Forgotten at once, so that a later window with the same id does not inherit this one's
        // process.
        m_processes.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto* changed = reinterpret_cast<xcb_property_notify_event_t*>(event);
        // processOf() does a round trip to the server here and stores the answer in m_processes,
        // so that waitFirstFrame() later finds it without asking. Once the process is known,
        // property events have served their purpose and are switched off for the window; while the
        // answer is 0 they stay on.
        if (changed->atom == m_pidAtom && processOf(changed->window) != 0) {
            const std::uint32_t none = 0;
            xcb_change_window_attributes(m_connection, changed->window, XCB_CW_EVENT_MASK, &none);
            xcb_flush(m_connection);
        }
    } else if (type == m_damageEvent + XCB_DAMAGE_NOTIFY) {
        const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
        // `at` is the moment the event was taken from the connection, on the benchmark's clock,
        // and not a time given by the server. A caller who is slow to come back to nextDamage()
        // therefore gets later times.
        m_pending.push_back({at, notify->drawable, notify->area, notify->geometry});
    }
}

// Gives queued damage first, then handles events that have arrived, and sleeps only when there are
// neither. Since the deadline is checked after both, a deadline already past still yields what is
// at hand; drain() relies on that with its default of 0 ms.
std::optional<XServer::Damage> XServer::nextDamage(Clock::time_point deadline)
{
    for (;;) {
        if (!m_pending.empty()) {
            const Damage first = m_pending.front();
            m_pending.erase(m_pending.begin());
            return first;
        }
        // xcb's queue is emptied before poll() is called: events read from the socket while some
        // reply was awaited already sit in that queue, and poll() would not wake for them.
        if (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            take(event, Clock::now());
            std::free(event);
            // Back to the top, since this event may have added to m_pending.
            continue;
        }
        const auto now = Clock::now();
        if (now >= deadline)
            return std::nullopt;
        pollfd wait{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
        // Rounded up to a whole millisecond: 300 microseconds left becomes 1 and 2500 becomes 3.
        // Rounding down would give 0 near the deadline and turn the wait into a busy loop.
        poll(&wait, 1, static_cast<int>(left.count() / 1000 + 1));
        if (xcb_connection_has_error(m_connection))
            fail("the X connection broke");
    }
}

// Reads a block of at most 4 by 4 pixels back from the server. Damage at x 10 with width 100 is
// sampled from 10 + (100 - 4) / 2 = 58. It costs a round trip, so waitFirstFrame() asks it last. A
// window that has gone by then gives no image and counts as not painted.
bool XServer::painted(const Damage& damage)
{
    // A small block at the middle of what was damaged, clipped to the window.
    const int width = std::min<int>(4, damage.area.width);
    const int height = std::min<int>(4, damage.area.height);
    const int x = damage.area.x + (damage.area.width - width) / 2;
    const int y = damage.area.y + (damage.area.height - height) / 2;
    if (width <= 0 || height <= 0)
        return false;
    xcb_get_image_reply_t* image = xcb_get_image_reply(m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, damage.window, std::int16_t(x),
            std::int16_t(y), std::uint16_t(width), std::uint16_t(height), ~0U),
        nullptr);
    if (!image)
        return false;
    const std::uint8_t* data = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    bool drawn = false;
    // 24-bit colour comes four bytes a pixel, the fourth unused.
    for (int i = 0; i + 3 < length && !drawn; i += 4)
        drawn = data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 0;
    std::free(image);
    return drawn;
}

void XServer::drain(std::chrono::milliseconds quiet)
{
    // Fixed once at the start: reports that keep coming do not extend the wait.
    const auto deadline = Clock::now() + quiet;
    // The damage is thrown away, but the events behind it still go through take(), so new windows
    // are watched during a drain too.
    while (nextDamage(deadline)) { }
}

xcb_keycode_t XServer::keycodeOf(xcb_keysym_t keysym) const
{
    // Steps from one key's first entry to the next, so symbols that need a modifier are not found.
    // With 7 symbols a key and a first key code of 8, a match at index 210 gives 8 + 210 / 7 = 38.
    // The lowest matching key code wins.
    for (std::size_t i = 0; i < m_keysyms.size(); i += m_keysymsPerCode)
        if (m_keysyms[i] == keysym)
            return static_cast<xcb_keycode_t>(m_firstKeycode + i / m_keysymsPerCode);
    fail("no key gives keysym " + std::to_string(keysym));
}

void XServer::fakeKey(bool press, xcb_keycode_t code)
{
    xcb_test_fake_input(m_connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code,
        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_connection);
}

void XServer::fakeMotion(int x, int y)
{
    // A detail of 0 means that x and y are absolute positions on the root window; 1 would make
    // them relative to the pointer.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    xcb_flush(m_connection);
}

void XServer::fakeButton(bool press, int button)
{
    xcb_test_fake_input(m_connection, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE,
        static_cast<std::uint8_t>(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_connection);
}

void XServer::focus(xcb_window_t window)
{
    // Should the window later become unviewable, the focus falls back to PointerRoot, where keys
    // go to the window under the pointer.
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

namespace {

// The one 32-bit value of `property` on `window`, or 0.
std::uint32_t cardinalProperty(
    xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // Asks for one 32-bit unit from offset 0. A property of another type comes back with its
    // format but no data, so the length has to be checked as well as the format before the value
    // is read. A missing reply also ends as 0, and free() accepts null.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1), nullptr);
    std::uint32_t value = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

} // namespace

// Looks in three places in turn: the answers kept so far, the window's own pid property, then that
// of its client leader. The last two are round trips to the server. The pid is what the program
// wrote about itself; the server does not check it.
pid_t XServer::processOf(xcb_window_t window)
{
    if (const auto known = m_processes.find(window); known != m_processes.end())
        return known->second;
    pid_t pid
        = static_cast<pid_t>(cardinalProperty(m_connection, window, m_pidAtom, XCB_ATOM_CARDINAL));
    if (pid == 0) {
        const xcb_window_t leader
            = cardinalProperty(m_connection, window, m_leaderAtom, XCB_ATOM_WINDOW);
        if (leader != 0)
            pid = static_cast<pid_t>(
                cardinalProperty(m_connection, leader, m_pidAtom, XCB_ATOM_CARDINAL));
    }
    // Only an answer is kept: a window asked before its program has named it is asked again.
    if (pid != 0)
        m_processes[window] = pid;
    return pid;
}

std::vector<xcb_window_t> XServer::mappedWindowsOf(pid_t pid)
{
    std::vector<xcb_window_t> windows;
    xcb_query_tree_reply_t* tree
        = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
    if (!tree)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
        // A window destroyed since the tree was read gives no attributes and is passed over.
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        // Visibility is tested first, which spares the property requests for unmapped windows.
        // QueryTree lists children from bottom to top, and that order is kept in the result.
        if (viewable && processOf(children[i]) == pid)
            windows.push_back(children[i]);
    }
    std::free(tree);
    return windows;
}

SessionBus::SessionBus()
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        fail("pipe failed");
    m_daemon = fork();
    if (m_daemon == 0) {
        close(pipeFds[0]);
        // The daemon prints its address to descriptor 1, as --print-address=1 asks, and that is
        // now the pipe.
        dup2(pipeFds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
            "--print-address=1", static_cast<char*>(nullptr));
        // _exit() leaves without running the exit handlers or flushing the buffers copied from the
        // parent by fork().
        _exit(127);
    }
    // With the parent's copy of the write end closed, a daemon that cannot start closes the last
    // one, and readLine() sees the end of the pipe at once instead of waiting out its 10 s.
    close(pipeFds[1]);
    m_address = readLine(pipeFds[0], std::chrono::seconds(10));
    close(pipeFds[0]);
    if (m_address.empty())
        fail("dbus-daemon gave no address (is dbus-daemon installed?)");
}

SessionBus::~SessionBus()
{
    stop(m_daemon);
}

Program::Program(const XServer& server, const std::string& path,
    const std::string& workingDirectory, const std::vector<std::string>& environment,
    const SessionBus* bus, const std::vector<std::string>& arguments)
    : m_path(path)
{
    std::vector<std::string> entries;
    // Compares the names before the first '=', so "DISPLAY=:0" and "DISPLAY=:99" count as the same
    // variable.
    const auto named = [](const std::string& entry, const std::string& other) {
        return entry.substr(0, entry.find('=')) == other.substr(0, other.find('='));
    };
    std::vector<std::string> added = environment;
    added.push_back("DISPLAY=" + server.display());
    added.push_back("QT_QPA_PLATFORM=xcb");
    if (bus)
        added.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus->address());
    for (char** entry = environ; *entry; ++entry) {
        const std::string own(*entry);
        const bool replaced = std::any_of(
            added.begin(), added.end(), [&](const std::string& a) { return named(own, a); });
        // An inherited session bus address is dropped even when no bus is given, so a program
        // started without one is not handed the address of the desktop's bus.
        if (!replaced && own.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0)
            entries.push_back(own);
    }
    entries.insert(entries.end(), added.begin(), added.end());
    // Holds pointers into the strings of `entries`, so that vector must not change from here until
    // exec. The same goes for `argv` with `file` and `words`.
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string file = path;
    std::vector<std::string> words = arguments;
    std::vector<char*> argv{file.data()};
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // Taken before fork(), so times measured from started() include creating the process and
    // loading the program. The lists for exec are built earlier and are left out.
    m_started = Clock::now();
    m_pid = fork();
    if (m_pid == 0) {
        // Comes before exec, so a relative path containing a slash is resolved from the working
        // directory. A bare name such as "valgrind" is looked up in PATH instead.
        if (chdir(workingDirectory.c_str()) != 0)
            _exit(126);
        quietOutput();
        execvpe(file.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (m_pid < 0)
        fail("fork failed");
}

Program::~Program()
{
    stop(m_pid);
}

double Program::endCpuMilliseconds()
{
    if (m_pid <= 0)
        fail("the program has ended already");
    kill(m_pid, SIGSTOP);
    int status = 0;
    // A signal takes effect some time after kill() returns, so the stop is awaited before the
    // times are read. WUNTRACED makes waitpid() report a stopped child as well as an ended one.
    if (waitpid(m_pid, &status, WUNTRACED) != m_pid || !WIFSTOPPED(status))
        fail("the program did not stop");
    double nanoseconds = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(m_pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double onProcessor = 0;
        // The first number in schedstat is the time the thread spent on a processor, in
        // nanoseconds; a total of 12,500,000 is returned as 12.5 ms. A file that cannot be read
        // adds nothing.
        if (schedstat >> onProcessor)
            nanoseconds += onProcessor;
    }
    kill(m_pid, SIGKILL);
    rusage usage{};
    if (wait4(m_pid, nullptr, 0, &usage) != m_pid)
        fail("wait4 failed");
    // The child has been reaped by wait4(), so the destructor must have nothing left to stop.
    m_pid = -1;
    if (std::getenv("VETRINK_BENCH_VERBOSE"))
        std::fprintf(stderr, "%s: %.1f ms on the processors until stopped, %ld minor faults\n",
            m_path.c_str(), nanoseconds / 1e6, usage.ru_minflt);
    return nanoseconds / 1e6;
}

bool Program::running() const
{
    return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0;
}

long Program::statusKilobytes(const char* field) const
{
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    const std::string prefix = std::string(field) + ":";
    // The colon in the prefix keeps a field from matching a longer name that begins the same way.
    // strtol() skips the blanks before the number and stops at the unit after it. -1 means that
    // the file or the field was not there.
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

std::string Program::threadName(int thread) const
{
    std::ifstream comm(
        "/proc/" + std::to_string(m_pid) + "/task/" + std::to_string(thread) + "/comm");
    std::string name;
    std::getline(comm, name);
    // Falls back to the thread id as text when the name cannot be read, for instance because the
    // thread has ended.
    return name.empty() ? std::to_string(thread) : name;
}

long Program::cpuTicks() const
{
    std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The fields after the name in parentheses: state is the 3rd, utime and stime the 14th and
    // 15th.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long ticks = 0;
    for (int index = 3; fields >> field && index <= 15; ++index)
        if (index >= 14)
            ticks += std::strtol(field.c_str(), nullptr, 10);
    return ticks;
}

std::map<int, long> Program::voluntarySwitches() const
{
    const std::string tasks = "/proc/" + std::to_string(m_pid) + "/task";
    std::map<int, long> switches;
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return switches;
    while (const dirent* task = readdir(dir)) {
        // Skips "." and ".."; the remaining entries are thread ids.
        if (task->d_name[0] == '.')
            continue;
        std::ifstream status(tasks + "/" + task->d_name + "/status");
        // Matching at the start of the line keeps out "nonvoluntary_ctxt_switches:". The number
        // begins after the 24 characters of the prefix. A thread that ends before its file is read
        // simply has no entry in the map.
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                switches[std::atoi(task->d_name)] = std::strtol(line.c_str() + 24, nullptr, 10);
    }
    closedir(dir);
    return switches;
}

// The limit runs from the program's start, not from this call. Damage that does not qualify is
// used up on the way, so later calls to nextDamage() do not see it again.
std::optional<XServer::Damage> waitFirstFrame(
    XServer& server, const Program& program, std::chrono::milliseconds limit)
{
    const auto deadline = program.started() + limit;
    // Mapping a window reports it damaged before its program has drawn anything: the first frame
    // is the first damage after which the window shows more than the black root behind it.
    while (auto damage = server.nextDamage(deadline)) {
        // The cheap comparison of times comes first, then the process, usually known already, and
        // last the image request. Damage from before the start belongs to an earlier program.
        if (damage->at >= program.started() && server.processOf(damage->window) == program.pid()
            && server.painted(*damage))
            return damage;
    }
    return std::nullopt;
}

StartedProgram::StartedProgram(
    XServer& server, const std::string& folder, const std::vector<std::string>& environment)
    : program(server, folder + "/vetrink", folder, environment, nullptr)
{
    const auto first = waitFirstFrame(server, program, std::chrono::seconds(20));
    // Throwing here still ends the program: the member `program` is fully constructed, so its
    // destructor runs.
    if (!first)
        fail("the program drew nothing within 20 s");
    frame = *first;
}

Summary summarise(std::vector<double> values)
{
    Summary summary;
    summary.count = values.size();
    if (values.empty())
        return summary;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count takes the mean of the middle two: 1, 2, 3, 10 gives (2 + 3) / 2 = 2.5, while
    // 1, 4, 9 gives 4. No values at all leave the zeros of a fresh Summary.
    summary.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    summary.min = values.front();
    summary.max = values.back();
    return summary;
}

// The process id in the name keeps benchmarks running at the same time from reading each other's
// counts.
CallgrindCounts::CallgrindCounts(const std::string& name)
    : m_out((std::filesystem::temp_directory_path()
        / ("vetrink-" + name + "-callgrind-" + std::to_string(getpid()) + ".out"))
                .string())
{ }

std::vector<std::string> CallgrindCounts::arguments(const std::string& path) const
{
    // The path comes last, because valgrind reads its own options up to the name of the program it
    // is to run.
    return {"--tool=callgrind", "--callgrind-out-file=" + m_out, path};
}

void CallgrindCounts::control(pid_t pid, const char* command) const
{
    const std::string line = std::string("callgrind_control ") + command + " " + std::to_string(pid)
        + " >/dev/null 2>&1";
    // std::system() waits for the command to finish, and a status other than 0 throws, so the
    // caller goes on only after callgrind_control has reported success.
    if (std::system(line.c_str()) != 0)
        fail(std::string("callgrind_control ") + command + " failed");
}

double CallgrindCounts::takeDump(const std::string& keep) const
{
    namespace fs = std::filesystem;
    const fs::path out = m_out;
    // A dump goes to the counts' file with the dump's number appended.
    double instructions = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(out.parent_path())) {
        const std::string name = entry.path().filename().string();
        // The dot after the name picks out the numbered dumps and leaves the plain counts' file,
        // which is removed after the loop.
        if (name.rfind(out.filename().string() + ".", 0) != 0)
            continue;
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);)
            if (line.rfind("summary: ", 0) == 0)
                instructions = std::max(instructions, std::strtod(line.c_str() + 9, nullptr));
        if (keep.empty())
            fs::remove(entry.path());
        else
            fs::rename(entry.path(), keep + entry.path().extension().string());
    }
    fs::remove(out);
    if (instructions == 0)
        fail("callgrind wrote no counts");
    return instructions;
}

std::string makeProgramFolder(
    const std::string& bin, const std::string& settings, const std::string& word)
{
    namespace fs = std::filesystem;
    // Named after the process, so a second call in the same benchmark uses the same folder again
    // and overwrites the three files.
    const fs::path folder
        = fs::temp_directory_path() / ("vetrink-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::copy_file(bin + "/vetrink", folder / "vetrink", fs::copy_options::overwrite_existing);
    std::ofstream(folder / "slovnik.sk", std::ios::binary) << word << "\r\n";
    std::ofstream(folder / "vetrink.ini", std::ios::binary) << settings;
    return folder.string();
}

std::vector<std::string> soundEnvironment(bool systemSound)
{
    if (systemSound)
        return {};
    // The source directory is a macro that must expand to a string literal, since it is joined to
    // its neighbours at compile time. Given to Program, the entry replaces an inherited
    // ALSA_CONFIG_PATH.
    return {"ALSA_CONFIG_PATH=" VETRINK_SOURCE_DIR "/tests/data/alsa/asound.conf"};
}

std::string soundDescription(bool systemSound)
{
    if (systemSound) {
        // Read from the benchmark's own environment, which Program passes on when
        // soundEnvironment() adds nothing.
        const char* path = std::getenv("ALSA_CONFIG_PATH");
        return std::string("sound: the system's ALSA configuration (")
            + (path ? std::string("ALSA_CONFIG_PATH=") + path : "ALSA's own files") + ")";
    }
    return "sound: the tests' null ALSA device (ALSA_CONFIG_PATH=" VETRINK_SOURCE_DIR
           "/tests/data/alsa/asound.conf)";
}

std::string programDirectory()
{
    char path[4096];
    // readlink() does not end the text with a zero, so one byte of the buffer is kept back for it.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        fail("cannot read /proc/self/exe");
    path[length] = '\0';
    std::string directory(path);
    return directory.substr(0, directory.rfind('/'));
}

bool parseOptions(int argc, char** argv, std::initializer_list<NumberOption> numbers,
    std::initializer_list<FlagOption> flags, const char* usage)
{
    for (int i = 1; i < argc; ++i) {
        const auto named
            = [&](const auto& option) { return std::strcmp(argv[i], option.name) == 0; };
        if (const auto number = std::find_if(numbers.begin(), numbers.end(), named);
            number != numbers.end() && i + 1 < argc)
            *number->value = std::atoi(argv[++i]);
        else if (const auto flag = std::find_if(flags.begin(), flags.end(), named);
                 flag != flags.end())
            *flag->value = true;
        else {
            std::fprintf(stderr, "usage: %s %s\n", argv[0], usage);
            return false;
        }
    }
    return true;
}
