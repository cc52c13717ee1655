// The profile file's text rules, its safe rewrite (written aside and renamed, or in place) and
// the lock file beside it.

#include "system/ProfileFile.h"

#include "core/IoError.h"
#include "core/RegularFile.h"
#include "system/IntegerRules.h"
#include "system/WriteAll.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A line of the file as it stands: its text and the line end behind it ("\n", "\r\n", "\r", or
// nothing for a last line without one).
struct Line {
    std::string text;
    std::string end;
};

// What reading ignores around names and values, as the Windows profile functions ignore it: the
// white space of the C locale and the DOS end-of-file mark (0x1A).
constexpr std::string_view kBlanks = " \t\v\f\x1A";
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

// A line ends at LF, at CR LF or at a CR alone, as the Windows profile functions read a file: so
// "Case=0" followed by CR CR LF is the line "Case=0" and an empty line.
std::vector<Line> splitLines(std::string_view bytes)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back({std::string(bytes.substr(start)), {}});
            break;
        }
        const std::size_t endLength = bytes.substr(end, 2) == std::string_view("\r\n") ? 2 : 1;
        lines.push_back({std::string(bytes.substr(start, end - start)),
            std::string(bytes.substr(end, endLength))});
        start = end + endLength;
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
// without a line end: it gets one, or the two lines would run together. A CR alone in front of
// an empty line that ends in LF would make one CR LF with it, and that line would be gone.
void insertLine(
    std::vector<Line>& lines, std::size_t at, std::string text, const std::string& lineEnd)
{
    if (at > 0 && lines[at - 1].end.empty())
        lines[at - 1].end = lineEnd;
    const bool joinsTheNext
        = lineEnd == "\r" && at < lines.size() && lines[at].text.empty() && lines[at].end == "\n";
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
        {std::move(text), joinsTheNext ? std::string(kNewFileLineEnd) : lineEnd});
}

void setValue(std::vector<Line>& lines, std::string_view section, std::string_view key,
    std::string_view value)
{
    const std::string lineEnd = lineEndOf(lines);
    std::string text;
    text.append(key).append("=").append(value);
    const auto place = findSection(lines, section);
    if (!place) {
        std::string header;
        header.append("[").append(section).append("]");
        insertLine(lines, lines.size(), std::move(header), lineEnd);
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
    explicit Descriptor(int fd = -1)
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
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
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

// Opens without waiting for a writer (a FIFO in the file's place must not hang the program) and
// keeps only a regular file; anything else gives -1 with errno set.
int openRegular(const char* path, int flags, mode_t mode = 0)
{
    struct stat status { };
    return openRegularFile(path, flags, mode, status);
}

// The file's bytes, or the errno of the failure; ENOENT for a file that is not there.
struct FileBytes {
    std::string bytes;
    int error = 0;
};

// A file larger than kMaxProfileFileSize gives EFBIG, also one that grows past it while it is read.
// `path` is where reachedFile() led: a link put in its place since is not followed (ELOOP).
FileBytes readFile(const std::string& path)
{
    FileBytes result;
    struct stat status { };
    Descriptor fd(openRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW, 0, status));
    if (!fd.valid()) {
        result.error = errno;
        return result;
    }
    if (static_cast<std::uintmax_t>(status.st_size) > kMaxProfileFileSize) {
        result.error = EFBIG;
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
        if (result.bytes.size() > kMaxProfileFileSize) {
            result.error = EFBIG;
            result.bytes.clear();
            break;
        }
    }
    return result;
}

// The process's file mode creation mask, read from /proc without changing it: umask() can only be
// read by setting it, which other threads would see in between.
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 022; // No /proc: the usual mask.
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

std::string baseNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void syncDirectory(const std::string& directory)
{
    Descriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get()); // The rename is done; a failure here only weakens its durability.
}

bool unnamedTemporaryFiles = true;

// A temporary file is named "<name>.new-" and six letters or digits, the pattern mkostemp fills.
constexpr std::string_view kTemporaryMark = ".new-";
constexpr std::size_t kTemporaryLetters = 6;
constexpr std::string_view kTemporaryAlphabet
    = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isTemporaryOf(std::string_view entry, std::string_view baseName)
{
    if (entry.size() != baseName.size() + kTemporaryMark.size() + kTemporaryLetters
        || entry.substr(0, baseName.size()) != baseName
        || entry.substr(baseName.size(), kTemporaryMark.size()) != kTemporaryMark)
        return false;
    return entry.substr(baseName.size() + kTemporaryMark.size())
               .find_first_not_of(kTemporaryAlphabet)
        == std::string_view::npos;
}

std::string temporaryName(const std::string& path)
{
    std::random_device random;
    std::string name = path + std::string(kTemporaryMark);
    for (std::size_t i = 0; i < kTemporaryLetters; ++i)
        name += kTemporaryAlphabet[random() % kTemporaryAlphabet.size()];
    return name;
}

// Removes the temporary files that writers of `path` left behind when they were killed. A writer
// holds a lock on its temporary file from before the file has a name until it has been renamed,
// so a temporary file whose lock can be had has no writer any more.
void removeStrayTemporaries(const std::string& path)
{
    const std::string directory = directoryOf(path);
    if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return; // Nothing could be removed, and nothing could have been left here.
    Descriptor directoryFd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directoryFd.valid())
        return;
    const int listingFd = ::dup(directoryFd.get());
    DIR* listing = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
    if (!listing) {
        if (listingFd >= 0)
            ::close(listingFd);
        return;
    }
    const std::string baseName = baseNameOf(path);
    std::vector<std::string> strays;
    while (const dirent* entry = ::readdir(listing)) {
        if (isTemporaryOf(entry->d_name, baseName))
            strays.emplace_back(entry->d_name);
    }
    ::closedir(listing);

    for (const std::string& name : strays) {
        Descriptor fd(::openat(
            directoryFd.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened { };
        struct stat named { };
        if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)
            || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // The name may have been renamed into place meanwhile; only the file locked goes.
        if (::fstatat(directoryFd.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            ::unlinkat(directoryFd.get(), name.c_str(), 0);
    }
}

// A temporary file in the directory of `path`, locked for as long as it is open. It is unnamed
// where the file system allows; name() then makes it visible under a temporary name.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& path)
        : m_path(path)
    { }
    ~TemporaryFile()
    {
        if (!m_name.empty())
            ::unlink(m_name.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // 0 or the errno of the failure.
    int open(bool unnamed)
    {
        if (unnamed)
            m_fd.reset(::open(directoryOf(m_path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        else
            errno = EOPNOTSUPP;
        if (!m_fd.valid()) {
            // EISDIR and EOPNOTSUPP: a kernel or file system without unnamed files.
            if (errno != EISDIR && errno != EOPNOTSUPP && errno != EINVAL)
                return errno;
            std::string pattern = m_path + std::string(kTemporaryMark) + "XXXXXX";
            m_fd.reset(::mkostemp(pattern.data(), O_CLOEXEC));
            if (!m_fd.valid())
                return errno;
            m_name = std::move(pattern);
        }
        // Nobody else can hold it yet; it is taken at once.
        if (::flock(m_fd.get(), LOCK_EX) != 0)
            return errno;
        return 0;
    }

    int get() const { return m_fd.get(); }

    // Gives an unnamed file its temporary name; 0 or the errno of the failure.
    int name()
    {
        if (!m_name.empty())
            return 0;
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd.get());
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::string name = temporaryName(m_path);
            int result
                = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
            if (result != 0 && errno == ENOENT) // No /proc: a privileged writer may link directly.
                result = ::linkat(m_fd.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
            if (result == 0) {
                m_name = std::move(name);
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    // Renames the named file over `path`; the lock stays until the descriptor is closed.
    int renameIntoPlace()
    {
        if (::rename(m_name.c_str(), m_path.c_str()) != 0)
            return errno;
        m_name.clear();
        return 0;
    }

    int close() { return m_fd.close(); }

private:
    std::string m_path;
    std::string m_name;
    Descriptor m_fd;
};

// Gives the new file the old one's owner, group and mode, or says that it cannot have them:
// EPERM then, and the caller rewrites the old file in place instead. Only a privileged writer may
// give a file to another owner, and an owner only to a group it belongs to; a file made in a
// set-group-ID directory takes the directory's group, and the kernel drops the set-group-ID bit
// of a file whose group its writer is not in. What the new file has is what counts.
int takeOwnerGroupAndMode(int fd, const struct stat& old)
{
    struct stat made { };
    if (::fstat(fd, &made) != 0)
        return errno;
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            return errno;
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        return errno;
    if (::fstat(fd, &made) != 0)
        return errno;
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid
        || (made.st_mode & 07777) != (old.st_mode & 07777))
        return EPERM;
    return 0;
}

// Writes the new content to a temporary file beside `path` and renames it over `path`. Returns 0 or
// the errno of the step that failed; a temporary file never outlives a failure. An unnamed file
// that cannot be given a name (no /proc, and no privilege to link it otherwise) is given up for a
// named one.
int replaceFile(const std::string& path, std::string_view bytes, const struct stat* old,
    bool unnamed = unnamedTemporaryFiles)
{
    TemporaryFile temporary(path);
    int error = temporary.open(unnamed);
    if (error == 0)
        error = writeAll(temporary.get(), bytes);
    if (error == 0) {
        if (old) {
            error = takeOwnerGroupAndMode(temporary.get(), *old);
        } else if (::fchmod(temporary.get(), 0666 & ~currentUmask()) != 0) {
            error = errno;
        }
    }
    if (error == 0 && ::fsync(temporary.get()) != 0)
        error = errno;
    if (error == 0 && (error = temporary.name()) != 0 && unnamed)
        return replaceFile(path, bytes, old, false);
    if (error == 0)
        error = temporary.renameIntoPlace();
    if (error != 0)
        return error;
    syncDirectory(directoryOf(path));
    // The content is on disk and in place; only now may the lock on the temporary file go.
    (void)temporary.close();
    return 0;
}

// What makes a content `length` bytes longer without changing how it reads, so that an in-place
// rewrite never shows a file shorter than its content: a tab and then spaces at the very end,
// behind the last line end or on a last line without one. Reading ignores blanks at the end of a
// line, and a line of blanks alone. Hand-edited files do not end so, so the next write knows it
// for padding left by a writer killed before the cut, and drops it.
std::string padding(std::size_t length)
{
    std::string pad(length, ' ');
    if (length > 0)
        pad.front() = '\t';
    return pad;
}

std::string_view withoutPadding(std::string_view bytes)
{
    const auto tab = bytes.find_last_not_of(' ');
    if (tab == std::string_view::npos || bytes[tab] != '\t')
        return bytes;
    return bytes.substr(0, tab);
}

// Rewrites an existing file through its own descriptor, for a directory that takes no new file
// and for a file that a replace would not keep as it is (its owner, group or mode).
// At every instant the file reads as the old or as the new content: the space for a longer
// content is reserved first (without changing the file's length), the new content goes in with
// one write, padded to the old length when it is shorter, and only then is the file cut. A write
// that fails half-way puts the old bytes back.
int rewriteInPlace(const std::string& path, std::string_view before, std::string_view after)
{
    struct stat info { };
    Descriptor fd(openRegularFile(path.c_str(), O_WRONLY | O_NOFOLLOW, 0, info));
    if (!fd.valid())
        return errno;
    const auto oldSize = static_cast<std::size_t>(info.st_size);
    const auto newSize = after.size();
    if (newSize > oldSize
        && ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(newSize)) != 0
        && errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;

    std::string padded(after);
    if (newSize < oldSize)
        padded += padding(oldSize - newSize);
    if (const int error = writeAll(fd.get(), padded)) {
        if (::lseek(fd.get(), 0, SEEK_SET) == 0)
            (void)writeAll(fd.get(), before);
        // The old length back, as far as it goes: the write's error is the one reported.
        if (::ftruncate(fd.get(), static_cast<off_t>(before.size())) != 0) { }
        return error;
    }
    if (::fsync(fd.get()) != 0)
        return errno;
    if (newSize < oldSize) {
        if (::ftruncate(fd.get(), static_cast<off_t>(newSize)) != 0)
            return errno;
        if (::fsync(fd.get()) != 0)
            return errno;
    }
    return fd.close();
}

// The longest chain of links followed, as the kernel's.
constexpr int kMaxLinkHops = 40;

// The file that reads and writes of `path` reach: `path` itself, or where its symbolic links lead.
// A link is followed as the kernel follows one in a sticky, world-writable folder, here in every
// folder (where only its owner may add names, the rule keeps every link it has): only a link that
// belongs to the user running the program, to the owner of its folder or to root. Any other was
// put there by someone else, who must not make the program write to the user's own files. A
// dangling link leads to its target all the same, so that a write makes the file there and keeps
// the user's link. None for a link not followed, or a chain too long.
std::optional<std::string> reachedFile(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat link { };
        if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return current;
        const std::string folder = directoryOf(current);
        struct stat folderStatus { };
        if (::stat(folder.c_str(), &folderStatus) != 0)
            return std::nullopt;
        if (link.st_uid != ::geteuid() && link.st_uid != folderStatus.st_uid && link.st_uid != 0)
            return std::nullopt;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
            return std::nullopt;
        target.resize(static_cast<std::size_t>(length));
        current = target.front() == '/' ? target : (folder == "/" ? "" : folder) + "/" + target;
    }
    return std::nullopt;
}

} // namespace

void setUnnamedTemporaryFilesForTesting(bool allowed)
{
    unnamedTemporaryFiles = allowed;
}

std::optional<std::string> profileValue(
    std::string_view bytes, std::string_view section, std::string_view key)
{
    const std::vector<Line> lines = splitLines(bytes);
    const auto place = findSection(lines, section);
    if (!place)
        return std::nullopt;
    const auto found = findKey(lines, *place, key);
    if (!found)
        return std::nullopt;
    return std::string(keyLine(lines[*found].text)->value);
}

std::string withProfileValue(
    std::string_view bytes, std::string_view section, std::string_view key, std::string_view value)
{
    std::vector<Line> lines = splitLines(bytes);
    setValue(lines, section, key, value);
    return joinLines(lines);
}

TIniFile::TIniFile(const std::filesystem::path& fileName)
    : m_fileName(fileName)
{ }

std::string TIniFile::ReadString(
    const std::string& section, const std::string& key, const std::string& defaultValue) const
{
    const std::optional<std::string> reached = reachedFile(m_fileName.native());
    if (!reached)
        return defaultValue;
    const FileBytes file = readFile(*reached);
    if (file.error != 0)
        return defaultValue;
    return profileValue(file.bytes, section, key).value_or(defaultValue);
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

void TIniFile::WriteValues(const std::string& section, const ProfileValues& values)
{
    const auto fail = [this](int code) {
        std::error_code noFolder; // the working folder may be gone
        const std::filesystem::path shown = std::filesystem::absolute(m_fileName, noFolder);
        throw IoError(code, "Unable to write to " + (noFolder ? m_fileName : shown).native());
    };
    // No name (a program whose folder could not be found) is no file in the working folder.
    if (m_fileName.empty())
        fail(ENOENT);
    const std::optional<std::string> reached = reachedFile(m_fileName.native());
    if (!reached)
        fail(EACCES);
    const std::string& path = *reached;

    const FileBytes file = readFile(path);
    // A file that is there but cannot be read (or is too large to be) would lose its content to
    // the rewrite.
    if (file.error != 0 && file.error != ENOENT)
        fail(file.error);
    const bool exists = file.error == 0;
    // Replacing a file needs only the directory's permission; the file's own decides whether
    // the user may change it. access(2) judges it as the kernel does: root may.
    if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        fail(errno);

    std::string bytes(withoutPadding(file.bytes));
    for (const auto& [key, value] : values)
        bytes = withProfileValue(bytes, section, key, value);
    if (bytes.size() > kMaxProfileFileSize)
        fail(EFBIG);
    removeStrayTemporaries(path);
    struct stat old { };
    const bool haveOld = exists && ::stat(path.c_str(), &old) == 0;
    int error = replaceFile(path, bytes, haveOld ? &old : nullptr);
    if (error != 0 && exists)
        error = rewriteInPlace(path, file.bytes, bytes);
    if (error != 0)
        fail(error);
}

void TIniFile::WriteString(
    const std::string& section, const std::string& key, const std::string& value)
{
    WriteValues(section, {{key, value}});
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

// ---- The lock --------------------------------------------------------------------------------

TIniFileLock::TIniFileLock(
    const std::filesystem::path& fileName, Mode mode, std::chrono::milliseconds patience)
{
    // A link not followed is neither read nor written: there is nothing to lock, and no lock file
    // goes where it leads.
    if (fileName.empty())
        return;
    const std::optional<std::string> reached = reachedFile(fileName.native());
    if (!reached)
        return;
    const std::string& path = *reached;
    m_fd = openRegular(
        (path + ".lock").c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW, 0666 & ~currentUmask());
    if (m_fd < 0)
        m_fd = openRegular(path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (m_fd < 0)
        return;

    const int operation = (mode == Mode::Write ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (::flock(m_fd, operation) == 0) {
            m_held = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(m_fd);
    m_fd = -1;
}

TIniFileLock::~TIniFileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
