// Putting work off until the first event of a kind, such as the first frame or the first key.

#pragma once

#include <QEvent>

#include <functional>

class QObject;
class QWidget;

// Runs `then` once, in the event loop's round after the first event of `type` that a widget of
// the application gets and `accepts` takes, so that what the event began (a frame drawn, a key
// handled) is done first. For work put off from the program's start until it is wanted. The watch
// belongs to `owner` and goes with it, or once `then` has run.
void afterFirstEvent(QObject& owner, QEvent::Type type, std::function<bool(const QWidget&)> accepts,
    std::function<void()> then);
