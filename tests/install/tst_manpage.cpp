// The manual pages as man shows them under a plain C locale (ASCII) and under a UTF-8 locale:
// every Slovak word readable, and no warning from the formatter or from mandoc's lint.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

// CTest's SKIP_RETURN_CODE for this test (tst_manpage.cmake).
constexpr int kSkipped = 77;
constexpr int kWait = 30000;

struct Shown {
    QByteArray output;
    QByteArray errors;
    int exitCode = -1;
};

// man -l under `locale`, as wide as no paragraph ever breaks (so no word is hyphenated).
Shown showPage(const QString& page, const QString& locale)
{
    QProcess man;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("LANG"), locale);
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("2000"));
    environment.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
    man.setProcessEnvironment(environment);
    man.start(QStringLiteral("man"), {QStringLiteral("-l"), page});
    Shown shown;
    if (!man.waitForFinished(kWait))
        return shown;
    shown.output = man.readAllStandardOutput();
    shown.errors = man.readAllStandardError();
    shown.exitCode = man.exitCode();
    return shown;
}

// The words of the page's text that hold a letter beyond ASCII, with roff's escapes, comments and
// the fallback requests left out.
QStringList slovakWords(const QString& page)
{
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString source = QString::fromUtf8(file.readAll());
    static const QRegularExpression escape(
        QStringLiteral(R"(\\(f[A-Z]|f\[[^\]]*\]|\(..|\[[^\]]*\]|.))"));
    static const QRegularExpression word(QStringLiteral(R"(\p{L}+)"));
    QStringList words;
    for (QString line : source.split(u'\n')) {
        if (line.startsWith(QLatin1String(".\\\"")) || line.startsWith(QLatin1String(".fchar")))
            continue;
        line.replace(escape, QStringLiteral(" "));
        for (const QRegularExpressionMatch& match : word.globalMatch(line)) {
            const QString found = match.captured();
            const bool beyondAscii = std::any_of(
                found.begin(), found.end(), [](QChar c) { return c.unicode() > 0x7F; });
            if (beyondAscii && !words.contains(found))
                words.append(found);
        }
    }
    return words;
}

// The word with its diacritics dropped: č to c, Ú to U.
QString baseLetters(const QString& word)
{
    QString base;
    for (const QChar c : word.normalized(QString::NormalizationForm_D)) {
        if (!c.isMark())
            base += c;
    }
    return base;
}

QSet<QString> wordsOf(const QByteArray& text)
{
    static const QRegularExpression word(QStringLiteral(R"(\p{L}+)"));
    QSet<QString> words;
    for (const QRegularExpressionMatch& match : word.globalMatch(QString::fromUtf8(text)))
        words.insert(match.captured());
    return words;
}

} // namespace

class TestManualPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageReads_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("slovakWordsAtLeast");
        // The English page quotes the menu and the labels; the Slovak one is all Slovak.
        QTest::newRow("English") << QStringLiteral(VETRINK_SOURCE_DIR "/docs/vetrink.1") << 6;
        QTest::newRow("Slovak") << QStringLiteral(VETRINK_SOURCE_DIR "/docs/sk/vetrink.1") << 150;
    }

    void pageReads()
    {
        QFETCH(QString, page);
        QFETCH(int, slovakWordsAtLeast);
        const QStringList words = slovakWords(page);
        QVERIFY2(words.size() >= slovakWordsAtLeast, qPrintable(words.join(u' ')));

        // Under C (a fresh machine's POSIX locale) man formats for ASCII: base letters.
        const Shown ascii = showPage(page, QStringLiteral("C"));
        QCOMPARE(ascii.exitCode, 0);
        QCOMPARE(ascii.errors, QByteArray());
        const QSet<QString> asciiWords = wordsOf(ascii.output);
        QStringList missing;
        for (const QString& word : words) {
            if (!asciiWords.contains(baseLetters(word)))
                missing.append(word + QStringLiteral(" (") + baseLetters(word) + u')');
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
        QVERIFY2(std::all_of(ascii.output.begin(), ascii.output.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; }),
            "a byte beyond ASCII under the C locale");

        // Under UTF-8 every diacritic.
        const Shown utf8 = showPage(page, QStringLiteral("C.UTF-8"));
        QCOMPARE(utf8.exitCode, 0);
        QCOMPARE(utf8.errors, QByteArray());
        const QSet<QString> utf8Words = wordsOf(utf8.output);
        for (const QString& word : words) {
            if (!utf8Words.contains(word))
                missing.append(word);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));

        // mandoc reads the fallbacks' condition as false and has nothing to say.
        QProcess lint;
        lint.setProcessChannelMode(QProcess::MergedChannels);
        lint.start(QStringLiteral("mandoc"),
            {QStringLiteral("-T"), QStringLiteral("lint"), QStringLiteral("-W"),
                QStringLiteral("all"), page});
        QVERIFY(lint.waitForFinished(kWait));
        QCOMPARE(lint.readAll(), QByteArray());
        QCOMPARE(lint.exitCode(), 0);
    }

    // whatis and apropos know a page by what man-db's lexgrog reads from its name section, whose
    // heading must be one lexgrog knows (NAME, or a translation of it such as the Slovak MENO).
    void whatisNamesEachCommand_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QByteArray>("description");
        QTest::newRow("English") << QStringLiteral(VETRINK_SOURCE_DIR "/docs/vetrink.1")
                                 << QByteArray(
                                        "typing trainer with a Slovak user interface, and its "
                                        "word-list maker");
        QTest::newRow("Slovak") << QStringLiteral(VETRINK_SOURCE_DIR "/docs/sk/vetrink.1")
                                << QByteArray("tréner písania na klávesnici a tvorba vlastného "
                                              "zoznamu slov");
    }

    void whatisNamesEachCommand()
    {
        QFETCH(QString, page);
        QFETCH(QByteArray, description);
        QProcess lexgrog;
        lexgrog.start(QStringLiteral("lexgrog"), {page});
        QVERIFY(lexgrog.waitForFinished(kWait));
        const QByteArray output = lexgrog.readAllStandardOutput();
        QCOMPARE(lexgrog.exitCode(), 0);
        // One line a command, in the page's order: "<page>: \"<name> - <description>\"".
        const QByteArray prefix = page.toLocal8Bit() + ": \"";
        QCOMPARE(output,
            prefix + "vetrink - " + description + "\"\n" + prefix + "vetrink-slovnik - "
                + description + "\"\n");
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    for (const char* tool : {"man", "groff", "mandoc", "lexgrog"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(
                stderr, "SKIP: %s is not installed (tools/debian-packages-test.txt).\n", tool);
            return kSkipped;
        }
    }
    TestManualPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_manpage.moc"
