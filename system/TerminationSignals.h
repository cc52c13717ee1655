// Ending the program cleanly on SIGTERM, SIGINT or SIGHUP: TerminationSignals turns them into a
// Qt signal on the user-interface thread.

#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP, which a session manager, `systemd --user` or a terminal send
// to end the program, into the Qt signal `received` on the user-interface thread. The signal
// handler does nothing but write the signal's number into a pipe; a socket notifier on the pipe's
// other end reports it from the event loop, so any loop (a modal dialog's too) hears it.
//
// Each handler is installed for one delivery: a second signal of the same kind finds the system's
// default again and ends the program at once, for a program that can no longer reach its event
// loop. arm() installs the handlers anew. One object at a time may exist.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Restores the handlers that were there before.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    void arm();

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
};
