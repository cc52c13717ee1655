// The main window (TMainWnd), in which the user types: its controls and their places, the menu,
// the clock and the error sound.

#pragma once

#include "core/ExerciseWindow.h"
#include "widgets/Centring.h"
#include "widgets/Pictures.h"

#include <QMainWindow>
#include <QPointer>
#include <QRgb>

#include <memory>
#include <optional>
#include <span>
#include <string>

class QAction;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTimer;
class TGauge;
class TWavePlayer;
class TypingExercise;

// The main window: the template and typing boxes, the speed and accuracy displays, the menu, the
// clock and the error sound. It turns Qt events into the calls of its TypingExercise and carries
// out the window operations with its controls; it decides nothing about the exercise itself.
class TMainWnd : public QMainWindow, public ExerciseWindow {
    Q_OBJECT

public:
    enum class Kind { Edit, Label, Gauge };
    enum Anchor : unsigned { AnchorLeft = 1, AnchorTop = 2, AnchorRight = 4, AnchorBottom = 8 };

    // One control of the client area as the form places it.
    struct Place {
        const char* name;
        Kind kind;
        int left, top, width, height;
        const char* caption; // UTF-8
        const char* fontFamily; // null: the window's font
        int fontPixels;
        bool bold;
        // Colours: a fixed one, or none for the desktop's colour that the form names, which the
        // scheme in use gives: clWindowText for the text, clWindow for an edit box's ground and the
        // form's clBtnFace behind the others.
        std::optional<QRgb> fontColor;
        std::optional<QRgb> background;
        unsigned anchors;
        bool autoSize; // grows to the right with its text
        bool readOnly;
        bool rightAligned;
    };
    static std::span<const Place> places();

    // One menu command; `menu` names the menu it belongs to (null: a menu of the bar).
    struct MenuPlace {
        const char* name;
        const char* menu;
        const char* caption; // UTF-8; "-" is a separator
        int shortcut; // a Qt key combination, 0 for none
        std::optional<Picture> image;
        bool checked;
    };
    static std::span<const MenuPlace> menuPlaces();

    static constexpr int kClientWidth = 660;
    static constexpr int kClientHeight = 201;
    static constexpr QRgb kWatermarkColor = 0xA7A7A7;
    static constexpr QRgb kRed = 0xFF0000;
    static constexpr QRgb kYellow = 0xFFFF00;

    explicit TMainWnd(QWidget* parent = nullptr);
    ~TMainWnd() override;

    QLineEdit* Predloha = nullptr;
    QLineEdit* Text = nullptr;
    QTimer* Timer = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* SpM = nullptr;
    TGauge* Correctness = nullptr;
    QLabel* Label2 = nullptr;
    QMenuBar* Menu = nullptr;
    QMenu* Sbor1 = nullptr;
    QAction* Zaaodznova1 = nullptr;
    QAction* Pauza1 = nullptr;
    QAction* Skoni1 = nullptr;
    QAction* Nastavenia1 = nullptr;
    QAction* N1 = nullptr;
    QMenu* Pomocnk1 = nullptr;
    QAction* Oprograme1 = nullptr;
    QLabel* vetrink = nullptr;
    std::unique_ptr<TWavePlayer> WavePly;

    void PredlohaEnter();
    void FormCreate();
    void TimerTimer();
    void TextKeyUp(std::uint16_t key);
    void Skoni1Click();
    void Pauza1Click();
    void Zaaodznova1Click();
    void Nastavenia1Click();
    void Oprograme1Click();
    void Finished();

    TypingExercise& exercise() { return *m_exercise; }

    // ExerciseWindow
    std::string_view templateLine() const override;
    void showTemplateLine(std::string_view line) override;
    std::string_view typedText() const override;
    void clearTypedText() override;
    bool isTypingBoxRed() const override;
    void makeTypingBoxRed() override;
    void makeTypingBoxNormal() override;
    void setTypingBoxEnabled(bool enabled) override;
    void playErrorSound() override;
    void setAccuracy(std::int32_t value) override;
    std::int32_t accuracy() const override;
    void setSpeedText(std::string_view text) override;
    std::string speedText() const override;
    bool isClockRunning() const override;
    void startClock() override;
    void stopClock() override;
    void setPauseMark(bool set) override;
    bool isPauseMarkSet() const override;
    void setResultTexts(const ResultTexts& texts) override;
    void showResultsModal() override;
    std::int32_t lineCount() const override;
    bool isLowerCaseChosen() const override;
    void showSettingsModal() override;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void buildMenu();
    template <class T> T* addControl(QWidget* client, const char* name);
    void followAnchors(const QSize& clientSize);
    void noteFocusBeforeMenu();
    void giveFocusBackAfterMenu();

    std::unique_ptr<TypingExercise> m_exercise;
    std::string m_templateLine; // the template box's text as code page 1250 bytes
    std::string m_typedText; // the typing box's text as code page 1250 bytes
    bool m_pauseMark = true;
    bool m_centred = false;
    TDesktopCentring m_centring;
    // Where the focus was when a menu of the bar opened, to go back to if it closes without a
    // command.
    QPointer<QWidget> m_focusBeforeMenu;
};

// The program-wide main window, created first by the main routine.
extern TMainWnd* MainWnd;

class TAbout;
// The program-wide About dialog, created last by the main routine; the main window's About
// command shows it.
extern TAbout* About;
