// The accessible interfaces of our labels, line edits, menus and containers, and the factory that
// gives them to Qt; our own widgets keep theirs beside them.

#include "widgets/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

// Dynamic properties that mark what a plain label or a container stands for; the factory reads
// them when it makes the widget's interface.
constexpr char kFigure[] = "vetrinkAccessibleFigure";
constexpr char kButtonLike[] = "vetrinkAccessibleButtonLike";
constexpr char kByRows[] = "vetrinkAccessibleByRows";
constexpr char kAnnouncer[] = "vetrinkAnnouncer";

// Where the unit of `type` that holds `offset` begins and ends in a one-line `text`: a character,
// a word with the spaces after it (as screen readers expect a word to end), a sentence with the
// spaces after it, or the whole line. At the end of the text a character is empty there, and any
// other unit is the last one, so a caret behind the last word still names that word.
struct Unit {
    int start;
    int end;
};

bool isSpace(QChar c)
{
    return c.isSpace();
}

bool endsSentence(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == QChar(0x2026);
}

// Whether a unit of `type` begins at `i`, 0 < i < text.size().
bool beginsUnit(const QString& text, int i, QAccessible::TextBoundaryType type)
{
    switch (type) {
    case QAccessible::CharBoundary:
        return !(text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate());
    case QAccessible::WordBoundary:
        return !isSpace(text.at(i)) && isSpace(text.at(i - 1));
    case QAccessible::SentenceBoundary: {
        if (isSpace(text.at(i)) || !isSpace(text.at(i - 1)))
            return false;
        int before = i - 1;
        while (before > 0 && isSpace(text.at(before)))
            --before;
        return endsSentence(text.at(before));
    }
    default:
        return false;
    }
}

Unit unitAt(const QString& text, int offset, QAccessible::TextBoundaryType type)
{
    const int length = int(text.size());
    offset = std::clamp(offset, 0, length);
    if (type == QAccessible::CharBoundary && offset == length)
        return {length, length};
    if (length == 0)
        return {0, 0};
    if (offset == length)
        offset = length - 1;
    int start = offset;
    while (start > 0 && !beginsUnit(text, start, type))
        --start;
    int end = offset + 1;
    while (end < length && !beginsUnit(text, end, type))
        ++end;
    return {start, end};
}

// A one-line text is one line and one paragraph.
QAccessible::TextBoundaryType oneLine(QAccessible::TextBoundaryType type)
{
    return type == QAccessible::ParagraphBoundary ? QAccessible::LineBoundary : type;
}

QString unitText(const QString& all, Unit unit, int* startOffset, int* endOffset)
{
    *startOffset = unit.start;
    *endOffset = unit.end;
    return all.mid(unit.start, unit.end - unit.start);
}

// What the text interface's textBeforeOffset, textAtOffset and textAfterOffset answer for a
// one-line text; nothing is an empty text at the edge it would lie beyond.
QString unitBefore(const QString& all, int offset, QAccessible::TextBoundaryType type,
    int* startOffset, int* endOffset)
{
    const Unit at = unitAt(all, offset, oneLine(type));
    if (at.start == 0)
        return unitText(all, {0, 0}, startOffset, endOffset);
    return unitText(all, unitAt(all, at.start - 1, oneLine(type)), startOffset, endOffset);
}

QString unitAtOffset(const QString& all, int offset, QAccessible::TextBoundaryType type,
    int* startOffset, int* endOffset)
{
    return unitText(all, unitAt(all, offset, oneLine(type)), startOffset, endOffset);
}

QString unitAfter(const QString& all, int offset, QAccessible::TextBoundaryType type,
    int* startOffset, int* endOffset)
{
    const int length = int(all.size());
    const Unit at = unitAt(all, offset, oneLine(type));
    if (at.end >= length)
        return unitText(all, {length, length}, startOffset, endOffset);
    return unitText(all, unitAt(all, at.end, oneLine(type)), startOffset, endOffset);
}

// The text interface of a single line of text that the program's own code reads through: its
// units are found here (Qt's own answers never come for the word at the end of a text) and its
// attributes are one run over the whole text (Qt's split it at empty runs, where a screen reader
// drops the last character). A subclass gives the line and where each character stands.
class OneLineTextInterface : public QAccessibleTextInterface {
public:
    virtual QString lineText() const = 0;

    QString text(int startOffset, int endOffset) const override
    {
        const QString all = lineText();
        const int length = int(all.size());
        startOffset = std::clamp(startOffset, 0, length);
        endOffset = std::clamp(endOffset < 0 ? length : endOffset, startOffset, length);
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(lineText().size()); }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
        int* endOffset) const override
    {
        return unitBefore(lineText(), offset, type, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
        int* endOffset) const override
    {
        return unitAtOffset(lineText(), offset, type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
        int* endOffset) const override
    {
        return unitAfter(lineText(), offset, type, startOffset, endOffset);
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        for (int offset = 0; offset < characterCount(); ++offset) {
            if (characterRect(offset).contains(point))
                return offset;
        }
        return -1;
    }

    // The whole line is always in view.
    void scrollToSubstring(int, int) override { }

    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
};

// A figure: a label named by its caption whose text, read through the text interface, is the
// figure. The labels are single lines with their text at the top left.
class FigureAccessible : public QAccessibleWidget,
                         public OneLineTextInterface,
                         public OwnInterface {
public:
    explicit FigureAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    { }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The text interface's text(start, end) beside the accessible's text(type).
    using OneLineTextInterface::text;
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return figure();
        return QAccessibleWidget::text(type);
    }

    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QString lineText() const override { return figure(); }

    QRect characterRect(int offset) const override
    {
        const QString all = figure();
        if (offset < 0 || offset >= all.size())
            return {};
        const QFontMetrics metrics(label()->font());
        const QRect inner = label()->contentsRect();
        const QPoint topLeft(
            inner.left() + metrics.horizontalAdvance(all.left(offset)), inner.top());
        return {label()->mapToGlobal(topLeft),
            QSize(metrics.horizontalAdvance(all.at(offset)), metrics.height())};
    }

private:
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
    QString figure() const { return label()->text(); }
};

// The boxes' one-line edits. Qt's own interface for them asks its text boundary finder for the
// word at the end of the text and never comes back, and it tells text attributes in empty runs,
// which screen readers split the text on (Orca loses the last character of a box it reads). This
// one finds its units itself (as the figures do) and tells one run of attributes over the whole
// text.
class LineEditAccessible : public QAccessibleWidget,
                           public OneLineTextInterface,
                           public QAccessibleEditableTextInterface,
                           public OwnInterface {
public:
    explicit LineEditAccessible(QLineEdit* edit, QAccessible::Role role = QAccessible::EditableText)
        : QAccessibleWidget(edit, role)
    { }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface && !edit()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The text interface's text(start, end) beside the accessible's text(type).
    using OneLineTextInterface::text;
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return edit()->text();
        return QAccessibleWidget::text(type);
    }

    void setText(QAccessible::Text type, const QString& text) override
    {
        if (type == QAccessible::Value && !edit()->isReadOnly())
            edit()->setText(text);
        else
            QAccessibleWidget::setText(type, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (edit()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        state.selectableText = true;
        return state;
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = *startOffset + edit()->selectionLength();
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        const int length = characterCount();
        startOffset = std::clamp(startOffset, 0, length);
        endOffset = std::clamp(endOffset, 0, length);
        edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString lineText() const override { return edit()->text(); }

    // The boxes show their whole text from the left edge of their contents (their fonts are fitted
    // to the longest line), so a character stands where the text before it ends.
    QRect characterRect(int offset) const override
    {
        const QString all = edit()->text();
        if (offset < 0 || offset >= all.size())
            return {};
        QStyleOptionFrame frame;
        frame.initFrom(edit());
        frame.lineWidth = edit()->hasFrame()
            ? edit()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit())
            : 0;
        const QRect contents = edit()
                                   ->style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &frame, edit())
                                   .marginsRemoved(edit()->textMargins());
        const QFontMetrics metrics(edit()->font());
        // QLineEdit keeps two pixels between its contents' edge and the text.
        constexpr int kTextMargin = 2;
        const int top = contents.top() + (contents.height() - metrics.height()) / 2;
        const QPoint topLeft(
            contents.left() + kTextMargin + metrics.horizontalAdvance(all.left(offset)), top);
        return {edit()->mapToGlobal(topLeft),
            QSize(metrics.horizontalAdvance(all.at(offset)), metrics.height())};
    }

    // QAccessibleEditableTextInterface, for the boxes one can type into.
    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (edit()->isReadOnly())
            return;
        QString all = edit()->text();
        const int length = int(all.size());
        startOffset = std::clamp(startOffset, 0, length);
        endOffset = std::clamp(endOffset, startOffset, length);
        all.replace(startOffset, endOffset - startOffset, text);
        edit()->setText(all);
    }

protected:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
};

// The editor of a spin box that holds the focus for it (its focus proxy): a spin box whose value
// is the spin box's, so that a screen reader reads a stepped value as the value of what has the
// focus.
class SpinEditorAccessible : public LineEditAccessible, public QAccessibleValueInterface {
public:
    explicit SpinEditorAccessible(QLineEdit* edit)
        : LineEditAccessible(edit, QAccessible::SpinBox)
    { }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return LineEditAccessible::interface_cast(type);
    }

    QVariant currentValue() const override { return owner() ? owner()->currentValue() : 0; }
    void setCurrentValue(const QVariant& value) override
    {
        if (owner())
            owner()->setCurrentValue(value);
    }
    QVariant maximumValue() const override { return owner() ? owner()->maximumValue() : 0; }
    QVariant minimumValue() const override { return owner() ? owner()->minimumValue() : 0; }
    QVariant minimumStepSize() const override { return owner() ? owner()->minimumStepSize() : 0; }

    // Whether `edit` takes the keyboard for a spin box.
    static bool isEditorOfSpinBox(QLineEdit* edit)
    {
        QWidget* owner = edit->parentWidget();
        if (!owner || owner->focusProxy() != edit)
            return false;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(owner);
        return accessible && accessible->role() == QAccessible::SpinBox
            && accessible->valueInterface();
    }

private:
    QAccessibleValueInterface* owner() const
    {
        QAccessibleInterface* owner
            = QAccessible::queryAccessibleInterface(widget()->parentWidget());
        return owner ? owner->valueInterface() : nullptr;
    }
};

// A label that stands for a command: a button whose press clicks the label. The click is posted,
// so a command that opens a modal box does not hold up the screen reader's request meanwhile.
class ButtonLikeAccessible : public QAccessibleWidget, public OwnInterface {
public:
    explicit ButtonLikeAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::Button)
    { }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction())
            return;
        QWidget* label = widget();
        const QPointF centre = QRectF(label->rect()).center();
        const QPointF global = label->mapToGlobal(centre);
        QCoreApplication::postEvent(label,
            new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(label,
            new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                Qt::NoButton, Qt::NoModifier));
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A container whose children are read by rows: a child belongs to the row of the first child
// above it whose height it starts within, and a row is read from left to right.
class RowsAccessible : public QAccessibleWidget, public OwnInterface {
public:
    explicit RowsAccessible(QWidget* container)
        : QAccessibleWidget(container, roleOf(container))
    { }

    int childCount() const override { return int(children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> all = children();
        if (index < 0 || index >= all.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(all.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        return int(children().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    static QAccessible::Role roleOf(const QWidget* container)
    {
        if (qobject_cast<const QDialog*>(container))
            return QAccessible::Dialog;
        return container->isWindow() ? QAccessible::Window : QAccessible::Client;
    }

    // The child widgets a screen reader sees, as Qt's own interfaces choose them, in reading order.
    QList<QWidget*> children() const
    {
        QList<QWidget*> byTop;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && !qobject_cast<QMenu*>(child)
                && !child->property(kAnnouncer).toBool())
                byTop.append(child);
        }
        std::stable_sort(byTop.begin(), byTop.end(),
            [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });

        auto rowBegin = byTop.begin();
        while (rowBegin != byTop.end()) {
            const int rowBottom = (*rowBegin)->y() + std::max(1, (*rowBegin)->height());
            const auto rowEnd = std::find_if(
                rowBegin, byTop.end(), [&](const QWidget* w) { return w->y() >= rowBottom; });
            std::stable_sort(rowBegin, rowEnd,
                [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
            rowBegin = rowEnd;
        }
        return byTop;
    }
};

// A command of a drop-down menu. Qt's own interface for menu commands tells a check mark, but
// screen readers keep the states they were first told of a command, when its menu was hidden,
// and Qt tells no change of the mark: "Pauza" was read alike whether it was set or not. This one
// tells the mark each time its menu opens and whenever it changes. A command with a mark is a
// check box in the menu: Qt's bridge to screen readers on Linux has no check menu item and drops
// the checkable state, so as a menu item a clear mark would be said as nothing at all.
class MenuCommandAccessible : public QAccessibleInterface,
                              public QAccessibleActionInterface,
                              public OwnInterface {
public:
    MenuCommandAccessible(QMenu* menu, QAction* action)
        : m_menu(menu)
        , m_action(action)
    {
        if (!action->isCheckable())
            return;
        const auto tellMark = [action] {
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent event(action, changed);
            QAccessible::updateAccessibility(&event);
        };
        QObject::connect(action, &QAction::toggled, action, tellMark);
        QObject::connect(menu, &QMenu::aboutToShow, action, tellMark);
    }

    bool isValid() const override { return m_menu && m_action; }
    QObject* object() const override { return m_action; }
    QWindow* window() const override { return m_menu ? m_menu->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_menu ? QAccessible::queryAccessibleInterface(m_menu.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return {};
        if (type == QAccessible::Name)
            return QString(m_action->text()).remove(u'&');
        if (type == QAccessible::Accelerator)
            return m_action->shortcut().toString(QKeySequence::NativeText);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override { }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect place = m_menu->actionGeometry(m_action);
        return {m_menu->mapToGlobal(place.topLeft()), place.size()};
    }

    QAccessible::Role role() const override
    {
        if (m_action && m_action->isSeparator())
            return QAccessible::Separator;
        if (m_action && m_action->isCheckable())
            return QAccessible::CheckBox;
        return QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        if (!m_menu->isVisible() || !m_action->isVisible())
            state.invisible = true;
        else if (!m_action->isSeparator())
            state.focusable = true;
        if (m_menu->activeAction() == m_action)
            state.focused = true;
        if (!m_action->isEnabled())
            state.disabled = true;
        state.checkable = m_action->isCheckable();
        state.checked = m_action->isChecked();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface && m_action && !m_action->isSeparator())
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() && isValid())
            m_action->trigger();
    }
    QStringList keyBindingsForAction(const QString&) const override
    {
        return isValid() ? QStringList{text(QAccessible::Accelerator)} : QStringList{};
    }

private:
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_action;
};

// A drop-down menu of the menu bar, whose children are its commands. Qt's own interface for a
// menu finds a child's place only when the child is a menu item, and a screen reader drops a
// command that has no place as gone: this one finds it for the check box too.
class MenuAccessible : public QAccessibleWidget, public OwnInterface {
public:
    explicit MenuAccessible(QMenu* menu)
        : QAccessibleWidget(menu, QAccessible::PopupMenu)
    { }

    int childCount() const override { return int(menu()->actions().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QAction*> actions = menu()->actions();
        if (index < 0 || index >= actions.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(actions.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        return int(menu()->actions().indexOf(qobject_cast<QAction*>(child->object())));
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAction* action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        return action ? QAccessible::queryAccessibleInterface(action) : nullptr;
    }

    // The menu bar's command that opens the menu, as with Qt's own interface: the bar makes the
    // interfaces of its commands as it is asked for its children.
    QAccessibleInterface* parent() const override
    {
        QAction* opener = menu()->menuAction();
        for (QObject* owner : opener->associatedObjects()) {
            auto* bar = qobject_cast<QMenuBar*>(owner);
            QAccessibleInterface* barAccessible
                = bar ? QAccessible::queryAccessibleInterface(bar) : nullptr;
            for (int i = 0; barAccessible && i < barAccessible->childCount(); ++i) {
                if (QAccessibleInterface* command = barAccessible->child(i);
                    command && command->object() == opener)
                    return command;
            }
        }
        return QAccessibleWidget::parent();
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name)
            return QString(menu()->title()).remove(u'&');
        return QAccessibleWidget::text(type);
    }

private:
    QMenu* menu() const { return static_cast<QMenu*>(widget()); }
};

// The notification a window's announcements are read from: named by the message, and shown anew
// for each one, which is what a screen reader speaks.
class AnnouncerAccessible : public QAccessibleWidget, public OwnInterface {
public:
    explicit AnnouncerAccessible(QWidget* announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    { }
};

// Holds the last message, so that a message repeated at once is said once.
class Announcer : public QWidget {
public:
    // A new line can be shown and come to the focus at the same moment.
    static constexpr qint64 kRepeatMs = 250;

    explicit Announcer(QWidget* window)
        : QWidget(window)
    {
        setObjectName(QLatin1String(kAnnouncer));
        setProperty(kAnnouncer, true);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
        hide();
    }

    void say(const QString& message)
    {
        if (message == m_last && m_said.isValid() && m_said.elapsed() < kRepeatMs)
            return;
        m_last = message;
        m_said.start();
        setAccessibleName(message);
        hide();
        show();
    }

private:
    QString m_last;
    QElapsedTimer m_said;
};

QAccessibleInterface* createInterface(const QString& className, QObject* object)
{
    if (auto* action = qobject_cast<QAction*>(object)) {
        // The commands of drop-down menus; the menu bar's own stay Qt's.
        if (!action->menu()) {
            for (QObject* owner : action->associatedObjects()) {
                if (auto* menu = qobject_cast<QMenu*>(owner))
                    return new MenuCommandAccessible(menu, action);
            }
        }
        return nullptr;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1String("QMenu"))
        return new MenuAccessible(static_cast<QMenu*>(widget));
    if (widget->property(kByRows).toBool())
        return new RowsAccessible(widget);
    if (widget->property(kAnnouncer).toBool())
        return new AnnouncerAccessible(widget);
    if (className == QLatin1String("QLineEdit")) {
        auto* edit = static_cast<QLineEdit*>(widget);
        if (SpinEditorAccessible::isEditorOfSpinBox(edit))
            return new SpinEditorAccessible(edit);
        return new LineEditAccessible(edit);
    }
    if (className == QLatin1String("QLabel")) {
        auto* label = static_cast<QLabel*>(widget);
        if (label->property(kFigure).toBool())
            return new FigureAccessible(label);
        if (label->property(kButtonLike).toBool())
            return new ButtonLikeAccessible(label);
    }
    return nullptr;
}

} // namespace

void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(createInterface);
        return true;
    }();
    (void)installed;
}

void renewAccessibleInterface(QWidget* widget)
{
    installAccessibleFactory();
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(widget);
    if (current && !dynamic_cast<OwnInterface*>(current))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

void renewForScreenReaders(QWidget* window)
{
    if (!QAccessible::isActive())
        return;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (widget->isWindow() && widget != window)
            continue;
        if (QAccessibleInterface* current = QAccessible::queryAccessibleInterface(widget))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    }
}

QString captionName(const QString& caption)
{
    QString name = caption.trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    return name.trimmed();
}

void tieCaption(QLabel* caption, QWidget* control)
{
    installAccessibleFactory();
    caption->setBuddy(control);
    const QString name = captionName(caption->text());
    control->setAccessibleName(name);
    if (QWidget* proxy = control->focusProxy())
        proxy->setAccessibleName(name);
    if (auto* figure = qobject_cast<QLabel*>(control);
        figure && figure->metaObject() == &QLabel::staticMetaObject) {
        figure->setProperty(kFigure, true);
        renewAccessibleInterface(figure);
    }
}

void setFigureText(QLabel* label, const QString& text)
{
    const QString before = label->text();
    if (before == text)
        return;
    label->setText(text);
    // A label named by its caption no longer tells of a new text itself, as it would through its
    // name.
    if (label->property(kFigure).toBool()) {
        QAccessibleTextUpdateEvent event(label, 0, before, text);
        QAccessible::updateAccessibility(&event);
    }
}

void makeButtonLike(QLabel* label, const QString& name)
{
    label->setProperty(kButtonLike, true);
    label->setAccessibleName(name);
    renewAccessibleInterface(label);
}

void readByRows(QWidget* container)
{
    container->setProperty(kByRows, true);
    renewAccessibleInterface(container);
}

void announce(QWidget* window, const QString& message)
{
    // Without a screen reader there is nobody to tell, and a key that turns the box red or ends
    // a line need not show and hide a widget for nothing.
    if (!QAccessible::isActive())
        return;
    installAccessibleFactory();
    auto* announcer
        = window->findChild<Announcer*>(QLatin1String(kAnnouncer), Qt::FindDirectChildrenOnly);
    if (!announcer)
        announcer = new Announcer(window);
    announcer->say(message);
}

void describeByFigures(QWidget* window)
{
    QList<QLabel*> figures;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->property(kFigure).toBool())
            figures.append(label);
    }
    std::stable_sort(figures.begin(), figures.end(), [window](const QLabel* a, const QLabel* b) {
        const QPoint pa = a->mapTo(window, QPoint());
        const QPoint pb = b->mapTo(window, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QStringList parts;
    for (const QLabel* figure : figures)
        parts.append(figure->accessibleName() + u' ' + figure->text());
    window->setAccessibleDescription(parts.join(QStringLiteral(", ")));
}
