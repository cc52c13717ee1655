// The text cursor stops blinking ten seconds after the last key, so that the idle program sleeps.

#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// Stops the text cursor's blinking once no key has come for a while, as desktops with a
// cursor-blink timeout do, and starts it again with the next key, so that a program left alone
// with a focused edit box stops waking up. The blinking itself is Qt's: it is stopped by giving
// the application a cursor flash time of 0 and started again with the flash time it had.
class CursorBlinkTimeout : public QObject {
public:
    static constexpr std::chrono::milliseconds kTimeout{10000};

    // Watches the keys of the whole application; the timeout starts at once.
    explicit CursorBlinkTimeout(QObject* parent, std::chrono::milliseconds timeout = kTimeout);
    ~CursorBlinkTimeout() override;

    bool isBlinking() const { return !m_stopped; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopBlinking();

    QTimer m_timeout;
    int m_flashTime = 0; // the flash time to give back, while stopped
    bool m_stopped = false;
};
