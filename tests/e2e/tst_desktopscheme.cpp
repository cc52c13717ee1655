// Runs the real program in a real X server with a window manager (openbox) as a GNOME desktop
// starts it: Qt takes its colours from GTK (qt6-gtk-platformtheme), under GTK's Adwaita style and
// its dark variant. Each window is taken from the screen as the program drew it, and each of the
// texts named below must stand out from the ground behind it by at least 4.5:1. The screenshots
// are kept in the build tree (tests/artefacts/scheme-*.png).

#include "MissingTools.h"
#include "Openbox.h"
#include "RealProgram.h"
#include "TextContrast.h"
#include "XvfbServer.h"

#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"
#include "widgets/Colours.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

constexpr int kWait = 30000;

// Where Debian's qt6-gtk-platformtheme puts the GTK platform theme.
QString gtkThemePlugin()
{
    return QLibraryInfo::path(QLibraryInfo::PluginsPath)
        + QStringLiteral("/platformthemes/libqgtk3.so");
}

// Where a control's text begins, from its form's table of places: at its place, 13 pixels high
// and as wide as the form makes it, or 60 pixels where the form sizes it to its text.
template <class Places> QRect textPlace(const Places& places, const QString& name)
{
    for (const auto& place : places) {
        if (name == QLatin1String(place.name))
            return QRect(place.left, place.top, place.width > 0 ? place.width : 60, 13);
    }
    return {};
}

QRect textPlaceIn(const QString& window, const QString& name)
{
    if (window == u"Vetrink")
        return textPlace(TMainWnd::places(), name);
    if (window == u"Nastavenia")
        return textPlace(TSettings::places(), name);
    if (window == u"Výsledky")
        return textPlace(TResults::places(), name);
    return textPlace(TAbout::controlPlaces(), name);
}

} // namespace

class TestDesktopScheme : public QObject {
    Q_OBJECT

    XvfbServer m_x;
    std::unique_ptr<Openbox> m_openbox;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_x.start(), qPrintable(m_x.errorString()));
        m_openbox = std::make_unique<Openbox>();
        QVERIFY2(m_openbox->start(m_x.display()), "openbox did not start");
    }

    void cleanupTestCase() { m_openbox.reset(); }

    void everyTextReads_data()
    {
        QTest::addColumn<QString>("gtkTheme");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("keys"); // pressed in the main window to open it
        QTest::addColumn<QString>("typed"); // typed in the main window to open it
        QTest::addColumn<QStringList>("texts"); // the controls whose texts are measured
        for (const bool dark : {false, true}) {
            const QString theme = dark ? QStringLiteral("Adwaita:dark") : QStringLiteral("Adwaita");
            const char* name = dark ? "dark" : "light";
            QTest::addRow("%s, main window", name)
                << theme << dark << QStringLiteral("Vetrink") << QStringList() << QString()
                << QStringList{
                       QStringLiteral("Label2"), QStringLiteral("Label1"), QStringLiteral("SpM")};
            QTest::addRow("%s, settings", name) << theme << dark << QStringLiteral("Nastavenia")
                                                << QStringList{QStringLiteral("F4")} << QString()
                                                << QStringList{QStringLiteral("Label1")};
            QTest::addRow("%s, about", name)
                << theme << dark << QStringLiteral("O programe...")
                << QStringList{QStringLiteral("ctrl+a")} << QString()
                << QStringList{QStringLiteral("Label1"), QStringLiteral("Label4"),
                       QStringLiteral("url"), QStringLiteral("mail")};
            // The one line of the exercise typed whole brings the results.
            QTest::addRow("%s, results", name)
                << theme << dark << QStringLiteral("Výsledky") << QStringList() << kOneWordLine
                << QStringList{QStringLiteral("Label1"), QStringLiteral("Us"),
                       QStringLiteral("Label7"), QStringLiteral("Chyb")};
        }
    }

    void everyTextReads()
    {
        QFETCH(QString, gtkTheme);
        QFETCH(bool, dark);
        QFETCH(QString, title);
        QFETCH(QStringList, keys);
        QFETCH(QString, typed);
        QFETCH(QStringList, texts);

        ProgramFolder dir;
        QVERIFY(dir.isValid());
        QVERIFY(dir.prepare(kOneWordList, "[Settings]\r\nLines=1\r\nCase=1\r\n"));
        // GTK reads the user's own settings too; the run has none but the style it is given.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = m_x.environment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
        env.insert(QStringLiteral("GTK_THEME"), gtkTheme);
        // The error sound goes nowhere.
        env.insert(QStringLiteral("ALSA_CONFIG_PATH"),
            QStringLiteral(VETRINK_TEST_DATA_DIR "/alsa/asound.conf"));
        env.remove(QStringLiteral("VETRINK_ALSA_DEVICE"));
        RealProgram vetrink;
        QVERIFY(vetrink.startIn(dir.path(), dir.program(), env));

        const QString main = m_x.windowByTitle(QStringLiteral("Vetrink"));
        QVERIFY(!main.isEmpty());
        m_x.focus(main);
        if (!keys.isEmpty())
            m_x.keys(keys);
        if (!typed.isEmpty())
            m_x.type(typed);
        const QString window = m_x.windowByTitle(title);
        QVERIFY(!window.isEmpty());
        // Drawn once the window is on the screen; the text cursor may blink meanwhile.
        QTest::qWait(500);
        const QImage shot = m_x.windowImage(window);
        QVERIFY(!shot.isNull());
        QDir().mkpath(QStringLiteral("artefacts"));
        shot.save(
            QStringLiteral("artefacts/scheme-%1.png")
                .arg(
                    QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',')));
        // The main window's client area lies below its menu bar.
        const QPoint client(0, title == u"Vetrink" ? shot.height() - TMainWnd::kClientHeight : 0);

        for (const QString& name : texts) {
            const QRect place = textPlaceIn(title, name).translated(client);
            QVERIFY2(!place.isEmpty() && shot.rect().contains(place), qPrintable(name));
            const QColor ground(groundOf(shot, place));
            // The scheme asked for has reached the program.
            QVERIFY2((relativeLuminance(ground) < 0.2) == dark,
                qPrintable(QStringLiteral("%1 stands on %2").arg(name, ground.name())));
            const double contrast = strongestContrast(shot, place);
            QVERIFY2(contrast >= kLeastTextContrast,
                qPrintable(QStringLiteral("%1 on %2: contrast %3:1")
                               .arg(name, ground.name())
                               .arg(contrast, 0, 'f', 2)));
        }
        vetrink.kill();
        vetrink.waitForFinished(kWait);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (!toolsInstalled({"Xvfb", "xdotool", "xprop", "import", "openbox"},
            "the program cannot be run and looked at on a framed desktop"))
        return kSkippedTest;
    if (!QFile::exists(gtkThemePlugin())) {
        std::fprintf(stderr,
            "SKIP: qt6-gtk-platformtheme is not installed, so Qt cannot take GTK's colours.\n");
        return kSkippedTest;
    }
    TestDesktopScheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopscheme.moc"
