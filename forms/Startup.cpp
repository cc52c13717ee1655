// The program's start in its order (see Startup.h).

#include "forms/Startup.h"

#include "sound/SoundService.h"
#include "widgets/Application.h"
#include "widgets/FirstEvent.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <utility>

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

void TStartup::beginForms()
{
    // Every form sets its own font, so the desktop's font is loaded only when a menu or a
    // message box shows it.
    m_formFont.emplace(windowsFont("MS Sans Serif", 11));
}

void TStartup::formsMade(TApplication& application, QWidget& mainWindow)
{
    m_formFont.reset();
    application.setIconAfterFirstFrame();
    readyForTheFirstKey(mainWindow);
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
            QTimer::singleShot(kReadyAfterFirstFrame, &mainWindow, [] {
                makePutOffForms();
                SoundService::program().prepare();
            });
        });
}
