// What screen readers such as Orca learn of the windows beyond Qt's own: the base of our widgets'
// accessible interfaces, captions tied to their figures, button-like labels and reading by rows.

#pragma once

#include <QAccessibleWidget>
#include <QString>

class QLabel;
class QWidget;

// What a screen reader learns from the windows beyond what Qt's own widgets tell it: the base of
// our own widgets' interfaces (each widget keeps its own beside it), the boxes' line edits, the
// menus' commands, figures tied to their captions, labels that act as buttons and windows read by
// rows. None of it changes how a window looks or behaves.

// Every accessible interface of ours carries this mark, so that one Qt made before can be told
// apart (renewAccessibleInterface()).
class OwnInterface {
public:
    virtual ~OwnInterface() = default;
};

// A widget that holds a number, the base of our widgets' interfaces: the value interface tells the
// number, and the value as text is what the widget shows.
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

// Installs the factory of our accessible interfaces. Qt asks the factory installed last first, so
// it must be installed after the application object, whose own factory it stands before; every
// function here and our widgets' constructors install it. Installing it again does nothing. A
// widget with an interface of its own installs its factory after this one, so that it is asked
// first.
void installAccessibleFactory();

// Makes sure `widget` has the interface our factory gives it now: an interface that Qt made
// earlier (any accessibility event sent for a widget makes one, even while it is being
// constructed) is dropped, so the next query makes ours.
void renewAccessibleInterface(QWidget* widget);

// Has screen readers learn `window` and its controls anew, for a window that is being shown: a
// screen reader keeps the states it was first told of an object, and Qt tells it only that a
// shown window is "showing", never that it is "visible", so a window it first saw hidden stays
// unreadable to its review. The window's and its controls' interfaces are dropped, and the next
// query makes new ones, whose states are asked afresh. Nothing is done while no screen reader is
// active.
void renewForScreenReaders(QWidget* window);

// The name a caption gives the control it stands for: its text without the closing colon.
QString captionName(const QString& caption);

// Ties a caption label to the control it names: the caption is the control's label (label-for and
// labelled-by relations) and the control is named by the caption, and so is its focus proxy, which
// takes the keyboard for it. A plain label tied this way is a figure: a screen reader reads it as
// its caption with its text, such as "Počet chýb" and "1".
void tieCaption(QLabel* caption, QWidget* control);

// Sets a label's text; a figure also tells screen readers of the new text, once for each change.
void setFigureText(QLabel* label, const QString& text);

// A label that acts when it is clicked reads as a button named `name`, whose press action clicks
// the label as the mouse would, a moment later.
void makeButtonLike(QLabel* label, const QString& name);

// A screen reader goes through the children of `container` by rows, top to bottom and from left
// to right within a row, instead of in the order they were made.
void readByRows(QWidget* container);

// Has a screen reader say `message` at once, as a notification of `window` (shown by an empty
// widget of no size, so nothing changes on the screen). The same message again at once is said
// once. Nothing is done while no screen reader is active.
void announce(QWidget* window, const QString& message);

// Gives `window` a description made of its figures (tied captions and their texts) in reading
// order, such as "Počet chýb 1, Presnosť 98 %": a screen reader reads it when the window opens.
void describeByFigures(QWidget* window);
