#pragma once

#include "widgets/Fonts.h"

#include <functional>
#include <optional>

class TApplication;
class QWidget;

// The order of the program's start: the forms of the first frame are made in the forms' font,
// and what the first frame does not need (two dialogs, the sound device) waits until it is drawn.
// docs/performance.md tells why each step is where it is.
class TStartup {
public:
    TStartup() = default;
    TStartup(const TStartup&) = delete;
    TStartup& operator=(const TStartup&) = delete;

    // Makes the forms' font the application's until formsMade().
    void beginForms();
    // The forms are made: the application's font is its own again, and what comes after the
    // first frame of `mainWindow` is set up.
    void formsMade(TApplication& application, QWidget& mainWindow);

    // `makeForms` makes the forms that the first frame does not show, after it.
    static void putOffForms(std::function<void()> makeForms);

    // Once `mainWindow` has drawn its first frame, makes the forms put off and readies the
    // program's sound service, each once.
    static void readyForTheFirstKey(QWidget& mainWindow);

private:
    std::optional<TFormFontScope> m_formFont;
};

// Makes now, in the forms' font, the forms the start has put off, unless they are made already:
// for a command that shows one before the start has made them. Does nothing in a program (or a
// test) that put none off.
void makePutOffForms();
