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

// One profile (INI) file: named values in [sections], read and written one key at a time, on the
// file's bytes, keeping every line it does not change byte for byte (docs/settings-file.md gives
// its rules: names, blanks, line ends as the Windows profile functions read them, links). Reads
// never fail and give the default; writes raise IoError "Unable to write to <full path>". Neither
// takes a lock: a TIniFileLock held around them does.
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
    // it reads with all of the old values or all of the new, and its owner, group and mode stay.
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
