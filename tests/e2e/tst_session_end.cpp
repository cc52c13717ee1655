// Runs the real program in a real X server and ends it as the end of a desktop session does: with
// SIGTERM, SIGINT or SIGHUP, while the settings dialog is open or after it was closed, and while
// the error box of a word list that is a named pipe is open. The program must end with the exit
// code 0 and write the settings file as the close box makes it do.

#include "forms/Unit2.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>

#include <sys/stat.h>

namespace {

// CTest's SKIP_RETURN_CODE for this test (tst_session_end.cmake).
constexpr int kSkipped = 77;
constexpr int kWait = 30000;

const QByteArray kSettingsBefore = "[Settings]\r\n"
                                   "Lines=10\r\n"
                                   "Case=1\r\n";

QPoint centreOf(const char* control)
{
    for (const TSettings::Place& place : TSettings::places()) {
        if (qstrcmp(place.name, control) == 0)
            return {place.left + place.width / 2, place.top + place.height / 2};
    }
    return {};
}

} // namespace

class TestSessionEnd : public QObject {
    Q_OBJECT

private:
    QProcess m_server;
    QString m_display;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // No session manager: the program must end on the signal alone.
        env.remove(QStringLiteral("SESSION_MANAGER"));
        return env;
    }

    // Runs xdotool against the server and returns what it printed; fails the test on an error.
    QString xdotool(const QStringList& arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        const bool finished = tool.waitForFinished(kWait);
        if (!finished)
            tool.kill();
        const QString output = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
        if (!finished || tool.exitCode() != 0) {
            QTest::qFail(
                qPrintable(QStringLiteral("xdotool ") + arguments.join(u' ') + QStringLiteral(": ")
                    + QString::fromUtf8(tool.readAllStandardError())),
                __FILE__, __LINE__);
        }
        return output;
    }

    QString windowByTitle(const QString& title)
    {
        return xdotool(
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--name"), u'^' + title + u'$'})
            .section(u'\n', 0, 0);
    }

    QPoint windowPlace(const QString& id)
    {
        const QString shell
            = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        const auto value = [&](const char* name) {
            const QRegularExpression pattern(QLatin1String(name) + QStringLiteral("=(-?\\d+)"));
            return pattern.match(shell).captured(1).toInt();
        };
        return {value("X"), value("Y")};
    }

    void keys(const QStringList& names)
    {
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")}
            + names);
    }

    // The program, copied into `dir` so that it writes its settings file there, started in `dir`.
    void start(QProcess& vetrink, const QTemporaryDir& dir)
    {
        const QString program = dir.filePath(QStringLiteral("vetrink"));
        QVERIFY(QFile::copy(QStringLiteral(VETRINK_BIN_DIR "/vetrink"), program));
        QFile ini(dir.filePath(QStringLiteral("vetrink.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(kSettingsBefore);
        ini.close();
        vetrink.setProcessEnvironment(environment());
        vetrink.setWorkingDirectory(dir.path());
        vetrink.start(program, {});
        QVERIFY(vetrink.waitForStarted(kWait));
    }

    void endWith(QProcess& vetrink, int signalNumber)
    {
        QCOMPARE(::kill(pid_t(vetrink.processId()), signalNumber), 0);
        QVERIFY2(vetrink.waitForFinished(kWait), "the program did not end on the signal");
        const QByteArray errors = vetrink.readAllStandardError();
        QVERIFY2(vetrink.exitStatus() == QProcess::NormalExit,
            qPrintable(QStringLiteral("the signal killed the program: ")
                + QString::fromLocal8Bit(errors)));
        QCOMPARE(vetrink.exitCode(), 0);
    }

    static QByteArray settingsFile(const QTemporaryDir& dir)
    {
        QFile ini(dir.filePath(QStringLiteral("vetrink.ini")));
        return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray("(unreadable)");
    }

private Q_SLOTS:
    void initTestCase()
    {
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

    void aSignalWritesTheChangedSettings_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("SIGTERM, settings dialog open") << int(SIGTERM) << true;
        QTest::newRow("SIGTERM, settings dialog closed") << int(SIGTERM) << false;
        QTest::newRow("SIGINT, settings dialog open") << int(SIGINT) << true;
        QTest::newRow("SIGHUP, settings dialog open") << int(SIGHUP) << true;
    }

    void aSignalWritesTheChangedSettings()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, dialogOpen);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile words(dir.filePath(QStringLiteral("slovnik.sk")));
        QVERIFY(words.open(QIODevice::WriteOnly));
        words.write("Abcdefg\r\n");
        words.close();
        QProcess vetrink;
        start(vetrink, dir);

        const QString main = windowByTitle(QStringLiteral("Vetrink"));
        QVERIFY(!main.isEmpty());
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main});
        keys({QStringLiteral("F4")});
        const QString settings = windowByTitle(QStringLiteral("Nastavenia"));
        QVERIFY(!settings.isEmpty());
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), settings});
        // The line count has the focus when the dialog opens: "10" becomes "7".
        keys({QStringLiteral("End"), QStringLiteral("BackSpace"), QStringLiteral("BackSpace"),
            QStringLiteral("7")});
        if (!dialogOpen) {
            const QPoint ok = windowPlace(settings) + centreOf("Button1");
            xdotool({QStringLiteral("mousemove"), QString::number(ok.x()), QString::number(ok.y()),
                QStringLiteral("click"), QStringLiteral("1")});
            QVERIFY(QTest::qWaitFor(
                [&] {
                    QProcess search;
                    search.setProcessEnvironment(environment());
                    search.start(QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), QStringLiteral("^Nastavenia$")});
                    search.waitForFinished(kWait);
                    return search.exitCode() != 0;
                },
                kWait));
        }
        // Let the keys reach the program before the signal does.
        xdotool({QStringLiteral("sleep"), QStringLiteral("0.3")});

        endWith(vetrink, signalNumber);
        QCOMPARE(settingsFile(dir), QByteArray("[Settings]\r\nLines=7\r\nCase=1\r\n"));
    }

    // A word list that is a named pipe once froze the start-up with no window at all. Now the
    // error box comes up, and a signal still ends the program while the box is open.
    void aSignalEndsTheProgramWhileTheWordListErrorBoxIsOpen()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(::mkfifo(qPrintable(dir.filePath(QStringLiteral("slovnik.sk"))), 0600), 0);
        QProcess vetrink;
        start(vetrink, dir);

        // The error box and the main window are both captioned "Vetrink"; the box comes first,
        // before the main window is visible.
        QVERIFY(!windowByTitle(QStringLiteral("Vetrink")).isEmpty());
        endWith(vetrink, SIGTERM);
        QCOMPARE(settingsFile(dir), kSettingsBefore);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const char* tools[] = {"Xvfb", "xdotool"};
    for (const char* tool : tools) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            std::fprintf(
                stderr, "SKIP: %s is not installed, so the program cannot be run.\n", tool);
            return kSkipped;
        }
    }
    TestSessionEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_session_end.moc"
