// The settings dialog (TSettings): how many lines an exercise has and the case of the words'
// first letters, kept in the settings file.

#pragma once

#include "widgets/DialogForm.h"

#include <memory>
#include <span>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TSpinEdit;
class FinalSettingsSave;
struct SettingsPair;

// The settings dialog: the number of lines of an exercise and the case of the words' first
// letters. Its controls are the one live store of both settings; it reads them from the settings
// file when it is created, writes a change at once when OK confirms it, and writes them back when
// it is destroyed, or at exit() when the program ends without destroying it (FinalSettingsSave).
// It applies nothing itself.
class TSettings : public TDialogForm {
    Q_OBJECT

public:
    // One control as the form places it; `parent` names the control it lies in (empty: the form).
    struct Place {
        const char* name;
        const char* parent;
        int left, top, width, height;
        const char* caption; // UTF-8
    };
    static std::span<const Place> places();

    explicit TSettings(QWidget* parent = nullptr);
    // Writes the settings file (FormDestroy); a failure shows the error box.
    ~TSettings() override;

    QLabel* Label1 = nullptr;
    TSpinEdit* TextLines = nullptr;
    QPushButton* Button1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* Velke = nullptr;
    QRadioButton* Male = nullptr;

    void FormCreate();
    void FormDestroy();
    void Button1Click();

protected:
    void prepareFirstShow() override;

private:
    void buildUi();
    SettingsPair currentSettings() const;

    std::unique_ptr<FinalSettingsSave> m_finalSave;
};

// The program-wide settings dialog, created by the main routine.
extern TSettings* Settings;
