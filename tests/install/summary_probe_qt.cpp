// A Qt Test program whose functions pass, fail or skip as their names say, for the test of the
// test command's summary (tst_buildsummary); the functions to run are named on its command line.

#include <QTest>

class SummaryProbe : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With SUMMARY_PROBE_SKIP_ALL set, every case is skipped at the start.
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("SUMMARY_PROBE_SKIP_ALL"))
            QSKIP("the probe skips every case on purpose");
    }
    // Passes by doing nothing.
    void passes() { }
    void fails() { QFAIL("the probe fails on purpose"); }
    void skipped() { QSKIP("the probe skips on purpose"); }
};

QTEST_GUILESS_MAIN(SummaryProbe)

#include "summary_probe_qt.moc"
