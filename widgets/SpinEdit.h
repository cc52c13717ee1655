// The integer field with up and down buttons that holds the line count of TSettings (TSpinEdit).

#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QLineEdit;
class QToolButton;

// A one-line integer field with up and down buttons at its right edge. Typing is limited to what
// an integer can be made of (digits, signs, the decimal separator, control characters); pasting is
// not filtered and nothing is bounded or clamped, so the text may be anything and `value()` reads
// it by the settings' integer rules. A screen reader sees a spin box holding that value, with the
// buttons "Viac" (more) and "Menej" (less).
class TSpinEdit : public QWidget {
    Q_OBJECT

public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    // The text as an integer, 0 when it is not one.
    std::int32_t value() const;
    // Writes the value as signed decimal text.
    void setValue(std::int32_t value);

    QString text() const;
    void setText(const QString& text);

    QLineEdit* editor() const { return m_editor; }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

    // Adds `delta` to value(); at the 32-bit limits the result stays at the limit.
    void stepBy(std::int32_t delta);

    // Replaces the beep of a refused key; an empty function brings the real beep back.
    static void setBeepHookForTesting(std::function<void()> hook);

    QSize sizeHint() const override;

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButtons();

    QLineEdit* m_editor;
    QToolButton* m_up;
    QToolButton* m_down;
};
