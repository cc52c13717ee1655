// Handing an address to the desktop's default handler through QDesktopServices.

#include "components/AddressOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

void openAddress(const std::string& address)
{
    // The address is the link's text as it was written, not yet escaped: read tolerantly, it is
    // handed on escaped as a URL must be.
    const QUrl url(QString::fromStdString(address), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    // The outcome is deliberately dropped: a missing handler is as silent as a failing one.
    (void)QDesktopServices::openUrl(url);
}
