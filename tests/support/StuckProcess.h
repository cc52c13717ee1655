// Where a program is that should have ended: a test that waits for a program's end and does not
// see it prints, before the program is killed, each thread of it and of its children (a leak
// checker's tracer, a symbolizer, a helper it started) as the kernel sees it, how much CPU each
// used over a second (spinning or blocked), and every thread's stack through gdb where gdb is
// installed.

#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <unistd.h>

namespace stuck {

inline QByteArray procFile(qint64 pid, const QString& name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The fields of a /proc stat line after the command name (which may hold blanks and
// parentheses): field 0 is the state, 1 the parent, 11 and 12 the user and system time in ticks.
inline QList<QByteArray> statFields(const QByteArray& stat)
{
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>{} : stat.mid(close + 2).trimmed().split(' ');
}

inline qint64 parentOf(qint64 pid)
{
    const QList<QByteArray> fields = statFields(procFile(pid, QStringLiteral("stat")));
    return fields.size() > 1 ? fields[1].toLongLong() : -1;
}

// `pid` and every process below it, parents before their children.
inline QList<qint64> processTree(qint64 pid)
{
    QHash<qint64, qint64> parents;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 id = entry.toLongLong(&number);
        if (number)
            parents.insert(id, parentOf(id));
    }
    QList<qint64> tree{pid};
    for (qsizetype i = 0; i < tree.size(); ++i) {
        for (auto child = parents.cbegin(); child != parents.cend(); ++child) {
            if (child.value() == tree[i])
                tree.append(child.key());
        }
    }
    return tree;
}

inline QList<qint64> threadsOf(qint64 pid)
{
    QList<qint64> threads;
    const QStringList entries = QDir(QStringLiteral("/proc/%1/task").arg(pid))
                                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        threads.append(entry.toLongLong());
    return threads;
}

// A thread's user and system time, in ticks.
inline qint64 cpuTicks(qint64 pid, qint64 tid)
{
    const QList<QByteArray> fields
        = statFields(procFile(pid, QStringLiteral("task/%1/stat").arg(tid)));
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0;
}

// The lines of /proc/PID/status that tell why a process does not go on: its state, whose it is,
// who traces it, and its signals pending, blocked, ignored and caught.
inline QString statusLines(qint64 pid)
{
    static const QList<QByteArray> wanted{"Name", "State", "PPid", "TracerPid", "Uid", "Gid",
        "Threads", "SigPnd", "ShdPnd", "SigBlk", "SigIgn", "SigCgt"};
    QStringList kept;
    for (const QByteArray& line : procFile(pid, QStringLiteral("status")).split('\n')) {
        if (wanted.contains(line.left(line.indexOf(':'))))
            kept.append(QString::fromUtf8(line).simplified());
    }
    return kept.join(QStringLiteral("; "));
}

// Every thread's stack, from gdb attached for a moment; a note instead when gdb is missing or
// cannot attach (another tracer holds the threads).
inline QString stacksOf(qint64 pid)
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty())
        return QStringLiteral("  no stacks: gdb is not installed\n");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Symbols are the machine's own: nothing is fetched.
    environment.remove(QStringLiteral("DEBUGINFOD_URLS"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(gdb,
        {QStringLiteral("-batch"), QStringLiteral("-nx"), QStringLiteral("-p"),
            QString::number(pid), QStringLiteral("-ex"), QStringLiteral("thread apply all bt")});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("  no stacks: gdb did not finish within 60 s\n");
    }
    QString stacks;
    for (const QString& line : QString::fromUtf8(process.readAll()).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            stacks += QStringLiteral("  gdb: ") + line + u'\n';
    }
    return stacks;
}

} // namespace stuck

// What the process `pid` and its children are doing, for a person to read.
inline QString whereProcessIs(qint64 pid)
{
    using namespace stuck;
    const QList<qint64> tree = processTree(pid);
    // CPU used over one second by every thread: a thread that spins uses it, a blocked one not.
    QHash<qint64, qint64> ticksBefore;
    for (qint64 process : tree) {
        for (qint64 tid : threadsOf(process))
            ticksBefore.insert(tid, cpuTicks(process, tid));
    }
    QThread::msleep(1000);
    const double msPerTick = 1000.0 / double(::sysconf(_SC_CLK_TCK));

    QString report;
    for (qint64 process : tree) {
        QByteArray command = procFile(process, QStringLiteral("cmdline"));
        command.replace('\0', ' ');
        report += QStringLiteral("process %1 (%2): %3\n")
                      .arg(process)
                      .arg(QString::fromUtf8(command.trimmed()), statusLines(process));
        for (qint64 tid : threadsOf(process)) {
            const QString task = QStringLiteral("task/%1/").arg(tid);
            const QByteArray stat = procFile(process, task + QStringLiteral("stat"));
            const QList<QByteArray> fields = statFields(stat);
            const QByteArray name
                = stat.mid(stat.indexOf('(') + 1, stat.lastIndexOf(')') - stat.indexOf('(') - 1);
            const qint64 used = cpuTicks(process, tid) - ticksBefore.value(tid);
            report += QStringLiteral("  thread %1 (%2): state %3, wchan %4, %5 ms CPU in 1 s, "
                                     "syscall %6\n")
                          .arg(tid)
                          .arg(QString::fromUtf8(name), QString::fromUtf8(fields.value(0, "?")),
                              QString::fromUtf8(procFile(process, task + QStringLiteral("wchan"))))
                          .arg(qRound(double(used) * msPerTick))
                          .arg(QString::fromUtf8(
                              procFile(process, task + QStringLiteral("syscall")).trimmed()));
            // The kernel's stack of the thread, where it may be read (as root).
            const QByteArray kernel = procFile(process, task + QStringLiteral("stack")).trimmed();
            for (const QByteArray& line : kernel.split('\n')) {
                if (!line.isEmpty())
                    report += QStringLiteral("    kernel: ") + QString::fromUtf8(line) + u'\n';
            }
        }
        report += stacksOf(process);
    }
    return report;
}

// Waits up to `timeoutMs` for `process` to end, calling `meanwhile` between looks (to read what
// it writes, say). When it has not ended, prints where it and its children are and returns false;
// the caller kills it.
[[nodiscard]] inline bool waitForEnd(
    QProcess& process, int timeoutMs, const std::function<void()>& meanwhile = {})
{
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning) {
        if (meanwhile)
            meanwhile();
        if (clock.elapsed() > timeoutMs) {
            qWarning("%s did not end within %d ms; where it is:\n%s", qPrintable(process.program()),
                timeoutMs, qPrintable(whereProcessIs(process.processId())));
            return false;
        }
        process.waitForFinished(50);
    }
    return true;
}
