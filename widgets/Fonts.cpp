// Choosing and fitting the forms' fonts, and the form font scope.

#include "widgets/Fonts.h"

#include "system/Cp1250.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// What Qt's line edit keeps clear between its contents rectangle and its text, at either side.
// The margin is inside the rectangle the line edit clips its text to: ink that reaches past the
// last advance into the margin at the right is drawn whole.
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

// The rectangle Qt's line edit clips its text to: the style's contents rectangle less the box's
// text margins.
QRect textClip(const QLineEdit& edit)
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
    return edit.style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, &edit)
        .marginsRemoved(edit.textMargins());
}

// The width, in pixels, that a one-line edit box gives its text before it scrolls it sideways:
// the rectangle it clips its text to less the margin it keeps clear at either side.
int textAreaWidth(const QLineEdit& edit)
{
    return textClip(edit).width() - 2 * kLineEditHorizontalMargin;
}

// Whether the ink of `c`, drawn with its origin `origin` pixels into the text of `edit`, stays in
// the rectangle the line edit clips its text to, as drawn in the edit's device pixels: where the
// device pixel ratio is not whole, the glyph is drawn at the device's size, and neither its ink
// nor the clip's edge is the logical one scaled.
bool drawnWithin(const QFont& font, const QLineEdit& edit, QChar c, qreal origin)
{
    const QRect clip = textClip(edit);
    const qreal ratio = edit.devicePixelRatioF();
    // The painter maps the clip rectangle to device pixels as QTransform does.
    const QRect deviceClip = QTransform::fromScale(ratio, ratio).mapRect(clip);
    const QFontMetricsF metrics(font, &edit);
    const qreal x = clip.left() + kLineEditHorizontalMargin + origin;
    // A small image whose left edge is a whole number of device pixels left of the glyph's
    // origin, with room for its ink either side: the glyph falls on the same part of a pixel.
    const int room = qCeil(2 * metrics.height() * ratio);
    const int left = qFloor(x * ratio) - room;
    QImage image(2 * room, room, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x - left / ratio, metrics.height()), QString(c));
    painter.end();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int column = image.width() - 1; column > right; --column) {
            if (qAlpha(pixels[column]) != 0) {
                right = column;
                break;
            }
        }
    }
    return left + right + 1 <= deviceClip.x() + deviceClip.width();
}

// What a face's own tables tell of its printable characters of code page 1250, where the face
// holds every one of them and gives them all one advance, as a fixed-pitch face does.
struct SharedAdvance {
    int unitsPerEm = 0;
    int advance = 0; // in font units
    int inkRight = 0; // the right edge of the box around every glyph of the face, in font units
    QRawFont raw; // the face at the height the tables were read at
    QList<quint32> samples; // the glyphs of "M", "i" and "W"
    // The right edge of each printable character's own box, in font units, in the order of
    // printableCp1250(); empty where the face has no glyph outlines of its own ("glyf").
    std::vector<int> inkRights;
};

int tableWord(const QByteArray& table, qsizetype offset)
{
    return (static_cast<unsigned char>(table[offset]) << 8)
        | static_cast<unsigned char>(table[offset + 1]);
}

// The right edge of each glyph's box, from the glyph table's header of each (a composite glyph's
// header holds the box of the whole); an empty glyph has no ink. Nothing where the face has no
// glyph table, as a face of PostScript outlines has not.
std::vector<int> inkRightsOf(
    const QRawFont& raw, const QByteArray& head, const QList<quint32>& glyphs)
{
    const QByteArray loca = raw.fontTable("loca");
    const QByteArray glyf = raw.fontTable("glyf");
    if (loca.isEmpty() || glyf.isEmpty())
        return {};
    const bool longOffsets = tableWord(head, 50) != 0;
    const auto offset = [&](quint32 glyph) -> qsizetype {
        if (longOffsets) {
            const qsizetype at = 4 * qsizetype(glyph);
            return at + 4 > loca.size()
                ? -1
                : (qsizetype(tableWord(loca, at)) << 16) | tableWord(loca, at + 2);
        }
        const qsizetype at = 2 * qsizetype(glyph);
        return at + 2 > loca.size() ? -1 : 2 * qsizetype(tableWord(loca, at));
    };
    std::vector<int> rights;
    rights.reserve(std::size_t(glyphs.size()));
    for (const quint32 glyph : glyphs) {
        const qsizetype start = offset(glyph);
        const qsizetype end = offset(glyph + 1);
        if (start < 0 || end < start || end > glyf.size() || (end > start && start + 10 > end))
            return {};
        rights.push_back(end == start ? 0 : static_cast<qint16>(tableWord(glyf, start + 6)));
    }
    return rights;
}

std::optional<SharedAdvance> sharedAdvance(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return std::nullopt;
    // A character the face lacks is drawn by another face, with an advance of its own.
    const QList<quint32> glyphs = raw.glyphIndexesForString(printableCp1250());
    if (glyphs.size() != printableCp1250().size() || glyphs.contains(0U))
        return std::nullopt;
    // The font header, the horizontal header and the horizontal metrics of an OpenType face:
    // glyphs past the last of the metrics' advances share that last one.
    const QByteArray head = raw.fontTable("head");
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray hmtx = raw.fontTable("hmtx");
    if (head.size() < 54 || hhea.size() < 36)
        return std::nullopt;
    const int advances = tableWord(hhea, 34);
    if (advances == 0 || hmtx.size() < 4 * qsizetype(advances))
        return std::nullopt;
    int advance = -1;
    for (const quint32 glyph : glyphs) {
        const int own = tableWord(hmtx, 4 * qsizetype(std::min<quint32>(glyph, advances - 1)));
        if (advance >= 0 && own != advance)
            return std::nullopt;
        advance = own;
    }
    const int unitsPerEm = tableWord(head, 18);
    if (unitsPerEm == 0)
        return std::nullopt;
    return SharedAdvance{unitsPerEm, advance, static_cast<qint16>(tableWord(head, 40)), raw,
        raw.glyphIndexesForString(QStringLiteral("MiW")), inkRightsOf(raw, head, glyphs)};
}

// Whether `count` characters of a face with one shared advance are surely too wide for `area` at
// `pixels`, told from the face at another height made to this one: no font engine of Qt's own is
// made for a height that is then not kept. False where it cannot tell.
bool surelyTooWide(const std::optional<SharedAdvance>& shared, int pixels, int count, int area)
{
    if (!shared)
        return false;
    QRawFont raw = shared->raw;
    raw.setPixelSize(pixels);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(shared->samples);
    if (advances.size() != 3 || advances[1].x() != advances[0].x()
        || advances[2].x() != advances[0].x())
        return false;
    return qRound(count * advances[0].x()) + 1 > area;
}

// How far, in pixels, hinting may move a glyph's ink and advance from what the tables give: the
// ink's edge is rounded out to a whole pixel and the advance rounded to one.
constexpr qreal kHintingSlack = 2;
// How far hinting may move the ink's edge alone: the outline is fitted to the pixels, by half a
// pixel at most, and its edge then rounded out.
constexpr qreal kInkHintingSlack = 1.5;

// Whether `count` characters of a face with one shared advance fit in `area`, where that is sure
// without looking at each character: the line is measured from one character, as the line edit
// lays it out, and the ink past an advance is bounded by the face's box, and then by each
// character's own box; only the few characters whose box leaves it open are measured as drawn.
// Nothing where the bounds leave it open or where hinting has not kept the one advance.
std::optional<bool> fitBySharedAdvance(const std::optional<SharedAdvance>& shared,
    const QFont& font, const QLineEdit& edit, const QFontMetricsF& metrics, int count, int area)
{
    if (!shared)
        return std::nullopt;
    const qreal advance = metrics.horizontalAdvance(u'M');
    if (metrics.horizontalAdvance(u'i') != advance || metrics.horizontalAdvance(u'W') != advance)
        return std::nullopt;
    const qreal line = metrics.horizontalAdvance(QString(count, u'M'));
    if (qRound(line) + 1 > area)
        return false;
    const qreal scale = qreal(font.pixelSize()) / shared->unitsPerEm;
    const qreal overhang = std::max(0, shared->inkRight - shared->advance) * scale + kHintingSlack;
    const int inkArea = area + kLineEditHorizontalMargin;
    if (line + overhang <= inkArea)
        return true;
    if (shared->inkRights.empty())
        return std::nullopt;
    const qreal room = inkArea - line;
    const QString& characters = printableCp1250();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (shared->inkRights[std::size_t(i)] * scale + kInkHintingSlack - advance > room
            && !drawnWithin(font, edit, characters[i], line - advance))
            return false;
    }
    return true;
}

// Whether `count` of the widest characters of `font`, drawn in `edit`, fit in `area`: the line
// edit scrolls a text whose width, rounded, and the pixel of the cursor behind it do not fit, and a
// last letter whose ink reaches past its advance (the caron of "ď" in some faces) out of the
// rectangle the line edit clips its text to is cut off.
bool charactersFit(const QFont& font, const QLineEdit& edit, int count, int area,
    const std::optional<SharedAdvance>& shared)
{
    const QFontMetricsF metrics(font, &edit);
    if (const std::optional<bool> sure
        = fitBySharedAdvance(shared, font, edit, metrics, count, area))
        return *sure;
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
    // The ink of every letter is looked at only at a height whose advances fit, as the last of
    // the line after the widest: drawn where its ink may reach past the clip by its measure.
    const qreal origin = metrics.horizontalAdvance(QString(count - 1, widest));
    const qreal room = area + kLineEditHorizontalMargin - origin;
    for (const QChar c : characters) {
        if (metrics.horizontalAdvance(c) - metrics.rightBearing(c) + kHintingSlack > room
            && !drawnWithin(font, edit, c, origin))
            return false;
    }
    return true;
}

} // namespace

bool faceInstalled(const QString& family)
{
    static const QStringList installed = QFontDatabase::families();
    return installed.contains(family, Qt::CaseInsensitive);
}

QFont windowsFont(const char* family, int pixels)
{
    // One name, of a face the system has: for a list, Qt would look through the whole font
    // configuration for the faces that stand in for the names behind the first, and for a name
    // the system lacks, for the faces that stand in for it.
    const QString windowsFamily = QString::fromLatin1(family);
    const bool fixedPitch = std::strcmp(family, "Courier New") == 0;
    const QStringList standIns = fixedPitch ? QStringList{QStringLiteral("Liberation Mono"),
                                     QStringLiteral("Cousine"), QStringLiteral("DejaVu Sans Mono")}
                                            : QStringList{QStringLiteral("Liberation Sans")};
    QString face = standIns.first();
    if (faceInstalled(windowsFamily)) {
        face = windowsFamily;
    } else {
        const auto installed = std::find_if(standIns.begin(), standIns.end(), faceInstalled);
        if (installed != standIns.end())
            face = *installed;
    }
    QFont font(face);
    if (fixedPitch)
        font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(pixels);
    return font;
}

namespace {

// The largest pixel size from the font's own down to `lowest` at which `count` characters fit in
// `edit`; `lowest` itself when none does.
int largestFittingPixels(const QLineEdit& edit, QFont font, int count, int lowest)
{
    // The last fits made: the main window's two boxes share face, size and width, and the second
    // takes the first one's height without measuring again.
    struct Fit {
        QString face; // the font's key, its hinting and its list of faces
        int count = 0;
        int lowest = 0;
        int area = 0;
        int dpiX = 0;
        int dpiY = 0;
        qreal pixelRatio = 0;
        int pixels = 0;
    };
    static std::array<Fit, 2> fits;
    static std::size_t next = 0;

    const int area = textAreaWidth(edit);
    const QString face = font.key() + u'|' + QString::number(int(font.hintingPreference())) + u'|'
        + font.families().join(u',');
    const Fit wanted{face, count, lowest, area, edit.logicalDpiX(), edit.logicalDpiY(),
        edit.devicePixelRatioF(), 0};
    for (const Fit& fit : fits) {
        if (fit.face == wanted.face && fit.count == count && fit.lowest == lowest
            && fit.area == area && fit.dpiX == wanted.dpiX && fit.dpiY == wanted.dpiY
            && fit.pixelRatio == wanted.pixelRatio)
            return fit.pixels;
    }
    // The tables are read from the face one pixel below the given height, where the fixed-pitch
    // faces of a Debian desktop fit the form's boxes: the box then keeps the engine they were
    // read with, and the given height is judged without an engine of its own where it is surely
    // too wide. A search that goes no lower reads them at the given height.
    const int given = font.pixelSize();
    QFont tables = font;
    if (lowest < given)
        tables.setPixelSize(std::max(1, given - 1));
    const std::optional<SharedAdvance> shared = sharedAdvance(tables);
    int pixels = given;
    for (; pixels > lowest; --pixels) {
        font.setPixelSize(pixels);
        if (pixels == given && surelyTooWide(shared, pixels, count, area))
            continue;
        if (charactersFit(font, edit, count, area, shared))
            break;
    }
    if (pixels == lowest) {
        font.setPixelSize(pixels);
        if (!charactersFit(font, edit, count, area, shared))
            pixels = lowest == given ? 0 : lowest;
    }
    fits[next] = wanted;
    fits[next].pixels = pixels;
    next = (next + 1) % fits.size();
    return pixels;
}

} // namespace

QFont fittedFont(const QLineEdit& edit, QFont font, int count)
{
    font.setPixelSize(largestFittingPixels(edit, font, count, 1));
    return font;
}

QFont fittedBoxFont(const QLineEdit& edit, QFont font, int count)
{
    QFont hinted = font;
    hinted.setHintingPreference(QFont::PreferFullHinting);
    if (largestFittingPixels(edit, hinted, count, font.pixelSize()) == font.pixelSize())
        return hinted;
    return fittedFont(edit, font, count);
}

TFormFontScope::TFormFontScope(const QFont& font)
    : m_saved(QApplication::font())
{
    QApplication::setFont(font);
}

TFormFontScope::~TFormFontScope()
{
    QApplication::setFont(m_saved);
}
