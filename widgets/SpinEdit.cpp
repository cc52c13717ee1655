// The spin edit: its key filter, its buttons and stepping by the settings' integer rules.

#include "widgets/SpinEdit.h"

#include "system/IntegerRules.h"
#include "widgets/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// One hook serves every TSpinEdit of the process, so a test that sets it should reset it with an
// empty function.
std::function<void()>& beepHook()
{
    static std::function<void()> hook;
    return hook;
}

void beep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

// What typing may put into the field: the makings of a number, and the control characters that
// edit (Backspace, Delete, Ctrl+V ...). Enter is refused, so it can never close the dialog.
bool isAcceptedCharacter(QChar c, const QString& decimalSeparator)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return true;
    // The locale gives its separator as a string, so the character is looked up in it rather than
    // compared with it.
    if (u == '+' || u == '-' || decimalSeparator.contains(c))
        return true;
    return (u < 0x20 || u == 0x7F) && u != '\r';
}

// Empty text is accepted, since all_of holds for no characters; keys that carry no text, such as
// Home or Shift, therefore reach the editor.
bool isAcceptedText(const QString& text)
{
    const QString decimalSeparator = QLocale().decimalPoint();
    return std::all_of(text.begin(), text.end(),
        [&](QChar c) { return isAcceptedCharacter(c, decimalSeparator); });
}

// The keypad flag is dropped, so Ctrl with a keypad key still counts. Ctrl+Alt does not: Windows
// reports AltGr that way, and AltGr types characters that have to be filtered.
bool isCommandChord(Qt::KeyboardModifiers modifiers)
{
    modifiers &= ~Qt::KeypadModifier;
    return modifiers == Qt::ControlModifier
        || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
}

QToolButton* makeStepButton(
    QWidget* parent, Qt::ArrowType arrow, const char* name, const QString& accessibleName)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(accessibleName);
    button->setArrowType(arrow);
    // While a button is held down it keeps emitting clicked, so the value keeps stepping.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    // The buttons are children of the line edit and would otherwise show its text cursor.
    button->setCursor(Qt::ArrowCursor);
    return button;
}

constexpr int kButtonWidth = 15;

// What a screen reader sees of the spin edit: a spin box holding the integer value of its text.
// Its editor, which has the focus, and the two buttons are its children.
class SpinEditAccessible : public NumberAccessible {
public:
    explicit SpinEditAccessible(TSpinEdit* spinEdit)
        : NumberAccessible(spinEdit, QAccessible::SpinBox)
    { }

    QVariant currentValue() const override { return spinEdit()->value(); }
    void setCurrentValue(const QVariant& value) override
    {
        spinEdit()->setValue(static_cast<std::int32_t>(value.toLongLong()));
    }
    QVariant maximumValue() const override { return std::numeric_limits<std::int32_t>::max(); }
    QVariant minimumValue() const override { return std::numeric_limits<std::int32_t>::min(); }

protected:
    QString shownValue() const override { return spinEdit()->text(); }

private:
    TSpinEdit* spinEdit() const { return static_cast<TSpinEdit*>(widget()); }
};

QAccessibleInterface* spinEditInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("TSpinEdit"))
        return new SpinEditAccessible(static_cast<TSpinEdit*>(object));
    return nullptr;
}

} // namespace

TSpinEdit::TSpinEdit(QWidget* parent)
    : QWidget(parent)
    , m_editor(new QLineEdit(this))
    , m_up(makeStepButton(m_editor, Qt::UpArrow, "up", QStringLiteral("Viac")))
    , m_down(makeStepButton(m_editor, Qt::DownArrow, "down", QStringLiteral("Menej")))
{
    m_editor->setObjectName(QStringLiteral("editor"));
    m_editor->setTextMargins(0, 0, kButtonWidth, 0);
    m_editor->installEventFilter(this);
    setFocusProxy(m_editor);
    setFocusPolicy(m_editor->focusPolicy());

    static const bool spinEditsAccessible
        = (installAccessibleFactory(), QAccessible::installFactory(spinEditInterface), true);
    (void)spinEditsAccessible;
    renewAccessibleInterface(this);
    renewAccessibleInterface(m_editor);

    connect(m_editor, &QLineEdit::textChanged, this, &TSpinEdit::textChanged);
    connect(m_editor, &QLineEdit::textChanged, this, [this] {
        QAccessibleValueChangeEvent event(this, value());
        QAccessible::updateAccessibility(&event);
    });
    const auto stepper = [this](std::int32_t delta) {
        return [this, delta] {
            m_editor->setFocus(Qt::OtherFocusReason);
            stepBy(delta);
        };
    };
    connect(m_up, &QToolButton::clicked, this, stepper(1));
    connect(m_down, &QToolButton::clicked, this, stepper(-1));
}

std::int32_t TSpinEdit::value() const
{
    // Text that parseInteger refuses reads as 0, so a step up from it writes 1 and a step down -1.
    return parseInteger(m_editor->text().toStdString()).value_or(0);
}

void TSpinEdit::setValue(std::int32_t value)
{
    // QLineEdit::setText also clears the undo history and moves the cursor to the end, so a step
    // cannot be taken back with Ctrl+Z.
    m_editor->setText(QString::number(value));
}

QString TSpinEdit::text() const
{
    return m_editor->text();
}

void TSpinEdit::setText(const QString& text)
{
    m_editor->setText(text);
}

void TSpinEdit::stepBy(std::int32_t delta)
{
    using Limits = std::numeric_limits<std::int32_t>;
    const std::int64_t sum = std::int64_t{value()} + delta;
    const int caret = m_editor->cursorPosition();
    setValue(
        static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, Limits::min(), Limits::max())));
    // The editor holds the focus: a screen reader reads a stepped value as the editor's. A value
    // of another length (9 and 10) has moved the caret to its new end, and the screen reader
    // reads the field at the new caret already: told of the value too, it would say it twice.
    if (m_editor->cursorPosition() != caret)
        return;
    QAccessibleValueChangeEvent event(m_editor, value());
    QAccessible::updateAccessibility(&event);
}

void TSpinEdit::setBeepHookForTesting(std::function<void()> hook)
{
    beepHook() = std::move(hook);
}

QSize TSpinEdit::sizeHint() const
{
    return {57, m_editor->sizeHint().height()};
}

// Sees the editor's events before the editor does. Returning true swallows the event, returning
// false lets the editor handle it.
bool TSpinEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_editor)
        return QWidget::eventFilter(watched, event);

    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
            stepBy(1);
            return true;
        case Qt::Key_Down:
            stepBy(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Swallowed here, the key does not travel on to a dialog, where it would press the
            // default button.
            beep();
            return true;
        default:
            // Ctrl combinations are commands (paste, undo ...), which never insert their text.
            if (isCommandChord(key->modifiers()))
                return false;
            if (!isAcceptedText(key->text())) {
                beep();
                return true;
            }
            return false;
        }
    }
    // Composed text arrives in this event rather than as a key press, so it needs its own check.
    // One character that is not accepted refuses the whole commit; an empty commit passes.
    if (event->type() == QEvent::InputMethod) {
        auto* input = static_cast<QInputMethodEvent*>(event);
        if (!isAcceptedText(input->commitString())) {
            beep();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSpinEdit::resizeEvent(QResizeEvent*)
{
    // The editor fills the widget from its origin, so positions worked out from the widget's size
    // also hold for the buttons inside the editor.
    m_editor->setGeometry(rect());
    placeButtons();
}

void TSpinEdit::placeButtons()
{
    const int frame
        = m_editor->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_editor);
    // At least 2, so that each button keeps one pixel of height in a very low widget.
    const int inner = std::max(2, height() - 2 * frame);
    const int left = width() - frame - kButtonWidth;
    m_up->setGeometry(left, frame, kButtonWidth, inner / 2);
    // The lower button takes the odd pixel: a height of 21 with a frame of 2 leaves 17, split into
    // 8 above and 9 below.
    m_down->setGeometry(left, frame + inner / 2, kButtonWidth, inner - inner / 2);
}
