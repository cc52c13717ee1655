// The settings file: reading and writing keys of a profile (INI) file so that every other byte
// of the file survives a write, with the lock that keeps two programs from mixing their writes.

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The largest profile file read or written: a settings file is a few hundred bytes, and a larger
// one is not read whole into memory at every start. A file over it reads as missing (every key
// gives its default) and is never written, so that not a byte of it is lost.
inline constexpr std::size_t kMaxProfileFileSize = std::size_t(1) << 20;

// Keys of one section and the values to set them to, in the order they are set.
using ProfileValues = std::vector<std::pair<std::string, std::string>>;

// One profile (INI) file: named values in [sections], read and written one key at a time. It
// keeps every line it does not change byte for byte; it is not a general INI parser (no quoting,
// no escapes, no continuation lines).
//
// The file is bytes, and so is its name: names and values are taken and given as they stand in
// the file. Section and key names match without regard to ASCII letter case, and white space
// around names and values (spaces, tabs, VT, FF and the DOS end-of-file mark 0x1A) is ignored on
// reading, as the Windows profile functions ignore it. A line whose first non-blank character is
// ';' or '#' is a comment. Only the first section of a name counts, and in it only the first key of
// a name.
//
// Every read opens the file anew and never fails: a missing or unreadable file, one larger than
// kMaxProfileFileSize, a section or key gives the default. Every write rewrites the whole file
// safely (see WriteValues) and raises IoError "Unable to write to <full path>" when it cannot,
// when the file is one the user may not write (its permission bits as access(2) judges them: root
// may write a read-only file), or when the file is or would become larger than the bound.
// Reads and writes take no lock themselves; a TIniFileLock held around them keeps another
// program's reads and writes of the same file out.
//
// Line ends: a line ends at LF, at CR LF or at a CR alone, as the Windows profile functions read
// it, so "Case=0" followed by CR CR LF reads as 0 (and an empty line). New lines
// take the line end of the file's first line, and CR LF in a file that has none yet, as profile
// files have always been written. A created file therefore reads "[Settings]\r\nLines=10\r\n..."
// byte for byte. A changed key keeps its line's place and its line end; a new key goes right after
// the last key line of its section (before blank lines and comments that follow it), or right
// after the section's header when it has no key; a new section goes at the end of the file.
class TIniFile {
public:
    // Opening reads nothing; a missing file is no error.
    explicit TIniFile(const std::filesystem::path& fileName);

    std::string ReadString(
        const std::string& section, const std::string& key, const std::string& defaultValue) const;
    // The key's text by the integer rules; the default when it is missing or not an integer.
    std::int32_t ReadInteger(
        const std::string& section, const std::string& key, std::int32_t defaultValue) const;
    // The key read as an integer with the default 1 or 0; true when that integer is not 0.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    // Sets the keys of the section to their values with one change of the file: at every instant
    // it reads with all of the old values or all of the new. The new content goes to an unnamed
    // file in the same directory (or, where the file system has none, to "<name>.new-XXXXXX"), is
    // flushed to the disk, given a name and renamed over the old file. A replace must keep the
    // file's owner, group and mode; where the new file would not have them (the writer is not the
    // owner and may not give it away, or may not give it the file's group), or where the directory
    // takes no new file, the file itself is rewritten in place, so that it reads as the old or as
    // the new content at every instant: space is reserved first, so a full disk changes nothing,
    // and a shorter content is padded with blanks (a tab and spaces at the very end) before the
    // file is cut to its length. Such padding left by a writer killed before the cut is removed by
    // the next write, as is a named temporary file left by a writer killed before the rename. A
    // symbolic link is written through, not replaced, also one whose target is missing; a link that
    // someone else planted (one that belongs neither to the user, nor to its folder's owner, nor to
    // root) is neither read nor written through: it reads as missing, and a write raises the error.
    void WriteValues(const std::string& section, const ProfileValues& values);
    // WriteValues with one key.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Signed decimal text: "-3", "10".
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
    // "1" for true, "0" for false.
    void WriteBool(const std::string& section, const std::string& key, bool value);

private:
    std::filesystem::path m_fileName;
};

// Keeps other programs out of one profile file while it is read or written: an advisory lock
// (flock) on "<name>.lock" beside the file (the target of a symbolic link; none for a link that is
// not followed), or on the file itself where that lock file cannot be made. Readers share it; a
// writer holds it alone. A lock not had within `patience` is not waited for any longer: the caller
// then goes on without it.
class TIniFileLock {
public:
    enum class Mode { Read, Write };
    static constexpr std::chrono::milliseconds kPatience{1000};

    TIniFileLock(const std::filesystem::path& fileName, Mode mode,
        std::chrono::milliseconds patience = kPatience);
    ~TIniFileLock();
    TIniFileLock(const TIniFileLock&) = delete;
    TIniFileLock& operator=(const TIniFileLock&) = delete;

    // Whether the lock was had; false after waiting `patience` in vain, or with nothing to lock.
    bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

// Test hook: false makes writes use named temporary files, as on a file system without unnamed
// ones; true (the default) restores them.
void setUnnamedTemporaryFilesForTesting(bool allowed);

// The text layer beneath TIniFile, on the file's bytes, with its rules.

// The value of the key in the section, or none where the section or key is not there.
std::optional<std::string> profileValue(
    std::string_view bytes, std::string_view section, std::string_view key);
// The bytes with the key set to the value, every other line kept byte for byte.
std::string withProfileValue(
    std::string_view bytes, std::string_view section, std::string_view key, std::string_view value);
