// Runs the real program in a real X server: a typist types two lines of a known template, the
// results dialog appears, the program is ended from its menu and the settings file it wrote is
// checked. A screenshot of the results is kept in the build tree (tests/artefacts/e2e.png).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

// CTest's SKIP_RETURN_CODE for this test (tst_program.cmake).
constexpr int kSkipped = 77;
constexpr int kWait = 30000;

const QString kLine = QStringLiteral("Abcdefg Abcdefg Abcdefg Abcdefg Abcdefg");

} // namespace

class TestProgram : public QObject {
    Q_OBJECT

private:
    QProcess m_server;
    QString m_display;
    QTemporaryDir m_dir;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    // Runs a tool against the server and returns what it printed; fails the test on an error.
    QString run(const QString& program, const QStringList& arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(program, arguments);
        const bool finished = tool.waitForFinished(kWait);
        if (!finished)
            tool.kill();
        const QString output = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
        if (!finished || tool.exitCode() != 0) {
            QTest::qFail(qPrintable(program + u' ' + arguments.join(u' ') + QStringLiteral(": ")
                             + QString::fromUtf8(tool.readAllStandardError())),
                __FILE__, __LINE__);
        }
        return output;
    }

    QString windowByTitle(const QString& title)
    {
        const QString ids = run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--name"), u'^' + title + u'$'});
        return ids.section(u'\n', 0, 0);
    }

    // The window's top left corner on the screen.
    QPoint windowPlace(const QString& id)
    {
        const QString shell = run(QStringLiteral("xdotool"),
            {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        const auto value = [&](const char* name) {
            const QRegularExpression pattern(QLatin1String(name) + QStringLiteral("=(-?\\d+)"));
            return pattern.match(shell).captured(1).toInt();
        };
        return {value("X"), value("Y")};
    }

    void click(const QPoint& point)
    {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                QStringLiteral("click"), QStringLiteral("1")});
    }

    void screenshot(const QString& name)
    {
        QDir().mkpath(QStringLiteral("artefacts"));
        run(QStringLiteral("import"),
            {QStringLiteral("-display"), m_display, QStringLiteral("-window"),
                QStringLiteral("root"),
                QDir::current().filePath(QStringLiteral("artefacts/") + name)});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // -displayfd 1: the server picks a free display and prints its number when it is ready.
        m_server.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1024x768x24")});
        QVERIFY(m_server.waitForStarted(kWait));
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(kWait))
            number += m_server.readAllStandardOutput();
        QVERIFY2(number.trimmed().toInt() > 0 || number.trimmed() == "0",
            qPrintable(QStringLiteral("Xvfb gave no display: ")
                + QString::fromUtf8(m_server.readAllStandardError())));
        m_display = u':' + QString::fromLatin1(number.trimmed());
    }

    void cleanupTestCase()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(kWait))
            m_server.kill();
    }

    void twoLinesThenResultsThenSettingsWritten()
    {
        const QString program = m_dir.filePath(QStringLiteral("vetrink"));
        QVERIFY(QFile::copy(QStringLiteral(VETRINK_BIN_DIR "/vetrink"), program));
        QFile words(m_dir.filePath(QStringLiteral("slovnik.sk")));
        QVERIFY(words.open(QIODevice::WriteOnly));
        words.write("Abcdefg\r\n");
        words.close();
        const QByteArray settings = "[Settings]\r\nLines=2\r\nCase=1\r\n";
        QFile ini(m_dir.filePath(QStringLiteral("vetrink.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\r\nLines=2\r\nCase=1\r\n");
        ini.close();

        QProcess vetrink;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("VETRINK_TRACE_STARTUP"), QStringLiteral("1"));
        vetrink.setProcessEnvironment(env);
        vetrink.setWorkingDirectory(m_dir.path());
        vetrink.start(program, {});
        QVERIFY(vetrink.waitForStarted(kWait));

        const QString main = windowByTitle(QStringLiteral("Vetrink"));
        QVERIFY(!main.isEmpty());
        QFile status(QStringLiteral("/proc/%1/status").arg(vetrink.processId()));
        if (status.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromLatin1(status.readAll());
            qInfo("%s",
                qPrintable(QRegularExpression(QStringLiteral("VmRSS:\\s*\\d+ kB"))
                               .match(text)
                               .captured(0)));
        }
        // Without a window manager the keyboard goes where the window asks for it; ask anyway.
        run(QStringLiteral("xdotool"),
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), main});
        screenshot(QStringLiteral("e2e-start.png"));

        for (int line = 0; line < 2; ++line) {
            run(QStringLiteral("xdotool"),
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), kLine});
        }
        const QString results = windowByTitle(QStringLiteral("Výsledky"));
        QVERIFY(!results.isEmpty());
        screenshot(QStringLiteral("e2e.png"));

        // OK lies at 80, 144 and measures 75 x 25 in the dialog.
        click(windowPlace(results) + QPoint(117, 156));
        // "Súbor", then the last command of its menu, "Skončiť".
        click(windowPlace(main) + QPoint(20, 8));
        run(QStringLiteral("xdotool"),
            {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
                QStringLiteral("Up"), QStringLiteral("Return")});

        QVERIFY2(vetrink.waitForFinished(kWait), "the program did not end");
        QCOMPARE(vetrink.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vetrink.exitCode(), 0);
        const QString trace = QString::fromUtf8(vetrink.readAllStandardOutput()).trimmed();
        qInfo("%s", qPrintable(trace));
        QVERIFY(trace.contains(QLatin1String("first paint after")));

        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), settings);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        std::fprintf(
            stderr, "SKIP: Xvfb is not installed, so the program cannot be run in an X server.\n");
        return kSkipped;
    }
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_program.moc"
