#include "widgets/Centring.h"

#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace {

// The longest wait for a window manager's answer; one that has not answered by then is taken to
// frame nothing, and the window itself is centred.
constexpr auto kLongestWait = std::chrono::milliseconds(200);
constexpr auto kPollStep = std::chrono::microseconds(100);

// The X display, with the names that centring needs; nothing where Qt does not run on X.
struct XDisplay {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t supported = 0;
    xcb_atom_t supportingCheck = 0;
    xcb_atom_t frameExtents = 0;
    xcb_atom_t requestFrameExtents = 0;
};

xcb_connection_t* xConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The names are asked for once, as the first window that will be centred is made, and their
// answers are taken when it is first shown, by when they have long come.
constexpr const char* kNames[] = {"_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK",
    "_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS"};
std::optional<std::array<xcb_intern_atom_cookie_t, 4>> g_nameCookies;

void askNames()
{
    xcb_connection_t* connection = xConnection();
    if (!connection || g_nameCookies)
        return;
    std::array<xcb_intern_atom_cookie_t, 4> cookies;
    for (std::size_t i = 0; i < cookies.size(); ++i)
        cookies[i]
            = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(kNames[i])), kNames[i]);
    xcb_flush(connection);
    g_nameCookies = cookies;
}

std::optional<XDisplay> xDisplay()
{
    xcb_connection_t* connection = xConnection();
    if (!connection)
        return std::nullopt;
    static const XDisplay display = [connection] {
        askNames();
        XDisplay d;
        d.connection = connection;
        d.root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_atom_t* atoms[]
            = {&d.supported, &d.supportingCheck, &d.frameExtents, &d.requestFrameExtents};
        for (std::size_t i = 0; i < g_nameCookies->size(); ++i) {
            if (xcb_intern_atom_reply_t* reply
                = xcb_intern_atom_reply(connection, (*g_nameCookies)[i], nullptr)) {
                *atoms[i] = reply->atom;
                std::free(reply);
            }
        }
        return d;
    }();
    return display;
}

// A property of a window as 32-bit values, from the answer to `cookie`; nothing when the window
// or the property is not there.
std::optional<std::vector<std::uint32_t>> property32(
    const XDisplay& x, xcb_get_property_cookie_t cookie, xcb_atom_t type)
{
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(x.connection, cookie, &error);
    std::free(error);
    if (!reply)
        return std::nullopt;
    std::optional<std::vector<std::uint32_t>> values;
    if (reply->type == type && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.emplace(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

std::optional<std::vector<std::uint32_t>> property32(
    const XDisplay& x, xcb_window_t window, xcb_atom_t name, xcb_atom_t type, std::uint32_t count)
{
    return property32(x, xcb_get_property(x.connection, 0, window, name, type, 0, count), type);
}

// Whether a window manager runs that tells a window's frame before the window is shown. A running
// manager names a window of its own on the root window, which names itself back; one that has
// gone leaves the root window's names behind, and nobody would answer.
bool managerTellsFrames(const XDisplay& x)
{
    // The root window's two asked for at once: one wait for the server where nothing manages it.
    const auto checkCookie
        = xcb_get_property(x.connection, 0, x.root, x.supportingCheck, XCB_ATOM_WINDOW, 0, 1);
    const auto supportedCookie
        = xcb_get_property(x.connection, 0, x.root, x.supported, XCB_ATOM_ATOM, 0, 4096);
    const auto check = property32(x, checkCookie, XCB_ATOM_WINDOW);
    const auto supported = property32(x, supportedCookie, XCB_ATOM_ATOM);
    if (!check || check->size() != 1 || !supported
        || std::find(supported->begin(), supported->end(), x.requestFrameExtents)
            == supported->end())
        return false;
    const auto itself = property32(x, check->front(), x.supportingCheck, XCB_ATOM_WINDOW, 1);
    return itself && *itself == *check;
}

// _NET_FRAME_EXTENTS of `window`: left, right, top, bottom.
std::optional<QMargins> frameOf(const XDisplay& x, xcb_window_t window)
{
    const auto extents = property32(x, window, x.frameExtents, XCB_ATOM_CARDINAL, 4);
    if (!extents || extents->size() != 4)
        return std::nullopt;
    const auto& e = *extents;
    return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
}

// Places the window so that it, with `frame` around it, is centred on its screen's desktop.
void centre(QWidget& window, const QMargins& frame)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    QRect framed(QPoint(), window.size().grownBy(frame));
    framed.moveCenter(screen->availableGeometry().center());
    // The window's own place, not its frame's: Qt would otherwise ask the display for the frame.
    window.setGeometry(QRect(framed.topLeft() + QPoint(frame.left(), frame.top()), window.size()));
}

} // namespace

TDesktopCentring::TDesktopCentring()
{
    askNames();
}

void TDesktopCentring::beforeShow(QWidget& window)
{
    m_frameAsked = false;
    const std::optional<XDisplay> x = xDisplay();
    if (!x || !x->supported || !x->supportingCheck || !x->frameExtents || !x->requestFrameExtents
        || !managerTellsFrames(*x)) {
        // Nothing will frame the window, or nothing tells of the frame before the window is seen:
        // it is placed before Qt makes it on the display.
        centre(window, QMargins());
        return;
    }
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = xcb_window_t(window.winId());
    request.type = x->requestFrameExtents;
    xcb_send_event(x->connection, 0, x->root,
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&request));
    xcb_flush(x->connection);
    m_frameAsked = true;
}

void TDesktopCentring::whenShown(QWidget& window)
{
    if (!m_frameAsked)
        return;
    m_frameAsked = false;
    const std::optional<XDisplay> x = xDisplay();
    if (!x)
        return;
    const auto id = xcb_window_t(window.winId());
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    std::optional<QMargins> frame = frameOf(*x, id);
    while (!frame && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollStep);
        frame = frameOf(*x, id);
    }
    centre(window, frame.value_or(QMargins()));
}
