// The application object: its title, the last guard for escaped errors, the session's end.

#include "widgets/Application.h"

#include "system/TerminationSignals.h"
#include "widgets/CursorBlink.h"
#include "widgets/ErrorBox.h"
#include "widgets/FirstEvent.h"
#include "widgets/MessageBox.h"
#include "widgets/Pictures.h"

#include <QEvent>
#include <QIcon>
#include <QSessionManager>
#include <QWidget>

#include <cstdio>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // A focused edit box left alone stops blinking, so the idle program does not wake.
    new CursorBlinkTimeout(this);
#ifndef QT_NO_SESSIONMANAGER
    // The X session manager's requests at log-out are answered at once and show nothing: there is
    // no unsaved work to ask about (the settings are written when the program ends, which the
    // session's end brings about), and no state to restore. A restart would not come back into
    // the folder the word list was found in, so none is asked for.
    const auto answer
        = [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); };
    connect(this, &QGuiApplication::commitDataRequest, this, answer, Qt::DirectConnection);
    connect(this, &QGuiApplication::saveStateRequest, this, answer, Qt::DirectConnection);
#endif
}

// The handlers go while the event dispatcher that watches their pipe is still there.
TApplication::~TApplication()
{
    delete m_signals;
}

// The title is kept as the application name, which the display name falls back to. Setting the
// display name itself would make Qt append it to every window caption on X11 ("Výsledky —
// Vetrink").
void TApplication::setTitle(const QString& title)
{
    setApplicationName(title);
}

QString TApplication::title() const
{
    return applicationName();
}

void TApplication::setIconAfterFirstFrame()
{
    afterFirstEvent(
        *this, QEvent::Paint, [](const QWidget&) { return true; },
        [] { QApplication::setWindowIcon(programWindowIcon()); });
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // Qt cannot carry an exception through its event loop, so this is the last place one can be
    // stopped; the event counts as not handled.
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void TApplication::endOnTerminationSignals(QWidget* mainWindow)
{
    m_mainWindow = mainWindow;
    m_ending = false;
    if (!m_signals) {
        m_signals = new TerminationSignals(this);
        connect(m_signals, &TerminationSignals::received, this, [this] { endSession(); });
    } else {
        m_signals->arm();
    }
}

void TApplication::endSession()
{
    // A further signal while the end is under way changes nothing: the end goes on as begun.
    if (m_ending)
        return;
    m_ending = true;
    MessageBox::setHook([](const MessageBox::Request& request) {
        std::fprintf(stderr, "%s\n", request.text.toLocal8Bit().constData());
        std::fflush(stderr);
        return request.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::No
                                                             : MessageBox::Answer::Ok;
    });
    // An open menu first, then the modal windows from the top down: each one's nested event loop
    // ends when the handler that opened it gets control back.
    while (QWidget* popup = activePopupWidget()) {
        popup->close();
        if (popup == activePopupWidget())
            break;
    }
    while (QWidget* modal = activeModalWidget()) {
        modal->close();
        if (modal == activeModalWidget())
            modal->hide();
        if (modal == activeModalWidget())
            break;
    }
    if (m_mainWindow)
        m_mainWindow->close();
    // Closing the main window ends the event loop by itself once it was shown; before that (a
    // signal at start-up) the loop is ended here.
    exit(0);
}
