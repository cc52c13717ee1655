// Reading and writing the settings pair, and the one save at the end of the program.

#include "system/SettingsFile.h"

#include "core/IoError.h"
#include "system/ErrorText.h"
#include "system/ProfileFile.h"
#include "system/ProgramPaths.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

const std::string kSection = "Settings";
const std::string kLinesKey = "Lines";
const std::string kCaseKey = "Case";
constexpr SettingsPair kDefaults;

// The save the handler at exit makes, if any.
std::atomic<FinalSettingsSave*> dueAtExit{nullptr};

extern "C" void onExit()
{
    if (FinalSettingsSave* save = dueAtExit.exchange(nullptr))
        save->saveAtExit();
}

// In the user's configuration folder the folders are made on the way out.
void writeMakingFolders(const std::filesystem::path& path, const SettingsPair& settings)
{
    if (settingsPlace() == SettingsPlace::UserConfiguration)
        makeFoldersFor(path);
    writeSettings(path, settings);
}

} // namespace

SettingsPair readSettings(const std::filesystem::path& path)
{
    const TIniFileLock lock(path, TIniFileLock::Mode::Read);
    const TIniFile ini(path);
    return {ini.ReadInteger(kSection, kLinesKey, kDefaults.lines),
        ini.ReadBool(kSection, kCaseKey, kDefaults.upperCase)};
}

void writeSettings(const std::filesystem::path& path, const SettingsPair& settings)
{
    // Under one lock: of two programs ending together, one pair wins whole.
    const TIniFileLock lock(path, TIniFileLock::Mode::Write);
    TIniFile ini(path);
    ini.WriteValues(kSection,
        {{kLinesKey, std::to_string(settings.lines)}, {kCaseKey, settings.upperCase ? "1" : "0"}});
}

FinalSettingsSave::FinalSettingsSave(
    const std::filesystem::path& path, const SettingsPair& settings)
    : m_path(path)
    , m_settings(settings)
    , m_onDisk(settings)
{
    static const bool registered = std::atexit(onExit) == 0;
    if (registered)
        dueAtExit.store(this);
}

FinalSettingsSave::~FinalSettingsSave()
{
    FinalSettingsSave* self = this;
    dueAtExit.compare_exchange_strong(self, nullptr);
}

void FinalSettingsSave::update(const SettingsPair& settings)
{
    m_settings = settings;
}

void FinalSettingsSave::keepConfirmed(const SettingsPair& settings)
{
    m_settings = settings;
    if (settings == m_onDisk || !m_due.load())
        return;
    try {
        writeMakingFolders(m_path, settings);
        m_onDisk = settings;
    } catch (const IoError&) {
        // The end's save writes the same pair again and shows its error, as it would have alone.
    }
}

void FinalSettingsSave::save(const SettingsPair& settings)
{
    m_settings = settings;
    // Taken before the write: a save that fails is not made again at exit.
    if (m_due.exchange(false))
        writeMakingFolders(m_path, m_settings);
}

void FinalSettingsSave::saveAtExit()
{
    try {
        save(m_settings);
    } catch (const std::exception& error) {
        // As the error box would show it.
        std::fprintf(stderr, "%s\n", errorText(error.what()).c_str());
        std::fflush(stderr);
    }
}
