// The hyperlink label of TAbout (TkivUrlLabel): a label that opens its web or mail address when
// clicked, with the kinds of address and the label's stored properties.

#pragma once

#include <QLabel>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QEnterEvent;
class QEvent;
class QHideEvent;
class QMouseEvent;

// The kind of address a hyperlink label stands for; it decides the text put in front of the
// label's URL. The ordinals are part of stored label descriptions and must not change.
enum class TUrlType : std::uint8_t {
    utCustom = 0,
    utFile = 1,
    utFtp = 2,
    utGopher = 3,
    utHttp = 4,
    utHttps = 5,
    utMail = 6,
    utNews = 7,
    utTelnet = 8,
    utWais = 9,
};

// The text put in front of the URL for `type`; empty for utCustom, whose text is the label's
// CustomURLType.
const char* urlTypePrefix(TUrlType type);

// A colour as 0x00BBGGRR.
using TColor = std::uint32_t;

class TkivUrlLabel;
using TNotifyEvent = std::function<void(TkivUrlLabel* sender)>;

// A text label that stands for an address and opens it with the desktop's default handler when
// clicked. It keeps its hint (the tooltip text) equal to the full address, turns ActiveColor and
// underlined while the pointer is over it, and raises events of its own on entering and leaving.
// It never switches tooltips on or off itself, and a click on it reaches nothing but the opener.
// A screen reader sees a link to the full address.
//
// The strings are UTF-8 text; they go into the full address byte for byte, unescaped.
class TkivUrlLabel : public QLabel {
    Q_OBJECT

public:
    static constexpr TColor clBlue = 0x00FF0000;
    static constexpr TColor clNavy = 0x00800000;

    // Stored settings of a label, one field per published property; an empty field keeps the
    // label's current value. Apply them with applyProperties(), which writes them in the
    // properties' declaration order so that the type is in place before URL builds the hint.
    struct Properties {
        std::optional<TColor> ActiveColor{};
        std::optional<std::string> CustomURLType{};
        std::optional<bool> DetectMouse{};
        std::optional<TColor> InactiveColor{};
        std::optional<std::string> MailBody{};
        std::optional<std::string> MailSubject{};
        std::optional<bool> ShowUrlHint{};
        std::optional<TUrlType> URLType{};
        std::optional<std::string> URL{};
        std::optional<TNotifyEvent> OnMouseEnter{};
        std::optional<TNotifyEvent> OnMouseLeave{};
    };

    explicit TkivUrlLabel(QWidget* owner = nullptr);

    void applyProperties(const Properties& properties);

    // The full address: the type's text, then URL, and for mail addresses the subject and body
    // fields. Nothing is escaped and a scheme already in URL is not recognised.
    std::string FullURL() const;

    TColor ActiveColor() const { return FActiveColor; }
    void setActiveColor(TColor value) { FActiveColor = value; }
    const std::string& CustomURLType() const { return FCustomURLType; }
    void setCustomURLType(const std::string& value) { FCustomURLType = value; }
    bool DetectMouse() const { return FDetectMouse; }
    void setDetectMouse(bool value);
    TColor InactiveColor() const { return FInactiveColor; }
    void setInactiveColor(TColor value) { FInactiveColor = value; }
    const std::string& MailBody() const { return FMailBody; }
    void setMailBody(const std::string& value);
    const std::string& MailSubject() const { return FMailSubject; }
    void setMailSubject(const std::string& value);
    bool ShowUrlHint() const { return FShowUrlHint; }
    void setShowUrlHint(bool value);
    TUrlType URLType() const { return FURLType; }
    void setURLType(TUrlType value) { FURLType = value; }
    const std::string& URL() const { return FURL; }
    void setURL(const std::string& value);
    const TNotifyEvent& OnMouseEnter() const { return FOnMouseEnter; }
    void setOnMouseEnter(TNotifyEvent handler) { FOnMouseEnter = std::move(handler); }
    const TNotifyEvent& OnMouseLeave() const { return FOnMouseLeave; }
    void setOnMouseLeave(TNotifyEvent handler) { FOnMouseLeave = std::move(handler); }

    // The font's colour, as 0x00BBGGRR. The text is painted in it where it reads on the ground
    // behind the label, and otherwise in the same hue made lighter or darker (widgets/Colours.h).
    TColor fontColor() const { return FFontColor; }
    void setFontColor(TColor color);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Click();
    void updateHint();
    void showHover(bool hovered);

    bool FDetectMouse = true;
    bool FShowUrlHint = true;
    std::string FCustomURLType;
    std::string FMailBody;
    std::string FMailSubject;
    std::string FURL;
    TColor FFontColor = clNavy;
    TColor FActiveColor = clBlue;
    TColor FInactiveColor = clNavy;
    TNotifyEvent FOnMouseEnter;
    TNotifyEvent FOnMouseLeave;
    TUrlType FURLType = TUrlType::utHttp;

    // Set by the second press of a double click, whose release is no click.
    bool m_doubleClickPressed = false;
    // Between the pointer's entering and its leaving. A label hidden under the pointer has left
    // it; the window system may tell of that leaving again later, and that is no second leave.
    bool m_pointerOver = false;
};
