// `./build.sh test` on a project of its own whose tests are probes that pass, fail and skip, with
// the skip rules of the project's tests: each tree's summary counts a skipped test as skipped,
// never as passed, and names it with its reason; a test with only some cases skipped passes or
// fails by the others and is named for its skipped cases; a skip never hides a failure; and skips
// alone do not fail the run.

#include "FileBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The made-up project: the probes' tests, named in each row, with the project's skip rules.
const char kProject[] = R"(cmake_minimum_required(VERSION 3.25)
project(Probes NONE)
include(%1/tests/SkipRules.cmake)
enable_testing()
set(QT "%2")
set(GTEST "%3")
%4
get_property(tests DIRECTORY PROPERTY TESTS)
vetrink_skip_rules(${tests})
)";

// The presets build.sh takes for its two trees, with and without CI=true.
const char kPresets[] = R"({
  "version": 6,
  "configurePresets": [
    { "name": "release", "generator": "Ninja", "binaryDir": "${sourceDir}/build" },
    { "name": "sanitizers", "generator": "Ninja", "binaryDir": "${sourceDir}/build-asan" },
    { "name": "ci", "inherits": "release" },
    { "name": "ci-sanitizers", "inherits": "sanitizers" }
  ],
  "buildPresets": [
    { "name": "release", "configurePreset": "release" },
    { "name": "sanitizers", "configurePreset": "sanitizers" },
    { "name": "ci", "configurePreset": "ci" },
    { "name": "ci-sanitizers", "configurePreset": "ci-sanitizers" }
  ],
  "testPresets": [
    { "name": "release", "configurePreset": "release" },
    { "name": "sanitizers", "configurePreset": "sanitizers" },
    { "name": "ci", "configurePreset": "ci" },
    { "name": "ci-sanitizers", "configurePreset": "ci-sanitizers" }
  ]
}
)";

// The lines of `output` that name a skip, in the fixed form build.sh gives them.
QStringList skipLines(const QString& output)
{
    return output.split(u'\n').filter(QRegularExpression(QStringLiteral("^build.sh: skipped ")));
}

} // namespace

class TestBuildSummary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachTreeNamesItsSkips_data()
    {
        // Each test of the project as "<name> <command>"; the summary of a tree after its name;
        // the skip lines of build/ (build-asan/ has the same); the last line; the exit code.
        QTest::addColumn<QStringList>("tests");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QStringList>("skips");
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("exitCode");

        QTest::newRow("skips alone do not fail the run")
            << QStringList {
                   QStringLiteral("qt_passes ${QT} passes"),
                   QStringLiteral("qt_skipped ${QT} skipped"),
                   QStringLiteral("qt_skipped_at_start env SUMMARY_PROBE_SKIP_ALL=1 ${QT} passes"),
                   QStringLiteral("qt_some_skipped ${QT} passes skipped"),
                   QStringLiteral("gtest_skipped ${GTEST} --gtest_filter=Probe.Skipped"),
                   QStringLiteral(
                       "gtest_some_skipped ${GTEST} --gtest_filter=Probe.Passes:Probe.Skipped"),
                   QStringLiteral("missing_tool sh -c \"echo 'SKIP: xdotool is not installed, so "
                                  "no keys are typed.' >&2; exit 77\""),
                   QStringLiteral("no_reason sh -c \"exit 77\""),
               }
            << QStringLiteral(
                   "8 run: 3 passed, 5 skipped: qt_skipped (the probe skips on purpose), "
                   "qt_skipped_at_start (the probe skips every case on purpose), "
                   "gtest_skipped (the probe skips on purpose), missing_tool (xdotool is not "
                   "installed, so no keys are typed.), no_reason (no reason given); cases "
                   "skipped in: gtest_some_skipped qt_some_skipped")
            << QStringList {
                   QStringLiteral("build.sh: skipped test: build/ qt_skipped: the probe skips on "
                                  "purpose"),
                   QStringLiteral("build.sh: skipped test: build/ qt_skipped_at_start: the probe "
                                  "skips every case on purpose"),
                   QStringLiteral("build.sh: skipped test: build/ gtest_skipped: the probe skips "
                                  "on purpose"),
                   QStringLiteral("build.sh: skipped test: build/ missing_tool: xdotool is not "
                                  "installed, so no keys are typed."),
                   QStringLiteral("build.sh: skipped test: build/ no_reason: no reason given"),
                   QStringLiteral("build.sh: skipped case: build/ qt_some_skipped: "
                                  "SummaryProbe::skipped(): the probe skips on purpose"),
                   QStringLiteral("build.sh: skipped case: build/ gtest_some_skipped: "
                                  "Probe.Skipped: the probe skips on purpose"),
               }
            << QStringLiteral("6 passed, 0 failed, 10 skipped") << 0;

        // CTest takes a match of a skip rule as a skip even when the test fails.
        QTest::newRow("a skip never hides a failure")
            << QStringList {
                   QStringLiteral("qt_passes ${QT} passes"),
                   QStringLiteral("qt_skipped_and_failed ${QT} skipped fails"),
                   QStringLiteral("qt_skipped_then_leak sh -c \"\\\"$0\\\" skipped; echo 'ERROR: "
                                  "LeakSanitizer: detected memory leaks' >&2; exit 23\" ${QT}"),
                   QStringLiteral("gtest_skipped_and_failed ${GTEST} "
                                  "--gtest_filter=Probe.Skipped:Probe.Fails"),
               }
            << QStringLiteral("4 run: 1 passed, 3 failed: qt_skipped_and_failed "
                              "qt_skipped_then_leak gtest_skipped_and_failed; cases skipped in: "
                              "gtest_skipped_and_failed qt_skipped_and_failed qt_skipped_then_leak")
            << QStringList {
                   QStringLiteral("build.sh: skipped case: build/ qt_skipped_and_failed: "
                                  "SummaryProbe::skipped(): the probe skips on purpose"),
                   QStringLiteral("build.sh: skipped case: build/ qt_skipped_then_leak: "
                                  "SummaryProbe::skipped(): the probe skips on purpose"),
                   QStringLiteral("build.sh: skipped case: build/ gtest_skipped_and_failed: "
                                  "Probe.Skipped: the probe skips on purpose"),
               }
            << QStringLiteral("2 passed, 6 failed, 0 skipped") << 1;
    }

    void eachTreeNamesItsSkips()
    {
        QFETCH(QStringList, tests);
        QFETCH(QString, tree);
        QFETCH(QStringList, skips);
        QFETCH(QString, total);
        QFETCH(int, exitCode);

        QTemporaryDir top;
        QVERIFY(top.isValid());
        QString addTests;
        for (const QString& test : tests) {
            const qsizetype space = test.indexOf(u' ');
            addTests += QStringLiteral("add_test(NAME %1 COMMAND %2)\n")
                            .arg(test.left(space), test.mid(space + 1));
        }
        QVERIFY(writeFile(top.filePath(QStringLiteral("CMakeLists.txt")),
            QString::fromLatin1(kProject)
                .arg(QStringLiteral(VETRINK_SOURCE_DIR), QStringLiteral(SUMMARY_PROBE_QT),
                    QStringLiteral(SUMMARY_PROBE_GTEST), addTests)
                .toUtf8()));
        QVERIFY(writeFile(top.filePath(QStringLiteral("CMakePresets.json")), kPresets));
        // build.sh installs what is missing first; here nothing is.
        QVERIFY(QDir(top.path()).mkdir(QStringLiteral("tools")));
        const QString setup = top.filePath(QStringLiteral("tools/setup"));
        QVERIFY(writeFile(setup, "#!/bin/sh\nexit 0\n"));
        QVERIFY(
            QFile::setPermissions(setup, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::copy(QStringLiteral(VETRINK_SOURCE_DIR "/build.sh"),
            top.filePath(QStringLiteral("build.sh"))));

        // One job, so that the cases are met in the order of the tests.
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CMAKE_BUILD_PARALLEL_LEVEL"), QStringLiteral("1"));
        env.insert(QStringLiteral("CTEST_PARALLEL_LEVEL"), QStringLiteral("1"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("bash"),
            {top.filePath(QStringLiteral("build.sh")), QStringLiteral("test")});
        QVERIFY(run.waitForFinished(100000));
        const QString output = QString::fromUtf8(run.readAll());
        const QStringList lines = output.trimmed().split(u'\n');

        QCOMPARE(lines.mid(lines.size() - 3),
            QStringList({QStringLiteral("build.sh: release tree (build/): ") + tree,
                QStringLiteral("build.sh: sanitizer tree (build-asan/): ") + tree, total}));
        QStringList expected = skips;
        for (const QString& skip : skips)
            expected << QString(skip).replace(
                QStringLiteral(" build/ "), QStringLiteral(" build-asan/ "));
        QCOMPARE(skipLines(output), expected);
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), exitCode);
    }
};

QTEST_GUILESS_MAIN(TestBuildSummary)

#include "tst_buildsummary.moc"
