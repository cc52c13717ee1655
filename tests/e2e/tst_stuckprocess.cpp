// The report of a program that did not end, which every end-to-end test prints before it kills
// one: it ends its wait in time, and it names the process and its children, their threads' states
// and CPU use, and (with gdb installed) their stacks.

#include "StuckProcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

class TestStuckProcess : public QObject {
    Q_OBJECT

private:
    // A shell running `script`, killed at the end of the row.
    struct Shell {
        QProcess process;
        explicit Shell(const QString& script)
        {
            process.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
        }
        ~Shell()
        {
            if (process.state() != QProcess::NotRunning) {
                // The children of the shell first, then the shell.
                for (qint64 child : stuck::processTree(process.processId()).mid(1))
                    QProcess::execute(QStringLiteral("kill"), {QString::number(child)});
                process.kill();
                process.waitForFinished();
            }
        }
    };

private Q_SLOTS:
    void waitsNoLongerThanItIsTold_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("ends");
        QTest::newRow("ends at once") << QStringLiteral("exit 0") << true;
        QTest::newRow("ends after a moment") << QStringLiteral("sleep 0.2") << true;
        QTest::newRow("sleeps on") << QStringLiteral("exec sleep 300") << false;
        QTest::newRow("spins") << QStringLiteral("while :; do :; done") << false;
    }

    void waitsNoLongerThanItIsTold()
    {
        QFETCH(QString, script);
        QFETCH(bool, ends);
        Shell shell(script);
        QVERIFY(shell.process.waitForStarted());
        int looks = 0;
        if (!ends) {
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QStringLiteral("^sh did not end within 2000 ms")));
        }
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(waitForEnd(shell.process, 2000, [&] { ++looks; }), ends);
        QVERIFY(looks > 0);
        if (ends)
            QVERIFY(clock.elapsed() < 2000);
        else
            QVERIFY(clock.elapsed() >= 2000);
    }

    void namesEachProcessAndThread_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("lines"); // patterns, each of a line of the report
        QTest::newRow("sleeps")
            << QStringLiteral("exec sleep 300")
            << QStringList{QStringLiteral(R"(^process (\d+) \(sleep 300\): Name: sleep; )"
                                          R"(State: S \(sleeping\); .*TracerPid: 0; .*SigBlk: )"),
                   QStringLiteral(R"(^  thread (\d+) \(sleep\): state S, wchan .*, 0 ms CPU in )"
                                  R"(1 s, syscall \d+ )")};
        QTest::newRow("waits for its child")
            << QStringLiteral("sleep 300 & wait")
            << QStringList{
                   QStringLiteral(R"(^process \d+ \(\S*sh -c sleep 300 & wait\): Name: sh;)"),
                   QStringLiteral(R"(^  thread \d+ \(sh\): state S, )"),
                   QStringLiteral(R"(^process \d+ \(sleep 300\): Name: sleep; .*PPid: \d+;)"),
                   QStringLiteral(R"(^  thread \d+ \(sleep\): state S, )")};
        QTest::newRow("spins") << QStringLiteral("while :; do :; done")
                               << QStringList{QStringLiteral(
                                      R"(^  thread \d+ \(sh\): state ., wchan .*, [1-9]\d* ms CPU )"
                                      R"(in 1 s, )")};
    }

    void namesEachProcessAndThread()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, lines);
        Shell shell(script);
        QVERIFY(shell.process.waitForStarted());
        // The shell has started what it runs.
        QTest::qWait(300);
        const QString report = whereProcessIs(shell.process.processId());
        for (const QString& line : lines) {
            QVERIFY2(QRegularExpression(line, QRegularExpression::MultilineOption)
                         .match(report)
                         .hasMatch(),
                qPrintable(QStringLiteral("no line %1 in:\n%2").arg(line, report)));
        }
        // The process of the test is the first in the report.
        QVERIFY(report.startsWith(QStringLiteral("process %1 ").arg(shell.process.processId())));
    }

    // With gdb, every thread's stack where it stands: sleep waits in the C library's sleep.
    void showsTheStacksWithGdb()
    {
        Shell shell(QStringLiteral("exec sleep 300"));
        QVERIFY(shell.process.waitForStarted());
        QTest::qWait(300);
        const QString report = whereProcessIs(shell.process.processId());
        if (QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty()) {
            QVERIFY2(report.contains(QStringLiteral("  no stacks: gdb is not installed\n")),
                qPrintable(report));
            return;
        }
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^  gdb: #0 .*nanosleep)"),
                     QRegularExpression::MultilineOption)
                     .match(report)
                     .hasMatch(),
            qPrintable(report));
        // gdb let it go again: it still sleeps, untraced.
        QTest::qWait(200);
        QVERIFY(shell.process.state() == QProcess::Running);
        QVERIFY2(
            stuck::statusLines(shell.process.processId()).contains(QStringLiteral("TracerPid: 0;")),
            qPrintable(stuck::statusLines(shell.process.processId())));
    }
};

QTEST_GUILESS_MAIN(TestStuckProcess)
#include "tst_stuckprocess.moc"
