/*
 * Checks how openAddress hands an address on, at two levels. The first tests install a function in
 * place of the real opener and record its calls. The later ones install none and point PATH at a
 * temporary directory, so a process start is really tried. Both the opener and PATH are
 * process-wide, so init and cleanup, which Qt Test runs around each data row, save and restore
 * them.
 */
#include "system/AddressOpener.h"

#include "TempDirectory.h"

#include <QFile>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

class TestAddressOpener : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_path = qgetenv("PATH"); }
    void cleanup()
    {
        // The installed lambdas capture locals of the test by reference, so none may outlive it;
        // cleanup runs even when a failed check returns early.
        setOpenerForTesting({});
        qputenv("PATH", m_path);
    }

    void addressIsHandedOverUnchanged_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("web") << QByteArray("http://vetrink.example.org");
        QTest::newRow("mail with fields") << QByteArray("mailto:a@b.sk?Subject=x y&Body=z&w");
        QTest::newRow("diacritics") << QByteArray("http://príklad.sk/čítanie");
        QTest::newRow("empty") << QByteArray();
    }
    void addressIsHandedOverUnchanged()
    {
        QFETCH(QByteArray, address);
        std::vector<std::string> opened;
        setOpenerForTesting([&](const std::string& a) { opened.push_back(a); });
        openAddress(address.toStdString());
        // Comparing the whole vector proves exactly one call as well as the text; the empty
        // address must also arrive, as one empty string.
        QCOMPARE(opened, std::vector<std::string>{address.toStdString()});
    }

    // xdg-open would read such an address as one of its options.
    void addressLookingLikeAnOptionIsNotOpened_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("help") << QByteArray("--help");
        QTest::newRow("single dash") << QByteArray("-x");
    }
    void addressLookingLikeAnOptionIsNotOpened()
    {
        QFETCH(QByteArray, address);
        int calls = 0;
        setOpenerForTesting([&](const std::string&) { ++calls; });
        openAddress(address.toStdString());
        QCOMPARE(calls, 0);
    }

    // A stand-in xdg-open first on the search path writes what it was given, one argument a
    // line: the address arrives as one argument, with no shell to expand it.
    void realOpenerStartsXdgOpenWithOneArgument()
    {
        TempDirectory dir;
        const std::string log = (dir.path() / "args").string();
        // The script writes to a .tmp file and renames it, so the log never exists half written
        // while the test polls for it.
        const std::string script = dir.write("xdg-open",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + log + ".tmp\nmv "
                + log + ".tmp " + log + "\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        // The system directories stay on the path because the script itself needs mv.
        qputenv("PATH", QByteArray::fromStdString(dir.path().string()) + ":/usr/bin:/bin");

        // A shell would split this at the space and run touch, creating the file "ran" that the
        // last check looks for.
        const std::string address
            = "http://x.sk/a b;$(touch " + (dir.path() / "ran").string() + ")&c=`id`";
        openAddress(address);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString::fromStdString(log)), 30000);
        QFile args(QString::fromStdString(log));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readAll(), QByteArray::fromStdString(address + "\n"));
        QVERIFY(!std::filesystem::exists(dir.path() / "ran"));
    }

    void missingXdgOpenChangesNothing()
    {
        TempDirectory empty;
        qputenv("PATH", QByteArray::fromStdString(empty.path().string()));
        openAddress("http://vetrink.example.org");
        QVERIFY(std::filesystem::is_empty(empty.path()));
    }

private:
    QByteArray m_path;
};

QTEST_MAIN(TestAddressOpener)
#include "tst_addressopener.moc"
