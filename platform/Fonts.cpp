#include "platform/Fonts.h"

#include "platform/Cp1250.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// What Qt's line edit keeps clear between its contents rectangle and its text, at either side.
constexpr int kLineEditHorizontalMargin = 2;

// The printable characters of code page 1250: every byte from the space up, less DEL and the C1
// controls that its five undefined bytes decode to.
const QString& printableCp1250()
{
    static const QString characters = [] {
        std::string bytes;
        for (int byte = 0x20; byte <= 0xFF; ++byte)
            bytes += static_cast<char>(byte);
        QString text = fromCp1250(bytes);
        text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
        return text;
    }();
    return characters;
}

// The width, in pixels, that a one-line edit box gives its text before it scrolls it sideways:
// the style's contents rectangle less the box's text margins and the margin Qt's line edit keeps
// clear at either side.
int textAreaWidth(const QLineEdit& edit)
{
    // The frame option as the line edit makes it for its own painting.
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.contentsRect();
    option.lineWidth = edit.hasFrame()
        ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
        : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit.isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    const QRect contents = edit.style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, &edit)
                               .marginsRemoved(edit.textMargins());
    return contents.width() - 2 * kLineEditHorizontalMargin;
}

// Whether `count` of the widest characters of `font`, drawn in `edit`, fit in `area`: the line
// edit scrolls a text whose width, rounded, and the pixel of the cursor behind it do not fit, and a
// last letter whose ink reaches past its advance (the caron of "ď" in some faces) further than the
// area is cut off.
bool charactersFit(const QFont& font, const QLineEdit& edit, int count, int area)
{
    const QFontMetricsF metrics(font, &edit);
    const QString& characters = printableCp1250();
    QChar widest = u' ';
    qreal advance = 0;
    for (const QChar c : characters) {
        const qreal width = metrics.horizontalAdvance(c);
        if (width > advance) {
            advance = width;
            widest = c;
        }
    }
    // The string's own advance, as the line edit lays it out.
    const qreal line = metrics.horizontalAdvance(QString(count, widest));
    if (qRound(line) + 1 > area)
        return false;
    // The ink of every letter is looked at only at a height whose advances fit.
    qreal overhang = 0;
    for (const QChar c : characters)
        overhang = std::max(overhang, -metrics.rightBearing(c));
    return line + overhang <= area;
}

} // namespace

QFont windowsFont(const char* family, int pixels)
{
    const bool fixedPitch = std::strcmp(family, "Courier New") == 0;
    QFont font;
    if (fixedPitch) {
        font.setFamilies({QString::fromLatin1(family), QStringLiteral("Liberation Mono"),
            QStringLiteral("DejaVu Sans Mono")});
        font.setStyleHint(QFont::TypeWriter);
    } else {
        font.setFamilies({QString::fromLatin1(family), QStringLiteral("Liberation Sans")});
    }
    font.setPixelSize(pixels);
    return font;
}

void fitFontToCharacters(QLineEdit& edit, int count)
{
    // The last fit made: the main window's two boxes share face, size and width, and the second
    // takes the first one's height without measuring every character again at each height.
    struct Fit {
        QString face; // the font's key and its list of faces
        int count = 0;
        int area = 0;
        int dpiX = 0;
        int dpiY = 0;
        qreal pixelRatio = 0;
        int pixels = 0;
    };
    static Fit last;

    const int area = textAreaWidth(edit);
    QFont font = edit.font();
    const int given = font.pixelSize();
    const QString face = font.key() + u'|' + font.families().join(u',');
    const bool same = last.face == face && last.count == count && last.area == area
        && last.dpiX == edit.logicalDpiX() && last.dpiY == edit.logicalDpiY()
        && last.pixelRatio == edit.devicePixelRatioF();
    if (!same) {
        for (int pixels = given; pixels > 1; --pixels) {
            font.setPixelSize(pixels);
            if (charactersFit(font, edit, count, area))
                break;
        }
        last = {face, count, area, edit.logicalDpiX(), edit.logicalDpiY(), edit.devicePixelRatioF(),
            font.pixelSize()};
    }
    if (last.pixels != given) {
        font.setPixelSize(last.pixels);
        edit.setFont(font);
    }
}
