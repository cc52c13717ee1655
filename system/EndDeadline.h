// The last part of the program's end, with a limit: once the program's own end is done (the forms
// destroyed, the settings written), the application object's teardown may not keep the process
// alive behind its closed windows.

#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Watches the rest of the end from the moment it is made: when it is not destroyed within
// `limit`, it says so on the standard error stream and ends the process at once with `status`,
// the exit status the program was to end with. Destroyed in time, it ends nothing.
//
// Qt's teardown of its platform plugin is what it guards: Qt 6.4's Wayland plugin can hang there
// for good (one of its two event threads stops while the display has a read prepared for it, and
// the other then waits in wl_display_read_events for that read forever), and nothing the program
// does beforehand can rule it out. Whatever still runs at that point belongs to Qt; every file of
// the program's own is written and closed.
class EndDeadline {
public:
    static constexpr std::chrono::milliseconds kLimit{5000};

    explicit EndDeadline(int status, std::chrono::milliseconds limit = kLimit);
    ~EndDeadline();
    EndDeadline(const EndDeadline&) = delete;
    EndDeadline& operator=(const EndDeadline&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_watch;
};
