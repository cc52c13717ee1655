// The accessible interfaces of our widgets and labels, and the factory that gives them to Qt.

#include "widgets/Accessibility.h"

#include "widgets/Gauge.h"
#include "widgets/SpinEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Dynamic properties that mark what a plain label or a container stands for; the factory reads
// them when it makes the widget's interface.
constexpr char kFigure[] = "vetrinkAccessibleFigure";
constexpr char kButtonLike[] = "vetrinkAccessibleButtonLike";
constexpr char kByRows[] = "vetrinkAccessibleByRows";

// Every interface our factory makes carries this, so an interface Qt made before can be told apart.
class OwnInterface {
public:
    virtual ~OwnInterface() = default;
};

// A widget that holds a number: the value interface tells the number, and the value as text is
// what the widget shows.
class NumberAccessible : public QAccessibleWidget,
                         public QAccessibleValueInterface,
                         public OwnInterface {
public:
    NumberAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    { }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return shownValue();
        return QAccessibleWidget::text(type);
    }

    QVariant minimumStepSize() const override { return 1; }

protected:
    virtual QString shownValue() const = 0;
};

// The accuracy gauge: a progress bar whose value is the percentage it shows.
class GaugeAccessible : public NumberAccessible {
public:
    explicit GaugeAccessible(TGauge* gauge)
        : NumberAccessible(gauge, QAccessible::ProgressBar)
    { }

    QVariant currentValue() const override { return gauge()->progress(); }
    // The gauge only displays; a screen reader cannot set it.
    void setCurrentValue(const QVariant&) override { }
    QVariant maximumValue() const override { return TGauge::MaxValue; }
    QVariant minimumValue() const override { return TGauge::MinValue; }

protected:
    QString shownValue() const override { return gauge()->percentText(); }

private:
    TGauge* gauge() const { return static_cast<TGauge*>(widget()); }
};

// The spin edit: a spin box holding the integer value of its text. Its editor, which has the
// focus, and the two buttons are its children.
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

// A figure: a label named by its caption whose text, read through the text interface, is the
// figure. The labels are single lines with their text at the top left.
class FigureAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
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
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = figure();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset
            = std::clamp(endOffset < 0 ? int(all.size()) : endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(figure().size()); }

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

    int offsetAtPoint(const QPoint& point) const override
    {
        for (int offset = 0; offset < characterCount(); ++offset) {
            if (characterRect(offset).contains(point))
                return offset;
        }
        return -1;
    }

    void scrollToSubstring(int, int) override { }

    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

private:
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
    QString figure() const { return label()->text(); }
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
            if (child && !child->isWindow() && !qobject_cast<QMenu*>(child))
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

QAccessibleInterface* createInterface(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (widget->property(kByRows).toBool())
        return new RowsAccessible(widget);
    if (className == QLatin1String("TGauge"))
        return new GaugeAccessible(static_cast<TGauge*>(widget));
    if (className == QLatin1String("TSpinEdit"))
        return new SpinEditAccessible(static_cast<TSpinEdit*>(widget));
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
