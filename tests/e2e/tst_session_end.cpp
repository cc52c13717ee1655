// Runs the real program in a real X server and ends it as the end of a desktop session does: with
// SIGTERM, SIGINT or SIGHUP, one or several back to back, while the settings dialog is open or
// after it was closed, and while the error box of a word list that is a named pipe is open. The
// program must end with the exit code 0 and write the settings file as the close box makes it do.
// When the X server itself goes away, Qt ends the program with the exit code 1, and the settings
// must still be written.

#include "forms/Unit2.h"

#include "MissingTools.h"
#include "RealProgram.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kWait = 30000;

const QByteArray kSettingsBefore = "[Settings]\r\n"
                                   "Lines=10\r\n"
                                   "Case=1\r\n";

// Where a control of the settings dialog lies in the dialog, through the controls it lies in.
QPoint placeOf(const char* control)
{
    for (const TSettings::Place& place : TSettings::places()) {
        if (qstrcmp(place.name, control) == 0)
            return QPoint(place.left, place.top)
                + (*place.parent ? placeOf(place.parent) : QPoint());
    }
    return {};
}

QPoint centreOf(const char* control)
{
    for (const TSettings::Place& place : TSettings::places()) {
        if (qstrcmp(place.name, control) == 0)
            return placeOf(control) + QPoint(place.width / 2, place.height / 2);
    }
    return {};
}

// What the settings below change "Lines" 10 and "Case" 1 to.
const QByteArray kSettingsAfter = "[Settings]\r\n"
                                  "Lines=7\r\n"
                                  "Case=0\r\n";

} // namespace

class TestSessionEnd : public QObject {
    Q_OBJECT

private:
    XvfbServer m_x;

    // The program, copied into `dir` so that it writes its settings file there, started in `dir`
    // with no session manager: it must end on the signal alone.
    void start(RealProgram& vetrink, const ProgramFolder& dir, XvfbServer& x)
    {
        QVERIFY(dir.copyProgram());
        QVERIFY(dir.write(QStringLiteral("vetrink.ini"), kSettingsBefore));
        QProcessEnvironment env = x.environment();
        env.remove(QStringLiteral("SESSION_MANAGER"));
        QVERIFY(vetrink.startIn(dir.path(), dir.program(), env));
    }

    void start(RealProgram& vetrink, const ProgramFolder& dir) { start(vetrink, dir, m_x); }

    // Opens the settings dialog, changes the line count from 10 to 7 and the case to lower, and
    // closes the dialog again unless `leaveOpen`.
    void changeSettings(XvfbServer& x, bool leaveOpen)
    {
        const QString main = x.windowByTitle(QStringLiteral("Vetrink"));
        QVERIFY(!main.isEmpty());
        x.focus(main);
        x.keys({QStringLiteral("F4")}, 50);
        const QString settings = x.windowByTitle(QStringLiteral("Nastavenia"));
        QVERIFY(!settings.isEmpty());
        x.focus(settings);
        // The line count has the focus when the dialog opens: "10" becomes "7".
        x.keys({QStringLiteral("End"), QStringLiteral("BackSpace"), QStringLiteral("BackSpace"),
                   QStringLiteral("7")},
            50);
        x.click(x.windowPlace(settings) + centreOf("Male"));
        if (!leaveOpen) {
            x.click(x.windowPlace(settings) + centreOf("Button1"));
            QVERIFY(QTest::qWaitFor(
                [&] { return x.visibleWindows(QStringLiteral("Nastavenia")).isEmpty(); }, kWait));
        }
        // Let the keys and clicks reach the program before what ends it does.
        x.xdotool({QStringLiteral("sleep"), QStringLiteral("0.3")});
    }

    void endWith(QProcess& vetrink, const QList<int>& signalNumbers, int gapMs = 0)
    {
        for (int signalNumber : signalNumbers) {
            QCOMPARE(::kill(pid_t(vetrink.processId()), signalNumber), 0);
            if (gapMs > 0)
                ::usleep(useconds_t(gapMs) * 1000);
        }
        QVERIFY2(waitForEnd(vetrink, kWait), "the program did not end on the signal");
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
        QTest::addColumn<QList<int>>("signalNumbers");
        QTest::addColumn<int>("gapMs"); // between two signals
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("SIGTERM, settings dialog open") << QList<int>{SIGTERM} << 0 << true;
        QTest::newRow("SIGTERM, settings dialog closed") << QList<int>{SIGTERM} << 0 << false;
        QTest::newRow("SIGINT, settings dialog open") << QList<int>{SIGINT} << 0 << true;
        QTest::newRow("SIGHUP, settings dialog open") << QList<int>{SIGHUP} << 0 << true;
        // A second and a third signal while the program ends, the save among it, must not cut it
        // short.
        struct Burst {
            const char* name;
            QList<int> signalNumbers;
            int gapMs;
        };
        // Signals of one kind that come before the first is handled merge into one; those a
        // millisecond or more apart are handled one by one.
        const Burst bursts[] = {{"SIGTERM twice", {SIGTERM, SIGTERM}, 0},
            {"SIGTERM twice 1 ms apart", {SIGTERM, SIGTERM}, 1},
            {"SIGTERM twice 4 ms apart", {SIGTERM, SIGTERM}, 4},
            {"SIGTERM three times 1 ms apart", {SIGTERM, SIGTERM, SIGTERM}, 1},
            {"SIGTERM, SIGINT, SIGHUP", {SIGTERM, SIGINT, SIGHUP}, 0},
            {"SIGTERM, SIGHUP, SIGINT, SIGTERM 2 ms apart", {SIGTERM, SIGHUP, SIGINT, SIGTERM}, 2}};
        for (int run = 1; run <= 3; ++run) {
            for (const Burst& burst : bursts) {
                QTest::addRow("%s, settings dialog open, run %d", burst.name, run)
                    << burst.signalNumbers << burst.gapMs << true;
            }
        }
    }

    void aSignalWritesTheChangedSettings()
    {
        QFETCH(QList<int>, signalNumbers);
        QFETCH(int, gapMs);
        QFETCH(bool, dialogOpen);
        ProgramFolder dir;
        QVERIFY(dir.isValid());
        QVERIFY(dir.write(QStringLiteral("slovnik.sk"), kOneWordList));
        RealProgram vetrink;
        start(vetrink, dir);
        changeSettings(m_x, dialogOpen);
        endWith(vetrink, signalNumbers, gapMs);
        QCOMPARE(dir.read(QStringLiteral("vetrink.ini")), kSettingsAfter);
    }

    void theSettingsAreWrittenWhenTheDisplayGoesAway_data()
    {
        QTest::addColumn<int>("signalNumber"); // what ends the X server
        QTest::addColumn<bool>("dialogOpen");
        // Standard error a pipe that nobody reads, as under a desktop launcher or a closed
        // terminal: Qt's message that the connection broke must not end the program by SIGPIPE
        // before the save.
        QTest::addColumn<bool>("errorsUnread");
        QTest::newRow("SIGKILL, settings dialog closed") << int(SIGKILL) << false << false;
        QTest::newRow("SIGTERM, settings dialog closed") << int(SIGTERM) << false << false;
        QTest::newRow("SIGKILL, settings dialog open") << int(SIGKILL) << true << false;
        // The dialog open: only the end's save can write the change.
        QTest::newRow("SIGKILL, settings dialog open, standard error a pipe nobody reads")
            << int(SIGKILL) << true << true;
    }

    // The X server goes away under the program, as at a crash of the session: Qt's X11 plugin
    // ends the program with exit(1), destroying no form, and the settings are written all the
    // same, from the two values alone.
    void theSettingsAreWrittenWhenTheDisplayGoesAway()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, dialogOpen);
        QFETCH(bool, errorsUnread);
        XvfbServer x;
        QVERIFY2(x.start(), qPrintable(x.errorString()));
        ProgramFolder dir;
        QVERIFY(dir.isValid());
        QVERIFY(dir.write(QStringLiteral("slovnik.sk"), kOneWordList));
        RealProgram vetrink;
        int unread[2] = {-1, -1};
        if (errorsUnread) {
            // The pipe's reading end is closed before the program starts.
            QCOMPARE(::pipe2(unread, O_CLOEXEC), 0);
            ::close(unread[0]);
            vetrink.setChildProcessModifier([fd = unread[1]] { ::dup2(fd, STDERR_FILENO); });
        }
        start(vetrink, dir, x);
        if (errorsUnread)
            ::close(unread[1]);
        changeSettings(x, dialogOpen);

        QVERIFY2(x.end(signalNumber), "the X server did not end");
        QVERIFY2(waitForEnd(vetrink, kWait), "the program did not end with its display");
        const QByteArray errors = vetrink.readAllStandardError();
        QVERIFY2(vetrink.exitStatus() == QProcess::NormalExit,
            qPrintable(QStringLiteral("the program crashed: ") + QString::fromLocal8Bit(errors)));
        QVERIFY2(errorsUnread || errors.contains("The X11 connection broke"), errors.constData());
        QCOMPARE(vetrink.exitCode(), 1);
        QCOMPARE(dir.read(QStringLiteral("vetrink.ini")), kSettingsAfter);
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
        endWith(vetrink, {SIGTERM});
        QCOMPARE(dir.read(QStringLiteral("vetrink.ini")), kSettingsBefore);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (!toolsInstalled({"Xvfb", "xdotool"}, "the program cannot be run"))
        return kSkippedTest;
    TestSessionEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_session_end.moc"
