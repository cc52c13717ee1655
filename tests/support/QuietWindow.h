#pragma once

#include "core/ExerciseWindow.h"

#include <string>

// A window whose operations do nothing and allocate nothing, beyond keeping the clock's state, so
// that whatever a measurement or an allocation count sees is the exercise's own work.
class QuietWindow : public ExerciseWindow {
public:
    std::string line = "Abcdefg Abcdefg Abcdefg Abcdefg Abcdefg";
    std::string typed;
    bool running = false;

    std::string_view templateLine() const override { return line; }
    void showTemplateLine(std::string_view) override { }
    std::string_view typedText() const override { return typed; }
    void clearTypedText() override { }
    bool isTypingBoxRed() const override { return false; }
    void makeTypingBoxRed() override { }
    void makeTypingBoxNormal() override { }
    void setTypingBoxEnabled(bool) override { }
    void playErrorSound() override { }
    void setAccuracy(std::int32_t) override { }
    std::int32_t accuracy() const override { return 100; }
    void setSpeedText(std::string_view) override { }
    std::string speedText() const override { return "0"; }
    bool isClockRunning() const override { return running; }
    void startClock() override { running = true; }
    void stopClock() override { running = false; }
    void setPauseMark(bool) override { }
    bool isPauseMarkSet() const override { return !running; }
    void setResultTexts(const ResultTexts&) override { }
    void showResultsModal() override { }
    std::int32_t lineCount() const override { return 10; }
    bool isLowerCaseChosen() const override { return false; }
    void showSettingsModal() override { }
};
