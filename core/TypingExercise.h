// The typing exercise (TypingExercise): every rule for strokes and errors, the clock, speed and
// accuracy, the lines and the results, kept apart from any window.

#pragma once

#include <cstdint>

class ExerciseWindow;
class LineGenerator;

// The rules of a typing exercise: which key releases count as strokes and which as errors, the
// clock and the speed, the accuracy, the change from line to line, the end with its results,
// starting again, pausing and the settings. It reaches the screen only through ExerciseWindow,
// and it decides everything; the window only turns events into these calls.
//
// Each operation bears the name of the window event handler that runs it.
//
// Without a word list there is no exercise: when loading fails, FormCreate disables the typing
// box before the error reaches the caller; when the list holds no word, FormCreate and
// Zaaodznova1Click show kNoWordsText (core/LineGenerator.h) as the template line and keep the
// typing box disabled.
//
// The counts stop at the largest 32-bit value instead of wrapping round.
class TypingExercise {
public:
    // The exercise takes its lines from `lines`; the program passes the program-wide generator.
    TypingExercise(ExerciseWindow& window, LineGenerator& lines);

    void FormCreate(); // the main window is shown
    void TextKeyUp(std::uint16_t key); // a key was released in the typing box (virtual-key code)
    void TimerTimer(); // a tick of the one-second clock
    void Finished(); // the last line of the exercise was completed
    void Zaaodznova1Click(); // "Začať odznova"
    void Pauza1Click(); // "Pauza"
    void Nastavenia1Click(); // "Nastavenia"

    std::int32_t KeyCount() const { return m_keyCount; }
    std::int32_t ErrorCount() const { return m_errorCount; }
    std::int32_t Seconds() const { return m_seconds; }
    std::int32_t LinesDone() const { return m_linesDone; }
    std::int32_t MaxSpeed() const { return m_maxSpeed; }
    std::int32_t MinSpeed() const { return m_minSpeed; }

    // The lowest speed until the first tick gives one: above any speed a typist reaches, and what
    // the results show for an exercise that ends before that tick.
    static constexpr std::int32_t kMinSpeedUntilFirstTick = 32000;

private:
    // Lets tests preset the counts, e.g. near the 32-bit limit.
    friend struct TypingExerciseProbe;

    void showNewLine();

    ExerciseWindow& m_window;
    LineGenerator& m_lines;
    std::int32_t m_keyCount = 0;
    std::int32_t m_errorCount = 0;
    std::int32_t m_seconds = 0;
    std::int32_t m_linesDone = 0;
    std::int32_t m_maxSpeed = 0;
    std::int32_t m_minSpeed = kMinSpeedUntilFirstTick;
};
