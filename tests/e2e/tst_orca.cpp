// What a blind typist hears: the real program read by the real Orca screen reader, in a real X
// server with a window manager, under a session bus and an accessibility bus of their own, with
// speech-dispatcher's dummy voice. What Orca says is read from its debug log (its "SPEECH OUTPUT"
// lines); the keys are real key events (xdotool, through XTEST). One exercise of two lines is
// typed through: the start, word moves with Ctrl+Left and Ctrl+Right, an error and its mend, Tab,
// the settings dialog, a new line, the results, starting again and the pause mark.

#include "HelperProcesses.h"
#include "RealProgram.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <signal.h>
#include <unistd.h>

namespace {

constexpr int kWait = 20000;

// The one word of the word list, in code page 1250, and the line made of it.
const QByteArray kWordList = "Hrn\xe8"
                             "eky\r\n";
const QString kWord = QStringLiteral("Hrnčeky");
const QString kLine = QStringList(5, kWord).join(u' ');

const char kOrca[] = "/usr/bin/orca";
const char kPython[] = "/usr/bin/python3";

// Runs Orca unchanged, but with its debug file written line by line: Orca writes it through an
// ordinary buffer, which left what it had said unseen for as long as it then kept still.
const char kLineByLine[] = R"(import builtins, runpy, sys
log = sys.argv[sys.argv.index("--debug-file") + 1]
plain_open = builtins.open
def open_line_by_line(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        kwargs["buffering"] = 1
    return plain_open(file, mode, *args, **kwargs)
builtins.open = open_line_by_line
sys.argv[0] = ")"
                           "/usr/bin/orca"
                           R"("
runpy.run_path(sys.argv[0], run_name="__main__")
)";

// Orca refuses to start while any other process named "orca" runs as the same user: /usr/bin/orca
// asks `pgrep -u <uid> -x orca`, which reads /proc. Started in a process namespace of its own
// with its own /proc, it sees only itself and what it starts, and another Orca of the same user
// elsewhere on the machine cannot stop it. An ordinary user gets that namespace inside a user
// namespace of its own; the kernel refuses a user namespace in a chroot, where root makes the
// namespaces itself and mounts the new /proc privately, so that it never shows through to the
// chroot's own /proc.
const QList<QStringList> kOwnProcessViews{
    {QStringLiteral("--user"), QStringLiteral("--map-current-user"), QStringLiteral("--pid"),
        QStringLiteral("--fork"), QStringLiteral("--mount-proc"), QStringLiteral("--kill-child")},
    {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("unchanged"),
        QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--kill-child"),
        QStringLiteral("sh"), QStringLiteral("-c"),
        QStringLiteral(
            R"(mount --make-private /proc && mount -t proc proc /proc && exec "$0" "$@")")},
};

// The first of the views above that unshare (util-linux) can give a process here; with none,
// the list is empty and `why` says why not.
QStringList ownProcessView(QString& why)
{
    QStringList reasons;
    for (const QStringList& view : kOwnProcessViews) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral("unshare"), view + QStringList{QStringLiteral("true")});
        if (!probe.waitForFinished(kWait))
            reasons << QStringLiteral("unshare did not run: ") + probe.errorString();
        else if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            reasons << QStringLiteral("unshare refused: ")
                    + QString::fromUtf8(probe.readAll()).trimmed();
        else
            return view;
    }
    why = reasons.join(QStringLiteral("; "));
    return {};
}

// A program the test needs and the Debian package it comes with.
struct Needed {
    const char* program;
    const char* package;
};
constexpr Needed kNeeded[] = {
    {"Xvfb", "xvfb"},
    {"dbus-daemon", "dbus"},
    {"xdotool", "xdotool"},
    {"openbox", "openbox"},
    {"speech-dispatcher", "speech-dispatcher"},
    {"unshare", "util-linux"},
};

} // namespace

class TestOrca : public QObject {
    Q_OBJECT

private:
    ProgramFolder m_dir;
    XvfbServer m_x;
    QProcess m_sessionBus;
    QProcess m_launcher;
    QProcess m_windowManager;
    QProcess m_orca;
    RealProgram m_vetrink;
    QString m_sessionAddress;
    QString m_home;
    QString m_log;
    // How many of Orca's utterances the steps so far have looked at.
    qsizetype m_heard = 0;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = m_x.environment();
        env.insert(QStringLiteral("HOME"), m_home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        return env;
    }

    // Everything Orca has said, one utterance an item, in order.
    QStringList spoken() const
    {
        QFile log(m_log);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        // SPEECH OUTPUT: 'Písanie text.' {'established': False}, and for the review keys
        // SPEECH OUTPUT: 'Presnosť: 98 %'[{'established': False}]
        static const QRegularExpression line(QStringLiteral("SPEECH OUTPUT: '(.*)' ?\\[?\\{"));
        QStringList said;
        for (const QByteArray& bytes : log.readAll().split('\n')) {
            const QRegularExpressionMatch match = line.match(QString::fromUtf8(bytes));
            if (match.hasMatch())
                said.append(match.captured(1));
        }
        return said;
    }

    // Waits until Orca says something matching `pattern` after what the earlier steps heard,
    // and moves on past it; false, with what was said meanwhile in the log, when it does not.
    bool hears(const QString& pattern, int wait = kWait)
    {
        const QRegularExpression expected(pattern);
        qsizetype found = -1;
        (void)QTest::qWaitFor(
            [&] {
                const QStringList said = spoken();
                for (qsizetype i = m_heard; i < said.size(); ++i) {
                    if (expected.match(said.at(i)).hasMatch()) {
                        found = i;
                        return true;
                    }
                }
                return false;
            },
            wait);
        if (found < 0) {
            qWarning("Orca did not say /%s/; it said: %s", qPrintable(pattern),
                qPrintable(spoken().mid(m_heard).join(QStringLiteral(" | "))));
            return false;
        }
        m_heard = found + 1;
        return true;
    }

    // What Orca said after the earlier steps, once it has been quiet for a moment.
    QStringList saidSince(qsizetype from)
    {
        QTest::qWait(1500);
        return spoken().mid(from);
    }

    void keys(const QStringList& names, int delay = 300)
    {
        m_x.xdotool(
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delay)}
            + names);
    }

    void type(const QString& text, int delay = 80)
    {
        m_x.xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delay), text});
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const Needed& needed : kNeeded) {
            if (QStandardPaths::findExecutable(QLatin1String(needed.program)).isEmpty()) {
                QSKIP(qPrintable(
                    QStringLiteral("%1 is not installed (package %2)")
                        .arg(QLatin1String(needed.program), QLatin1String(needed.package))));
            }
        }
        if (!QFile::exists(QLatin1String(kOrca)) || !QFile::exists(QLatin1String(kPython))) {
            QSKIP("Orca (/usr/bin/orca) is not installed (package orca)");
        }
        if (busLauncher().isEmpty()) {
            QSKIP("at-spi-bus-launcher is not installed (package at-spi2-core)");
        }
        QString refused;
        const QStringList ownView = ownProcessView(refused);

        QVERIFY(m_dir.isValid());
        QVERIFY(m_dir.prepare(kWordList, "[Settings]\r\nLines=2\r\n"));
        const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // speech-dispatcher, which Orca starts, speaks with its dummy module only.
        m_home = m_dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(m_home + QStringLiteral("/.config/speech-dispatcher")));
        QFile speechd(m_home + QStringLiteral("/.config/speech-dispatcher/speechd.conf"));
        QVERIFY(speechd.open(QIODevice::WriteOnly));
        speechd.write("AddModule \"dummy\" \"sd_dummy\" \"\"\nDefaultModule dummy\n");
        speechd.close();
        m_log = m_dir.filePath(QStringLiteral("orca.log"));

        QVERIFY2(m_x.start(), qPrintable(m_x.errorString()));
        m_sessionBus.setProcessEnvironment(environment());
        startInOwnGroup(m_sessionBus, QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1")});
        QVERIFY(m_sessionBus.waitForStarted(kWait));
        m_sessionAddress = QString::fromUtf8(firstLine(m_sessionBus));
        QVERIFY(!m_sessionAddress.isEmpty());

        m_launcher.setProcessEnvironment(environment());
        startInOwnGroup(m_launcher, busLauncher(), {QStringLiteral("--launch-immediately")});
        QVERIFY(m_launcher.waitForStarted(kWait));
        m_windowManager.setProcessEnvironment(environment());
        startInOwnGroup(m_windowManager, QStringLiteral("openbox"), {});
        QVERIFY(m_windowManager.waitForStarted(kWait));

        m_orca.setProcessEnvironment(environment());
        m_orca.setProcessChannelMode(QProcess::MergedChannels);
        m_orca.setStandardOutputFile(m_dir.filePath(QStringLiteral("orca.out")));
        const QString wrapper = m_dir.filePath(QStringLiteral("orca-line-by-line.py"));
        QVERIFY(m_dir.write(QStringLiteral("orca-line-by-line.py"), kLineByLine));
        const QStringList orca{QLatin1String(kPython), wrapper, QStringLiteral("--user-prefs"),
            m_dir.filePath(QStringLiteral("orca")), QStringLiteral("--debug-file"), m_log};
        if (!ownView.isEmpty())
            startInOwnGroup(m_orca, QStringLiteral("unshare"), ownView + orca);
        else
            startInOwnGroup(m_orca, orca.first(), orca.mid(1));
        if (!m_orca.waitForStarted(kWait) || !hears(QStringLiteral("^Screen reader on"))) {
            QFile out(m_dir.filePath(QStringLiteral("orca.out")));
            const QString output = out.open(QIODevice::ReadOnly)
                ? QString::fromUtf8(out.readAll()).trimmed()
                : QString();
            // Only where Orca cannot have its own view of the processes may another Orca of the
            // same user keep it from starting; anything else is a failure.
            QVERIFY2(
                !refused.isEmpty(), qPrintable(QStringLiteral("Orca did not start: ") + output));
            QSKIP(qPrintable(QStringLiteral("Orca did not start (%1; it could not be given a "
                                            "process namespace of its own: %2)")
                                 .arg(output, refused)));
        }

        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        m_vetrink.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QVERIFY(m_vetrink.startIn(m_dir.path(), m_dir.program(), env));
    }

    void cleanupTestCase()
    {
        // Where to keep Orca's whole debug log, to see what it did.
        if (const QString keep = qEnvironmentVariable("VETRINK_ORCA_LOG"); !keep.isEmpty()) {
            QFile::remove(keep);
            QFile::copy(m_log, keep);
        }
        if (m_vetrink.state() != QProcess::NotRunning) {
            m_vetrink.terminate();
            if (!m_vetrink.waitForFinished(5000))
                m_vetrink.kill();
        }
        endGroup(m_orca);
        endGroup(m_windowManager);
        endGroup(m_launcher);
        endGroup(m_sessionBus);
        m_x.stop();
    }

    // The window opens with the focus in the typing box; the line to type is said after it.
    void startSaysTheLine()
    {
        QVERIFY(hears(QStringLiteral("^Písanie text")));
        QVERIFY(hears(QStringLiteral("^notification ") + QRegularExpression::escape(kLine)));
    }

    // Qt's own text interface hung on the word at the end of the text: the program stayed busy
    // for good and Orca fell silent. The word Orca reads after Ctrl+Right is the program's answer
    // to it, and the next steps hear the program answer keys again.
    void wordMovesKeepTheProgramAnswering()
    {
        type(QStringLiteral("Hrn"), 150);
        QVERIFY(hears(QStringLiteral("^n $")));
        keys({QStringLiteral("ctrl+Left")});
        QVERIFY(hears(QStringLiteral("^left control")));
        keys({QStringLiteral("ctrl+Right")});
        QVERIFY(hears(QStringLiteral("^Hrn$")));
    }

    // The error is said once, as the box turns red, and its mend when it is right again.
    void errorAndMendAreSaid()
    {
        const qsizetype from = m_heard;
        type(QStringLiteral("x"));
        QVERIFY(hears(QStringLiteral("^notification Chyba")));
        type(QStringLiteral("y"));
        QVERIFY(hears(QStringLiteral("^y $")));
        keys({QStringLiteral("BackSpace"), QStringLiteral("BackSpace")});
        QVERIFY(hears(QStringLiteral("^notification Bez chyby")));
        QCOMPARE(spoken().mid(from).filter(QStringLiteral("Chyba")).size(), 1);
    }

    // Tab leaves the focus in the typing box, and Orca knows it: it never names the template box,
    // and it reads a deletion in the typing box.
    void tabLeavesOrcaInTheTypingBox()
    {
        const qsizetype from = m_heard;
        keys({QStringLiteral("Tab")});
        QVERIFY(hears(QStringLiteral("^tab")));
        type(QStringLiteral("č"));
        keys({QStringLiteral("BackSpace")});
        QVERIFY(hears(QStringLiteral("^backspace")));
        QVERIFY(hears(QStringLiteral("^č$")));
        QVERIFY2(spoken().mid(from).filter(QStringLiteral("Vzor")).isEmpty(),
            qPrintable(spoken().mid(from).join(QStringLiteral(" | "))));
    }

    // A one-letter value is read whole on the focus, and so is each stepped value; back in the
    // main window the typed word is read whole.
    void settingsReadValuesWhole()
    {
        type(QStringLiteral("čeky"));
        QVERIFY(hears(QStringLiteral("^y $")));
        keys({QStringLiteral("F4")});
        QVERIFY(hears(QStringLiteral("^Nastavenia dialog")));
        QVERIFY(hears(QStringLiteral("^Počet riadkov textu 2 spin button")));
        keys({QStringLiteral("Up")});
        QVERIFY(hears(QStringLiteral("^3$")));
        keys({QStringLiteral("Down")});
        QVERIFY(hears(QStringLiteral("^2$")));
        keys({QStringLiteral("Tab")});
        QVERIFY(hears(QStringLiteral("^OK push button")));
        keys({QStringLiteral("Return")});
        QVERIFY(hears(QStringLiteral("^Písanie text")));
        QVERIFY(hears(QStringLiteral("^") + kWord + QStringLiteral("\\.?$")));
    }

    // A finished line brings the next, which is said; the last one opens the results, read with
    // their captions in the dialog's order.
    void newLineAndResultsAreSaid()
    {
        // Orca is asked about each key before the program gets it; typed faster, the keys queue.
        type(kLine.mid(kWord.size()), 150);
        QVERIFY(hears(QStringLiteral("^notification ") + QRegularExpression::escape(kLine)));
        type(kLine, 150);
        QVERIFY(hears(QStringLiteral("^Výsledky dialog Priemerný počet úderov za minútu \\d+, "
                                     "Maximálny počet úderov za minútu \\d+, Najmenší počet "
                                     "úderov za minútu \\d+, Počet stlačených kláves \\d+, Dĺžka "
                                     "trvania cvičenia \\d+ s, Počet chýb 2, Presnosť \\d+ %")));
        QVERIFY(hears(QStringLiteral("^OK push button")));
    }

    // The results can be read again with Orca's review keys, line by line from OK up, after
    // their reading on opening was cut short.
    void resultsAreReadByReview()
    {
        keys({QStringLiteral("shift")});
        for (const char* line : {"Presnosť: \\d+ %", "Počet chýb: 2",
                 "Dĺžka trvania cvičenia: \\d+ s", "Počet stlačených kláves: \\d+",
                 "Najmenší počet úderov za minútu: \\d+", "Maximálny počet úderov za minútu: \\d+",
                 "Priemerný počet úderov za minútu: \\d+"}) {
            keys({QStringLiteral("KP_Home")});
            QVERIFY(hears(u'^' + QString::fromUtf8(line) + u'$'));
        }
        keys({QStringLiteral("Return")});
        QVERIFY(hears(QStringLiteral("^Vetrink frame")));
    }

    // Alt+S opens Súbor (it typed "s" into the box before) and the pause command says its mark:
    // set after the results, as the exercise has ended; F2 brings a new line, said, and the
    // release of F2 in the box starts the clock, which clears the mark.
    void pauseMarkAndStartAgain()
    {
        const qsizetype from = m_heard;
        keys({QStringLiteral("alt+s")});
        QVERIFY(hears(QStringLiteral("^Súbor")));
        keys({QStringLiteral("Down"), QStringLiteral("Down")}, 700);
        QVERIFY(hears(QStringLiteral("^Pauza.* checked")));
        keys({QStringLiteral("Escape"), QStringLiteral("Escape")}, 500);
        keys({QStringLiteral("F2")});
        QVERIFY(hears(QStringLiteral("^notification ") + QRegularExpression::escape(kLine)));
        keys({QStringLiteral("alt+s")});
        QVERIFY(hears(QStringLiteral("^Súbor")));
        keys({QStringLiteral("Down"), QStringLiteral("Down")}, 700);
        QVERIFY(hears(QStringLiteral("^Pauza.* not checked")));
        keys({QStringLiteral("Escape"), QStringLiteral("Escape")}, 500);
        QVERIFY(hears(QStringLiteral("^Písanie text")));
        const QStringList said = saidSince(from);
        QVERIFY2(said.filter(QRegularExpression(QStringLiteral("^s $|Chyba"))).isEmpty(),
            qPrintable(said.join(QStringLiteral(" | "))));
    }

    // Every text of About, both links (each once), the picture and π are read line by line with
    // the review keys, from OK up and down again.
    void aboutIsReadByReview()
    {
        keys({QStringLiteral("ctrl+a")});
        // Orca reads the plain texts as the dialog opens; the links and π come by review.
        QVERIFY(hears(QStringLiteral("^O programe\\.\\.\\. dialog © 2026 Vetrink")));
        QVERIFY(hears(QStringLiteral("^OK push button")));
        const QStringList up{QStringLiteral("^mail: vetrink@example\\.org$"),
            QStringLiteral("^web: http://vetrink\\.example\\.org$"),
            QStringLiteral("^Viac informácií v nápovede programu\\.$"),
            QStringLiteral("^© 2026 Vetrink, GPL-2\\.0-or-later$"), QStringLiteral("^Vetrink$"),
            QStringLiteral("^Klávesnica$")};
        for (const QString& line : up) {
            keys({QStringLiteral("KP_Home")});
            QVERIFY(hears(line));
        }
        const QStringList down{QStringLiteral("^Vetrink$"),
            QStringLiteral("^© 2026 Vetrink, GPL-2\\.0-or-later$"),
            QStringLiteral("^Viac informácií v nápovede programu\\.$"),
            QStringLiteral("^web: http://vetrink\\.example\\.org$"),
            QStringLiteral("^mail: vetrink@example\\.org$"),
            QStringLiteral("^OK Zobraziť tajné súbory SIS$")};
        for (const QString& line : down) {
            keys({QStringLiteral("KP_Page_Up")});
            QVERIFY(hears(line));
        }
        // OK is the dialog's one tab stop, and Tab stays on it.
        keys({QStringLiteral("Return")});
        QVERIFY(hears(QStringLiteral("^Vetrink frame|^Písanie text")));
    }

    // Crossing 9 and 10 in the line count says the new value once.
    void spinBoxCrossingTenSaysTheValueOnce()
    {
        keys({QStringLiteral("F4")});
        // The dialog keeps its focus between showings: on OK, where it was closed.
        QVERIFY(hears(QStringLiteral("^OK push button")));
        keys({QStringLiteral("shift+Tab")});
        QVERIFY(hears(QStringLiteral("^Počet riadkov textu")));
        type(QStringLiteral("9"));
        QVERIFY(hears(QStringLiteral("^9 ?$")));
        qsizetype step = m_heard;
        keys({QStringLiteral("Up")});
        QVERIFY(hears(QStringLiteral("^10$")));
        QCOMPARE(saidSince(step).filter(QRegularExpression(QStringLiteral("^10$"))).size(), 1);
        step = m_heard;
        keys({QStringLiteral("Down")});
        QVERIFY(hears(QStringLiteral("^9$")));
        QCOMPARE(saidSince(step).filter(QRegularExpression(QStringLiteral("^9$"))).size(), 1);
        keys({QStringLiteral("Tab")});
        QVERIFY(hears(QStringLiteral("^OK push button")));
        keys({QStringLiteral("Return")});
        QVERIFY(hears(QStringLiteral("^Písanie text")));
    }

    // Alt+S opens Súbor while the box is red too, and types nothing into it.
    void altAndMenuLetterWhileTheBoxIsRed()
    {
        const qsizetype from = m_heard;
        type(QStringLiteral("x"));
        QVERIFY(hears(QStringLiteral("^notification Chyba")));
        keys({QStringLiteral("alt+s")});
        QVERIFY(hears(QStringLiteral("^Súbor")));
        keys({QStringLiteral("Escape"), QStringLiteral("Escape")}, 500);
        QVERIFY(hears(QStringLiteral("^Písanie text")));
        const QStringList said = saidSince(from);
        QVERIFY2(said.filter(QRegularExpression(QStringLiteral("^s $"))).isEmpty(),
            qPrintable(said.join(QStringLiteral(" | "))));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    TestOrca test;
    // A skip in initTestCase skips every case, which CTest counts as a skipped test
    // (tests/SkipRules.cmake).
    return QTest::qExec(&test, argc, argv);
}

#include "tst_orca.moc"
