// A test of what screen readers are told, run with accessibility switched on for real: on X, in
// a private X server, with a session bus and the accessibility bus of its own, as on a desktop
// where a screen reader runs. Qt switches accessibility on there itself: the test's CMake file
// sets QT_LINUX_ACCESSIBILITY_ALWAYS_ON, which stands for the screen reader's "enabled" flag.

#pragma once

#include "HelperProcesses.h"
#include "MissingTools.h"
#include "XvfbServer.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

class AccessibilityOn {
public:
    AccessibilityOn() = default;
    ~AccessibilityOn()
    {
        endGroup(m_launcher);
        endGroup(m_sessionBus);
        m_x.stop();
    }
    AccessibilityOn(const AccessibilityOn&) = delete;
    AccessibilityOn& operator=(const AccessibilityOn&) = delete;

    // Starts the server and both buses and points this process at them; false, having said why,
    // when one does not start.
    [[nodiscard]] bool start()
    {
        if (!m_runtime.isValid() || !m_x.start())
            return fail("the X server did not start: " + m_x.errorString().toUtf8());
        qputenv("DISPLAY", m_x.display().toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        // Only the buses started here: the accessibility bus is found through the session bus.
        qunsetenv("AT_SPI_BUS_ADDRESS");

        startInOwnGroup(m_sessionBus, QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1")});
        const QByteArray address = firstLine(m_sessionBus);
        if (address.isEmpty())
            return fail("the session bus did not start: " + m_sessionBus.readAllStandardError());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        startInOwnGroup(m_launcher, busLauncher(), {QStringLiteral("--launch-immediately")});
        if (!m_launcher.waitForStarted(XvfbServer::kWait))
            return fail(
                "the accessibility bus did not start: " + m_launcher.errorString().toUtf8());
        return true;
    }

    // Runs the Qt Test object `Test` in an application on that desktop, once Qt has switched
    // accessibility on, as QTEST_MAIN would run it.
    template <class Test> static int exec(int argc, char** argv)
    {
        if (!toolsInstalled({"Xvfb", "dbus-daemon"}, "accessibility cannot be switched on")
            || busLauncher().isEmpty()) {
            std::fprintf(stderr, "SKIP: at-spi-bus-launcher (at-spi2-core) is not installed.\n");
            return kSkippedTest;
        }
        AccessibilityOn desktop;
        if (!desktop.start())
            return 1;
        QApplication application(argc, argv);
        QApplication::setAttribute(Qt::AA_Use96Dpi, true);
        // The bus is registered already, so Qt switches on as soon as it has asked for it.
        if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, XvfbServer::kWait)) {
            std::fprintf(stderr, "Qt did not switch accessibility on.\n");
            return 1;
        }
        Test test;
        return QTest::qExec(&test, argc, argv);
    }

private:
    bool fail(const QByteArray& why)
    {
        std::fprintf(stderr, "%s\n", why.constData());
        return false;
    }

    QTemporaryDir m_runtime;
    XvfbServer m_x;
    QProcess m_sessionBus;
    QProcess m_launcher;
};
