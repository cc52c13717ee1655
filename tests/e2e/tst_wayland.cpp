// Runs the real program natively on a headless Wayland compositor (sway), as an ordinary user: a
// wrong key turns the typing box red, a typed line ends the exercise and the results dialog opens
// as a dialog of the main window, the main window refuses the close box while that dialog is open,
// and closing it at last rewrites the settings file. One wtype process is the keyboard for the
// whole line, because a keyboard that comes and goes loses its first key press. Screenshots are
// kept in the build tree (tests/artefacts/wayland-*.png).

#include "StuckProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

namespace {

// CTest's SKIP_RETURN_CODE for this test (tst_wayland.cmake).
constexpr int kSkipped = 77;
constexpr int kWait = 20000;

// The program's id on the desktop, which is its desktop entry's.
const QString kAppId = QStringLiteral("sk.vetrink.Vetrink");

// Every key release judges the box: "Abc" matches the template, "x" does not (the box turns red),
// and after Backspace the rest of the line matches again and completes it.
const QString kBeforeMistake = QStringLiteral("Abcx");
const QString kAfterMistake = QStringLiteral("defg Abcdefg Abcdefg Abcdefg Abcdefg");

// "Lines" 0x1 (one line by the integer rules) and "Case" 2 (true) are rewritten in the program's
// own form; the other key stays.
const QByteArray kSettingsBefore = "[Settings]\r\nLines=0x1\r\nCase=2\r\nOther=kept\r\n";
const QByteArray kSettingsAfter = "[Settings]\r\nLines=1\r\nCase=1\r\nOther=kept\r\n";

// One window in the compositor's tree.
struct View {
    qint64 id = 0;
    QString title;
    QString appId;
    bool focused = false;
    QRect rect;
};

void collectViews(const QJsonObject& node, QList<View>& views)
{
    if (node.contains(QLatin1String("app_id"))) {
        const QJsonObject rect = node.value(QLatin1String("rect")).toObject();
        views.append({node.value(QLatin1String("id")).toInteger(),
            node.value(QLatin1String("name")).toString(),
            node.value(QLatin1String("app_id")).toString(),
            node.value(QLatin1String("focused")).toBool(),
            QRect(rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(),
                rect.value(QLatin1String("width")).toInt(),
                rect.value(QLatin1String("height")).toInt())});
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
            collectViews(child.toObject(), views);
    }
}

// The pixels of pure red (the typing box in its error colour) inside `area` of a screenshot.
int redPixels(const QImage& shot, const QRect& area)
{
    int red = 0;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            red += (shot.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
    }
    return red;
}

// Reads WAYLAND_DEBUG's record of the client's requests: the title of each toplevel window that
// named a parent, with the parent's title.
QList<QPair<QString, QString>> parentsNamed(const QString& log)
{
    static const QRegularExpression request(QStringLiteral(
        R"re(-> xdg_toplevel@(\d+)\.(set_title|set_parent)\((?:"(.*)"|xdg_toplevel@(\d+)|nil)\))re"));
    QHash<QString, QString> titles;
    QHash<QString, QString> parentOf; // a toplevel named a parent and has no title yet
    QList<QPair<QString, QString>> named;
    for (auto match = request.globalMatch(log); match.hasNext();) {
        const QRegularExpressionMatch line = match.next();
        const QString id = line.captured(1);
        if (line.captured(2) == QLatin1String("set_parent")) {
            if (!line.captured(4).isEmpty())
                parentOf.insert(id, titles.value(line.captured(4)));
            continue;
        }
        titles.insert(id, line.captured(3));
        if (parentOf.contains(id))
            named.append({line.captured(3), parentOf.take(id)});
    }
    return named;
}

// The id of the toplevel window that last took `title`, in WAYLAND_DEBUG's record.
QString toplevelTitled(const QString& log, const QString& title)
{
    const QRegularExpression request(
        QStringLiteral(R"re(-> xdg_toplevel@(\d+)\.set_title\("%1"\))re")
            .arg(QRegularExpression::escape(title)));
    QString id;
    for (auto match = request.globalMatch(log); match.hasNext();)
        id = match.next().captured(1);
    return id;
}

} // namespace

class TestWayland : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_runtime; // XDG_RUNTIME_DIR, the user's alone
    QString m_app; // the program, its word list and its settings file
    std::optional<std::pair<uid_t, gid_t>> m_user; // the ordinary user, when the test runs as root
    QProcess m_sway;
    QString m_display;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), m_app);
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("SWAYSOCK"), m_runtime + QStringLiteral("/sway.sock"));
        if (!m_display.isEmpty())
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_display);
        return env;
    }

    void startAsUser(QProcess& process, const QString& program, const QStringList& arguments,
        const QProcessEnvironment& env)
    {
        process.setProcessEnvironment(env);
        if (!m_user) {
            process.start(program, arguments);
            return;
        }
        process.start(QStringLiteral("setpriv"),
            QStringList{QStringLiteral("--reuid=%1").arg(m_user->first),
                QStringLiteral("--regid=%1").arg(m_user->second), QStringLiteral("--clear-groups"),
                QStringLiteral("--"), program}
                + arguments);
    }

    void startAsUser(QProcess& process, const QString& program, const QStringList& arguments)
    {
        startAsUser(process, program, arguments, environment());
    }

    // Makes a file or folder the user's.
    bool giveToUser(const QString& path)
    {
        return !m_user
            || ::chown(QFile::encodeName(path).constData(), m_user->first, m_user->second) == 0;
    }

    // Runs a tool as the user and returns what it printed, or nothing when it failed.
    std::optional<QByteArray> run(const QString& program, const QStringList& arguments)
    {
        QProcess tool;
        startAsUser(tool, program, arguments);
        if (!tool.waitForFinished(kWait)) {
            tool.kill();
            tool.waitForFinished();
            return std::nullopt;
        }
        if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
            qWarning("%s: %s", qPrintable(program), tool.readAllStandardError().constData());
            return std::nullopt;
        }
        return tool.readAllStandardOutput();
    }

    // The compositor's windows, or nothing when it did not answer: a busy compositor may fail a
    // query, and a failed query must not read as a window gone.
    std::optional<QList<View>> views()
    {
        const auto tree = run(QStringLiteral("swaymsg"),
            {QStringLiteral("-t"), QStringLiteral("get_tree"), QStringLiteral("-r")});
        if (!tree)
            return std::nullopt;
        QList<View> found;
        collectViews(QJsonDocument::fromJson(*tree).object(), found);
        return found;
    }

    std::optional<View> viewTitled(const QString& title)
    {
        if (const auto all = views()) {
            for (const View& view : *all) {
                if (view.title == title)
                    return view;
            }
        }
        return std::nullopt;
    }

    // Whether the compositor answered and has no window of `title`.
    bool viewGone(const QString& title)
    {
        const auto all = views();
        return all && std::none_of(all->begin(), all->end(), [&](const View& view) {
            return view.title == title;
        });
    }

    bool waitFor(const std::function<bool()>& condition)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > kWait)
                return false;
            QTest::qWait(50);
        }
        return true;
    }

    QImage screenshot(const QString& name)
    {
        const QString file = m_dir.filePath(name);
        if (!run(QStringLiteral("grim"), {file}))
            return {};
        QImage shot(file);
        QDir().mkpath(QStringLiteral("artefacts"));
        shot.save(QStringLiteral("artefacts/") + name);
        return shot;
    }

    void closeBox(const View& view)
    {
        QVERIFY(run(QStringLiteral("swaymsg"),
            {QStringLiteral("[con_id=%1]").arg(view.id), QStringLiteral("kill")}));
    }

    // Starts sway as the user, on its own socket in the user's runtime folder, and waits until it
    // answers.
    void startCompositor()
    {
        // A compositor killed before leaves its sockets behind.
        m_display.clear();
        for (const QString& stale :
            QDir(m_runtime).entryList({QStringLiteral("wayland-*"), QStringLiteral("sway.sock")},
                QDir::System | QDir::Files))
            QFile::remove(m_runtime + u'/' + stale);
        const QString config = m_dir.filePath(QStringLiteral("sway.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("xwayland disable\noutput HEADLESS-1 mode 1024x768\n");
        file.close();

        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        QDir().mkpath(QStringLiteral("artefacts"));
        m_sway.setStandardErrorFile(
            QStringLiteral("artefacts/wayland-sway.log"), QIODevice::Append);
        startAsUser(m_sway, QStringLiteral("sway"), {QStringLiteral("-c"), config}, env);
        QVERIFY(m_sway.waitForStarted(kWait));
        // The private runtime folder holds this compositor's socket alone.
        QVERIFY2(waitFor([this] {
            const QStringList sockets = QDir(m_runtime).entryList(
                {QStringLiteral("wayland-*")}, QDir::System | QDir::Files);
            for (const QString& socket : sockets) {
                if (!socket.endsWith(QLatin1String(".lock")))
                    m_display = socket;
            }
            return !m_display.isEmpty() && m_sway.state() == QProcess::Running;
        }),
            "sway made no Wayland socket");
        QVERIFY2(waitFor([this] {
            return run(
                QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_outputs")})
                .has_value();
        }),
            "sway does not answer");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_runtime = m_dir.filePath(QStringLiteral("runtime"));
        m_app = m_dir.filePath(QStringLiteral("app"));
        QVERIFY(QDir().mkdir(m_runtime));
        QVERIFY(QDir().mkdir(m_app));
        QVERIFY(QFile::setPermissions(
            m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        // CI runs as root; sway and the program run as an ordinary user, in folders of its own.
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("nobody");
            QVERIFY2(user, "there is no user nobody to run the compositor as");
            m_user = {user->pw_uid, user->pw_gid};
            for (const QString& path : {m_dir.path(), m_runtime, m_app})
                QVERIFY(giveToUser(path));
        }
        QVERIFY2(run(QStringLiteral("test"), {QStringLiteral("-w"), m_app}),
            "the user cannot write to its folder (is the temporary folder open to it?)");

        startCompositor();
    }

    void cleanupTestCase()
    {
        if (m_sway.state() == QProcess::Running) {
            run(QStringLiteral("swaymsg"), {QStringLiteral("exit")});
            if (!m_sway.waitForFinished(kWait)) {
                m_sway.kill();
                m_sway.waitForFinished();
            }
        }
    }

    void lineMistakeResultsDialogAndSettings()
    {
        QVERIFY(QFile::copy(
            QStringLiteral(VETRINK_BIN_DIR "/vetrink"), m_app + QStringLiteral("/vetrink")));
        QFile words(m_app + QStringLiteral("/slovnik.sk"));
        QVERIFY(words.open(QIODevice::WriteOnly));
        words.write("Abcdefg\r\n");
        words.close();
        QFile ini(m_app + QStringLiteral("/vetrink.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(kSettingsBefore);
        ini.close();
        // The user's own copy, so that the settings file beside the program can be written.
        for (const char* name : {"vetrink", "slovnik.sk", "vetrink.ini"})
            QVERIFY(giveToUser(m_app + u'/' + QLatin1String(name)));

        QProcess vetrink;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        // The client's Wayland requests, to see which window names which parent.
        env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        vetrink.setWorkingDirectory(m_app);
        startAsUser(vetrink, m_app + QStringLiteral("/vetrink"), {}, env);
        QVERIFY(vetrink.waitForStarted(kWait));
        QByteArray log;
        QFile logFile(QStringLiteral("artefacts/wayland-client.log"));
        QVERIFY(logFile.open(QIODevice::WriteOnly));
        const auto readLog = [&] {
            const QByteArray more = vetrink.readAllStandardError();
            logFile.write(more);
            logFile.flush();
            log += more;
            return QString::fromUtf8(log);
        };
        // Whichever check fails, the client's record up to that moment is kept in the artefacts
        // and its last lines are shown.
        const auto showLogOnFailure = qScopeGuard([&] {
            if (!QTest::currentTestFailed())
                return;
            vetrink.waitForReadyRead(200);
            const QStringList lines = readLog().split(u'\n');
            qWarning("the client's last lines (all in artefacts/wayland-client.log):\n%s",
                qPrintable(lines.mid(qMax(0, lines.size() - 40)).join(u'\n')));
        });

        std::optional<View> main;
        QVERIFY2(waitFor([&] {
            main = viewTitled(QStringLiteral("Vetrink"));
            return main && main->focused;
        }),
            "the main window did not appear with the keyboard focus");
        QCOMPARE(main->appId, kAppId);
        const QImage before = screenshot(QStringLiteral("wayland-start.png"));
        QVERIFY2(!before.isNull(), "grim took no screenshot");
        QCOMPARE(redPixels(before, main->rect), 0);

        // The keyboard: it settles before its first key, types up to the mistake, waits on its
        // standard input while the red box is looked at, then types the rest of the line.
        QProcess keyboard;
        startAsUser(keyboard, QStringLiteral("wtype"),
            {QStringLiteral("-d"), QStringLiteral("10"), QStringLiteral("-s"),
                QStringLiteral("500"), kBeforeMistake, QStringLiteral("-"), QStringLiteral("-k"),
                QStringLiteral("BackSpace"), kAfterMistake});
        QVERIFY(keyboard.waitForStarted(kWait));
        // The box is 646 x 39 pixels; its few letters cover a small part of it.
        QVERIFY2(waitFor([&] {
            return redPixels(screenshot(QStringLiteral("wayland-red.png")), main->rect) > 10000;
        }),
            "the typing box did not turn red");
        keyboard.closeWriteChannel();
        QVERIFY(keyboard.waitForFinished(kWait));
        QCOMPARE(keyboard.exitCode(), 0);

        // The line is complete and was the exercise's only one: the results dialog opens.
        std::optional<View> results;
        QVERIFY2(
            waitFor([&] { return (results = viewTitled(QStringLiteral("Výsledky"))).has_value(); }),
            "the results dialog did not open");
        screenshot(QStringLiteral("wayland-results.png"));
        // The client's record reaches the pipe a little after the compositor has the window.
        QVERIFY(waitFor(
            [&] { return !toplevelTitled(readLog(), QStringLiteral("Výsledky")).isEmpty(); }));
        QVERIFY2(parentsNamed(readLog()).contains(
                     qMakePair(QStringLiteral("Výsledky"), QStringLiteral("Vetrink"))),
            "the results dialog did not name the main window as its parent");

        // The close box of the main window, while the modal dialog is open, is refused.
        closeBox(*main);
        const QString closeRequest = QStringLiteral("xdg_toplevel@%1.close()")
                                         .arg(toplevelTitled(readLog(), QStringLiteral("Vetrink")));
        QVERIFY2(waitFor([&] { return readLog().contains(closeRequest); }),
            "the main window got no close request");
        // Time for the window to go, had it taken the request.
        QTest::qWait(500);
        std::optional<QList<View>> now;
        QVERIFY(waitFor([&] { return (now = views()).has_value(); }));
        QVERIFY2(std::any_of(now->begin(), now->end(),
                     [](const View& view) { return view.title == QLatin1String("Vetrink"); }),
            "the main window closed under its modal dialog");
        QVERIFY(vetrink.state() == QProcess::Running);

        // The dialog's close box ends it; then the main window's ends the program.
        closeBox(*results);
        QVERIFY2(waitFor([&] { return viewGone(QStringLiteral("Výsledky")); }),
            "the results dialog did not close");
        closeBox(*main);
        QVERIFY2(waitForEnd(vetrink, kWait, readLog), "the program did not end");
        // Qt's Wayland plugin may hang in its teardown, which the program then cuts short
        // (EndDeadline); it still ends as it should, but the run says so.
        if (readLog().contains(QLatin1String("teardown did not finish")))
            qWarning("the application's teardown hung and the program's end deadline ended it");
        QCOMPARE(vetrink.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vetrink.exitCode(), 0);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), kSettingsAfter);
    }

    void aPairConfirmedAtOkOutlivesAnEndWithoutSave_data()
    {
        QTest::addColumn<bool>("killCompositor"); // else the program itself gets SIGKILL
        QTest::newRow("SIGKILL after OK") << false;
        QTest::newRow("compositor killed after OK") << true;
    }

    // The settings dialog's OK writes a changed pair at once: when the program then ends without
    // a save of its own (SIGKILL; Qt's _exit(1) when the compositor goes), the new pair is kept.
    void aPairConfirmedAtOkOutlivesAnEndWithoutSave()
    {
        QFETCH(bool, killCompositor);
        const QString folder
            = m_app + (killCompositor ? QStringLiteral("/compositor") : QStringLiteral("/sigkill"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(
            QStringLiteral(VETRINK_BIN_DIR "/vetrink"), folder + QStringLiteral("/vetrink")));
        for (const auto& [name, bytes] : {std::pair{"slovnik.sk", QByteArray("Abcdefg\r\n")},
                 std::pair{"vetrink.ini", kSettingsBefore}}) {
            QFile file(folder + u'/' + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        for (const char* name : {"", "/vetrink", "/slovnik.sk", "/vetrink.ini"})
            QVERIFY(giveToUser(folder + QLatin1String(name)));

        QProcess vetrink;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        vetrink.setWorkingDirectory(folder);
        startAsUser(vetrink, folder + QStringLiteral("/vetrink"), {}, env);
        QVERIFY(vetrink.waitForStarted(kWait));
        QVERIFY2(waitFor([&] {
            const auto main = viewTitled(QStringLiteral("Vetrink"));
            return main && main->focused;
        }),
            "the main window did not appear with the keyboard focus");

        // One keyboard for all: F4 opens the dialog, it waits on its standard input until the
        // dialog has the focus, then "1" becomes "7" and Tab and Space choose OK.
        QProcess keyboard;
        startAsUser(keyboard, QStringLiteral("wtype"),
            {QStringLiteral("-d"), QStringLiteral("20"), QStringLiteral("-s"),
                QStringLiteral("500"), QStringLiteral("-k"), QStringLiteral("F4"),
                QStringLiteral("-"), QStringLiteral("-k"), QStringLiteral("End"),
                QStringLiteral("-k"), QStringLiteral("BackSpace"), QStringLiteral("7"),
                QStringLiteral("-k"), QStringLiteral("Tab"), QStringLiteral("-k"),
                QStringLiteral("space")});
        QVERIFY(keyboard.waitForStarted(kWait));
        QVERIFY2(waitFor([&] {
            const auto dialog = viewTitled(QStringLiteral("Nastavenia"));
            return dialog && dialog->focused;
        }),
            "the settings dialog did not open with the keyboard focus");
        keyboard.closeWriteChannel();
        QVERIFY(keyboard.waitForFinished(kWait));
        QCOMPARE(keyboard.exitCode(), 0);
        QVERIFY2(waitFor([&] { return viewGone(QStringLiteral("Nastavenia")); }),
            "OK did not close the settings dialog");

        if (killCompositor) {
            m_sway.kill();
            QVERIFY(m_sway.waitForFinished(kWait));
        } else {
            QCOMPARE(::kill(pid_t(vetrink.processId()), SIGKILL), 0);
        }
        QVERIFY2(waitForEnd(vetrink, kWait), "the program did not end");
        if (killCompositor) {
            QCOMPARE(vetrink.exitStatus(), QProcess::NormalExit);
            QCOMPARE(vetrink.exitCode(), 1);
            startCompositor();
        }
        QFile ini(folder + QStringLiteral("/vetrink.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), QByteArray("[Settings]\r\nLines=7\r\nCase=1\r\nOther=kept\r\n"));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    for (const char* tool : {"sway", "wtype"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            std::fprintf(stderr,
                "SKIP: %s is not installed, so there is no Wayland session to run in.\n", tool);
            return kSkipped;
        }
    }
    TestWayland test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland.moc"
