#include "platform/Application.h"

#include "platform/ErrorBox.h"
#include "platform/Pictures.h"

#include <QIcon>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setWindowIcon(pictureIcon(Picture::Program));
}

void TApplication::setTitle(const QString& title)
{
    setApplicationDisplayName(title);
}

QString TApplication::title() const
{
    return applicationDisplayName();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // Qt cannot carry an exception through its event loop, so this is the last place one can be
    // stopped; the event counts as not handled.
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
