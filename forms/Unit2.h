// The settings dialog (TSettings): how many lines an exercise has and the case of the words'
// first letters, kept in the settings file.

#pragma once

#include "system/SettingsFile.h"
#include "widgets/DialogForm.h"

#include <cstdint>
#include <memory>
#include <span>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TSpinEdit;

// The settings dialog: the number of lines of an exercise and the case of the words' first
// letters. Its controls are the one live store of both settings; it reads them from the settings
// file when it is created, writes a change at once when OK confirms it, and writes them back when
// it is destroyed, or at exit() when the program ends without destroying it (FinalSettingsSave).
// Until its controls are made (the start makes them after the first frame), the pair read from
// the file stands in for them. It applies nothing itself.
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

    // Whether the constructor makes the controls, or makeControls() does later.
    enum class Controls { AtOnce, Later };

    explicit TSettings(QWidget* parent = nullptr, Controls controls = Controls::AtOnce);
    // Writes the settings file (FormDestroy); a failure shows the error box.
    ~TSettings() override;

    QLabel* Label1 = nullptr;
    TSpinEdit* TextLines = nullptr;
    QPushButton* Button1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* Velke = nullptr;
    QRadioButton* Male = nullptr;

    // Makes the controls with the settings read from the file, once; showing the dialog makes them
    // first.
    void makeControls();
    // Made last, so the controls are all there once it is.
    bool hasControls() const { return Male != nullptr; }
    // The settings as they are now: the controls' values, or the pair read before they are made.
    std::int32_t lineCount() const;
    bool isLowerCaseChosen() const;

    void setVisible(bool visible) override;

    void FormCreate();
    void FormDestroy();
    void Button1Click();

protected:
    void prepareFirstShow() override;

private:
    void buildUi();
    SettingsPair currentSettings() const;

    std::unique_ptr<FinalSettingsSave> m_finalSave;
    SettingsPair m_read; // as read from the file, for controls made later
};

// The program-wide settings dialog, created by the main routine.
extern TSettings* Settings;
