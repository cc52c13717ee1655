// Handing an address to xdg-open, and the hook through which tests catch it instead.

#include "system/AddressOpener.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>

namespace {

std::function<void(const std::string&)>& testOpener()
{
    static std::function<void(const std::string&)> instance;
    return instance;
}

} // namespace

void openAddress(const std::string& address)
{
    if (address.starts_with('-'))
        return;
    if (testOpener()) {
        testOpener()(address);
        return;
    }
    // The outcome is deliberately dropped: a missing xdg-open is as silent as a failing handler.
    QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(address)});
}

void setOpenerForTesting(std::function<void(const std::string&)> opener)
{
    testOpener() = std::move(opener);
}
