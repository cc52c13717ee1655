// The standard error box for an error that escaped a handler, and guarded(), which shows it.

#pragma once

#include <exception>
#include <utility>

class QString;

// The standard error box for an error that escaped a handler: the application title as caption,
// the error icon, one OK button and the message with a full stop added where it lacks one. It is
// shown through MessageBox, so tests see it through that hook.

void showErrorBox(const std::exception& error);
void showErrorBox(const QString& message);
// Shown for anything thrown that is not a std::exception.
void showUnknownErrorBox();

// The message as the box shows it: a full stop is added when the last character's code is greater
// than that of the full stop.
QString errorBoxText(const QString& message);

// Runs `f`; whatever it throws ends it and is shown in the error box. Returns whether `f` ran to
// its end.
template <class F> bool guarded(F&& f)
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& error) {
        showErrorBox(error);
    } catch (...) {
        showUnknownErrorBox();
    }
    return false;
}
