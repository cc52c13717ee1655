// Finding the running program's directory, through /proc/self/exe before the application exists,
// and the settings file's place beside it or in the user's configuration folder.

#include "system/ProgramPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Paths are worked out anew at every call, so a changed override or environment variable takes
// effect at the next one. A test override, kept in a function-local static, is asked first; then
// comes the build's choice or the running program's own location. settingsPlace() picks the
// location, settingsFilePath() turns it into a path, and makeSettingsFolder() makes the folders
// for that same path.
QString& directoryForTesting()
{
    static QString directory;
    return directory;
}

std::optional<SettingsPlace>& placeForTesting()
{
    static std::optional<SettingsPlace> place;
    return place;
}

QString withTrailingSlash(QString directory)
{
    if (!directory.endsWith(u'/'))
        directory += u'/';
    return directory;
}

QString environment(const char* name)
{
    return QFile::decodeName(qgetenv(name));
}

// $HOME, or the password database's home folder when $HOME is unset or not absolute.
QString homeFolder()
{
    const QString home = environment("HOME");
    if (home.startsWith(u'/'))
        return home;
    // The entry lies in storage the C library owns and may reuse, so its text is converted at once
    // and nothing is freed.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return QFile::decodeName(entry->pw_dir);
    return home;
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
    // The canonical path is empty when the file no longer exists, as after the program file was
    // deleted while running; the unresolved path then gives the directory.
    return withTrailingSlash(QFileInfo(resolved.isEmpty() ? program : resolved).absolutePath());
}

void setProgramDirectoryForTesting(const QString& directory)
{
    // Empty must stay empty, since that marks "no override"; withTrailingSlash() would turn it
    // into "/".
    directoryForTesting() = directory.isEmpty() ? QString() : withTrailingSlash(directory);
}

SettingsPlace settingsPlace()
{
    if (placeForTesting())
        return *placeForTesting();
    if (!directoryForTesting().isEmpty())
        return SettingsPlace::BesideProgram;
#ifdef VETRINK_USER_SETTINGS
    return SettingsPlace::UserConfiguration;
#else
    return SettingsPlace::BesideProgram;
#endif
}

void setSettingsPlaceForTesting(std::optional<SettingsPlace> place)
{
    placeForTesting() = place;
}

QString userSettingsFilePath(const QString& xdgConfigHome, const QString& home)
{
    QString folder;
    if (xdgConfigHome.startsWith(u'/'))
        folder = xdgConfigHome;
    else if (home.startsWith(u'/'))
        folder = withTrailingSlash(home) + QStringLiteral(".config");
    else
        return {};
    return withTrailingSlash(folder) + QStringLiteral("vetrink/vetrink.ini");
}

QString settingsFilePath()
{
    if (settingsPlace() == SettingsPlace::UserConfiguration)
        return userSettingsFilePath(environment("XDG_CONFIG_HOME"), homeFolder());
    return programDirectory() + QStringLiteral("vetrink.ini");
}

void makeSettingsFolder()
{
    if (settingsPlace() == SettingsPlace::UserConfiguration)
        makeFoldersFor(settingsFilePath());
}

void makeFoldersFor(const QString& filePath)
{
    const QString folder = QFileInfo(filePath).path();
    const QByteArray path = QFile::encodeName(folder);
    struct stat status { };
    if (folder.isEmpty() || ::stat(path.constData(), &status) == 0)
        return;
    // Parents come first, as mkdir makes one level only. With /home/u present and .config missing,
    // "/home/u/.config/vetrink/vetrink.ini" recurses until it finds /home/u, then makes .config
    // and, on the way back, vetrink.
    makeFoldersFor(folder);
    (void)::mkdir(path.constData(), 0700);
}
