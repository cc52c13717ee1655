// Finding the running program's directory, through /proc/self/exe before the application exists.

#include "system/ProgramPaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

namespace {

QString& directoryForTesting()
{
    static QString directory;
    return directory;
}

QString withTrailingSlash(QString directory)
{
    if (!directory.endsWith(u'/'))
        directory += u'/';
    return directory;
}

} // namespace

QString programDirectory()
{
    if (!directoryForTesting().isEmpty())
        return directoryForTesting();
    // Before the application object exists, the kernel's link to the running program serves.
    const QString program = QCoreApplication::instance()
        ? QCoreApplication::applicationFilePath()
        : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QFileInfo info(program);
    const QString resolved = info.canonicalFilePath();
    return withTrailingSlash(QFileInfo(resolved.isEmpty() ? program : resolved).absolutePath());
}

void setProgramDirectoryForTesting(const QString& directory)
{
    directoryForTesting() = directory.isEmpty() ? QString() : withTrailingSlash(directory);
}

QString settingsFilePath()
{
    return programDirectory() + QStringLiteral("vetrink.ini");
}
