// The About dialog (TAbout): the program's name, picture, copyright line and links.

#pragma once

#include "widgets/DialogForm.h"

#include <QString>

#include <array>

class QByteArray;
class QEvent;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QPushButton;
class QShowEvent;
class TkivUrlLabel;

// The About dialog: the program's name, picture, copyright line and links, an OK button and the
// joke question behind the π label. It is created once, shown modally by the main window's About
// command and hidden again on closing; it keeps nothing between showings.
class TAbout : public TDialogForm {
    Q_OBJECT

public:
    enum class ControlKind { Label, Picture, Link, Button };

    // A control's place in the client area, in pixels at 96 dots per inch. A width of 0 means the
    // control sizes itself to its content.
    struct ControlPlace {
        const char* name;
        ControlKind kind;
        int left;
        int top;
        int width;
        int height;
    };

    static constexpr int ClientWidth = 299;
    static constexpr int ClientHeight = 136;

    // The controls in the order the dialog creates them; later ones lie above earlier ones.
    static const std::array<ControlPlace, 10>& controlPlaces();

    // The JPEG data of a stored picture: a one-byte length, the picture class name "TJPEGImage",
    // the data size as a 32-bit little-endian count, the data. Throws std::runtime_error when
    // the stored picture is not of that form.
    static QByteArray pictureJpeg(const QByteArray& stored);

    explicit TAbout(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    // Declared with the form but never placed on it.
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Image1 = nullptr;
    TkivUrlLabel* url = nullptr;
    TkivUrlLabel* mail = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* LabelPi = nullptr;

    void FormClick(QObject* Sender);
    void LabelPiClick(QObject* Sender);
    void Button1Click(QObject* Sender);

protected:
    void prepareFirstShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void setUpControls();
    bool onFreeBackground(const QMouseEvent& event) const;

    bool m_pressedOnBackground = false;
    bool m_pressedOnPi = false;
};
