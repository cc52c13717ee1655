// Runs vetrink-slovnik as a user does, in a folder of its own: what it writes, what it says, its
// exit status, and that a refused or failed run leaves an existing list as it was.

#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Runs the command as a child process and compares its standard error, exit status, output bytes
// and the files left in its folder. Two of the tests are driven by tables: a function ending in
// _data fills the rows, and the function of the same name runs once a row. No state passes from
// one test or row to the next, as each makes a temporary folder and processes of its own. A failed
// check returns from the function at once, so the order of the checks decides which difference is
// reported.
constexpr int kWait = 30000;

// "Stary" ended by CR LF: a list that was there before the run.
const QByteArray kOldList = "Star\xFD\r\n";

} // namespace

// QTest finds the tests through the private slots, so a helper added here as a slot without
// arguments would be run as a test too.
class TestSlovnikCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives its values in the order of the addColumn calls, with the same types. The
    // first word of a successful list shows the rule for letters: without -l "jeden" is expected
    // as "Jeden".
    void run_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input"); // the file in.txt; also given as standard input
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("written"); // the file whose contents are checked
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QByteArray>("errors");

        // One input line ends in CR LF and the other in LF; both must come out with CR LF, in
        // place of the old list.
        QTest::newRow("slovnik.sk in the working directory")
            << QStringList{QStringLiteral("in.txt")} << QByteArray("jeden\r\ndva\n") << 0
            << QStringLiteral("slovnik.sk") << QByteArray("Jeden\r\nDva\r\n") << QByteArray();
        // The full stop and commas must go, and -l turns "Raz" into "raz". The old slovnik.sk must
        // still be there beside moje.sk.
        QTest::newRow("standard input, running text, lower case, -o")
            << QStringList{QStringLiteral("-t"), QStringLiteral("-l"), QStringLiteral("-o"),
                   QStringLiteral("moje.sk"), QStringLiteral("-")}
            << QByteArray("Raz, dva, Tri.") << 0 << QStringLiteral("moje.sk")
            << QByteArray("raz\r\ndva\r\ntri\r\n") << QByteArray();
        // Both bad lines are expected in the report, so the command may not stop at the first. The
        // good word "dobre" does not get written either.
        QTest::newRow("refused: the old list stays")
            << QStringList{QStringLiteral("in.txt")} << QByteArray("dobre\nsø\nΩ\n") << 1
            << QStringLiteral("slovnik.sk") << kOldList
            << QByteArray("in.txt:2: not in code page 1250: \"ø\" (U+00F8)\n"
                          "in.txt:3: not in code page 1250: \"Ω\" (U+03A9)\n"
                          "vetrink-slovnik: slovnik.sk was not written\n");
        // The length is counted in characters: the first line has 62, though its five accented
        // letters make it 67 bytes in UTF-8.
        QTest::newRow("running text without --text: refused, nothing written")
            << QStringList{QStringLiteral("in.txt")}
            << QByteArray("Toto je bežný text, jeho riadky sú dlhšie než riadok predlohy.\nA\n")
            << 1 << QStringLiteral("slovnik.sk") << kOldList
            << QByteArray("in.txt:1: 62 characters, more than a template line holds (40)\n"
                          "in.txt: one word a line is read; for running text, whose words are "
                          "to be taken from it, use --text\n"
                          "vetrink-slovnik: slovnik.sk was not written\n");
        // A warning alone leaves the exit status at 0. In the list ý is the single byte FD and ň
        // is F2.
        QTest::newRow("a word with a space: written, with a warning")
            << QStringList{QStringLiteral("in.txt")} << QByteArray("dobrý deň\nahoj\n") << 0
            << QStringLiteral("slovnik.sk") << QByteArray("Dobr\xFD de\xF2\r\nAhoj\r\n")
            << QByteArray("in.txt:1: warning: the word \"dobrý deň\" holds a space: a template "
                          "line shows it as more than one word\n");
        QTest::newRow("missing input")
            << QStringList{QStringLiteral("nie.txt")} << QByteArray("a\n") << 1
            << QStringLiteral("slovnik.sk") << kOldList
            << QByteArray("vetrink-slovnik: cannot read nie.txt: No such file or directory.\n");
        // The folder "nie" must not be created for the output; the listing at the end of run()
        // includes folders and would show it.
        QTest::newRow("output folder missing")
            << QStringList{QStringLiteral("-o"), QStringLiteral("nie/slovnik.sk"),
                   QStringLiteral("in.txt")}
            << QByteArray("a\n") << 1 << QStringLiteral("slovnik.sk") << kOldList
            << QByteArray("vetrink-slovnik: cannot write nie/slovnik.sk: No such file or "
                          "directory.\n");
        // Status 2 stands for a wrong command line, status 1 for a run that failed on its input or
        // output.
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--upper"), QStringLiteral("in.txt")} << QByteArray("a\n")
            << 2 << QStringLiteral("slovnik.sk") << kOldList
            << QByteArray("vetrink-slovnik: Unknown option 'upper'.\nTry 'vetrink-slovnik --help' "
                          "for more information.\n");
        QTest::newRow("no input named")
            << QStringList{} << QByteArray("a\n") << 2 << QStringLiteral("slovnik.sk") << kOldList
            << QByteArray("vetrink-slovnik: give one input file (or "
                          "- for standard input)\nTry "
                          "'vetrink-slovnik --help' for more "
                          "information.\n");
    }

    void run()
    {
        // QFETCH looks a column up by the variable's name and type, so both must match those in
        // run_data().
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, written);
        QFETCH(QByteArray, contents);
        QFETCH(QByteArray, errors);

        // Declared before the process, so the folder is removed after the process object is gone,
        // also when a check returns early.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Every row starts with an old list: a refused run must keep its bytes, a successful one
        // without -o must replace them.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("slovnik.sk")), kOldList));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("in.txt")), input));

        QProcess command;
        command.setWorkingDirectory(dir.path());
        command.start(QStringLiteral(VETRINK_SLOVNIK), arguments);
        QVERIFY(command.waitForStarted(kWait));
        command.write(input);
        // Ends standard input. Without it the row that reads "-" would wait for more until kWait,
        // 30 seconds, ran out.
        command.closeWriteChannel();
        QVERIFY(command.waitForFinished(kWait));
        // After a crash the exit code means nothing, so this is checked before it.
        QCOMPARE(command.exitStatus(), QProcess::NormalExit);
        // Compared before the exit code, so that a failure shows the command's own message first.
        QCOMPARE(command.readAllStandardError(), errors);
        QCOMPARE(command.exitCode(), exitCode);

        QFile result(dir.filePath(written));
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readAll(), contents);
        // Nothing is left behind but the files the run was meant to leave.
        QStringList expected{QStringLiteral("in.txt"), QStringLiteral("slovnik.sk"), written};
        // In most rows "written" is slovnik.sk again, which the listing holds once. Sorting then
        // matches the listing's order by name.
        expected.removeDuplicates();
        expected.sort();
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), expected);
    }

    // The list on standard output, as "-" or through /dev/stdout (a link to a descriptor, which
    // a file written aside would replace): to a pipe, and to a file standard output was sent
    // to. The report goes to standard error then, and no other file is touched.
    void standardOutput_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<QByteArray>("report");
        QTest::newRow("- to a pipe")
            << QStringLiteral("-") << false << QByteArray("(standard output)");
        QTest::newRow("- to a file")
            << QStringLiteral("-") << true << QByteArray("(standard output)");
        QTest::newRow("/dev/stdout to a pipe")
            << QStringLiteral("/dev/stdout") << false << QByteArray("/dev/stdout");
        QTest::newRow("/dev/stdout to a file")
            << QStringLiteral("/dev/stdout") << true << QByteArray("/dev/stdout");
    }

    void standardOutput()
    {
        QFETCH(QString, target);
        QFETCH(bool, toFile);
        QFETCH(QByteArray, report);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeFile(dir.filePath(QStringLiteral("in.txt")), "jeden\ndva\n"));
        const QString captured = dir.filePath(QStringLiteral("out.sk"));
        QProcess command;
        command.setWorkingDirectory(dir.path());
        // The redirection takes effect only if set before start(). The process object then
        // receives no output, which is why the file is read further down.
        if (toFile)
            command.setStandardOutputFile(captured);
        command.start(QStringLiteral(VETRINK_SLOVNIK),
            {QStringLiteral("-o"), target, QStringLiteral("in.txt")});
        QVERIFY(command.waitForFinished(kWait));
        QCOMPARE(command.readAllStandardError(),
            QByteArray("vetrink-slovnik: 2 words written to ") + report + '\n');
        QCOMPARE(command.exitCode(), 0);
        const QByteArray output = toFile ? readFile(captured) : command.readAllStandardOutput();
        QCOMPARE(output, QByteArray("Jeden\r\nDva\r\n"));
        // No slovnik.sk was put here beforehand, so the listing also shows that the default output
        // was not written.
        QStringList expected{QStringLiteral("in.txt")};
        if (toFile)
            expected.append(QStringLiteral("out.sk"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), expected);
        // An output file renamed over /dev/stdout would have put a regular file in place of the
        // link.
        QVERIFY(QFileInfo(QStringLiteral("/dev/stdout")).isSymLink());
    }

    // A FIFO is written into, not replaced by a file of the same name.
    void fifoIsWrittenDirectly()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeFile(dir.filePath(QStringLiteral("in.txt")), "raz\n"));
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QProcess reader;
        // Opening a FIFO for writing waits for a reader, so without cat the command would hang.
        // cat gets the full path because it has no working directory set.
        reader.start(QStringLiteral("cat"), {QString::fromLocal8Bit(fifo)});
        QVERIFY(reader.waitForStarted(kWait));
        QProcess command;
        command.setWorkingDirectory(dir.path());
        command.start(QStringLiteral(VETRINK_SLOVNIK),
            {QStringLiteral("-o"), QStringLiteral("fifo"), QStringLiteral("in.txt")});
        QVERIFY(command.waitForFinished(kWait));
        QCOMPARE(command.exitCode(), 0);
        // cat ends when the writer closes the FIFO. Had the command put a new file in its place,
        // cat would still be waiting and this would time out.
        QVERIFY(reader.waitForFinished(kWait));
        QCOMPARE(reader.readAllStandardOutput(), QByteArray("Raz\r\n"));
        QVERIFY(!QFileInfo(QString::fromLocal8Bit(fifo)).isFile());
    }
};

// Runs without a GUI application object, so the test needs no display.
QTEST_GUILESS_MAIN(TestSlovnikCommand)

#include "tst_slovnik_command.moc"
