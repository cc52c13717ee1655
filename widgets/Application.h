// The program's application object (TApplication): its title, the error box for an error no
// handler caught, the icon after the first frame, and the end of the desktop session.

#pragma once

#include <QApplication>
#include <QPointer>

class TerminationSignals;

// The program's application object: its title names the program in error boxes and on the task
// bar, and it is the last guard for an error that escapes an event handler unguarded, which it
// shows in the error box before the event loop goes on. It also ends the program when the desktop
// session ends it (see endOnTerminationSignals).
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // The title: error boxes take it as their caption (through the application display name).
    void setTitle(const QString& title);
    QString title() const;

    bool notify(QObject* receiver, QEvent* event) override;

    // The icon is drawn, and sent to the display with each window, once the first window has
    // been painted: before, it would come ahead of the first frame. Every window without an icon
    // of its own takes the application's, and the desktop shows it as soon as it is set.
    void setIconAfterFirstFrame();

    // From now on SIGTERM, SIGINT and SIGHUP end the program through endSession(), with the exit
    // code 0: what a session manager, `systemd --user` or a terminal asks for then is what the
    // close box of `mainWindow` does, so everything that happens at the end still happens. Further
    // signals while the program ends change nothing (TerminationSignals says when one still ends a
    // stuck program at once).
    void endOnTerminationSignals(QWidget* mainWindow);

    // Ends the program as the close box of the main window does, whatever is open then: modal
    // dialogs and message boxes are closed (their callers go on as if the user had closed them),
    // then the main window, and the event loop ends even if the window was never shown. From
    // here on no box is shown: nobody is left to answer one, and the display may be gone; the
    // text of an error box goes to the standard error stream instead. A second call does nothing.
    void endSession();
    bool isEnding() const { return m_ending; }

private:
    TerminationSignals* m_signals = nullptr;
    QPointer<QWidget> m_mainWindow;
    bool m_ending = false;
};
