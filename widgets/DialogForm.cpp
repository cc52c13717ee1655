// The dialog frame, font, centring and keys that TSettings, TResults and TAbout share.

#include "widgets/DialogForm.h"

#include "widgets/Accessibility.h"
#include "widgets/Fonts.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

TDialogForm::TDialogForm(QWidget* parent, const QString& caption, int clientWidth, int clientHeight)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    setFixedSize(clientWidth, clientHeight);
    setFont(windowsFont("MS Sans Serif", 11));
    // The forms' clBtnFace is the scheme's Window colour, which a dialog takes by itself, and
    // their clWindowText its WindowText: the pair each scheme makes to read on each other.
}

void TDialogForm::setVisible(bool visible)
{
    if (visible) {
        prepareOnce();
        if (!isVisible())
            m_centring.beforeShow(*this);
    }
    QDialog::setVisible(visible);
}

void TDialogForm::prepareAtOnceForScreenReader()
{
    if (QAccessible::isActive())
        prepareOnce();
}

void TDialogForm::prepareOnce()
{
    if (m_prepared)
        return;
    m_prepared = true;
    prepareFirstShow();
}

// QDialog maps Escape to reject(); here Escape has no binding, so reject() does nothing.
void TDialogForm::reject() { }

void TDialogForm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the button that has the focus and nothing else.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// The close box ends the modal showing directly, since reject() is no way out here.
void TDialogForm::closeEvent(QCloseEvent* event)
{
    done(QDialog::Rejected);
    event->accept();
}

void TDialogForm::showEvent(QShowEvent* event)
{
    // A dialog made and filled while hidden would otherwise read as hidden to a screen reader's
    // review for good.
    renewForScreenReaders(this);
    QDialog::showEvent(event);
    m_centring.whenShown(*this);
}
