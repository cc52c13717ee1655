// Stopping and restarting the cursor's blinking through the application's cursor flash time.

#include "widgets/CursorBlink.h"

#include <QApplication>
#include <QEvent>
#include <QStyleHints>

CursorBlinkTimeout::CursorBlinkTimeout(QObject* parent, std::chrono::milliseconds timeout)
    : QObject(parent)
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeout);
    connect(&m_timeout, &QTimer::timeout, this, &CursorBlinkTimeout::stopBlinking);
    m_timeout.start();
    QCoreApplication::instance()->installEventFilter(this);
}

CursorBlinkTimeout::~CursorBlinkTimeout()
{
    if (m_stopped)
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

bool CursorBlinkTimeout::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the application passes here: only the type is looked at.
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::InputMethod) {
        if (m_stopped) {
            m_stopped = false;
            QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
        }
        m_timeout.start();
    }
    return QObject::eventFilter(watched, event);
}

void CursorBlinkTimeout::stopBlinking()
{
    QStyleHints* hints = QGuiApplication::styleHints();
    m_flashTime = hints->cursorFlashTime();
    if (m_flashTime == 0)
        return;
    m_stopped = true;
    hints->setCursorFlashTime(0);
}
