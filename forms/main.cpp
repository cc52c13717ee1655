#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"
#include "widgets/Application.h"
#include "widgets/ErrorBox.h"
#include "widgets/Fonts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <vector>

// The program file's version record: what a file's properties show on the desktop the forms were
// first drawn for, kept here as a section of its own (`readelf -p .vetrink.version vetrink`).
// Language 0x041B is Slovak, in code page 1250.
[[gnu::used, gnu::section(".vetrink.version")]] extern const char kVersionRecord[]
    = "Language=041B\0CodePage=1250\0FileVersion=0.6.0.1\0ProductVersion=1.0.0.0\0"
      "ProductName=Vetrink\0FileDescription=Benchmark strojopisu :)";

namespace {

// With VETRINK_TRACE_STARTUP set, the program prints how long it took from the start of main to
// the first paint of the main window, and what each step of the start took, for measuring
// start-up.
class StartupTrace : public QObject {
public:
    explicit StartupTrace(QObject* parent, const QElapsedTimer& clock)
        : QObject(parent)
        , m_clock(clock)
    {
        mark("application");
    }

    // Ends the step named `step`, which began where the one before ended.
    void mark(const char* step) { m_steps.push_back({step, m_clock.nsecsElapsed()}); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window() == MainWnd) {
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
};

template <class Form> void createForm(Form*& form, QWidget* parent = nullptr)
{
    guarded([&form, parent] { form = new Form(parent); });
}

template <class Form> void destroyForm(Form*& form)
{
    guarded([&form] {
        Form* doomed = form;
        form = nullptr;
        delete doomed;
    });
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    TFontConfigurationReader fontConfiguration;
    TApplication application(argc, argv);
    StartupTrace* trace = nullptr;
    if (std::getenv("VETRINK_TRACE_STARTUP"))
        trace = new StartupTrace(&application, clock);
    const auto mark = [trace](const char* step) {
        if (trace)
            trace->mark(step);
    };
    application.setTitle(QStringLiteral("Vetrink"));
    application.setApplicationVersion(QStringLiteral("0.6.0.1"));
    // The desktop entry's id: a Wayland desktop finds the window's icon and name through it.
    QGuiApplication::setDesktopFileName(QStringLiteral("sk.vetrink.Vetrink"));

    {
        // Every form sets its own font, so the desktop's font is loaded only when a menu or a
        // message box shows it.
        fontConfiguration.wait();
        mark("font configuration");
        const TFormFontScope formFont(windowsFont("MS Sans Serif", 11));
        mark("form font");
        createForm(MainWnd);
        mark("MainWnd");
        // The dialogs belong to the main window, so that the desktop keeps each one above it.
        createForm(Settings, MainWnd);
        mark("Settings");
        createForm(Results, MainWnd);
        mark("Results");
        createForm(About, MainWnd);
        mark("About");
    }
    if (!MainWnd)
        return EXIT_FAILURE;
    if (trace)
        application.installEventFilter(trace);
    // The end of the desktop session closes the main window as its close box does, so the
    // settings are written below as at any other end.
    application.endOnTerminationSignals(MainWnd);

    // The event loop shows the main window once it runs.
    QMetaObject::invokeMethod(
        MainWnd, [] { MainWnd->show(); }, Qt::QueuedConnection);
    const int status = application.exec();

    // Each dialog leaves the main window's children as it goes, so the main window, destroyed
    // last, frees none of them again.
    destroyForm(About);
    destroyForm(Results);
    // The settings dialog writes the settings file as it goes.
    destroyForm(Settings);
    destroyForm(MainWnd);
    return status;
}
