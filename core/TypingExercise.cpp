// The rules of a typing exercise: strokes and errors, the clock, speed, accuracy and results.

#include "core/TypingExercise.h"

#include "core/ExerciseWindow.h"
#include "core/LineGenerator.h"
#include "core/VirtualKeys.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace {

constexpr std::int64_t kMostCount = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kLeastCount = std::numeric_limits<std::int32_t>::min();

std::int32_t toCount(std::int64_t value)
{
    // Clamping happens while the value is still 64 bits wide; narrowing first could already have
    // changed it.
    return std::int32_t(std::clamp(value, kLeastCount, kMostCount));
}

std::int32_t incremented(std::int32_t count)
{
    return toCount(std::int64_t(count) + 1);
}

// TextKeyUp never counts a mismatch on one of these keys as an error, and takes one off the stroke
// count for each.
bool isEditingKey(std::uint16_t key)
{
    switch (key) {
    case VirtualKey::Back:
    case VirtualKey::Return:
    case VirtualKey::Left:
    case VirtualKey::Up:
    case VirtualKey::Right:
    case VirtualKey::Down:
    case VirtualKey::Delete:
        return true;
    default:
        return false;
    }
}

// Nearest whole number, a half going to the even neighbour, whatever rounding mode is set.
double roundHalfToEven(double value)
{
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction > 0.5)
        return below + 1;
    if (fraction < 0.5)
        return below;
    // Only an exact half gets here: 2.5 has the even 2 below it and gives 2, while 3.5 has the odd
    // 3 below it and gives 4.
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

std::string decimal(std::int32_t value)
{
    return std::to_string(value);
}

} // namespace

TypingExercise::TypingExercise(ExerciseWindow& window, LineGenerator& lines)
    : m_window(window)
    , m_lines(lines)
{ }

// The lower-case choice is read for each line, so a changed setting applies from the next line
// drawn.
void TypingExercise::showNewLine()
{
    if (m_lines.hasWords())
        m_window.showTemplateLine(m_lines.MakeLine(m_window.isLowerCaseChosen()));
    else
        m_window.showTemplateLine(kNoWordsText);
}

void TypingExercise::FormCreate()
{
    m_maxSpeed = 0;
    m_minSpeed = kMinSpeedUntilFirstTick;
    try {
        m_lines.LoadWordList(kWordListFileName);
    } catch (...) {
        // Nothing can be typed without a list.
        m_window.setTypingBoxEnabled(false);
        throw;
    }
    m_keyCount = 0;
    m_seconds = 0;
    showNewLine();
    if (!m_lines.hasWords())
        m_window.setTypingBoxEnabled(false);
    m_errorCount = 0;
}

void TypingExercise::TextKeyUp(std::uint16_t key)
{
    if (!m_window.isClockRunning()) {
        m_window.startClock();
        m_window.setPauseMark(false);
    }

    const std::string_view typed = m_window.typedText();
    const std::string_view line = m_window.templateLine();
    // The typed text has to be a prefix of the template line, so an empty box matches and text
    // longer than the line does not.
    const bool matches = typed.size() <= line.size() && line.substr(0, typed.size()) == typed;

    // Worked in a wider type so that neither the count nor the accuracy product can overflow.
    std::int64_t keys = m_keyCount;
    if (matches) {
        if (m_window.isTypingBoxRed())
            m_window.makeTypingBoxNormal();
        ++keys;
    } else {
        m_window.makeTypingBoxRed();
        m_window.playErrorSound();
    }
    const bool editing = isEditingKey(key);
    if (!matches && !editing)
        m_errorCount = incremented(m_errorCount);
    // Keeps the division below from dividing by zero, and the later decrement for an editing key
    // from taking a count of 0 below 0.
    if (keys == 0)
        keys = 1;
    // The quotient drops its fraction: 3 errors in 40 strokes give 300 / 40 = 7, so 93. More
    // errors than strokes can give a negative value, which the gauge holds as 0.
    m_window.setAccuracy(toCount(100 - std::int64_t(m_errorCount) * 100 / keys));
    // On a match this cancels the increment above, so the key leaves the count as it was; on a
    // mismatch the count falls by one.
    if (editing)
        --keys;
    m_keyCount = toCount(keys);

    if (m_window.typedText() == m_window.templateLine()) {
        m_linesDone = incremented(m_linesDone);
        if (m_window.lineCount() == m_linesDone) {
            Finished();
        } else {
            showNewLine();
            m_window.clearTypedText();
        }
    }
}

void TypingExercise::TimerTimer()
{
    // Counting the second first means the division below never sees zero. For example, 25 strokes
    // after 7 seconds give 214.29, shown as 214.
    m_seconds = incremented(m_seconds);
    const double exact = double(m_keyCount) / double(m_seconds) * 60.0;
    const std::int32_t speed
        = toCount(std::int64_t(std::fmin(roundHalfToEven(exact), double(kMostCount))));
    if (speed < m_minSpeed)
        m_minSpeed = speed;
    // The first three ticks are left out of the maximum, since a few quick strokes over so short a
    // time give inflated speeds: 6 strokes in the first second already make 360. The minimum takes
    // every tick.
    if (speed > m_maxSpeed && m_seconds > 3)
        m_maxSpeed = speed;

    char text[16];
    const auto written = std::to_chars(text, text + sizeof text, speed);
    m_window.setSpeedText(std::string_view(text, std::size_t(written.ptr - text)));
}

void TypingExercise::Finished()
{
    // The clock stops before the modal dialog opens, so no further seconds are counted while the
    // results are on screen. The typing box stays disabled until Zaaodznova1Click enables it
    // again.
    m_window.stopClock();
    m_window.setPauseMark(true);
    m_window.setTypingBoxEnabled(false);

    ExerciseWindow::ResultTexts texts;
    texts.Us = m_window.speedText();
    texts.Mu = decimal(m_maxSpeed);
    texts.MinU = decimal(m_minSpeed);
    texts.StlK = decimal(m_keyCount);
    texts.DlzT = decimal(m_seconds) + " s";
    texts.Chib = decimal(m_errorCount);
    texts.Chyb = decimal(m_window.accuracy()) + " %";
    m_window.setResultTexts(texts);

    m_window.showResultsModal();
}

// Leaves the clock stopped with the pause mark set; the next key release in TextKeyUp starts it.
// The word list is not loaded again.
void TypingExercise::Zaaodznova1Click()
{
    m_maxSpeed = 0;
    m_minSpeed = kMinSpeedUntilFirstTick;
    m_window.setTypingBoxEnabled(m_lines.hasWords());
    m_linesDone = 0;
    m_keyCount = 0;
    m_seconds = 0;
    showNewLine();
    m_errorCount = 0;
    m_window.stopClock();
    m_window.setPauseMark(true);
    m_window.clearTypedText();
    m_window.setSpeedText("0");
    m_window.setAccuracy(100);
}

// The check mark, not the clock, decides the direction. A pause leaves the typing box enabled, so
// a key release there also ends it.
void TypingExercise::Pauza1Click()
{
    if (m_window.isPauseMarkSet()) {
        m_window.startClock();
        m_window.setPauseMark(false);
    } else {
        m_window.stopClock();
        m_window.setPauseMark(true);
    }
}

void TypingExercise::Nastavenia1Click()
{
    m_window.showSettingsModal();
    if (m_window.isLowerCaseChosen()) {
        // A copy is needed because the view ends once the template line changes. Turning the
        // choice off does not bring back capitals already lowered in the current line.
        std::string line(m_window.templateLine());
        lowerCaseAscii(line);
        m_window.showTemplateLine(line);
    }
}
