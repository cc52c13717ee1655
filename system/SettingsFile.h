// The two settings and their way to and from vetrink.ini: read at the start, written when the
// settings dialog's OK changes them and once at the end, by the settings dialog or, at an exit()
// that destroys no form, by an exit handler.

#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>

// The program's two settings as the settings file holds them: section "Settings", "Lines" as an
// integer and "Case" as a boolean. The settings dialog keeps them while the program runs; this is
// only their way to and from the file, and the one save at the end of the program.
struct SettingsPair {
    std::int32_t lines = 10;
    bool upperCase = true;

    friend bool operator==(const SettingsPair&, const SettingsPair&) = default;
};

// Both keys under the settings file's read lock, so that another program's save in progress is
// waited for and never seen half-way: a missing file, section or key, or a value that is not an
// integer, gives that key's default (10, true). Never fails.
SettingsPair readSettings(const std::filesystem::path& path);

// Both keys under the settings file's write lock, "Lines" before "Case", with one change of the
// file: it reads as the old pair or the new, never one of each. Raises IoError "Unable to write
// to <full path>" when it cannot.
void writeSettings(const std::filesystem::path& path, const SettingsPair& settings);

// The save at the end of the program, made exactly once whichever way the program ends. Its owner
// (the settings dialog) makes it as it is destroyed. A program ended by exit() while the owner
// still lives (Qt's X11 plugin ends the program so when the display goes away) makes it in a
// handler run at exit, from the values it was last given alone: no widget may be touched then.
// A save that failed is not tried again. One at a time may be made at exit: the last one made.
// Before the end, a pair the user confirmed can be kept at once (keepConfirmed), so that an end
// that runs no code of the program's (SIGKILL, a compositor that takes the program down with it)
// loses nothing confirmed; the end's save is made all the same.
class FinalSettingsSave {
public:
    // `settings`: the pair as the file holds it now.
    FinalSettingsSave(const std::filesystem::path& path, const SettingsPair& settings);
    // A save still due is not made: the owner makes it (save) before it lets go.
    ~FinalSettingsSave();
    FinalSettingsSave(const FinalSettingsSave&) = delete;
    FinalSettingsSave& operator=(const FinalSettingsSave&) = delete;

    // The values a save at exit would write.
    void update(const SettingsPair& settings);
    // Writes `settings` now (writeSettings: under the lock, both keys with one change of the file,
    // on the disk before it returns) when they differ from the pair last read or written, and
    // makes them the values a save at exit would write. A failure shows nothing: the end's save
    // reports it, if it fails too.
    void keepConfirmed(const SettingsPair& settings);
    // Makes the save with `settings` if it is still due (IoError when it fails), and does nothing
    // after it was made, at exit too.
    void save(const SettingsPair& settings);
    bool isDue() const { return m_due.load(); }

    // What the handler at exit does: the save with the last values, an error going to the standard
    // error stream, as no box can be shown then.
    void saveAtExit();

private:
    std::filesystem::path m_path;
    SettingsPair m_settings;
    SettingsPair m_onDisk;
    std::atomic<bool> m_due{true};
};
