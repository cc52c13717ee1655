// Runs the real program in a real X server: a typist types two lines of a known template, the
// results dialog appears, the program is ended by its close box or from its menu, and the settings
// file it rewrote is checked. Screenshots of the results are kept in the build tree
// (tests/artefacts/e2e.png for the close box, e2e-menu.png for the menu).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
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

const QString kLine = QStringLiteral("Abcdefg Abcdefg Abcdefg Abcdefg Abcdefg");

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
    QProcess m_server;
    QString m_display;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    // Runs a tool against the server and returns what it printed; fails the test on an error.
    QString run(const QString& program, const QStringList& arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(program, arguments);
        const bool finished = tool.waitForFinished(kWait);
        if (!finished)
            tool.kill();
        const QString output = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
        if (!finished || tool.exitCode() != 0) {
            QTest::qFail(qPrintable(program + u' ' + arguments.join(u' ') + QStringLiteral(": ")
                             + QString::fromUtf8(tool.readAllStandardError())),
                __FILE__, __LINE__);
        }
        return output;
    }

    QString windowByTitle(const QString& title)
    {
        const QString ids = run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--name"), u'^' + title + u'$'});
        return ids.section(u'\n', 0, 0);
    }

    // The window's top left corner on the screen.
    QPoint windowPlace(const QString& id)
    {
        const QString shell = run(QStringLiteral("xdotool"),
            {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        const auto value = [&](const char* name) {
            const QRegularExpression pattern(QLatin1String(name) + QStringLiteral("=(-?\\d+)"));
            return pattern.match(shell).captured(1).toInt();
        };
        return {value("X"), value("Y")};
    }

    void click(const QPoint& point)
    {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                QStringLiteral("click"), QStringLiteral("1")});
    }

    void screenshot(const QString& name)
    {
        QDir().mkpath(QStringLiteral("artefacts"));
        run(QStringLiteral("import"),
            {QStringLiteral("-display"), m_display, QStringLiteral("-window"),
                QStringLiteral("root"),
                QDir::current().filePath(QStringLiteral("artefacts/") + name)});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // -displayfd 1: the server picks a free display and prints its number when it is ready.
        m_server.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1024x768x24")});
        QVERIFY(m_server.waitForStarted(kWait));
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(kWait))
            number += m_server.readAllStandardOutput();
        QVERIFY2(number.trimmed().toInt() > 0 || number.trimmed() == "0",
            qPrintable(QStringLiteral("Xvfb gave no display: ")
                + QString::fromUtf8(m_server.readAllStandardError())));
        m_display = u':' + QString::fromLatin1(number.trimmed());
    }

    void cleanupTestCase()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(kWait))
            m_server.kill();
    }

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
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("vetrink"));
        QVERIFY(QFile::copy(QStringLiteral(VETRINK_BIN_DIR "/vetrink"), program));
        QFile words(dir.filePath(QStringLiteral("slovnik.sk")));
        QVERIFY(words.open(QIODevice::WriteOnly));
        words.write("Abcdefg\r\n");
        words.close();
        QFile ini(dir.filePath(QStringLiteral("vetrink.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(kSettingsBefore);
        ini.close();

        QProcess vetrink;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("VETRINK_TRACE_STARTUP"), QStringLiteral("1"));
        vetrink.setProcessEnvironment(env);
        vetrink.setWorkingDirectory(dir.path());
        vetrink.start(program, {});
        QVERIFY(vetrink.waitForStarted(kWait));

        const QString main = windowByTitle(QStringLiteral("Vetrink"));
        QVERIFY(!main.isEmpty());
        QFile status(QStringLiteral("/proc/%1/status").arg(vetrink.processId()));
        if (status.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromLatin1(status.readAll());
            qInfo("%s",
                qPrintable(QRegularExpression(QStringLiteral("VmRSS:\\s*\\d+ kB"))
                               .match(text)
                               .captured(0)));
        }
        // Without a window manager the keyboard goes where the window asks for it; ask anyway.
        run(QStringLiteral("xdotool"),
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), main});
        screenshot(shot + QStringLiteral("-start.png"));

        for (int line = 0; line < 2; ++line) {
            run(QStringLiteral("xdotool"),
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), kLine});
        }
        const QString results = windowByTitle(QStringLiteral("Výsledky"));
        QVERIFY(!results.isEmpty());
        screenshot(shot + QStringLiteral(".png"));

        // OK lies at 80, 144 and measures 75 x 25 in the dialog.
        click(windowPlace(results) + QPoint(117, 156));
        if (closeBox) {
            // The results dialog must be gone first: while it is open the main window takes no
            // close request.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    QProcess search;
                    search.setProcessEnvironment(environment());
                    search.start(QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), QStringLiteral("^Výsledky$")});
                    search.waitForFinished(kWait);
                    return search.exitCode() != 0;
                },
                kWait));
            QVERIFY2(requestClose(m_display, main.toUInt()), "the close request was not sent");
        } else {
            // "Súbor", then the last command of its menu, "Skončiť".
            click(windowPlace(main) + QPoint(20, 8));
            run(QStringLiteral("xdotool"),
                {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
                    QStringLiteral("Up"), QStringLiteral("Return")});
        }

        QVERIFY2(vetrink.waitForFinished(kWait), "the program did not end");
        QCOMPARE(vetrink.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vetrink.exitCode(), 0);
        const QString trace = QString::fromUtf8(vetrink.readAllStandardOutput()).trimmed();
        qInfo("%s", qPrintable(trace));
        QVERIFY(trace.contains(QLatin1String("first paint after")));

        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), kSettingsAfter);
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
