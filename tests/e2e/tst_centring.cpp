// The real program's four windows, the main window and the three dialogs, each centred on the
// desktop as it is first shown: as the user sees it, frame included, under a window manager that
// frames it (openbox), and the window itself in an X server with no window manager. A window is
// measured from the X server's side: its place (xwininfo) and the frame that the window manager
// reports around it (_NET_FRAME_EXTENTS).

#include "Openbox.h"
#include "RealProgram.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

// CTest's SKIP_RETURN_CODE for this test (tst_centring.cmake).
constexpr int kSkipped = 77;
constexpr int kWait = 30000;

// Runs an X tool on `display` and returns what it printed; empty when it failed.
QString xTool(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    if (!tool.waitForFinished(kWait) || tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The numbers of an xprop line "NAME(TYPE) = 1, 2, 3"; none when the property is not set.
QList<int> propertyNumbers(const QString& xpropOutput)
{
    QList<int> numbers;
    const int equals = xpropOutput.indexOf(u'=');
    if (equals < 0)
        return numbers;
    for (const QString& part : xpropOutput.mid(equals + 1).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok)
            numbers.append(n);
    }
    return numbers;
}

// Where the window lies on the screen with its frame, as the X server and the window manager
// tell it; a null rectangle when it cannot be told.
QRect framedPlace(const QString& display, const QString& window, bool framed)
{
    const QString info
        = xTool(display, QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    const auto value = [&](const char* name) {
        const QRegularExpression pattern(QLatin1String(name) + QStringLiteral(":\\s*(-?\\d+)"));
        return pattern.match(info).captured(1).toInt();
    };
    QRect place(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
        value("Height"));
    if (info.isEmpty() || place.isEmpty())
        return {};
    if (!framed)
        return place;
    const QList<int> extents = propertyNumbers(xTool(display, QStringLiteral("xprop"),
        {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")}));
    if (extents.size() != 4)
        return {};
    // left, right, top, bottom
    return place.adjusted(-extents[0], -extents[2], extents[1], extents[3]);
}

// The desktop's work area (_NET_WORKAREA), or the whole screen where nobody sets one.
QRect desktopOf(const QString& display)
{
    const QList<int> area = propertyNumbers(xTool(display, QStringLiteral("xprop"),
        {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")}));
    if (area.size() >= 4)
        return QRect(area[0], area[1], area[2], area[3]);
    return QRect(0, 0, 1024, 768);
}

} // namespace

class TestCentring : public QObject {
    Q_OBJECT

private:
    XvfbServer m_bare;
    XvfbServer m_managed;
    std::unique_ptr<Openbox> m_openbox;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_bare.start(), qPrintable(m_bare.errorString()));
        QVERIFY2(m_managed.start(), qPrintable(m_managed.errorString()));
        m_openbox = std::make_unique<Openbox>();
        QVERIFY2(m_openbox->start(m_managed.display()), "openbox did not start");
    }

    void cleanupTestCase() { m_openbox.reset(); }

    void shownCentred_data()
    {
        QTest::addColumn<bool>("managed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("keys"); // pressed in the main window to open it
        QTest::addColumn<QString>("typed"); // typed in the main window to open it
        for (const bool managed : {true, false}) {
            const char* manager = managed ? "openbox" : "no window manager";
            QTest::addRow("%s, main window", manager)
                << managed << QStringLiteral("Vetrink") << QStringList() << QString();
            QTest::addRow("%s, settings", manager)
                << managed << QStringLiteral("Nastavenia") << QStringList{QStringLiteral("F4")}
                << QString();
            QTest::addRow("%s, about", manager)
                << managed << QStringLiteral("O programe...")
                << QStringList{QStringLiteral("ctrl+a")} << QString();
            // The one line of the exercise typed whole brings the results.
            QTest::addRow("%s, results", manager)
                << managed << QStringLiteral("Výsledky") << QStringList() << kOneWordLine;
        }
    }

    void shownCentred()
    {
        QFETCH(bool, managed);
        QFETCH(QString, title);
        QFETCH(QStringList, keys);
        QFETCH(QString, typed);
        XvfbServer& x = managed ? m_managed : m_bare;
        ProgramFolder dir;
        QVERIFY(dir.isValid());
        QVERIFY(dir.prepare(kOneWordList, "[Settings]\r\nLines=1\r\nCase=1\r\n"));
        RealProgram vetrink;
        QVERIFY(vetrink.startIn(dir.path(), dir.program(), x.environment()));

        const QString main = x.windowByTitle(QStringLiteral("Vetrink"));
        QVERIFY(!main.isEmpty());
        x.focus(main);
        if (!keys.isEmpty())
            x.keys(keys, 50);
        if (!typed.isEmpty())
            x.type(typed);
        const QString window = x.windowByTitle(title);
        QVERIFY(!window.isEmpty());

        // Measured once the place holds still: under a window manager, a window moved after it
        // was mapped would show up here as a second place.
        QRect place;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QRect now = framedPlace(x.display(), window, managed);
                const bool still = !now.isNull() && now == place;
                place = now;
                if (!still)
                    QTest::qWait(100);
                return still;
            },
            kWait));
        const QRect desktop = desktopOf(x.display());
        const QPointF offset = QRectF(place).center() - QRectF(desktop).center();
        const QByteArray where = QStringLiteral("%1 at %2,%3 %4x%5 on %6x%7: %8, %9 off centre")
                                     .arg(title)
                                     .arg(place.x())
                                     .arg(place.y())
                                     .arg(place.width())
                                     .arg(place.height())
                                     .arg(desktop.width())
                                     .arg(desktop.height())
                                     .arg(offset.x())
                                     .arg(offset.y())
                                     .toUtf8();
        qInfo("%s", where.constData());
        QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1, where.constData());
        if (managed) {
            // The frame is a real one: the window manager draws a title bar above the window.
            const QRect bare = framedPlace(x.display(), window, false);
            QVERIFY2(place.height() > bare.height(), where.constData());
        }
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const char* tools[] = {"Xvfb", "xdotool", "xprop", "xwininfo", "openbox"};
    for (const char* tool : tools) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            std::fprintf(stderr,
                "SKIP: %s is not installed (Debian: see tools/debian-packages-test.txt).\n", tool);
            return kSkipped;
        }
    }
    TestCentring test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_centring.moc"
