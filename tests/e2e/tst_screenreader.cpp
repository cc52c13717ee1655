// Reads the real program as a screen reader does: in a real X server, under a session bus of its
// own with the accessibility (AT-SPI) bus on it, through libatspi, the library screen readers read
// applications with. It reads the names of the two boxes and the accuracy at the start, follows the
// typing box's error while one line is typed with one mistake, and then reads the results dialog
// row by row, each figure with its caption. The program ends through its own "Skončiť" command,
// pressed the way a screen reader presses it.

#include "HelperProcesses.h"
#include "MissingTools.h"
#include "RealProgram.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <memory>
#include <optional>
#include <signal.h>
#include <unistd.h>
#include <vector>

#ifdef VETRINK_HAVE_ATSPI
#include <atspi/atspi.h>
#endif

namespace {

// CTest's SKIP_RETURN_CODE for this test (tst_screenreader.cmake).
constexpr int kSkipped = 77;
constexpr int kWait = 20000;

#ifdef VETRINK_HAVE_ATSPI

struct Unref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
using Node = std::unique_ptr<AtspiAccessible, Unref>;

QString taken(gchar* text)
{
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

QString nameOf(AtspiAccessible* node)
{
    return taken(atspi_accessible_get_name(node, nullptr));
}

QString descriptionOf(AtspiAccessible* node)
{
    return taken(atspi_accessible_get_description(node, nullptr));
}

AtspiRole roleOf(AtspiAccessible* node)
{
    return atspi_accessible_get_role(node, nullptr);
}

// The text interface's whole text; empty when the node has none.
QString textOf(AtspiAccessible* node)
{
    std::unique_ptr<AtspiText, Unref> text(atspi_accessible_get_text_iface(node));
    return text ? taken(atspi_text_get_text(text.get(), 0, -1, nullptr)) : QString();
}

bool hasState(AtspiAccessible* node, AtspiStateType state)
{
    std::unique_ptr<AtspiStateSet, Unref> states(atspi_accessible_get_state_set(node));
    return states && atspi_state_set_contains(states.get(), state);
}

std::vector<Node> childrenOf(AtspiAccessible* node)
{
    std::vector<Node> children;
    const int count = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < count; ++i) {
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr))
            children.emplace_back(child);
    }
    return children;
}

// The first node below `root`, depth first, with this role and name.
Node find(AtspiAccessible* root, AtspiRole role, const QString& name)
{
    for (Node& child : childrenOf(root)) {
        if (roleOf(child.get()) == role && nameOf(child.get()) == name)
            return std::move(child);
        if (Node found = find(child.get(), role, name))
            return found;
    }
    return {};
}

// The names of the nodes that label `node`.
QStringList labelsOf(AtspiAccessible* node)
{
    QStringList names;
    GArray* relations = atspi_accessible_get_relation_set(node, nullptr);
    if (!relations)
        return names;
    for (guint i = 0; i < relations->len; ++i) {
        AtspiRelation* relation = g_array_index(relations, AtspiRelation*, i);
        if (atspi_relation_get_relation_type(relation) == ATSPI_RELATION_LABELLED_BY) {
            for (int t = 0; t < atspi_relation_get_n_targets(relation); ++t)
                names.append(nameOf(Node(atspi_relation_get_target(relation, t)).get()));
        }
        g_object_unref(relation);
    }
    g_array_free(relations, TRUE);
    return names;
}

// The application the program shows on the desktop of the accessibility bus.
Node applicationOf(qint64 pid)
{
    Node desktop(atspi_get_desktop(0));
    for (Node& application : childrenOf(desktop.get())) {
        if (atspi_accessible_get_process_id(application.get(), nullptr) == guint(pid))
            return std::move(application);
    }
    return {};
}

#endif

} // namespace

class TestScreenReader : public QObject {
    Q_OBJECT

private:
    ProgramFolder m_dir;
    XvfbServer m_x;
    QProcess m_sessionBus;
    QProcess m_launcher;
    QString m_sessionAddress;
    QString m_runtimeDir;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = m_x.environment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
        if (!m_sessionAddress.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
        // Only the buses started here: the accessibility bus is found through them.
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        return env;
    }

    // The accessibility bus's address, as the launcher publishes it on the X server's root window.
    QString accessibilityBusAddress()
    {
        QProcess xprop;
        xprop.setProcessEnvironment(environment());
        xprop.start(
            QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("AT_SPI_BUS")});
        if (!xprop.waitForFinished(kWait))
            return {};
        const QString output = QString::fromUtf8(xprop.readAllStandardOutput());
        return QRegularExpression(QStringLiteral("= \"(.*)\"")).match(output).captured(1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_runtimeDir = m_dir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(m_runtimeDir));
        QVERIFY(QFile::setPermissions(
            m_runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QVERIFY2(m_x.start(), qPrintable(m_x.errorString()));

        m_sessionBus.setProcessEnvironment(environment());
        startInOwnGroup(m_sessionBus, QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1")});
        QVERIFY(m_sessionBus.waitForStarted(kWait));
        m_sessionAddress = QString::fromUtf8(firstLine(m_sessionBus));
        QVERIFY2(!m_sessionAddress.isEmpty(),
            qPrintable(QString::fromUtf8(m_sessionBus.readAllStandardError())));

        m_launcher.setProcessEnvironment(environment());
        startInOwnGroup(m_launcher, busLauncher(), {QStringLiteral("--launch-immediately")});
        QVERIFY(m_launcher.waitForStarted(kWait));
        QString address;
        QVERIFY(QTest::qWaitFor(
            [&] { return !(address = accessibilityBusAddress()).isEmpty(); }, kWait));

#ifdef VETRINK_HAVE_ATSPI
        // This process reads the same buses as the program.
        qputenv("DISPLAY", m_x.display().toLocal8Bit());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_sessionAddress.toLocal8Bit());
        qputenv("AT_SPI_BUS_ADDRESS", address.toLocal8Bit());
        QCOMPARE(atspi_init(), 0);
#endif
    }

    void cleanupTestCase()
    {
#ifdef VETRINK_HAVE_ATSPI
        atspi_exit();
#endif
        endGroup(m_launcher);
        endGroup(m_sessionBus);
        m_x.stop();
    }

#ifdef VETRINK_HAVE_ATSPI
    void oneLineWithOneMistakeReadAloud()
    {
        QVERIFY(m_dir.prepare(kOneWordList, "[Settings]\r\nLines=1\r\n"));

        RealProgram vetrink;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        vetrink.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QVERIFY(vetrink.startIn(m_dir.path(), m_dir.program(), env));

        Node application;
        QVERIFY2(QTest::qWaitFor(
                     [&] { return bool(application = applicationOf(vetrink.processId())); }, kWait),
            "the program did not appear on the accessibility bus");
        // Read every property anew rather than from libatspi's cache of them.
        atspi_accessible_set_cache_mask(application.get(), ATSPI_CACHE_NONE);

        Node templateBox;
        QVERIFY(QTest::qWaitFor(
            [&] {
                templateBox = find(application.get(), ATSPI_ROLE_TEXT, QStringLiteral("Vzor"));
                return templateBox && textOf(templateBox.get()) == kOneWordLine;
            },
            kWait));
        QVERIFY(hasState(templateBox.get(), ATSPI_STATE_READ_ONLY));
        Node typingBox = find(application.get(), ATSPI_ROLE_TEXT, QStringLiteral("Písanie"));
        QVERIFY(typingBox);
        QVERIFY(!hasState(typingBox.get(), ATSPI_STATE_READ_ONLY));
        QCOMPARE(descriptionOf(typingBox.get()), QString());

        Node gauge = find(application.get(), ATSPI_ROLE_PROGRESS_BAR, QStringLiteral("Presnosť"));
        QVERIFY(gauge);
        std::unique_ptr<AtspiValue, Unref> accuracy(atspi_accessible_get_value_iface(gauge.get()));
        QVERIFY(accuracy);
        QCOMPARE(atspi_value_get_current_value(accuracy.get(), nullptr), 100.0);
        QCOMPARE(atspi_value_get_minimum_value(accuracy.get(), nullptr), 0.0);
        QCOMPARE(atspi_value_get_maximum_value(accuracy.get(), nullptr), 100.0);
        QCOMPARE(labelsOf(gauge.get()), QStringList{QStringLiteral("Presnosť:")});
        Node speed = find(application.get(), ATSPI_ROLE_LABEL, QStringLiteral("Úderov za minútu"));
        QVERIFY(speed);
        QCOMPARE(textOf(speed.get()), QStringLiteral("0"));

        m_x.focus(m_x.windowByTitle(QStringLiteral("Vetrink")));
        m_x.type(QStringLiteral("Abcdefx"));
        QVERIFY(QTest::qWaitFor(
            [&] { return descriptionOf(typingBox.get()) == QLatin1String("Chyba"); }, kWait));
        QVERIFY(atspi_value_get_current_value(accuracy.get(), nullptr) < 100.0);
        m_x.keys({QStringLiteral("BackSpace")});
        QVERIFY(QTest::qWaitFor([&] { return descriptionOf(typingBox.get()).isEmpty(); }, kWait));
        m_x.type(kOneWordLine.mid(6));

        Node results;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         results = find(
                             application.get(), ATSPI_ROLE_DIALOG, QStringLiteral("Výsledky"));
                         return bool(results);
                     },
                     kWait),
            "the results dialog did not appear");

        // Row by row: each caption, then its figure named by it and labelled by it.
        const QStringList captions{QStringLiteral("Priemerný počet úderov za minútu"),
            QStringLiteral("Maximálny počet úderov za minútu"),
            QStringLiteral("Najmenší počet úderov za minútu"),
            QStringLiteral("Počet stlačených kláves"), QStringLiteral("Dĺžka trvania cvičenia"),
            QStringLiteral("Počet chýb"), QStringLiteral("Presnosť")};
        const std::vector<Node> rows = childrenOf(results.get());
        QCOMPARE(rows.size(), std::size_t(2 * captions.size() + 1));
        QStringList figures;
        for (qsizetype i = 0; i < captions.size(); ++i) {
            AtspiAccessible* caption = rows[2 * i].get();
            AtspiAccessible* figure = rows[2 * i + 1].get();
            QCOMPARE(roleOf(caption), ATSPI_ROLE_LABEL);
            QCOMPARE(nameOf(caption), captions[i] + u':');
            QCOMPARE(roleOf(figure), ATSPI_ROLE_LABEL);
            QCOMPARE(nameOf(figure), captions[i]);
            QCOMPARE(labelsOf(figure), QStringList{captions[i] + u':'});
            figures.append(textOf(figure));
            qInfo("%s: %s", qPrintable(captions[i]), qPrintable(figures.back()));
        }
        QCOMPARE(roleOf(rows.back().get()), ATSPI_ROLE_PUSH_BUTTON);
        QCOMPARE(nameOf(rows.back().get()), QStringLiteral("OK"));

        const QRegularExpression number(QStringLiteral("^\\d+$"));
        for (qsizetype i = 0; i < 4; ++i)
            QVERIFY2(number.match(figures[i]).hasMatch(), qPrintable(figures[i]));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+ s$")).match(figures[4]).hasMatch(),
            qPrintable(figures[4]));
        QCOMPARE(figures[5], QStringLiteral("1"));
        // The accuracy of one error in all the keys, as the gauge showed it at the last key.
        QCOMPARE(figures[6], QStringLiteral("%1 %").arg(100 - 100 / figures[3].toInt()));

        // OK has the focus; then "Skončiť", pressed through its accessible action.
        m_x.keys({QStringLiteral("Return")});
        // The dialog is hidden, not destroyed.
        QVERIFY(
            QTest::qWaitFor([&] { return !hasState(results.get(), ATSPI_STATE_SHOWING); }, kWait));
        Node quit = find(application.get(), ATSPI_ROLE_MENU_ITEM, QStringLiteral("Skončiť"));
        QVERIFY(quit);
        std::unique_ptr<AtspiAction, Unref> press(atspi_accessible_get_action_iface(quit.get()));
        QVERIFY(press);
        atspi_action_do_action(press.get(), 0, nullptr);
        QVERIFY2(waitForEnd(vetrink, kWait), "the program did not end");
        QCOMPARE(vetrink.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vetrink.exitCode(), 0);
    }
#endif
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
#ifndef VETRINK_HAVE_ATSPI
    std::fprintf(stderr, "SKIP: libatspi2.0-dev was missing when this test was built.\n");
    return kSkipped;
#endif
    if (!toolsInstalled(
            {"Xvfb", "dbus-daemon", "xdotool", "xprop"}, "the program cannot be read over AT-SPI"))
        return kSkipped;
    if (busLauncher().isEmpty()) {
        std::fprintf(stderr, "SKIP: at-spi-bus-launcher (at-spi2-core) is not installed.\n");
        return kSkipped;
    }
    TestScreenReader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenreader.moc"
