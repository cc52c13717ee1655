// The watch over the application object's teardown at the program's end.

#include "system/EndDeadline.h"

#include <cstdio>
#include <cstdlib>

EndDeadline::EndDeadline(int status, std::chrono::milliseconds limit)
{
    m_watch = std::thread([this, status, limit] {
        std::unique_lock lock(m_mutex);
        if (m_ended.wait_for(lock, limit, [this] { return m_done; }))
            return;
        std::fprintf(stderr,
            "vetrink: the application's teardown did not finish within %lld ms; the program "
            "ends without it\n",
            static_cast<long long>(limit.count()));
        // Not exit(): its handlers and static destructors would run beside the teardown that
        // hangs, inside the same libraries.
        std::_Exit(status);
    });
}

EndDeadline::~EndDeadline()
{
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_ended.notify_one();
    m_watch.join();
}
