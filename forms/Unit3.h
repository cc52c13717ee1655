// The results dialog (TResults), which shows the figures of a finished exercise.

#pragma once

#include "widgets/DialogForm.h"

#include <QString>

#include <initializer_list>
#include <span>

class QLabel;
class QPushButton;

// The results dialog: seven captions with the figures of a finished exercise beside them, and OK.
// It computes nothing; the exercise writes the seven value texts and shows it modally. It is
// created once and keeps the last texts until the next exercise finishes.
class TResults : public TDialogForm {
    Q_OBJECT

public:
    // One control of the dialog as the form places it; the value labels grow to the right with
    // their text from this width.
    struct Place {
        const char* name;
        int left, top, width, height;
        const char* caption; // UTF-8
        bool bold;
    };
    static std::span<const Place> places();

    explicit TResults(QWidget* parent = nullptr);

    // A value label and the text it is to show.
    struct ValueText {
        QLabel* label;
        QString text;
    };
    // Sets each value label's text and lets the label take its text's width; the dialog's
    // description, which reads all the figures, is then made once.
    static void setValueTexts(std::initializer_list<ValueText> values);
    static void setValueText(QLabel* label, const QString& text) { setValueTexts({{label, text}}); }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Us = nullptr;
    QLabel* Mu = nullptr;
    QLabel* MinU = nullptr;
    QLabel* StlK = nullptr;
    QLabel* DlzT = nullptr;
    QLabel* Chib = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Chyb = nullptr;
    QPushButton* OK = nullptr;

    void OKClick();

protected:
    void prepareFirstShow() override;

private:
    void buildUi();
};

// The program-wide results dialog, created by the main routine.
extern TResults* Results;
