// Helper processes of the screen-reader tests (a session bus, the accessibility bus and its
// launcher): started in process groups of their own and ended with everything they started.

#pragma once

#include <QByteArray>
#include <QFile>
#include <QLatin1String>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// Where Debian's at-spi2-core puts the launcher of the accessibility bus.
inline QString busLauncher()
{
    for (const char* path :
        {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"}) {
        if (QFile::exists(QLatin1String(path)))
            return QLatin1String(path);
    }
    return QStandardPaths::findExecutable(QStringLiteral("at-spi-bus-launcher"));
}

// Runs a helper in a process group of its own, so that it and whatever it starts (the bus
// launcher starts a bus and the registry) end together.
inline void startInOwnGroup(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(program, arguments);
}

inline void endGroup(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(-pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(5000)) {
        ::kill(-pid_t(process.processId()), SIGKILL);
        process.waitForFinished(5000);
    }
}

// The first line a process prints, within `timeoutMs`.
inline QByteArray firstLine(QProcess& process, int timeoutMs = 20000)
{
    QByteArray output;
    while (!output.contains('\n') && process.waitForReadyRead(timeoutMs))
        output += process.readAllStandardOutput();
    return output.left(output.indexOf('\n')).trimmed();
}
