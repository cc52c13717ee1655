// vetrink-slovnik: makes a word list for Vetrink (slovnik.sk) from an ordinary UTF-8 text file.
// The file is written only when the whole input can be held, and then at once (written aside and
// renamed), so a failed run leaves an existing list as it was. Standard output ("-") and targets
// that are no regular file (a terminal, a pipe, /dev/stdout) are written directly.

#include "wordlist/WordListMaker.h"

#include "system/WriteAll.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRefused = 1;
constexpr int kUsage = 2;

void say(std::FILE* stream, const QString& text)
{
    std::fputs(qPrintable(text + u'\n'), stream);
}

// Whether `path` reaches an open descriptor of the process (/dev/stdout, /dev/fd/N: links into
// /proc) or names something other than a regular file or a folder. Such a target is written
// directly: a file written aside could not be renamed over it, or would replace the link.
bool writtenDirectly(const QString& path)
{
    QString current = path;
    for (int hop = 0; hop < 40; ++hop) {
        if (current.startsWith(QLatin1String("/proc/")))
            return true;
        const QFileInfo info(current);
        if (!info.isSymLink())
            break;
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            break;
        current = target;
    }
    struct stat status { };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode)
        && !S_ISDIR(status.st_mode);
}

// Whether `path` is the file standard output goes to.
bool isStandardOutput(const QString& path)
{
    struct stat target { };
    struct stat output { };
    return ::stat(QFile::encodeName(path).constData(), &target) == 0
        && ::fstat(STDOUT_FILENO, &output) == 0 && target.st_dev == output.st_dev
        && target.st_ino == output.st_ino;
}

// Writes all of `bytes` to the descriptor; the error's text, or empty.
QString writeWhole(int fd, const std::string& bytes)
{
    if (const int error = writeAll(fd, bytes))
        return QString::fromLocal8Bit(std::strerror(error));
    return {};
}

// Writes the list to `name`: "-" is standard output; a target that is no regular file is opened
// and written as it is (appending, which a terminal or pipe ignores and which never cuts a file
// that standard output was sent to); any other file is written aside and renamed over it.
QString writeList(const QString& name, const std::string& bytes)
{
    if (name == u'-')
        return writeWhole(STDOUT_FILENO, bytes);
    if (writtenDirectly(name)) {
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        QString error = writeWhole(fd, bytes);
        if (::close(fd) != 0 && error.isEmpty())
            error = QString::fromLocal8Bit(std::strerror(errno));
        return error;
    }
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(bytes.data(), static_cast<qint64>(bytes.size()))
            != static_cast<qint64>(bytes.size())
        || !file.commit())
        return file.errorString();
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vetrink-slovnik"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes a word list for Vetrink from a UTF-8 text file, one word a line: code page 1250,\n"
        "CR LF line ends, first letters in upper case, empty lines and repeated words dropped,\n"
        "at most %1 words. Nothing is written when a character cannot be held.")
                                         .arg(kMaxWords));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption text({QStringLiteral("t"), QStringLiteral("text")},
        QStringLiteral("The input is running text: take its words, drop punctuation."));
    const QCommandLineOption lower({QStringLiteral("l"), QStringLiteral("lower-case")},
        QStringLiteral("Make each word's first letter lower case instead of upper case."));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Write the list to <file> (default: slovnik.sk in the working directory);\n"
                       "- for standard output."),
        QStringLiteral("file"), QStringLiteral("slovnik.sk"));
    parser.addOptions({text, lower, output});
    parser.addPositionalArgument(
        QStringLiteral("input"), QStringLiteral("The UTF-8 text file; - for standard input."));
    if (!parser.parse(QCoreApplication::arguments())) {
        say(stderr, QStringLiteral("vetrink-slovnik: ") + parser.errorText());
        say(stderr, QStringLiteral("Try 'vetrink-slovnik --help' for more information."));
        return kUsage;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(EXIT_SUCCESS);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    const QStringList inputs = parser.positionalArguments();
    if (inputs.size() != 1) {
        say(stderr,
            QStringLiteral("vetrink-slovnik: give one input file (or - for standard input)"));
        say(stderr, QStringLiteral("Try 'vetrink-slovnik --help' for more information."));
        return kUsage;
    }
    const QString inputName = inputs.front();
    const bool fromStandardInput = inputName == u'-';
    const QString shownInput = fromStandardInput ? QStringLiteral("(standard input)")
                                                 : QDir::toNativeSeparators(inputName);
    QFile input;
    const bool opened = fromStandardInput
        ? input.open(stdin, QIODevice::ReadOnly)
        : (input.setFileName(inputName), input.open(QIODevice::ReadOnly));
    QByteArray bytes;
    if (opened)
        bytes = input.readAll();
    if (!opened || input.error() != QFileDevice::NoError) {
        say(stderr,
            QStringLiteral("vetrink-slovnik: cannot read %1: %2.")
                .arg(shownInput, input.errorString()));
        return kRefused;
    }

    const QString outputName = parser.value(output);
    const bool toStandardOutput = outputName == u'-' || isStandardOutput(outputName);
    const QString shownOutput = outputName == u'-' ? QStringLiteral("(standard output)")
                                                   : QDir::toNativeSeparators(outputName);
    const WordList list
        = makeWordList(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
            {.runningText = parser.isSet(text), .lowerCaseFirst = parser.isSet(lower)});
    const auto placed = [&shownInput](const WordListProblem& problem, const QString& message) {
        return problem.line > 0
            ? QStringLiteral("%1:%2: %3").arg(shownInput).arg(problem.line).arg(message)
            : QStringLiteral("%1: %2").arg(shownInput, message);
    };
    if (!list.problems.empty()) {
        for (const WordListProblem& problem : list.problems)
            say(stderr, placed(problem, problem.message));
        say(stderr, QStringLiteral("vetrink-slovnik: %1 was not written").arg(shownOutput));
        return kRefused;
    }
    for (const WordListProblem& warning : list.warnings)
        say(stderr, placed(warning, QStringLiteral("warning: ") + warning.message));

    if (const QString error = writeList(outputName, list.bytes); !error.isEmpty()) {
        say(stderr,
            QStringLiteral("vetrink-slovnik: cannot write %1: %2.").arg(shownOutput, error));
        return kRefused;
    }
    // Where the list itself went to standard output, the report goes beside it, not into it.
    say(toStandardOutput ? stderr : stdout,
        QStringLiteral("vetrink-slovnik: %1 words written to %2")
            .arg(list.wordCount)
            .arg(shownOutput));
    return EXIT_SUCCESS;
}
