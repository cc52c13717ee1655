// A window manager for the end-to-end tests that need windows framed as on a desktop.

#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// openbox on the given display, with a home of its own; it runs until the object goes.
class Openbox {
public:
    static constexpr int kWait = 30000;

    [[nodiscard]] bool start(const QString& display)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted(kWait))
            return false;
        // Running once it names its window on the root window.
        return QTest::qWaitFor([&] { return managing(env); }, kWait);
    }

    ~Openbox()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(kWait))
            m_process.kill();
        m_process.waitForFinished(kWait);
    }

private:
    static bool managing(const QProcessEnvironment& env)
    {
        QProcess xprop;
        xprop.setProcessEnvironment(env);
        xprop.start(QStringLiteral("xprop"),
            {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return xprop.waitForFinished(kWait) && xprop.exitCode() == 0
            && xprop.readAllStandardOutput().contains("window id");
    }

    QTemporaryDir m_home;
    QProcess m_process;
};
