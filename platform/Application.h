#pragma once

#include <QApplication>

// The program's application object: its title names the program in error boxes and on the task
// bar, and it is the last guard for an error that escapes an event handler unguarded, which it
// shows in the error box before the event loop goes on.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    // The title: error boxes take it as their caption (through the application display name).
    void setTitle(const QString& title);
    QString title() const;

    bool notify(QObject* receiver, QEvent* event) override;
};
