// Runs the real program in a real X server: a typist types two lines of a known template, the
// results dialog appears, the program is ended by its close box or from its menu, and the settings
// file it rewrote is checked. Screenshots of the results are kept in the build tree
// (tests/artefacts/e2e.png for the close box, e2e-menu.png for the menu).

#include "RealProgram.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// CTest's SKIP_RETURN_CODE for this test (tst_program.cmake).
constexpr int kSkipped = 77;
constexpr int kWait = 30000;

// A settings file that the program must rewrite: "Lines" 0x2 (two lines by the integer rules)
// becomes "2" and "Case" 2 (true) becomes "1", each in its place; the comment, the other key, the
// blank line and the sections around it, whose keys would change the exercise if they were read,
// stay byte for byte.
const QByteArray kSettingsBefore = "; hand-edited\r\n"
                                   "[Other]\r\n"
                                   "Lines=7\r\n"
                                   "\r\n"
                                   "[Settings]\r\n"
                                   "Lines=0x2\r\n"
                                   "Case=2\r\n"
                                   "Other=kept\r\n"
                                   "\r\n"
                                   "[Later]\r\n"
                                   "Case=0\r\n";
const QByteArray kSettingsAfter = "; hand-edited\r\n"
                                  "[Other]\r\n"
                                  "Lines=7\r\n"
                                  "\r\n"
                                  "[Settings]\r\n"
                                  "Lines=2\r\n"
                                  "Case=1\r\n"
                                  "Other=kept\r\n"
                                  "\r\n"
                                  "[Later]\r\n"
                                  "Case=0\r\n";

// Asks a top-level window to close as a window manager's close box does: a WM_PROTOCOLS message
// carrying WM_DELETE_WINDOW. (xdotool's windowclose destroys the window instead.)
bool requestClose(const QString& display, xcb_window_t window)
{
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
            xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    bool sent = false;
    if (!xcb_connection_has_error(connection)) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        const xcb_void_cookie_t cookie = xcb_send_event_checked(connection, 0, window,
            XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_generic_error_t* error = xcb_request_check(connection, cookie);
        sent = message.type != XCB_ATOM_NONE && message.data.data32[0] != XCB_ATOM_NONE && !error;
        std::free(error);
    }
    xcb_disconnect(connection);
    return sent;
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT

private:
    XvfbServer m_x;

    void screenshot(const QString& name)
    {
        QDir().mkpath(QStringLiteral("artefacts"));
        QVERIFY2(m_x.windowImage(QStringLiteral("root"))
                     .save(QDir::current().filePath(QStringLiteral("artefacts/") + name)),
            qPrintable(name));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.errorString())); }

    void twoLinesThenResultsThenSettingsWritten_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<QString>("shot");
        QTest::newRow("close box") << true << QStringLiteral("e2e");
        QTest::newRow("Skončiť") << false << QStringLiteral("e2e-menu");
    }

    void twoLinesThenResultsThenSettingsWritten()
    {
        QFETCH(bool, closeBox);
        QFETCH(QString, shot);
        ProgramFolder dir;
        QVERIFY(dir.isValid());
        QVERIFY(dir.prepare(kOneWordList, kSettingsBefore));

        RealProgram vetrink;
        QVERIFY(vetrink.startIn(dir.path(), dir.program(), m_x.environment()));

        const QString main = m_x.windowByTitle(QStringLiteral("Vetrink"));
        QVERIFY(!main.isEmpty());
        // The icon comes just after the first frame, in its two small sizes.
        QTRY_COMPARE_WITH_TIMEOUT(m_x.iconSizes(main), (QList<QSize>{{16, 16}, {32, 32}}), kWait);
        QFile status(QStringLiteral("/proc/%1/status").arg(vetrink.processId()));
        if (status.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromLatin1(status.readAll());
            qInfo("%s",
                qPrintable(QRegularExpression(QStringLiteral("VmRSS:\\s*\\d+ kB"))
                               .match(text)
                               .captured(0)));
        }
        m_x.focus(main);
        screenshot(shot + QStringLiteral("-start.png"));

        for (int line = 0; line < 2; ++line)
            m_x.type(kOneWordLine);
        const QString results = m_x.windowByTitle(QStringLiteral("Výsledky"));
        QVERIFY(!results.isEmpty());
        screenshot(shot + QStringLiteral(".png"));

        m_x.click(m_x.windowPlace(results) + kResultsOk);
        if (closeBox) {
            // The results dialog must be gone first: while it is open the main window takes no
            // close request.
            QVERIFY(QTest::qWaitFor(
                [&] { return m_x.visibleWindows(QStringLiteral("Výsledky")).isEmpty(); }, kWait));
            QVERIFY2(requestClose(m_x.display(), main.toUInt()), "the close request was not sent");
        } else {
            chooseSkoncit(m_x, main);
        }

        QVERIFY2(waitForEnd(vetrink, kWait), "the program did not end");
        QCOMPARE(vetrink.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vetrink.exitCode(), 0);
        QCOMPARE(dir.read(QStringLiteral("vetrink.ini")), kSettingsAfter);
    }

    // What the first key would wait for is done once the main window has drawn its first frame,
    // before any key: the sound device is open. A wrong key as the very first key then sounds.
    void soundDeviceIsReadyBeforeTheFirstKey()
    {
        ProgramFolder dir;
        QVERIFY(dir.isValid());
        QVERIFY(dir.prepare(kOneWordList, "[Settings]\r\nLines=5\r\nCase=1\r\n"));
        const QString samples = dir.filePath(QStringLiteral("samples.raw"));
        QProcessEnvironment env = m_x.environment();
        env.insert(QStringLiteral("ALSA_CONFIG_PATH"),
            QStringLiteral(VETRINK_TEST_DATA_DIR "/alsa/asound.conf"));
        env.insert(
            QStringLiteral("VETRINK_ALSA_DEVICE"), QStringLiteral("vetrink_file:FILE=") + samples);
        RealProgram vetrink;
        QVERIFY(vetrink.startIn(dir.path(), dir.program(), env));
        const QString main = m_x.windowByTitle(QStringLiteral("Vetrink"));
        QVERIFY(!main.isEmpty());
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(samples), "the device was not opened", kWait);
        // Without a window manager the window has the keyboard focus only once it is given it.
        m_x.focus(main);
        QCOMPARE(QFileInfo(samples).size(), 0);

        m_x.type(QStringLiteral("#"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(samples).size() > 0, kWait);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        std::fprintf(
            stderr, "SKIP: Xvfb is not installed, so the program cannot be run in an X server.\n");
        return kSkipped;
    }
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_program.moc"
