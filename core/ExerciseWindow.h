// The window operations a typing exercise shows and reads the screen through: TMainWnd carries
// them out with its controls, and tests with a recording double.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The window operations of a typing exercise: everything the exercise shows or reads on the
// screen goes through them. The main window implements them with its controls; tests implement
// them with a recording double. Texts are bytes in code page 1250.
class ExerciseWindow {
public:
    // The seven value texts of the results dialog, in the order of its rows.
    struct ResultTexts {
        std::string Us; // average strokes per minute
        std::string Mu; // highest strokes per minute
        std::string MinU; // lowest strokes per minute
        std::string StlK; // keys pressed
        std::string DlzT; // duration of the exercise
        std::string Chib; // number of errors
        std::string Chyb; // accuracy
    };

    virtual ~ExerciseWindow() = default;

    // Template box. The view stays valid until the next call that changes the template line.
    virtual std::string_view templateLine() const = 0;
    virtual void showTemplateLine(std::string_view line) = 0;

    // Typing box. The view stays valid until the typed text changes.
    virtual std::string_view typedText() const = 0;
    virtual void clearTypedText() = 0;
    virtual bool isTypingBoxRed() const = 0;
    virtual void makeTypingBoxRed() = 0;
    virtual void makeTypingBoxNormal() = 0;
    virtual void setTypingBoxEnabled(bool enabled) = 0;

    virtual void playErrorSound() = 0;

    // Accuracy gauge, 0 to 100; a value below 0 is held as 0 and read back as 0.
    virtual void setAccuracy(std::int32_t value) = 0;
    virtual std::int32_t accuracy() const = 0;

    // Speed label.
    virtual void setSpeedText(std::string_view text) = 0;
    virtual std::string speedText() const = 0;

    // The one-second clock. Starting a running clock or stopping a stopped one changes nothing.
    virtual bool isClockRunning() const = 0;
    virtual void startClock() = 0;
    virtual void stopClock() = 0;

    // The check mark of the pause command.
    virtual void setPauseMark(bool set) = 0;
    virtual bool isPauseMarkSet() const = 0;

    // Results dialog: fill its seven value labels, then show it modally.
    virtual void setResultTexts(const ResultTexts& texts) = 0;
    virtual void showResultsModal() = 0;

    // Settings dialog: the line count, the lower-case choice, modal showing.
    virtual std::int32_t lineCount() const = 0;
    virtual bool isLowerCaseChosen() const = 0;
    virtual void showSettingsModal() = 0;
};
