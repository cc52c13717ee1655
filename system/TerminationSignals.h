// Ending the program cleanly on SIGTERM, SIGINT or SIGHUP: TerminationSignals turns them into a
// Qt signal on the user-interface thread.

#pragma once

#include <QObject>

#include <chrono>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP, which a session manager, `systemd --user` or a terminal send
// to end the program, into the Qt signal `received` on the user-interface thread. The signal
// handler does nothing but write the signal's number into a pipe; a socket notifier on the pipe's
// other end reports it from the event loop, so any loop (a modal dialog's too) hears it.
//
// A signal that comes while the program is already ending (a second Ctrl+C, a session manager
// that sends SIGTERM and SIGHUP together) is reported too but must not cut the end and its save
// short. The way out for a program that is truly stuck (no longer reaching its event loop, or a
// save that hangs): a further signal kGrace or more after the first ends the program at once with
// the system's default action, as if no handler were there. SIGKILL always does. arm() installs
// the handlers anew and starts counting from the next signal. One object at a time may exist.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Reports nothing from now on, but leaves the handlers in place: the object goes when the
    // program ends, and a signal that comes then must not cut the rest of the end short. The
    // grace still holds for a program stuck there.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // How long the end has from the first signal before a further one ends the program at once.
    static constexpr std::chrono::milliseconds kGrace{5000};

    void arm();

    // Makes the grace `grace` instead of kGrace, for the whole process.
    static void setGraceForTesting(std::chrono::milliseconds grace);

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
};
