// The program's start in its order, and the trace of it (see Startup.h).

#include "forms/Startup.h"

#include "sound/SoundService.h"
#include "widgets/Application.h"
#include "widgets/FirstEvent.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// How long after the main window's first frame the start readies what the first key needs.
constexpr auto kReadyAfterFirstFrame = std::chrono::milliseconds(150);

// What makes the forms put off; empty once they are made, or where none were put off.
std::function<void()> g_putOffForms;

} // namespace

void makePutOffForms()
{
    if (!g_putOffForms)
        return;
    // Taken first, so that a form that asks for the others while it is made asks for nothing.
    const std::function<void()> make = std::exchange(g_putOffForms, nullptr);
    const TFormFontScope formFont(windowsFont("MS Sans Serif", 11));
    make();
}

// The steps of the start and their ends, printed at the first paint of the main window.
class StartupTrace : public QObject {
public:
    StartupTrace(QObject* parent, const QElapsedTimer& clock)
        : QObject(parent)
        , m_clock(clock)
    {
        mark("application");
    }

    // Ends the step named `step`, which began where the one before ended.
    void mark(const char* step) { m_steps.push_back({step, m_clock.nsecsElapsed()}); }

    void watchFirstPaint(QWidget& mainWindow)
    {
        m_mainWindow = &mainWindow;
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window() == m_mainWindow) {
            const qint64 now = m_clock.nsecsElapsed();
            std::printf("vetrink: first paint after %.1f ms (", now / 1e6);
            qint64 begun = 0;
            for (const Step& step : m_steps) {
                std::printf("%s %.1f, ", step.name, (step.end - begun) / 1e6);
                begun = step.end;
            }
            std::printf("until the first paint %.1f)\n", (now - begun) / 1e6);
            std::fflush(stdout);
            QCoreApplication::instance()->removeEventFilter(this);
            // Once the frame is painted and sent, for a measure of what the start took.
            if (qEnvironmentVariable("VETRINK_TRACE_STARTUP") == u"exit")
                QTimer::singleShot(0, [] { std::_Exit(EXIT_SUCCESS); });
        }
        return false;
    }

private:
    struct Step {
        const char* name;
        qint64 end;
    };
    QElapsedTimer m_clock;
    std::vector<Step> m_steps;
    QPointer<QWidget> m_mainWindow;
};

TStartup::TStartup()
{
    m_clock.start();
}

TStartup::~TStartup() = default;

void TStartup::applicationMade(TApplication& application)
{
    if (std::getenv("VETRINK_TRACE_STARTUP"))
        m_trace = new StartupTrace(&application, m_clock);
}

void TStartup::beginForms()
{
    // Every form sets its own font, so the desktop's font is loaded only when a menu or a
    // message box shows it.
    m_formFont.emplace(windowsFont("MS Sans Serif", 11));
    mark("form font");
}

void TStartup::mark(const char* step)
{
    if (m_trace)
        m_trace->mark(step);
}

void TStartup::formsMade(TApplication& application, QWidget& mainWindow)
{
    m_formFont.reset();
    application.setIconAfterFirstFrame();
    readyForTheFirstKey(mainWindow);
    if (m_trace)
        m_trace->watchFirstPaint(mainWindow);
}

void TStartup::putOffForms(std::function<void()> makeForms)
{
    g_putOffForms = std::move(makeForms);
}

void TStartup::readyForTheFirstKey(QWidget& mainWindow)
{
    afterFirstEvent(
        mainWindow, QEvent::Paint,
        [&mainWindow](const QWidget& widget) { return widget.window() == &mainWindow; },
        [&mainWindow] {
            // Not at once: on one processor the display server must first put the frame on the
            // screen, and it would wait for this work. No typist's first key comes this soon.
            QTimer::singleShot(kReadyAfterFirstFrame, &mainWindow, [&mainWindow] {
                makePutOffForms();
                SoundService::program().prepare();
            });
        });
}
