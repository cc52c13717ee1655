// Where the program's own files lie: its directory, and the settings file vetrink.ini beside it
// (or, in a build for a system-wide install, in each user's configuration folder).

#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Where the program finds the files that belong to the program itself rather than to the
// working directory. The settings file lies beside the program file; a build configured with
// VETRINK_USER_SETTINGS, for a system-wide install whose folder only root may write, keeps it in
// each user's configuration folder instead (userSettingsFilePath). Paths are the bytes the system
// gives, whatever they are: a folder name that is not UTF-8 works as any other.

// The directory that holds the running program file, symbolic links resolved, with a trailing '/';
// empty where it cannot be found (no /proc, and a program Qt cannot find either).
std::filesystem::path programDirectory();

// Makes programDirectory() return `directory` (a '/' is added when missing); an empty path
// restores the real directory. A test that sets it and no place (below) finds the settings file
// beside it in every build.
void setProgramDirectoryForTesting(const std::filesystem::path& directory);

// Where the settings file lies: beside the program, or in the user's configuration folder.
enum class SettingsPlace { BesideProgram, UserConfiguration };

// The place this build chose (UserConfiguration in a VETRINK_USER_SETTINGS build), or the one a
// test set.
SettingsPlace settingsPlace();

// Makes settingsPlace() return `place`; none restores the build's choice.
void setSettingsPlaceForTesting(std::optional<SettingsPlace> place);

// The settings file of the user under the XDG base directories: "<XDG_CONFIG_HOME>/vetrink/
// vetrink.ini" when `xdgConfigHome` is an absolute path, else "<home>/.config/vetrink/
// vetrink.ini" (the XDG base directories ignore a relative XDG_CONFIG_HOME). Empty when `home` is
// not absolute either.
std::filesystem::path userSettingsFilePath(
    const std::string& xdgConfigHome, const std::string& home);

// The settings file of this run: beside the program, programDirectory() followed by
// "vetrink.ini"; in the user's configuration folder, userSettingsFilePath() of the environment
// ($XDG_CONFIG_HOME, and $HOME or else the home folder the password database names).
std::filesystem::path settingsFilePath();

// Makes the folders of `filePath` that are missing, each with mode 0700 as the XDG base
// directories ask. Failing is no error here: the write that follows reports it.
void makeFoldersFor(const std::filesystem::path& filePath);
