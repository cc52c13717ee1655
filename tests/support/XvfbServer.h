#pragma once

#include "SourcePlace.h"
#include "XvfbProcess.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>

#include <csignal>

// A private X server (Xvfb, no window manager) for a test that runs real programs, and the tools
// that act in it as a user does: xdotool finds windows, types, presses keys and clicks, and
// ImageMagick's import takes what a window shows. The server (XvfbProcess) picks a free display
// itself, so that tests running side by side never meet on one.
//
// A tool that fails records a failure of the running test at the caller's line and the test goes
// on, as QTest::qFail does; what it returned is then empty.
class XvfbServer {
public:
    // How long the server's start or one tool may take, in milliseconds.
    static constexpr int kWait = 30000;

    XvfbServer() = default;
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server and waits until it names its display; false, with errorString(), when it
    // does not.
    [[nodiscard]] bool start()
    {
        if (!m_server.start({}, std::chrono::milliseconds(kWait)))
            return false;
        m_display = QString::fromStdString(m_server.display());
        return true;
    }

    QString errorString() const { return QString::fromStdString(m_server.error()); }

    void stop() { m_server.stop(); }

    // Ends the server with `signalNumber`, as a crash of the desktop session does, and waits for
    // it to be gone; false when it is not.
    [[nodiscard]] bool end(int signalNumber)
    {
        return m_server.end(signalNumber, std::chrono::milliseconds(kWait));
    }

    // ":N"
    QString display() const { return m_display; }

    // This process's environment with the server as the display and Qt on X.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    // Runs xdotool with `arguments` and returns what it printed.
    QString xdotool(const QStringList& arguments, SourcePlace where = SourcePlace::current())
    {
        const Run run = runTool(QStringLiteral("xdotool"), arguments);
        if (!run.succeeded) {
            QTest::qFail(qPrintable(QStringLiteral("xdotool ") + arguments.join(u' ')
                             + QStringLiteral(": ") + QString::fromUtf8(run.errors)),
                where.file_name(), int(where.line()));
        }
        return QString::fromUtf8(run.output).trimmed();
    }

    // The first visible window whose title is `title`, waiting until there is one.
    QString windowByTitle(const QString& title, SourcePlace where = SourcePlace::current())
    {
        return xdotool(
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--name"), u'^' + title + u'$'},
            where)
            .section(u'\n', 0, 0);
    }

    // The visible windows whose title is `title` now; none is no failure.
    QStringList visibleWindows(const QString& title)
    {
        const Run run = runTool(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                u'^' + title + u'$'});
        return QString::fromUtf8(run.output).split(u'\n', Qt::SkipEmptyParts);
    }

    // The window's top left corner on the screen.
    QPoint windowPlace(const QString& window, SourcePlace where = SourcePlace::current())
    {
        const QString shell = xdotool(
            {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, where);
        const auto value = [&](const char* name) {
            const QRegularExpression pattern(QLatin1String(name) + QStringLiteral("=(-?\\d+)"));
            return pattern.match(shell).captured(1).toInt();
        };
        return {value("X"), value("Y")};
    }

    // Without a window manager the keyboard goes where a window asks for it; this asks for it.
    void focus(const QString& window, SourcePlace where = SourcePlace::current())
    {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, where);
    }

    void click(const QPoint& point, SourcePlace where = SourcePlace::current())
    {
        xdotool({QStringLiteral("mousemove"), QString::number(point.x()),
                    QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")},
            where);
    }

    // Types `text` with 15 ms between the keys.
    void type(const QString& text, SourcePlace where = SourcePlace::current())
    {
        xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text}, where);
    }

    // Presses and releases each named key in turn, `delay` milliseconds apart.
    void keys(const QStringList& names, int delay = 12, SourcePlace where = SourcePlace::current())
    {
        xdotool(
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delay)}
                + names,
            where);
    }

    // The sizes of the pictures that the window's icon (_NET_WM_ICON) carries, in their order;
    // none while it has no icon.
    QList<QSize> iconSizes(const QString& window)
    {
        const Run run = runTool(QStringLiteral("xprop"),
            {QStringLiteral("-id"), window, QStringLiteral("-notype"), QStringLiteral("32c"),
                QStringLiteral("_NET_WM_ICON")});
        const QString text = QString::fromUtf8(run.output);
        const int equals = text.indexOf(u'=');
        QList<QSize> sizes;
        if (!run.succeeded || equals < 0)
            return sizes;
        const QStringList values = text.mid(equals + 1).split(u',', Qt::SkipEmptyParts);
        // Each picture: its width, its height, then width x height pixels.
        for (qsizetype at = 0; at + 1 < values.size();) {
            const int width = values[at].trimmed().toInt();
            const int height = values[at + 1].trimmed().toInt();
            if (width <= 0 || height <= 0)
                break;
            sizes.append(QSize(width, height));
            at += 2 + qsizetype(width) * height;
        }
        return sizes;
    }

    // What the window shows ("root": the whole screen); a null image when it cannot be taken.
    QImage windowImage(const QString& window)
    {
        const Run run = runTool(QStringLiteral("import"),
            {QStringLiteral("-display"), m_display, QStringLiteral("-window"), window,
                QStringLiteral("png:-")});
        return run.succeeded ? QImage::fromData(run.output, "PNG") : QImage();
    }

private:
    struct Run {
        bool succeeded = false;
        QByteArray output;
        QByteArray errors;
    };

    Run runTool(const QString& program, const QStringList& arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(program, arguments);
        Run run;
        const bool finished = tool.waitForFinished(kWait);
        if (!finished) {
            tool.kill();
            tool.waitForFinished(kWait);
        }
        run.output = tool.readAllStandardOutput();
        run.errors = tool.readAllStandardError();
        run.succeeded
            = finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        return run;
    }

    XvfbProcess m_server;
    QString m_display;
};
