#include "platform/Application.h"

#include "platform/ErrorBox.h"
#include "platform/Pictures.h"

#include <QIcon>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setWindowIcon(pictureIcon(Picture::Program));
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

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // Qt cannot carry an exception through its event loop, so this is the last place one can be
    // stopped; the event counts as not handled.
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
