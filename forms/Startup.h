#pragma once

// How the program starts, and what it puts off until the user sees the main window. main() makes
// a TStartup before anything else and takes these steps in this order; each holds to its rule.
//
// 1. The application object connects to its display.
// 2. The main window and the settings dialog, whose settings the first line is made with, are
//    made between beginForms() and formsMade() in the forms' font (a TFormFontScope), so that no
//    face is loaded that the forms do not draw; the boxes' font is fitted from the face's own
//    tables (fittedBoxFont). The results and About dialogs, which the first frame does not show,
//    are put off (putOffForms) until step 4, in the same font scope, or until a command of the
//    main window wants one sooner (makePutOffForms).
// 3. The event loop shows the main window centred on the desktop (TDesktopCentring): without a
//    window manager it is placed before it is made on the display, so that nothing waits on the
//    display before the first frame; under one that tells a window's frame before it maps it,
//    the frame is asked for as the showing begins and read at the end of the show event.
// 4. After the first frame, what the first key would otherwise wait for (readyForTheFirstKey):
//    the application's icon is drawn and sent with the windows, in the event loop's next round
//    (TApplication::setIconAfterFirstFrame); 150 ms later, so that on one processor the display
//    server puts the frame on the screen first, the forms put off in step 2 and the sound device
//    opened in the background (SoundService::prepare: ALSA's
//    library loaded, its whole configuration read and, on a desktop, the sound server's plugins
//    loaded).
//
// With VETRINK_TRACE_STARTUP set, the program prints at the first paint of the main window the
// time since main began and what each step took; set to "exit", it then ends as soon as that
// frame is sent, saving nothing, so that what the start took can be measured on its own.

#include "widgets/Fonts.h"

#include <QElapsedTimer>

#include <functional>
#include <optional>

class StartupTrace;
class TApplication;
class QWidget;

class TStartup {
public:
    // Starts the clock: make it before the application (step 1).
    TStartup();
    ~TStartup();
    TStartup(const TStartup&) = delete;
    TStartup& operator=(const TStartup&) = delete;

    // The application object has connected to its display.
    void applicationMade(TApplication& application);
    // Makes the forms' font the application's until formsMade() (step 2).
    void beginForms();
    // Ends a step of the start, for the trace.
    void mark(const char* step);
    // The forms are made: the application's font is its own again, what comes after the first
    // frame is set up (step 4), and the trace watches for the first paint of `mainWindow`.
    void formsMade(TApplication& application, QWidget& mainWindow);

    // `makeForms` makes the forms that the first frame does not show, after it (step 2).
    static void putOffForms(std::function<void()> makeForms);

    // Once `mainWindow` has drawn its first frame, makes the forms put off and readies the
    // program's sound service, each once.
    static void readyForTheFirstKey(QWidget& mainWindow);

private:
    QElapsedTimer m_clock;
    std::optional<TFormFontScope> m_formFont;
    StartupTrace* m_trace = nullptr;
};

// Makes now, in the forms' font, the forms the start has put off, unless they are made already:
// for a command that shows one before the start has made them. Does nothing in a program (or a
// test) that put none off.
void makePutOffForms();
