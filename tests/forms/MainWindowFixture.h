#pragma once

#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"
#include "system/ProgramPaths.h"
#include "widgets/MessageBox.h"
#include "widgets/Modal.h"

#include "ProgramForms.h"
#include "RecordingSoundService.h"
#include "TempDirectory.h"

#include <QDialog>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The four program-wide forms as the main routine makes them, in a temporary working directory
// that holds the word list, with the settings file beside a pretended program file in the same
// directory, the sound service, message boxes and modal showing all replaced by recorders. The
// main window is not shown; a test shows it when its word list is in place.
class MainWindowFixture {
public:
    struct Box {
        MessageBox::Request request;
        bool mainWindowMapped; // whether the main window was on the screen when the box came
    };

    MainWindowFixture()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vetrink"));
        dir.makeCurrent();
        setProgramDirectoryForTesting(dir.path());
        MessageBox::setHook([this](const MessageBox::Request& request) {
            const QWindow* window = MainWnd ? MainWnd->windowHandle() : nullptr;
            boxes.push_back({request, window && window->isVisible()});
            return MessageBox::Answer::Ok;
        });
        setModalHookForTesting([this](QDialog& dialog) {
            modals.push_back(&dialog);
            if (onModal)
                onModal(dialog);
            return int(QDialog::Rejected);
        });
    }

    ~MainWindowFixture()
    {
        deleteProgramForms();
        setModalHookForTesting({});
        MessageBox::setHook({});
        setProgramDirectoryForTesting({});
    }

    // Writes the word list (bytes in code page 1250, one word a line) into the working directory.
    void writeWordList(const std::string& bytes) { dir.write("slovnik.sk", bytes); }

    void createForms()
    {
        MainWnd = new TMainWnd();
        Settings = new TSettings(MainWnd);
        Results = new TResults(MainWnd);
        About = new TAbout(MainWnd);
    }

    // What the window is waited for once it is shown: the input focus, or only being on the screen.
    enum class Wait { Active, Exposed };

    // Writes the word list, makes the forms and shows the main window; whether the window got as
    // far as `wait` asks within Qt Test's usual time.
    [[nodiscard]] bool startWithWordList(const std::string& bytes, Wait wait)
    {
        writeWordList(bytes);
        createForms();
        MainWnd->show();
        // Where no window manager gives it the keyboard (X in a test's own server), it asks.
        MainWnd->activateWindow();
        return wait == Wait::Active ? QTest::qWaitForWindowActive(MainWnd)
                                    : QTest::qWaitForWindowExposed(MainWnd);
    }

    int soundsPlayed() const
    {
        int played = 0;
        for (const auto& request : sound.requests)
            played += request.image != nullptr;
        return played;
    }

    TempDirectory dir;
    RecordingSoundService sound;
    std::vector<Box> boxes;
    std::vector<QDialog*> modals; // the dialogs shown modally, in order
    std::function<void(QDialog&)> onModal;
};
