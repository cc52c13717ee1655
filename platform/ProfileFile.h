#pragma once

#include <QString>

#include <cstdint>
#include <string>

// One profile (INI) file: named values in [sections], read and written one key at a time. It
// keeps every line it does not change byte for byte; it is not a general INI parser (no quoting,
// no escapes, no continuation lines).
//
// The file is bytes: names and values are taken and given as they stand in the file. Section and
// key names match without regard to ASCII letter case, and spaces and tabs around names and values
// are ignored on reading. A line whose first non-blank character is ';' or '#' is a comment. Only
// the first section of a name counts, and in it only the first key of a name.
//
// Every read opens the file anew and never fails: a missing or unreadable file, section or key
// gives the default. Every write rewrites the whole file safely (see WriteString) and raises
// IoError "Unable to write to <full path>" when it cannot.
//
// Line ends: a line ends at LF, and a CR right before the LF belongs to the line end. New lines
// take the line end of the file's first line, and CR LF in a file that has none yet, as profile
// files have always been written. A created file therefore reads "[Settings]\r\nLines=10\r\n..."
// byte for byte. A changed key keeps its line's place and its line end; a new key goes right after
// the last key line of its section (before blank lines and comments that follow it), or right
// after the section's header when it has no key; a new section goes at the end of the file.
class TIniFile {
public:
    // Opening reads nothing; a missing file is no error.
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return m_fileName; }

    std::string ReadString(
        const std::string& section, const std::string& key, const std::string& defaultValue) const;
    // The key's text by the integer rules; the default when it is missing or not an integer.
    std::int32_t ReadInteger(
        const std::string& section, const std::string& key, std::int32_t defaultValue) const;
    // The key read as an integer with the default 1 or 0; true when that integer is not 0.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    // Sets the key's value and rewrites the file: the new content goes to a temporary file beside
    // it, is flushed to the disk and renamed over the old file, which keeps its permissions (and
    // its owner, where the writer may set it). Where the directory takes no new file but the file
    // itself can be written, the file is rewritten in place, with the space reserved first, so a
    // full disk changes nothing. A symbolic link is written through, not replaced.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Signed decimal text: "-3", "10".
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
    // "1" for true, "0" for false.
    void WriteBool(const std::string& section, const std::string& key, bool value);

private:
    QString m_fileName;
};
