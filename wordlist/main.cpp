// vetrink-slovnik: makes a word list for Vetrink (slovnik.sk) from an ordinary UTF-8 text file.
// The file is written only when the whole input can be held, and then at once (written aside and
// renamed), so a failed run leaves an existing list as it was.

#include "wordlist/WordListMaker.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRefused = 1;
constexpr int kUsage = 2;

void say(std::FILE* stream, const QString& text)
{
    std::fputs(qPrintable(text + u'\n'), stream);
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
        QStringLiteral("Write the list to <file> (default: slovnik.sk in the working directory)."),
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
    const QString shownOutput = QDir::toNativeSeparators(outputName);
    const WordList list
        = makeWordList(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
            {.runningText = parser.isSet(text), .lowerCaseFirst = parser.isSet(lower)});
    if (!list.problems.empty()) {
        for (const WordListProblem& problem : list.problems) {
            say(stderr,
                problem.line > 0 ? QStringLiteral("%1:%2: %3")
                                       .arg(shownInput)
                                       .arg(problem.line)
                                       .arg(problem.message)
                                 : QStringLiteral("%1: %2").arg(shownInput, problem.message));
        }
        say(stderr, QStringLiteral("vetrink-slovnik: %1 was not written").arg(shownOutput));
        return kRefused;
    }

    QSaveFile file(outputName);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(list.bytes.data(), static_cast<qint64>(list.bytes.size()))
            != static_cast<qint64>(list.bytes.size())
        || !file.commit()) {
        say(stderr,
            QStringLiteral("vetrink-slovnik: cannot write %1: %2.")
                .arg(shownOutput, file.errorString()));
        return kRefused;
    }
    say(stdout,
        QStringLiteral("vetrink-slovnik: %1 words written to %2")
            .arg(list.wordCount)
            .arg(shownOutput));
    return EXIT_SUCCESS;
}
