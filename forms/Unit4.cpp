// The About dialog (TAbout): its controls, picture and links, and the joke behind the pi label.

#include "forms/Unit4.h"

#include "components/UrlLabel.h"
#include "forms/AboutSettings.h"
#include "widgets/Accessibility.h"
#include "widgets/MessageBox.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// The two message texts break their lines with a lone carriage return.
const QString kQuestionText = QStringLiteral(
    "This will allow you to see secret\rSIS (Slovak Information Service) files.\rContinue?");
const QString kAnswerText
    = QStringLiteral("Sorry, this function is available\ronly for hackers. You aren't hacker...");

} // namespace

const std::array<TAbout::ControlPlace, 10>& TAbout::controlPlaces()
{
    static const std::array<ControlPlace, 10> places{{
        {"Label1", ControlKind::Label, 104, 8, 0, 0},
        {"Label2", ControlKind::Label, 104, 24, 0, 0},
        {"Label4", ControlKind::Label, 104, 56, 179, 13},
        {"Image1", ControlKind::Picture, 8, 8, 0, 0},
        {"url", ControlKind::Link, 128, 72, 0, 0},
        {"mail", ControlKind::Link, 128, 88, 0, 0},
        {"Label5", ControlKind::Label, 104, 88, 21, 13},
        {"Label6", ControlKind::Label, 104, 72, 23, 13},
        {"LabelPi", ControlKind::Label, 288, 120, 0, 0},
        {"Button1", ControlKind::Button, 168, 112, 57, 20},
    }};
    return places;
}

QByteArray TAbout::pictureJpeg(const QByteArray& stored)
{
    static const QByteArray className = QByteArrayLiteral("TJPEGImage");
    const qsizetype headerSize = 1 + className.size() + 4;
    if (stored.size() < headerSize || static_cast<unsigned char>(stored[0]) != className.size()
        || stored.mid(1, className.size()) != className)
        throw std::runtime_error("The stored picture is not a JPEG image");
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i)
        size = size << 8 | static_cast<unsigned char>(stored[1 + className.size() + i]);
    if (size > static_cast<std::uint64_t>(stored.size() - headerSize))
        throw std::runtime_error("The stored picture is cut short");
    return stored.mid(headerSize, size);
}

TAbout::TAbout(QWidget* parent)
    : TDialogForm(parent, QStringLiteral("O programe..."), ClientWidth, ClientHeight)
{
    buildUi();
    prepareAtOnceForScreenReader();
}

void TAbout::buildUi()
{
    for (const ControlPlace& place : controlPlaces()) {
        QWidget* control = nullptr;
        switch (place.kind) {
        case ControlKind::Label:
        case ControlKind::Picture:
            control = new QLabel(this);
            break;
        case ControlKind::Link:
            control = new TkivUrlLabel(this);
            break;
        case ControlKind::Button:
            control = new QPushButton(this);
            break;
        }
        control->setObjectName(QString::fromLatin1(place.name));
        control->move(place.left, place.top);
        if (place.width > 0)
            control->resize(place.width, place.height);
        // Tooltips are not switched on anywhere in the dialog, so the links' hints stay unseen.
        control->installEventFilter(this);
    }
    const auto find = [this]<class T>(T*& member, const char* name) {
        member = findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    };
    find(Label1, "Label1");
    find(Label2, "Label2");
    find(Label4, "Label4");
    find(Image1, "Image1");
    find(url, "url");
    find(mail, "mail");
    find(Label5, "Label5");
    find(Label6, "Label6");
    find(Button1, "Button1");
    find(LabelPi, "LabelPi");

    setUpControls();
    // A screen reader reads the controls as they stand: "web:" before its link, OK before π.
    readByRows(this);
}

// What only the showing needs waits for the first show: decoding the picture, and the faces the
// labels are measured in to size them to their texts.
void TAbout::prepareFirstShow()
{
    QImage picture;
    QFile stored(QString::fromLatin1(AboutSettings::kPictureResource));
    if (!stored.open(QIODevice::ReadOnly))
        throw std::runtime_error("The About picture is missing");
    picture.loadFromData(pictureJpeg(stored.readAll()), "JPG");
    Image1->setPixmap(QPixmap::fromImage(picture));

    for (const ControlPlace& place : controlPlaces()) {
        if (place.kind == ControlKind::Button)
            continue;
        QWidget* control
            = findChild<QWidget*>(QString::fromLatin1(place.name), Qt::FindDirectChildrenOnly);
        control->adjustSize();
        // A label's given size is the least one: our faces run a little wider than the form's
        // own, and its text is not cut off.
        if (place.width > 0)
            control->resize(control->size().expandedTo(QSize(place.width, place.height)));
    }
}

void TAbout::setUpControls()
{
    QFont bold = font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setText(QStringLiteral("Vetrink"));
    Label2->setText(QString::fromUtf8(AboutSettings::kCopyright));
    Label4->setText(QStringLiteral("Viac informácií v nápovede programu."));

    Image1->setAccessibleName(QStringLiteral("Klávesnica"));
    Image1->setAccessibleDescription(QStringLiteral("Fotografia klávesov v modrých tónoch"));

    // The links are set up in the order of their properties: the type before the address, so the
    // hint is built for the right kind of address.
    const auto setUpLink = [](TkivUrlLabel& link) {
        QFont face = link.font();
        face.setPixelSize(11);
        face.setBold(false);
        face.setItalic(false);
        face.setUnderline(false);
        face.setStrikeOut(false);
        link.setFont(face);
        link.setCursor(Qt::PointingHandCursor);
    };
    setUpLink(*url);
    url->applyProperties({.DetectMouse = true,
        .URLType = TUrlType::utHttp,
        .URL = std::string(AboutSettings::kWebAddress)});
    url->setText(QStringLiteral("http://") + QString::fromUtf8(AboutSettings::kWebAddress));
    setUpLink(*mail);
    mail->applyProperties({.DetectMouse = true,
        .URLType = TUrlType::utMail,
        .URL = std::string(AboutSettings::kMailAddress)});
    mail->setText(QString::fromUtf8(AboutSettings::kMailAddress));

    Label5->setText(QStringLiteral("mail:"));
    Label6->setText(QStringLiteral("web:"));

    QFont piFace(QStringLiteral("Arial"));
    piFace.setPixelSize(11);
    LabelPi->setFont(piFace);
    LabelPi->setText(QString(QChar(0x03C0)));
    LabelPi->setCursor(Qt::PointingHandCursor);
    makeButtonLike(LabelPi, QStringLiteral("Zobraziť tajné súbory SIS"));

    Button1->setText(QStringLiteral("OK"));
    Button1->setAutoDefault(false);
    Button1->setDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
}

void TAbout::FormClick(QObject*)
{
    close();
}

void TAbout::Button1Click(QObject*)
{
    close();
}

void TAbout::LabelPiClick(QObject*)
{
    const MessageBox::Answer answer = MessageBox::show(this, kQuestionText,
        QStringLiteral("SiS hack"), MessageBox::Buttons::YesNo, MessageBox::Icon::Question);
    if (answer == MessageBox::Answer::Yes)
        MessageBox::show(this, kAnswerText, QStringLiteral("Information"), MessageBox::Buttons::Ok,
            MessageBox::Icon::Information);
}

bool TAbout::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        return true;
    case QEvent::KeyPress:
        // The button with the focus takes Enter, as OK is neither the default nor an auto-default
        // button.
        if (watched == Button1) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Button1->click();
                return true;
            }
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched == LabelPi) {
            m_pressedOnPi = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == LabelPi) {
            const auto* release = static_cast<QMouseEvent*>(event);
            const bool click = m_pressedOnPi && release->button() == Qt::LeftButton
                && LabelPi->rect().contains(release->position().toPoint());
            m_pressedOnPi = false;
            if (click)
                LabelPiClick(LabelPi);
            return true;
        }
        break;
    default:
        break;
    }
    return TDialogForm::eventFilter(watched, event);
}

bool TAbout::onFreeBackground(const QMouseEvent& event) const
{
    const QPoint at = event.position().toPoint();
    return rect().contains(at) && childAt(at) == nullptr;
}

// Presses on a plain label or the picture arrive here too, passed on by the control; only one that
// lands on no control at all counts as a click on the dialog.
void TAbout::mousePressEvent(QMouseEvent* event)
{
    m_pressedOnBackground = event->button() == Qt::LeftButton && onFreeBackground(*event);
    TDialogForm::mousePressEvent(event);
}

void TAbout::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click
        = m_pressedOnBackground && event->button() == Qt::LeftButton && onFreeBackground(*event);
    m_pressedOnBackground = false;
    TDialogForm::mouseReleaseEvent(event);
    if (click)
        FormClick(this);
}

void TAbout::showEvent(QShowEvent* event)
{
    TDialogForm::showEvent(event);
    Button1->setFocus();
}
