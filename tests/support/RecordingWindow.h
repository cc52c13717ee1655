#pragma once

#include "core/ExerciseWindow.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A stand-in for the main window behind ExerciseWindow: it keeps the state the real controls
// keep (texts, colour, gauge, clock, pause mark, settings) and writes down, in order, every call
// that changes something or reads a setting, so a test can check both the result and the steps.
// It shows nothing; the two modal dialogs run test-supplied callbacks instead.
class RecordingWindow : public ExerciseWindow {
public:
    // Everything as the main window has it when it is first shown.
    std::string templateText = "Predloha";
    std::string typed;
    bool red = false;
    bool enabled = true;
    std::int32_t gauge = 100;
    std::string speed = "0";
    bool clockRunning = false;
    bool pauseMark = true;
    ResultTexts results;
    int resultsShown = 0;
    int soundsPlayed = 0;
    std::int32_t lines = 10;
    bool lowerCase = false;
    // Run while the respective dialog is "open", e.g. to change a setting or let the clock tick.
    std::function<void()> onSettingsModal;
    std::function<void()> onResultsModal;

    // Mutable because the settings reads are const on the interface but belong to the record.
    mutable std::vector<std::string> calls;

    void clearCalls() { calls.clear(); }
    bool called(std::string_view call) const
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // The position of the first `call` in `calls`, or -1.
    int indexOf(std::string_view call) const
    {
        const auto at = std::find(calls.begin(), calls.end(), call);
        return at == calls.end() ? -1 : int(at - calls.begin());
    }

    std::string_view templateLine() const override { return templateText; }
    void showTemplateLine(std::string_view line) override
    {
        templateText = std::string(line);
        calls.push_back("showTemplateLine(" + templateText + ")");
    }

    std::string_view typedText() const override { return typed; }
    void clearTypedText() override
    {
        typed.clear();
        calls.push_back("clearTypedText");
    }
    bool isTypingBoxRed() const override { return red; }
    void makeTypingBoxRed() override
    {
        red = true;
        calls.push_back("makeTypingBoxRed");
    }
    void makeTypingBoxNormal() override
    {
        red = false;
        calls.push_back("makeTypingBoxNormal");
    }
    void setTypingBoxEnabled(bool on) override
    {
        enabled = on;
        calls.push_back(on ? "enableTypingBox" : "disableTypingBox");
    }

    void playErrorSound() override
    {
        ++soundsPlayed;
        calls.push_back("playErrorSound");
    }

    // Like the gauge: a value below 0 is held as 0 (and none above 100 is kept).
    void setAccuracy(std::int32_t value) override
    {
        gauge = std::clamp(value, std::int32_t(0), std::int32_t(100));
        calls.push_back("setAccuracy(" + std::to_string(value) + ")");
    }
    std::int32_t accuracy() const override { return gauge; }

    void setSpeedText(std::string_view text) override
    {
        speed = std::string(text);
        calls.push_back("setSpeedText(" + speed + ")");
    }
    std::string speedText() const override { return speed; }

    bool isClockRunning() const override { return clockRunning; }
    void startClock() override
    {
        clockRunning = true;
        calls.push_back("startClock");
    }
    void stopClock() override
    {
        clockRunning = false;
        calls.push_back("stopClock");
    }

    void setPauseMark(bool set) override
    {
        pauseMark = set;
        calls.push_back(set ? "setPauseMark" : "clearPauseMark");
    }
    bool isPauseMarkSet() const override { return pauseMark; }

    void setResultTexts(const ResultTexts& texts) override
    {
        results = texts;
        calls.push_back("setResultTexts");
    }
    void showResultsModal() override
    {
        ++resultsShown;
        calls.push_back("showResultsModal");
        if (onResultsModal)
            onResultsModal();
    }

    std::int32_t lineCount() const override
    {
        calls.push_back("lineCount");
        return lines;
    }
    bool isLowerCaseChosen() const override
    {
        calls.push_back("isLowerCaseChosen");
        return lowerCase;
    }
    void showSettingsModal() override
    {
        calls.push_back("showSettingsModal");
        if (onSettingsModal)
            onSettingsModal();
    }
};
