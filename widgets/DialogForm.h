// The fixed-size modal dialog on which TSettings, TResults and TAbout are built (TDialogForm).

#pragma once

#include "widgets/Centring.h"

#include <QDialog>

class QCloseEvent;
class QKeyEvent;
class QShowEvent;

// A fixed-size dialog as the program's forms use it: a dialog frame with only a close box, the
// forms' font, centred on the desktop at every showing. Escape has no binding, Enter presses the
// button that has the focus (no button is a default button), and the close box ends the modal
// showing. The dialogs are shown modally, hidden on closing and never re-created.
class TDialogForm : public QDialog {
    Q_OBJECT

public:
    TDialogForm(QWidget* parent, const QString& caption, int clientWidth, int clientHeight);

    void setVisible(bool visible) override;

protected:
    // What only a showing needs (a picture decoded, labels sized to their faces) waits for the
    // first show, and is done once, before the dialog is polished.
    virtual void prepareFirstShow() { }
    // For the end of a dialog's constructor: a screen reader already listening may walk the
    // controls of the hidden dialog, so they are prepared at once.
    void prepareAtOnceForScreenReader();

    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void prepareOnce();

    bool m_prepared = false;
    TDesktopCentring m_centring;
};
