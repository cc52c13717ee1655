// The program's start and end: the version record, making the four forms (two of them after the
// first frame), the event loop, and destroying the forms, which writes the settings.

#include "forms/Startup.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"
#include "system/EndDeadline.h"
#include "widgets/Application.h"
#include "widgets/ErrorBox.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <csignal>
#include <cstdlib>
#include <optional>

// The program file's version record: what a file's properties show on the desktop the forms were
// first drawn for, kept here as a section of its own (`readelf -p .vetrink.version vetrink`).
// Language 0x041B is Slovak, in code page 1250. The product version is the project's version
// (CMakeLists.txt) with a fourth field of 0; the file version is the program file's own constant,
// which the application reports as its version too.
#define VETRINK_FILE_VERSION "0.6.0.1"
[[gnu::used, gnu::section(".vetrink.version")]] extern const char kVersionRecord[]
    = "Language=041B\0CodePage=1250\0FileVersion=" VETRINK_FILE_VERSION
      "\0ProductVersion=" VETRINK_PRODUCT_VERSION "\0"
      "ProductName=Vetrink\0FileDescription=Benchmark strojopisu :)";

namespace {

template <class Form, class... Arguments> void createForm(Form*& form, Arguments... arguments)
{
    guarded([&form, arguments...] { form = new Form(arguments...); });
}

template <class Form> void destroyForm(Form*& form)
{
    guarded([&form] {
        Form* doomed = form;
        form = nullptr;
        delete doomed;
    });
}

// The program from its application object to the end of its forms. Once the forms are gone and
// the settings written, it sets `deadline` over what is left: the application object's teardown
// as this returns.
int run(int argc, char** argv, std::optional<EndDeadline>& deadline)
{
    TApplication application(argc, argv);
    application.setTitle(QStringLiteral("Vetrink"));
    application.setApplicationVersion(QStringLiteral(VETRINK_FILE_VERSION));
    // The desktop entry's id: a Wayland desktop finds the window's icon and name through it.
    QGuiApplication::setDesktopFileName(QStringLiteral(VETRINK_DESKTOP_ID));

    TStartup startup;
    startup.beginForms();
    createForm(MainWnd);
    // The dialogs belong to the main window, so that the desktop keeps each one above it. The
    // first line is made with the settings, so the settings dialog reads them now; its controls
    // wait until after the first frame.
    createForm(Settings, MainWnd, TSettings::Controls::Later);
    if (!MainWnd)
        return EXIT_FAILURE;
    // Not in the first frame: made after it, or when the main window first wants one.
    TStartup::putOffForms([] {
        if (Settings)
            guarded([] { Settings->makeControls(); });
        createForm(Results, MainWnd);
        createForm(About, MainWnd);
    });
    startup.formsMade(application, *MainWnd);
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
    deadline.emplace(status);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // A write to a pipe nobody reads (standard error under a desktop launcher or a closed
    // terminal) fails with EPIPE instead of ending the program before it saves its settings.
    std::signal(SIGPIPE, SIG_IGN);
    std::optional<EndDeadline> deadline;
    return run(argc, argv, deadline);
}
