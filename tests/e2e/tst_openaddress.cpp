// Runs the real program in a real X server and opens an address from it: the program it starts
// for that gets the environment the program was given, whatever it holds.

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
// A variable that Qt reads at its start, as the user may set it.
const QString kUsersVariable = QStringLiteral("QT_XCB_NO_MITSHM");

} // namespace

class TestOpenAddress : public QObject {
    Q_OBJECT

    XvfbServer m_x;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.errorString())); }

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
        environment.remove(kUsersVariable);
        if (!given.isNull())
            environment.insert(kUsersVariable, given);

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
        const QByteArray line = '\n' + kUsersVariable.toLatin1() + '=';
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
    TestOpenAddress test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_openaddress.moc"
