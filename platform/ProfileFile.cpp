#include "platform/ProfileFile.h"

#include "core/IoError.h"
#include "platform/IntegerRules.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A line of the file as it stands: its text and the line end behind it ("\n", "\r\n", or nothing
// for a last line without one).
struct Line {
    std::string text;
    std::string end;
};

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kNewFileLineEnd = "\r\n";

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

std::vector<Line> splitLines(const std::string& bytes)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto lf = bytes.find('\n', start);
        if (lf == std::string::npos) {
            lines.push_back({bytes.substr(start), {}});
            break;
        }
        std::size_t textEnd = lf;
        if (textEnd > start && bytes[textEnd - 1] == '\r')
            --textEnd;
        lines.push_back(
            {bytes.substr(start, textEnd - start), bytes.substr(textEnd, lf + 1 - textEnd)});
        start = lf + 1;
    }
    return lines;
}

std::string joinLines(const std::vector<Line>& lines)
{
    std::string bytes;
    for (const Line& line : lines)
        bytes += line.text + line.end;
    return bytes;
}

bool isComment(std::string_view text)
{
    const auto body = trimmed(text);
    return !body.empty() && (body.front() == ';' || body.front() == '#');
}

// The section name of a header line "[name]", if the line is one.
std::optional<std::string_view> sectionName(std::string_view text)
{
    const auto body = trimmed(text);
    if (body.empty() || body.front() != '[')
        return std::nullopt;
    const auto close = body.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trimmed(body.substr(1, close - 1));
}

struct KeyLine {
    std::string_view name;
    std::string_view value;
};

std::optional<KeyLine> keyLine(std::string_view text)
{
    if (isComment(text))
        return std::nullopt;
    const auto equals = text.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return KeyLine{trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1))};
}

// Where a section lies among the lines: its header, and the first line after its body.
struct SectionPlace {
    std::size_t header;
    std::size_t end;
};

std::optional<SectionPlace> findSection(const std::vector<Line>& lines, std::string_view section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i].text);
        if (!name || !sameName(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !sectionName(lines[end].text))
            ++end;
        return SectionPlace{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(
    const std::vector<Line>& lines, const SectionPlace& place, std::string_view key)
{
    for (std::size_t i = place.header + 1; i < place.end; ++i) {
        const auto entry = keyLine(lines[i].text);
        if (entry && sameName(entry->name, key))
            return i;
    }
    return std::nullopt;
}

std::string lineEndOf(const std::vector<Line>& lines)
{
    for (const Line& line : lines) {
        if (!line.end.empty())
            return line.end;
    }
    return std::string(kNewFileLineEnd);
}

// Inserts a line before position `at`. The line before it may have been the file's last line,
// without a line end: it gets one, or the two lines would run together.
void insertLine(
    std::vector<Line>& lines, std::size_t at, std::string text, const std::string& lineEnd)
{
    if (at > 0 && lines[at - 1].end.empty())
        lines[at - 1].end = lineEnd;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), {std::move(text), lineEnd});
}

void setValue(std::vector<Line>& lines, const std::string& section, const std::string& key,
    const std::string& value)
{
    const std::string lineEnd = lineEndOf(lines);
    std::string text = key + "=" + value;
    const auto place = findSection(lines, section);
    if (!place) {
        insertLine(lines, lines.size(), "[" + section + "]", lineEnd);
        insertLine(lines, lines.size(), std::move(text), lineEnd);
        return;
    }
    if (const auto found = findKey(lines, *place, key)) {
        lines[*found].text = std::move(text);
        return;
    }
    std::size_t at = place->header + 1;
    for (std::size_t i = place->header + 1; i < place->end; ++i) {
        if (keyLine(lines[i].text))
            at = i + 1;
    }
    insertLine(lines, at, std::move(text), lineEnd);
}

// ---- The file itself -------------------------------------------------------------------------

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports the error close gives: on some file systems the last write errors
    // only show here.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// The file's bytes, or the errno of the failure; ENOENT for a file that is not there.
struct FileBytes {
    std::string bytes;
    int error = 0;
};

FileBytes readFile(const std::string& path)
{
    FileBytes result;
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        result.error = errno;
        return result;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            result.error = errno;
            result.bytes.clear();
            break;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return result;
}

int writeAll(int fd, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        const ssize_t count = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
        offset += count;
    }
    return 0;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::string directoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

void syncDirectory(const std::string& directory)
{
    Descriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get()); // The rename is done; a failure here only weakens its durability.
}

// Writes the new content to a temporary file beside `path` and renames it over `path`. Returns 0 or
// the errno of the step that failed; the temporary file never outlives a failure.
int replaceFile(const std::string& path, std::string_view bytes, const struct stat* old)
{
    const std::string directory = directoryOf(path);
    std::string pattern = path + ".XXXXXX";
    Descriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd.valid())
        return errno;

    int error = writeAll(fd.get(), bytes, 0);
    if (error == 0) {
        if (old) {
            // Best effort for the owner: only a privileged writer may give the file back to it.
            if (old->st_uid != ::geteuid() || old->st_gid != ::getegid())
                (void)::fchown(fd.get(), old->st_uid, old->st_gid);
            if (::fchmod(fd.get(), old->st_mode & 07777) != 0)
                error = errno;
        } else if (::fchmod(fd.get(), 0666 & ~currentUmask()) != 0) {
            error = errno;
        }
    }
    if (error == 0 && ::fsync(fd.get()) != 0)
        error = errno;
    const int closeError = fd.close();
    if (error == 0)
        error = closeError;
    if (error == 0 && ::rename(pattern.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(pattern.c_str());
        return error;
    }
    syncDirectory(directory);
    return 0;
}

// Rewrites an existing file through its own descriptor, for a directory that takes no new file.
// The space for a longer content is reserved before the first byte changes, so a full disk leaves
// the old content whole; the file is cut to the new length only after the new bytes are on disk.
int rewriteInPlace(const std::string& path, std::string_view bytes)
{
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd.valid())
        return errno;
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0)
        return errno;
    const auto newSize = static_cast<off_t>(bytes.size());
    if (newSize > info.st_size) {
        if (const int error = ::posix_fallocate(fd.get(), info.st_size, newSize - info.st_size))
            return error;
    }
    if (const int error = writeAll(fd.get(), bytes, 0))
        return error;
    if (::fsync(fd.get()) != 0)
        return errno;
    if (newSize < info.st_size) {
        if (::ftruncate(fd.get(), newSize) != 0)
            return errno;
        if (::fsync(fd.get()) != 0)
            return errno;
    }
    return fd.close();
}

// The file that a write must change: the target of a symbolic link rather than the link.
std::string writeTarget(const std::string& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            return resolved;
    }
    return path;
}

} // namespace

TIniFile::TIniFile(const QString& fileName)
    : m_fileName(fileName)
{ }

std::string TIniFile::ReadString(
    const std::string& section, const std::string& key, const std::string& defaultValue) const
{
    const FileBytes file = readFile(QFile::encodeName(m_fileName).toStdString());
    if (file.error != 0)
        return defaultValue;
    const std::vector<Line> lines = splitLines(file.bytes);
    const auto place = findSection(lines, section);
    if (!place)
        return defaultValue;
    const auto found = findKey(lines, *place, key);
    if (!found)
        return defaultValue;
    return std::string(keyLine(lines[*found].text)->value);
}

std::int32_t TIniFile::ReadInteger(
    const std::string& section, const std::string& key, std::int32_t defaultValue) const
{
    return parseInteger(ReadString(section, key, {})).value_or(defaultValue);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(
    const std::string& section, const std::string& key, const std::string& value)
{
    const std::string path = writeTarget(QFile::encodeName(m_fileName).toStdString());
    const auto fail = [this](int code) {
        throw IoError(
            code, "Unable to write to " + QFileInfo(m_fileName).absoluteFilePath().toStdString());
    };

    FileBytes file = readFile(path);
    // A file that is there but cannot be read would lose its content to the rewrite.
    if (file.error != 0 && file.error != ENOENT)
        fail(file.error);
    const bool exists = file.error == 0;

    std::vector<Line> lines = splitLines(file.bytes);
    setValue(lines, section, key, value);
    const std::string bytes = joinLines(lines);

    struct stat old { };
    const bool haveOld = exists && ::stat(path.c_str(), &old) == 0;
    int error = replaceFile(path, bytes, haveOld ? &old : nullptr);
    if (error != 0 && exists)
        error = rewriteInPlace(path, bytes);
    if (error != 0)
        fail(error);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}
