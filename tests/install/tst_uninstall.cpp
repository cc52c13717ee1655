// `./build.sh uninstall` on a made-up install: it removes what the manifest names, and in the
// program's folder the settings file's lock when the lock is empty and nobody holds it, saying so;
// the settings file itself stays, and so does a lock in use or with something in it.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Each data row stages its own install under a temporary root, runs a copied `build.sh` against it
// and then checks both the files that are left and the messages printed. The rows vary two things
// about the lock, its content and whether the test holds it during the run.
class TestUninstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theLockGoesWhenItIsFree_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("removed");
        // Only this row meets both conditions. The two below break one each, so a lock that goes
        // in either of them shows which check did not count.
        QTest::newRow("empty and free") << false << QByteArray() << true;
        QTest::newRow("held by a running program") << true << QByteArray() << false;
        QTest::newRow("not empty") << false << QByteArray("someone's") << false;
    }

    void theLockGoesWhenItIsFree()
    {
        QFETCH(bool, held);
        QFETCH(QByteArray, content);
        QFETCH(bool, removed);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // build.sh finds the build tree beside itself.
        const QString top = root.filePath(QStringLiteral("top"));
        const QString folder = root.filePath(QStringLiteral("prefix/lib/vetrink"));
        QVERIFY(QDir().mkpath(top + QStringLiteral("/build")));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(
            QStringLiteral(VETRINK_SOURCE_DIR "/build.sh"), top + QStringLiteral("/build.sh")));
        // True only when every byte was accepted. Empty content still creates the file, since 0
        // bytes written equals a size of 0; the "empty and free" row needs that.
        const auto write = [](const QString& path, const QByteArray& bytes) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        const QString program = folder + QStringLiteral("/vetrink");
        const QString words = folder + QStringLiteral("/slovnik.sk");
        const QString settings = folder + QStringLiteral("/vetrink.ini");
        const QString lock = settings + QStringLiteral(".lock");
        QVERIFY(write(program, "program"));
        QVERIFY(write(words, "Abcdefg\r\n"));
        QVERIFY(write(settings, "[Settings]\r\nLines=10\r\nCase=1\r\n"));
        QVERIFY(write(lock, content));
        // The manifest names neither the settings nor the lock, so what happens to those two is
        // the script's own decision.
        QVERIFY(write(top + QStringLiteral("/build/install_manifest.txt"),
            (program + u'\n' + words + u'\n').toLocal8Bit()));
        // Opening the file does not lock it, so the descriptor is harmless in the rows that are
        // not held. O_CLOEXEC keeps bash from inheriting it.
        const int holder = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        if (held) {
            // A shared lock is enough to refuse an exclusive one asked for through another open of
            // the file.
            QCOMPARE(::flock(holder, LOCK_SH), 0);
        }

        QProcess uninstall;
        uninstall.setProcessChannelMode(QProcess::MergedChannels);
        uninstall.start(QStringLiteral("bash"),
            {top + QStringLiteral("/build.sh"), QStringLiteral("uninstall")});
        // The descriptor is closed only after the script has ended, so the lock is held for the
        // whole run.
        QVERIFY(uninstall.waitForFinished(30000));
        ::close(holder);
        const QString output = QString::fromLocal8Bit(uninstall.readAll());
        QVERIFY2(uninstall.exitStatus() == QProcess::NormalExit && uninstall.exitCode() == 0,
            qPrintable(output));

        QVERIFY(!QFile::exists(program));
        QVERIFY(!QFile::exists(words));
        QVERIFY(QFile::exists(settings));
        QCOMPARE(QFile::exists(lock), !removed);
        QVERIFY2(output.contains(QStringLiteral("kept your settings in ") + settings),
            qPrintable(output));
        // Both rows that keep the lock expect the same words, whatever the reason for keeping it.
        const QString said = removed ? QStringLiteral("removed the settings lock ") + lock
                                     : QStringLiteral("kept ") + lock;
        QVERIFY2(output.contains(said), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestUninstall)
#include "tst_uninstall.moc"
