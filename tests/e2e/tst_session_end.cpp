// Runs the real program in a real X server and ends it as the end of a desktop session does: with
// SIGTERM, SIGINT or SIGHUP, while the settings dialog is open or after it was closed, and while
// the error box of a word list that is a named pipe is open. The program must end with the exit
// code 0 and write the settings file as the close box makes it do.

#include "forms/Unit2.h"

#include "RealProgram.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QStandardPaths>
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
    XvfbServer m_x;

    // The program, copied into `dir` so that it writes its settings file there, started in `dir`
    // with no session manager: it must end on the signal alone.
    void start(RealProgram& vetrink, const ProgramFolder& dir)
    {
        QVERIFY(dir.copyProgram());
        QVERIFY(dir.write(QStringLiteral("vetrink.ini"), kSettingsBefore));
        QProcessEnvironment env = m_x.environment();
        env.remove(QStringLiteral("SESSION_MANAGER"));
        QVERIFY(vetrink.startIn(dir.path(), dir.program(), env));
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

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.errorString())); }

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
        ProgramFolder dir;
        QVERIFY(dir.isValid());
        QVERIFY(dir.write(QStringLiteral("slovnik.sk"), kOneWordList));
        RealProgram vetrink;
        start(vetrink, dir);

        const QString main = m_x.windowByTitle(QStringLiteral("Vetrink"));
        QVERIFY(!main.isEmpty());
        m_x.focus(main);
        m_x.keys({QStringLiteral("F4")}, 50);
        const QString settings = m_x.windowByTitle(QStringLiteral("Nastavenia"));
        QVERIFY(!settings.isEmpty());
        m_x.focus(settings);
        // The line count has the focus when the dialog opens: "10" becomes "7".
        m_x.keys({QStringLiteral("End"), QStringLiteral("BackSpace"), QStringLiteral("BackSpace"),
                     QStringLiteral("7")},
            50);
        if (!dialogOpen) {
            m_x.click(m_x.windowPlace(settings) + centreOf("Button1"));
            QVERIFY(QTest::qWaitFor(
                [&] { return m_x.visibleWindows(QStringLiteral("Nastavenia")).isEmpty(); }, kWait));
        }
        // Let the keys reach the program before the signal does.
        m_x.xdotool({QStringLiteral("sleep"), QStringLiteral("0.3")});

        endWith(vetrink, signalNumber);
        QCOMPARE(dir.read(QStringLiteral("vetrink.ini")),
            QByteArray("[Settings]\r\nLines=7\r\nCase=1\r\n"));
    }

    // A word list that is a named pipe once froze the start-up with no window at all. Now the
    // error box comes up, and a signal still ends the program while the box is open.
    void aSignalEndsTheProgramWhileTheWordListErrorBoxIsOpen()
    {
        ProgramFolder dir;
        QVERIFY(dir.isValid());
        QCOMPARE(::mkfifo(qPrintable(dir.filePath(QStringLiteral("slovnik.sk"))), 0600), 0);
        RealProgram vetrink;
        start(vetrink, dir);

        // The error box and the main window are both captioned "Vetrink"; the box comes first,
        // before the main window is visible.
        QVERIFY(!m_x.windowByTitle(QStringLiteral("Vetrink")).isEmpty());
        endWith(vetrink, SIGTERM);
        QCOMPARE(dir.read(QStringLiteral("vetrink.ini")), kSettingsBefore);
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
