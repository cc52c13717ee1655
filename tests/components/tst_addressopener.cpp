#include "components/AddressOpener.h"

#include "OpenedAddresses.h"
#include "TempDirectory.h"
#include "XvfbServer.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <filesystem>
#include <string>

class TestAddressOpener : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The address reaches the handler of its scheme as a URL, escaped as a URL must be. The escaped
    // forms are what python3 gives: 'príklad'.encode('idna') and urllib.parse.quote().
    void addressIsHandedOverAsAUrl_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("web") << QByteArray("http://vetrink.example.org")
                             << QByteArray("http://vetrink.example.org");
        QTest::newRow("mail with fields") << QByteArray("mailto:a@b.sk?Subject=x y&Body=z&w")
                                          << QByteArray("mailto:a@b.sk?Subject=x%20y&Body=z&w");
        QTest::newRow("diacritics") << QByteArray("http://príklad.sk/čítanie")
                                    << QByteArray("http://xn--prklad-4va.sk/%C4%8D%C3%ADtanie");
        QTest::newRow("shell characters")
            << QByteArray("http://x.sk/a b;$(touch x)&c=`id`")
            << QByteArray("http://x.sk/a%20b;$(touch%20x)&c=%60id%60");
    }
    void addressIsHandedOverAsAUrl()
    {
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, encoded);
        OpenedAddresses opened;
        openAddress(address.toStdString());
        QCOMPARE(opened.urls.size(), std::size_t(1));
        QCOMPARE(opened.urls.front().toEncoded(), encoded);
    }

    // The desktop's opener would read an address that begins with "-" as one of its options; no
    // address without a scheme is opened.
    void addressWithoutASchemeIsNotOpened_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("help") << QByteArray("--help");
        QTest::newRow("single dash") << QByteArray("-x");
        QTest::newRow("option with a colon") << QByteArray("-x:y");
        QTest::newRow("bare host") << QByteArray("vetrink.example.org");
        QTest::newRow("empty") << QByteArray();
    }
    void addressWithoutASchemeIsNotOpened()
    {
        QFETCH(QByteArray, address);
        OpenedAddresses opened({QStringLiteral("http"), QStringLiteral("x"), QString()});
        openAddress(address.toStdString());
        QCOMPARE(opened.urls.size(), std::size_t(0));
    }

    // With no handler of the program's own, the desktop's opener found first on the search path
    // (a stand-in here, which writes what it was given, one argument a line) receives the escaped
    // address as one argument, with no shell to expand it. The platform's services open it, on X.
    void desktopOpenerGetsTheAddressAsOneArgument()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb is not installed (package xvfb)");
        TempDirectory dir;
        const std::string log = (dir.path() / "args").string();
        const std::string script = dir.write("xdg-open",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + log + ".tmp\nmv "
                + log + ".tmp " + log + "\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        XvfbServer x;
        QVERIFY2(x.start(), qPrintable(x.errorString()));
        QProcessEnvironment env = x.environment();
        env.insert(QStringLiteral("PATH"),
            QString::fromStdString(dir.path().string()) + QStringLiteral(":/usr/bin:/bin"));
        // Neither a desktop's own opener nor a portal stands in the way.
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        env.remove(QStringLiteral("DESKTOP_SESSION"));
        env.remove(QStringLiteral("DEFAULT_BROWSER"));

        const std::string ran = (dir.path() / "ran").string();
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.setProcessChannelMode(QProcess::ForwardedChannels);
        probe.start(QStringLiteral(ADDRESS_OPENER_PROBE),
            {QString::fromStdString("http://x.sk/a b;$(touch " + ran + ")&c=`id`")});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString::fromStdString(log)), 30000);
        QFile args(QString::fromStdString(log));
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QByteArray escapedRan = QUrl::toPercentEncoding(QString::fromStdString(ran), "/");
        QCOMPARE(args.readAll(), "http://x.sk/a%20b;$(touch%20" + escapedRan + ")&c=%60id%60\n");
        QVERIFY(!std::filesystem::exists(ran));
    }
};

QTEST_MAIN(TestAddressOpener)
#include "tst_addressopener.moc"
