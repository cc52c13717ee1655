// Installs the build into a temporary prefix (whose name holds a space) and checks the tree, the
// desktop entry, the metainfo and the manual page with the desktop's own checkers. Then it starts
// the installed program as a desktop does, from the entry's Exec and Path, and as a user does,
// through the launcher from elsewhere, in a real X server, and checks which word list it read and
// that it wrote its settings beside itself.

#include "RealProgram.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

// CTest's SKIP_RETURN_CODE for this test (tst_install.cmake).
constexpr int kSkipped = 77;
constexpr int kWait = 30000;

// What an install puts under the prefix, and nothing else.
const QStringList kExpectedFiles{
    QStringLiteral("bin/vetrink"),
    QStringLiteral("bin/vetrink-slovnik"),
    QStringLiteral("lib/vetrink/slovnik.sk"),
    QStringLiteral("lib/vetrink/vetrink"),
    QStringLiteral("share/applications/sk.vetrink.Vetrink.desktop"),
    QStringLiteral("share/doc/vetrink/LICENSE"),
    QStringLiteral("share/icons/hicolor/128x128/apps/sk.vetrink.Vetrink.png"),
    QStringLiteral("share/icons/hicolor/16x16/apps/sk.vetrink.Vetrink.png"),
    QStringLiteral("share/icons/hicolor/22x22/apps/sk.vetrink.Vetrink.png"),
    QStringLiteral("share/icons/hicolor/24x24/apps/sk.vetrink.Vetrink.png"),
    QStringLiteral("share/icons/hicolor/256x256/apps/sk.vetrink.Vetrink.png"),
    QStringLiteral("share/icons/hicolor/32x32/apps/sk.vetrink.Vetrink.png"),
    QStringLiteral("share/icons/hicolor/48x48/apps/sk.vetrink.Vetrink.png"),
    QStringLiteral("share/icons/hicolor/64x64/apps/sk.vetrink.Vetrink.png"),
    QStringLiteral("share/icons/hicolor/scalable/apps/sk.vetrink.Vetrink.svg"),
    QStringLiteral("share/man/man1/vetrink-slovnik.1"),
    QStringLiteral("share/man/man1/vetrink.1"),
    QStringLiteral("share/man/sk/man1/vetrink-slovnik.1"),
    QStringLiteral("share/man/sk/man1/vetrink.1"),
    QStringLiteral("share/metainfo/sk.vetrink.Vetrink.metainfo.xml"),
};

// The value of `key` in the group [Desktop Entry], with the escapes of a string value undone.
QString desktopValue(const QByteArray& entry, const QString& key)
{
    for (const QString& line : QString::fromUtf8(entry).split(u'\n')) {
        if (!line.startsWith(key + u'='))
            continue;
        QString value;
        const QString raw = line.mid(key.size() + 1);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != u'\\' || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            const QChar next = raw[++i];
            value += next == u's' ? QChar(u' ')
                : next == u'n'    ? QChar(u'\n')
                : next == u't'    ? QChar(u'\t')
                : next == u'r'    ? QChar(u'\r')
                                  : next;
        }
        return value;
    }
    return {};
}

// The arguments of a desktop entry's Exec value, as the desktop splits it.
QStringList execArguments(const QString& exec)
{
    QStringList arguments;
    QString argument;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted && c == u'\\' && i + 1 < exec.size()) {
            argument += exec[++i];
        } else if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (c == u' ' && !quoted) {
            if (any)
                arguments.append(argument);
            argument.clear();
            any = false;
        } else {
            argument += c;
            any = true;
        }
    }
    if (any)
        arguments.append(argument);
    for (QString& each : arguments)
        each.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_prefix;
    XvfbServer m_x;

    QString installed(const QString& relative) const { return m_prefix + u'/' + relative; }
    QString programFolder() const { return installed(QStringLiteral("lib/vetrink")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = m_x.environment();
        // The error sound goes to the tests' silent device.
        env.insert(QStringLiteral("ALSA_CONFIG_PATH"),
            QStringLiteral(VETRINK_TEST_DATA_DIR "/alsa/asound.conf"));
        env.remove(QStringLiteral("VETRINK_ALSA_DEVICE"));
        return env;
    }

    // Runs a tool and returns its exit code; its output, both streams, goes to `output`.
    int run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
        const QString& folder = QString())
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.setProcessChannelMode(QProcess::MergedChannels);
        if (!folder.isEmpty())
            tool.setWorkingDirectory(folder);
        tool.start(program, arguments);
        if (!tool.waitForFinished(kWait)) {
            tool.kill();
            tool.waitForFinished(kWait);
            return -1;
        }
        if (output)
            *output = tool.readAll();
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // A space in the prefix: the desktop entry must quote what it names.
        m_prefix = m_root.filePath(QStringLiteral("pre fix"));
        QByteArray output;
        // The component alone, so build/install_manifest.txt, the user's own install, stays.
        const int status = run(QStringLiteral(VETRINK_CMAKE),
            {QStringLiteral("--install"), QStringLiteral(VETRINK_BUILD_DIR),
                QStringLiteral("--component"), QStringLiteral("vetrink"),
                QStringLiteral("--prefix"), m_prefix},
            &output);
        QVERIFY2(status == 0, output.constData());
        QVERIFY2(m_x.start(), qPrintable(m_x.errorString()));
    }

    void installsTheExpectedTree()
    {
        const QString manifest = QStringLiteral(VETRINK_BUILD_DIR "/install_manifest_vetrink.txt");
        QStringList listed;
        for (const QString& path :
            QString::fromUtf8(readFile(manifest)).split(u'\n', Qt::SkipEmptyParts)) {
            QVERIFY2(path.startsWith(m_prefix + u'/'), qPrintable(path));
            listed.append(path.mid(m_prefix.size() + 1));
        }
        listed.sort();
        QCOMPARE(listed, kExpectedFiles);

        QStringList found;
        QDirIterator files(m_prefix, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            found.append(files.next().mid(m_prefix.size() + 1));
        found.sort();
        QCOMPARE(found, kExpectedFiles);

        for (const char* program : {"bin/vetrink", "bin/vetrink-slovnik", "lib/vetrink/vetrink"})
            QVERIFY2(QFileInfo(installed(QString::fromLatin1(program))).isExecutable(), program);
        QCOMPARE(readFile(installed(QStringLiteral("lib/vetrink/slovnik.sk"))),
            readFile(QStringLiteral(VETRINK_SOURCE_DIR "/resources/slovnik.sk")));
        const QByteArray licence = readFile(installed(QStringLiteral("share/doc/vetrink/LICENSE")));
        QVERIFY(licence.contains("GPL-2.0-or-later"));
        QVERIFY(licence.contains("GNU GENERAL PUBLIC LICENSE"));

        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            QImageReader icon(installed(
                QStringLiteral("share/icons/hicolor/%1x%1/apps/sk.vetrink.Vetrink.png").arg(size)));
            QCOMPARE(icon.format(), QByteArray("png"));
            QCOMPARE(icon.size(), QSize(size, size));
        }
        // The scalable icon: an SVG document drawn on the 256-pixel square of the largest PNG.
        const QByteArray svg = readFile(
            installed(QStringLiteral("share/icons/hicolor/scalable/apps/sk.vetrink.Vetrink.svg")));
        QVERIFY(svg.startsWith("<?xml"));
        QVERIFY(svg.contains("<svg "));
        QVERIFY(svg.contains("viewBox=\"0 0 256 256\""));
        QVERIFY(svg.trimmed().endsWith("</svg>"));
    }

    void desktopEntryIsValidAndNamesTheInstall()
    {
        const QString path
            = installed(QStringLiteral("share/applications/sk.vetrink.Vetrink.desktop"));
        QByteArray output;
        QCOMPARE(run(QStringLiteral("desktop-file-validate"), {path}, &output), 0);
        QCOMPARE(output, QByteArray());

        const QByteArray entry = readFile(path);
        QCOMPARE(execArguments(desktopValue(entry, QStringLiteral("Exec"))),
            QStringList{installed(QStringLiteral("bin/vetrink"))});
        QCOMPARE(desktopValue(entry, QStringLiteral("Path")), programFolder());
        QCOMPARE(desktopValue(entry, QStringLiteral("Icon")), QStringLiteral("sk.vetrink.Vetrink"));
        QVERIFY(desktopValue(entry, QStringLiteral("Categories"))
                    .startsWith(QStringLiteral("Education;")));
        QVERIFY(!desktopValue(entry, QStringLiteral("Name[en]")).isEmpty());
        QVERIFY(!desktopValue(entry, QStringLiteral("Comment[en]")).isEmpty());
    }

    void metainfoIsValid()
    {
        QByteArray output;
        const int status = run(QStringLiteral("appstreamcli"),
            {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"),
                installed(QStringLiteral("share/metainfo/sk.vetrink.Vetrink.metainfo.xml"))},
            &output);
        QVERIFY2(status == 0, output.constData());
        // Warnings (W:) and errors (E:) fail; infos and pedantic notes do not.
        QVERIFY2(!QRegularExpression(QStringLiteral("^[WE]:"), QRegularExpression::MultilineOption)
                      .match(QString::fromUtf8(output))
                      .hasMatch(),
            output.constData());
    }

    void manualPageIsClean_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("English") << QStringLiteral("share/man/man1");
        QTest::newRow("Slovak") << QStringLiteral("share/man/sk/man1");
    }

    void manualPageIsClean()
    {
        QFETCH(QString, folder);
        const QString page = installed(folder + QStringLiteral("/vetrink.1"));
        QByteArray output;
        QCOMPARE(run(QStringLiteral("mandoc"),
                     {QStringLiteral("-T"), QStringLiteral("lint"), QStringLiteral("-W"),
                         QStringLiteral("all"), page},
                     &output),
            0);
        QCOMPARE(output, QByteArray());
        // vetrink-slovnik(1) is the same page.
        QCOMPARE(
            QFileInfo(installed(folder + QStringLiteral("/vetrink-slovnik.1"))).symLinkTarget(),
            page);
    }

    void runsAsTheDesktopAndTheLauncherStartIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ownList");
        // "entry": the desktop entry's Exec in its Path; "link": a symbolic link to the launcher,
        // from a folder without a word list; "own": the launcher in a folder with its own list.
        QTest::newRow("desktop entry: Exec in Path, the bundled list")
            << QStringLiteral("entry") << false;
        QTest::newRow("link to the launcher elsewhere, the bundled list")
            << QStringLiteral("link") << false;
        QTest::newRow("launcher in a folder with its own list") << QStringLiteral("own") << true;
    }

    void runsAsTheDesktopAndTheLauncherStartIt()
    {
        QFETCH(QString, how);
        QFETCH(bool, ownList);
        const QString settings = programFolder() + QStringLiteral("/vetrink.ini");
        QFile::remove(settings);

        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        QString program;
        QString folder = elsewhere.path();
        if (how == u"entry") {
            const QByteArray entry = readFile(
                installed(QStringLiteral("share/applications/sk.vetrink.Vetrink.desktop")));
            const QStringList exec = execArguments(desktopValue(entry, QStringLiteral("Exec")));
            QCOMPARE(exec.size(), 1);
            program = exec.front();
            folder = desktopValue(entry, QStringLiteral("Path"));
        } else if (how == u"link") {
            program = elsewhere.filePath(QStringLiteral("vetrink"));
            QVERIFY(QFile::link(installed(QStringLiteral("bin/vetrink")), program));
        } else {
            program = installed(QStringLiteral("bin/vetrink"));
            QVERIFY(writeFile(elsewhere.filePath(QStringLiteral("slovnik.sk")), kOneWordList));
            // One line makes the exercise, so the line typed brings the results.
            QVERIFY(writeFile(settings, "[Settings]\r\nLines=1\r\nCase=1\r\n"));
        }

        RealProgram vetrink;
        QVERIFY(vetrink.startIn(folder, program, environment()));

        const QString main = m_x.windowByTitle(QStringLiteral("Vetrink"));
        QVERIFY(!main.isEmpty());
        // The launcher starts the program itself (exec), in the folder that has a word list.
        const QString expectedFolder = ownList ? elsewhere.path() : programFolder();
        QCOMPARE(
            QFileInfo(QStringLiteral("/proc/%1/cwd").arg(vetrink.processId())).canonicalFilePath(),
            QFileInfo(expectedFolder).canonicalFilePath());
        // A list that failed to load would show its error box, titled "Vetrink" as well.
        QCOMPARE(m_x.visibleWindows(QStringLiteral("Vetrink")), QStringList{main});
        m_x.focus(main);

        if (ownList) {
            m_x.type(kOneWordLine);
            const QString results = m_x.windowByTitle(QStringLiteral("Výsledky"));
            QVERIFY(!results.isEmpty());
            m_x.click(m_x.windowPlace(results) + kResultsOk);
            QVERIFY(QTest::qWaitFor(
                [&] { return m_x.visibleWindows(QStringLiteral("Výsledky")).isEmpty(); }, kWait));
        } else {
            // The template line is a line of words, 35 characters at least. The fixed-pitch face
            // at 27 pixels takes about 16 pixels a letter: such a line reaches past 540 pixels,
            // where the 27 letters shown without words end near 440 and the placeholder's 21
            // sooner.
            const QImage shot = m_x.windowImage(main);
            QVERIFY(!shot.isNull());
            QRect yellow;
            int rightmostText = -1;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (c.red() > 240 && c.green() > 240 && c.blue() < 30)
                        yellow |= QRect(x, y, 1, 1);
                }
            }
            QVERIFY2(yellow.width() > 600, "no template box");
            for (int y = yellow.top(); y <= yellow.bottom(); ++y) {
                for (int x = yellow.left(); x <= yellow.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (c.red() < 90 && c.green() < 90 && c.blue() < 90)
                        rightmostText = std::max(rightmostText, x - yellow.left());
                }
            }
            qInfo("the template line's text reaches %d px into the box", rightmostText);
            QVERIFY2(rightmostText > 500, "the template box shows no line of words");

            // No word begins with "#": the typing box turns red, as the exercise runs.
            m_x.xdotool({QStringLiteral("type"), QStringLiteral("#")});
            QVERIFY(QTest::qWaitFor(
                [&] {
                    const QImage typed = m_x.windowImage(main);
                    int red = 0;
                    for (int y = yellow.bottom() + 1; y < typed.height(); ++y) {
                        for (int x = yellow.left(); x <= yellow.right(); ++x)
                            red += typed.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
                    }
                    return red > 600 * 30;
                },
                kWait));
        }

        chooseSkoncit(m_x, main);
        QVERIFY2(vetrink.waitForFinished(kWait), "the program did not end");
        QCOMPARE(vetrink.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vetrink.exitCode(), 0);

        // The settings file lies beside the real program file, never in the working directory.
        QCOMPARE(readFile(settings),
            QByteArray(ownList ? "[Settings]\r\nLines=1\r\nCase=1\r\n"
                               : "[Settings]\r\nLines=10\r\nCase=1\r\n"));
        QVERIFY(!QFile::exists(elsewhere.filePath(QStringLiteral("vetrink.ini"))));
        QVERIFY(!QFile::exists(installed(QStringLiteral("bin/vetrink.ini"))));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    for (const char* tool :
        {"desktop-file-validate", "appstreamcli", "mandoc", "Xvfb", "xdotool", "import"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(
                stderr, "SKIP: %s is not installed (tools/debian-packages-test.txt).\n", tool);
            return kSkipped;
        }
    }
    TestInstall test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_install.moc"
