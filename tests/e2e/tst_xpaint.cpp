// Runs the real program in a real X server and looks at how it paints: without the server's
// shared memory (MIT-SHM), which a plain Qt program beside it uses, so that no repaint waits for
// the server; and the program it starts to open an address gets the environment the program was
// given, without the variable that made that choice.

#include "MissingTools.h"
#include "RealProgram.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kWait = 30000;
const QString kNoSharedMemory = QStringLiteral("QT_XCB_NO_MITSHM");

// Whether the process maps memory shared with the X server: Qt's xcb backing store gets it from
// the server as a file descriptor ("/memfd:xorg") or as a System V segment ("/SYSV...").
bool mapsXSharedMemory(qint64 pid)
{
    const QByteArray maps = readFile(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.contains("/memfd:xorg") || maps.contains("/SYSV");
}

} // namespace

class TestXPaint : public QObject {
    Q_OBJECT

    XvfbServer m_x;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.errorString())); }

    void theProgramPaintsWithoutSharedMemory()
    {
        // The yardstick first: a plain Qt window in the same server maps the shared memory, so
        // that its absence below means something.
        QProcessEnvironment environment = m_x.environment();
        environment.remove(kNoSharedMemory);
        RealProgram bare;
        QVERIFY(bare.startIn(QStringLiteral(VETRINK_BIN_DIR),
            QStringLiteral(VETRINK_BIN_DIR "/tst_xpaint_plain_window"), environment));
        QVERIFY(!m_x.windowByTitle(QStringLiteral("Bare")).isEmpty());
        QVERIFY2(QTest::qWaitFor([&] { return mapsXSharedMemory(bare.processId()); }, kWait),
            "a plain Qt window maps no shared memory of the X server here");

        ProgramFolder dir;
        QVERIFY(dir.prepare(kOneWordList, "[Settings]\r\nLines=10\r\nCase=0\r\n"));
        RealProgram vetrink;
        QVERIFY(vetrink.startIn(dir.path(), dir.program(), environment));
        const QString main = m_x.windowByTitle(QStringLiteral("Vetrink"));
        QVERIFY(!main.isEmpty());
        m_x.focus(main);
        // A key and a wrong one: the typing box, the speed and the gauge are drawn anew.
        m_x.keys({QStringLiteral("A"), QStringLiteral("q")}, 50);
        m_x.xdotool({QStringLiteral("sleep"), QStringLiteral("1.2")});
        QVERIFY(vetrink.state() == QProcess::Running);
        QVERIFY2(!mapsXSharedMemory(vetrink.processId()),
            "the program paints through the X server's shared memory");
    }

    void anOpenedAddressGetsTheProgramsEnvironment_data()
    {
        QTest::addColumn<QString>("given");
        QTest::newRow("not set") << QString();
        QTest::newRow("set by the user") << QStringLiteral("1");
    }

    // The About dialog's web address goes to xdg-open, here a script that writes down its
    // environment.
    void anOpenedAddressGetsTheProgramsEnvironment()
    {
        QFETCH(QString, given);
        QTemporaryDir tools;
        QVERIFY(tools.isValid());
        const QString written = tools.filePath(QStringLiteral("environment"));
        QVERIFY(writeFile(tools.filePath(QStringLiteral("xdg-open")),
            "#!/bin/sh\nenv > '" + QFile::encodeName(written) + ".part' && mv '"
                + QFile::encodeName(written) + ".part' '" + QFile::encodeName(written) + "'\n"));
        QVERIFY(QFile::setPermissions(tools.filePath(QStringLiteral("xdg-open")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = m_x.environment();
        environment.insert(QStringLiteral("PATH"),
            tools.path() + u':' + environment.value(QStringLiteral("PATH")));
        environment.remove(kNoSharedMemory);
        if (!given.isNull())
            environment.insert(kNoSharedMemory, given);

        ProgramFolder dir;
        QVERIFY(dir.prepare(kOneWordList, "[Settings]\r\nLines=10\r\nCase=0\r\n"));
        RealProgram vetrink;
        QVERIFY(vetrink.startIn(dir.path(), dir.program(), environment));
        const QString main = m_x.windowByTitle(QStringLiteral("Vetrink"));
        QVERIFY(!main.isEmpty());
        m_x.focus(main);
        m_x.keys({QStringLiteral("ctrl+a")});
        const QString about = m_x.windowByTitle(QStringLiteral("O programe..."));
        QVERIFY(!about.isEmpty());
        // The web address's link lies at 128, 72 in the dialog, one line of text high.
        m_x.click(m_x.windowPlace(about) + QPoint(134, 78));
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(written); }, kWait),
            "the address never reached xdg-open");

        const QByteArray seen = readFile(written);
        QVERIFY(seen.contains("\nDISPLAY=" + m_x.display().toLatin1() + '\n'));
        const QByteArray line = '\n' + kNoSharedMemory.toLatin1() + '=';
        if (given.isNull())
            QVERIFY2(!seen.contains(line), seen.constData());
        else
            QVERIFY(seen.contains(line + given.toLatin1() + '\n'));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (!toolsInstalled({"Xvfb", "xdotool"}, "the program cannot be run"))
        return kSkippedTest;
    TestXPaint test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_xpaint.moc"
