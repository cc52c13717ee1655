// Finding the running program's directory through /proc/self/exe, and the settings file's place
// beside it or in the user's configuration folder.

#include "system/ProgramPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path& directoryForTesting()
{
    static fs::path directory;
    return directory;
}

std::optional<SettingsPlace>& placeForTesting()
{
    static std::optional<SettingsPlace> place;
    return place;
}

std::string withTrailingSlash(std::string directory)
{
    if (!directory.ends_with('/'))
        directory += '/';
    return directory;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// $HOME, or the password database's home folder when $HOME is unset or not absolute.
std::string homeFolder()
{
    const std::string home = environment("HOME");
    if (home.starts_with('/'))
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return home;
}

} // namespace

fs::path programDirectory()
{
    if (!directoryForTesting().empty())
        return directoryForTesting();
    // The kernel's link names the program file with its links resolved, as the bytes of its path.
    // Without /proc, Qt's search for the program along PATH serves, for names that are UTF-8.
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (program.empty() && QCoreApplication::instance())
        program = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    if (program.empty())
        return {};
    return withTrailingSlash(program.parent_path().native());
}

void setProgramDirectoryForTesting(const fs::path& directory)
{
    directoryForTesting()
        = directory.empty() ? fs::path() : fs::path(withTrailingSlash(directory.native()));
}

SettingsPlace settingsPlace()
{
    if (placeForTesting())
        return *placeForTesting();
    if (!directoryForTesting().empty())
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

// Not QStandardPaths::writableLocation(GenericConfigLocation): Qt's file names are UTF-8 text, so
// a home or configuration folder whose name is not valid UTF-8 (a Latin-1 "café") would come back
// changed and the file would be looked for elsewhere; these are the XDG rules on the bytes.
fs::path userSettingsFilePath(const std::string& xdgConfigHome, const std::string& home)
{
    std::string folder;
    if (xdgConfigHome.starts_with('/'))
        folder = xdgConfigHome;
    else if (home.starts_with('/'))
        folder = withTrailingSlash(home) + ".config";
    else
        return {};
    return withTrailingSlash(folder) + "vetrink/vetrink.ini";
}

fs::path settingsFilePath()
{
    if (settingsPlace() == SettingsPlace::UserConfiguration)
        return userSettingsFilePath(environment("XDG_CONFIG_HOME"), homeFolder());
    const fs::path directory = programDirectory();
    return directory.empty() ? fs::path() : fs::path(directory.native() + "vetrink.ini");
}

void makeFoldersFor(const fs::path& filePath)
{
    const fs::path folder = filePath.parent_path();
    struct stat status { };
    if (folder.empty() || folder == filePath || ::stat(folder.c_str(), &status) == 0)
        return;
    makeFoldersFor(folder);
    (void)::mkdir(folder.c_str(), 0700);
}
