// The hyperlink label: its full address and hint, hover colour, clicks and accessible link.

#include "components/UrlLabel.h"

#include "components/AddressOpener.h"
#include "widgets/Colours.h"
#include "widgets/Fonts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEnterEvent>
#include <QFont>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPalette>

#include <utility>

const char* urlTypePrefix(TUrlType type)
{
    switch (type) {
    case TUrlType::utCustom:
        return "";
    case TUrlType::utFile:
        return "file://";
    case TUrlType::utFtp:
        return "ftp://";
    case TUrlType::utGopher:
        return "gopher://";
    case TUrlType::utHttp:
        return "http://";
    case TUrlType::utHttps:
        return "https://";
    case TUrlType::utMail:
        return "mailto:";
    case TUrlType::utNews:
        return "news:";
    case TUrlType::utTelnet:
        return "telnet:";
    case TUrlType::utWais:
        return "wais:";
    }
    return "";
}

namespace {

QColor toQColor(TColor color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// What a screen reader sees of a hyperlink label: a link named by its text, whose value and target
// are the full address (and so is its description when the text does not show the address), and
// whose press opens the address as a click does.
class LinkAccessible : public QAccessibleWidget, public QAccessibleHyperlinkInterface {
public:
    explicit LinkAccessible(TkivUrlLabel* link)
        : QAccessibleWidget(link, QAccessible::Link)
    { }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::HyperlinkInterface)
            return static_cast<QAccessibleHyperlinkInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        switch (type) {
        case QAccessible::Name:
            return link()->accessibleName().isEmpty() ? link()->text() : link()->accessibleName();
        case QAccessible::Value:
            return address();
        case QAccessible::Description: {
            // The hint is the address too, but only while ShowUrlHint is on. A link named by its
            // address, with or without the scheme, already says it: a screen reader would read
            // it twice.
            if (!link()->accessibleDescription().isEmpty())
                return link()->accessibleDescription();
            const QString name = text(QAccessible::Name);
            return !name.isEmpty() && address().endsWith(name) ? QString() : address();
        }
        default:
            return QAccessibleWidget::text(type);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            openAddress(link()->FullURL());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    QString anchor() const override { return link()->text(); }
    QString anchorTarget() const override { return address(); }
    int startIndex() const override { return 0; }
    int endIndex() const override { return int(link()->text().size()); }
    bool isValid() const override { return true; }

private:
    TkivUrlLabel* link() const { return static_cast<TkivUrlLabel*>(widget()); }
    QString address() const { return QString::fromStdString(link()->FullURL()); }
};

QAccessibleInterface* linkInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("TkivUrlLabel"))
        return new LinkAccessible(static_cast<TkivUrlLabel*>(object));
    return nullptr;
}

} // namespace

TkivUrlLabel::TkivUrlLabel(QWidget* owner)
    : QLabel(owner)
{
    static const bool linksAccessible = (QAccessible::installFactory(linkInterface), true);
    (void)linksAccessible;
    setFontColor(clNavy);
    // The label's own font: the application's default label font with the face changed, so it
    // keeps that size and style and no longer follows the parent's font.
    QFont face = QApplication::font(this);
    face.setFamily(faceInstalled(QStringLiteral("Verdana")) ? QStringLiteral("Verdana")
                                                            : QStringLiteral("Arial"));
    face.setResolveMask(QFont::AllPropertiesResolved);
    setFont(face);
    setCursor(Qt::PointingHandCursor);
    // Written directly, past setDetectMouse(), so the new label starts without an underline.
    FDetectMouse = true;
    FActiveColor = clBlue;
    FInactiveColor = clNavy;
    FURLType = TUrlType::utHttp;
    setShowUrlHint(true);
}

void TkivUrlLabel::applyProperties(const Properties& properties)
{
    if (properties.ActiveColor)
        setActiveColor(*properties.ActiveColor);
    if (properties.CustomURLType)
        setCustomURLType(*properties.CustomURLType);
    if (properties.DetectMouse)
        setDetectMouse(*properties.DetectMouse);
    if (properties.InactiveColor)
        setInactiveColor(*properties.InactiveColor);
    if (properties.MailBody)
        setMailBody(*properties.MailBody);
    if (properties.MailSubject)
        setMailSubject(*properties.MailSubject);
    if (properties.ShowUrlHint)
        setShowUrlHint(*properties.ShowUrlHint);
    if (properties.URLType)
        setURLType(*properties.URLType);
    if (properties.URL)
        setURL(*properties.URL);
    if (properties.OnMouseEnter)
        setOnMouseEnter(*properties.OnMouseEnter);
    if (properties.OnMouseLeave)
        setOnMouseLeave(*properties.OnMouseLeave);
}

std::string TkivUrlLabel::FullURL() const
{
    if (FURLType == TUrlType::utCustom)
        return FCustomURLType + FURL;
    std::string address = urlTypePrefix(FURLType) + FURL;
    if (FURLType == TUrlType::utMail) {
        if (!FMailSubject.empty())
            address += "?Subject=" + FMailSubject;
        if (!FMailBody.empty())
            address += (FMailSubject.empty() ? "?Body=" : "&Body=") + FMailBody;
    }
    return address;
}

void TkivUrlLabel::setDetectMouse(bool value)
{
    FDetectMouse = value;
    QFont style = font();
    style.setUnderline(!value);
    setFont(style);
}

void TkivUrlLabel::setMailBody(const std::string& value)
{
    FMailBody = value;
    updateHint();
}

void TkivUrlLabel::setMailSubject(const std::string& value)
{
    FMailSubject = value;
    updateHint();
}

void TkivUrlLabel::setURL(const std::string& value)
{
    FURL = value;
    updateHint();
}

void TkivUrlLabel::setShowUrlHint(bool value)
{
    FShowUrlHint = value;
    const QString address = QString::fromStdString(FullURL());
    if (value)
        setToolTip(address);
    else if (toolTip() == address)
        setToolTip(QString());
}

void TkivUrlLabel::updateHint()
{
    if (FShowUrlHint)
        setToolTip(QString::fromStdString(FullURL()));
}

void TkivUrlLabel::setFontColor(TColor color)
{
    FFontColor = color;
    // Navy and blue read on a light dialog but hardly on a dark one: there they are made lighter.
    QPalette colours = palette();
    colours.setColor(
        QPalette::WindowText, readableOn(toQColor(color), colours.color(QPalette::Window)));
    setPalette(colours);
}

// The hover look: ActiveColor and underline alone while the pointer is over the label,
// InactiveColor and plain text after it has left. Bold, italic and strike-out are dropped.
void TkivUrlLabel::showHover(bool hovered)
{
    setFontColor(hovered ? FActiveColor : FInactiveColor);
    QFont style = font();
    style.setBold(false);
    style.setItalic(false);
    style.setStrikeOut(false);
    style.setUnderline(hovered);
    setFont(style);
}

void TkivUrlLabel::enterEvent(QEnterEvent* event)
{
    m_pointerOver = true;
    if (FDetectMouse)
        showHover(true);
    QLabel::enterEvent(event);
    if (FOnMouseEnter)
        FOnMouseEnter(this);
}

void TkivUrlLabel::leaveEvent(QEvent* event)
{
    if (!m_pointerOver) {
        QLabel::leaveEvent(event);
        return;
    }
    m_pointerOver = false;
    if (FDetectMouse)
        showHover(false);
    QLabel::leaveEvent(event);
    if (FOnMouseLeave)
        FOnMouseLeave(this);
}

// Hidden, by itself or with its window (a dialog closed from the keyboard), the label is no longer
// under the pointer, and Qt tells it nothing of that: it leaves here, so the hover look does not
// come back with the next showing.
void TkivUrlLabel::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    if (m_pointerOver) {
        QEvent leaving(QEvent::Leave);
        leaveEvent(&leaving);
    }
}

// The press is taken here rather than passed to QLabel, which would hand it on to the parent: a
// click on the label must reach nothing but the opener.
void TkivUrlLabel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

// The second press of a double click is a double click, not a click: its release opens nothing,
// so a double click opens the address once.
void TkivUrlLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    m_doubleClickPressed = true;
}

void TkivUrlLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (std::exchange(m_doubleClickPressed, false))
        return;
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

void TkivUrlLabel::Click()
{
    openAddress(FullURL());
}
