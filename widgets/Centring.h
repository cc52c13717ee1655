#pragma once

class QWidget;

// Centres a top-level window on the desktop as it is shown: the window as the user sees it, its
// frame included, where a window manager frames it, and the window itself where none does. A
// window manager that frames windows tells the frame's size only once it has a window to frame;
// on X one that supports _NET_REQUEST_FRAME_EXTENTS tells it for a window not yet shown, and the
// window is then placed before it is mapped, so that it never moves once it is seen.
//
// Two steps around the showing: the question goes out as the showing begins and the answer is
// read as late as can be, at the end of the show event, so that the window manager answers while
// the window polishes itself and runs its show event. Where nothing will frame the window, it is
// placed before Qt makes it on the display, which costs one look at the root window.
class TDesktopCentring {
public:
    // Made with the window, before it is shown.
    TDesktopCentring();

    // From the window's setVisible(true), before the base class's.
    void beforeShow(QWidget& window);
    // At the end of the window's show event, which comes before Qt maps it.
    void whenShown(QWidget& window);

private:
    bool m_frameAsked = false;
};
