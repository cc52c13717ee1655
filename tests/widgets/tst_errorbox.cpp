/*
 * Checks that an error message gains a closing full stop only when its last character sorts after
 * '.', and that whatever a guarded run throws ends up in the box as text. No window opens: init()
 * installs a message box hook that copies each request into m_shown and answers Ok, and the tests
 * then read that list. QTest calls init() and cleanup() around every data row, so a row sees its
 * own requests alone.
 */
#include "widgets/ErrorBox.h"

#include "core/IoError.h"
#include "widgets/MessageBox.h"

#include <QGuiApplication>
#include <QTest>

#include <cerrno>
#include <vector>

// The text rule of the error box, what the box is asked to show, and the guard around handlers.
class TestErrorBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void fullStopRule_data();
    void fullStopRule();
    void boxHasTitleIconAndOneButton();
    void guardShowsWhatIsThrown_data();
    void guardShowsWhatIsThrown();
    void guardLetsACompletedRunPass();

private:
    // Holds copies, so a request can still be examined after the call that showed it has returned.
    std::vector<MessageBox::Request> m_shown;
};

void TestErrorBox::initTestCase()
{
    // The box is expected to carry this name as its caption, so it has to be set before the first
    // box is asked for.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vetrink"));
}

void TestErrorBox::init()
{
    m_shown.clear();
    MessageBox::setHook([this](const MessageBox::Request& request) {
        m_shown.push_back(request);
        return MessageBox::Answer::Ok;
    });
}

void TestErrorBox::cleanup()
{
    // The hook captures this test object, so it must not stay installed after the test.
    MessageBox::setHook({});
}

void TestErrorBox::fullStopRule_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "File not found"
                            << "File not found.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("path") << "Unable to write to /a/b"
                          << "Unable to write to /a/b.";
    // '/' is 0x2F, one above '.' at 0x2E, so it is the nearest character that gets a full stop;
    // '-' at 0x2D is the nearest that gets none.
    QTest::newRow("slash sorts after") << "dir/"
                                       << "dir/.";
    QTest::newRow("digit") << "code 5"
                           << "code 5.";
    QTest::newRow("colon") << "see:"
                           << "see:.";
    QTest::newRow("exclamation sorts before") << "Stop!"
                                              << "Stop!";
    QTest::newRow("closing parenthesis sorts before") << "(x)"
                                                      << "(x)";
    QTest::newRow("minus sorts before") << "a-"
                                        << "a-";
    QTest::newRow("comma sorts before") << "a,"
                                        << "a,";
    QTest::newRow("space sorts before") << "a "
                                        << "a ";
    QTest::newRow("accented letter")
        << QStringLiteral(u"Súbor nenájdený: ž") << QStringLiteral(u"Súbor nenájdený: ž.");
    QTest::newRow("markup stays text") << "<b>bold</b>"
                                       << "<b>bold</b>.";
}

void TestErrorBox::fullStopRule()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // The rule is checked by itself first, then through the box, which must pass on the same text.
    QCOMPARE(errorBoxText(message), shown);
    showErrorBox(message);
    QCOMPARE(m_shown.size(), std::size_t{1});
    QCOMPARE(m_shown.front().text, shown);
}

void TestErrorBox::boxHasTitleIconAndOneButton()
{
    showErrorBox(IoError::fromErrno(ENOENT));
    QCOMPARE(m_shown.size(), std::size_t{1});
    const MessageBox::Request& box = m_shown.front();
    QCOMPARE(box.caption, QStringLiteral("Vetrink"));
    QCOMPARE(box.icon, MessageBox::Icon::Error);
    QCOMPARE(box.buttons, MessageBox::Buttons::Ok);
    QCOMPARE(box.text, QStringLiteral("File not found."));
}

void TestErrorBox::guardShowsWhatIsThrown_data()
{
    // Selects the throw in guardShowsWhatIsThrown(): 0 an IoError, 1 a std::runtime_error,
    // anything else a plain int.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("I/O error") << 0 << "Unable to write to /tmp/x/vetrink.ini.";
    QTest::newRow("standard exception, UTF-8 text") << 1 << QStringLiteral(u"zlý údaj.");
    QTest::newRow("anything else") << 2 << "Unknown error.";
}

void TestErrorBox::guardShowsWhatIsThrown()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    const bool completed = guarded([&] {
        if (kind == 0)
            throw IoError(EACCES, "Unable to write to /tmp/x/vetrink.ini");
        // The d and a of the text are written as hex escapes because both are hex digits and would
        // otherwise be read as part of the escape before them.
        if (kind == 1)
            throw std::runtime_error("zl\xC3\xBD \xC3\xBA\x64\x61j");
        throw 42;
    });
    // guarded() reports by its result that the run was cut short; the exception itself must not
    // get out to the test.
    QVERIFY(!completed);
    QCOMPARE(m_shown.size(), std::size_t{1});
    QCOMPARE(m_shown.front().text, shown);
}

void TestErrorBox::guardLetsACompletedRunPass()
{
    int runs = 0;
    QVERIFY(guarded([&] { ++runs; }));
    QCOMPARE(runs, 1);
    QVERIFY(m_shown.empty());
}

QTEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
