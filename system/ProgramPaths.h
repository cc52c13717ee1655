// Where the program's own files lie: its directory, and the settings file vetrink.ini beside it.

#pragma once

class QString;

// Where the program finds the files that belong to the program itself rather than to the
// working directory: the settings file lies beside the program file.

// The directory that holds the running program file, symbolic links resolved, with a trailing '/'.
QString programDirectory();

// Makes programDirectory() return `directory` (a '/' is added when missing); an empty string
// restores the real directory.
void setProgramDirectoryForTesting(const QString& directory);

// programDirectory() followed by "vetrink.ini".
QString settingsFilePath();
