// Painting the menu pictures and the program's icon, and the icon engine that paints them.

#include "widgets/Pictures.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <cmath>
#include <numbers>
#include <utility>

namespace {

// The colours of the classic 16-colour palette that the pictures are drawn in.
namespace Palette {
const QColor black(0, 0, 0);
const QColor maroon(128, 0, 0);
const QColor navy(0, 0, 128);
const QColor gray(128, 128, 128);
const QColor silver(192, 192, 192);
const QColor red(255, 0, 0);
const QColor yellow(255, 255, 0);
const QColor blue(0, 0, 255);
const QColor white(255, 255, 255);
} // namespace Palette

// Each picture is drawn on a square grid of design units (16 for the menu images, 32 for the
// icon), scaled to the target; shapes lie on whole units so that they stay crisp at whole
// multiples of the design size.
void beginGrid(QPainter& painter, const QRectF& target, qreal units)
{
    painter.translate(target.topLeft());
    painter.scale(target.width() / units, target.height() / units);
    painter.setRenderHint(QPainter::Antialiasing);
}

QPen outline(const QColor& color, qreal width = 1.0)
{
    QPen pen(color, width);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void fillCells(QPainter& painter, const QColor& color, std::initializer_list<QRectF> cells)
{
    for (const QRectF& cell : cells)
        painter.fillRect(cell, color);
}

void paintSheet(QPainter& p)
{
    const QPolygonF sheet{{3.5, 1.5}, {9.5, 1.5}, {12.5, 4.5}, {12.5, 14.5}, {3.5, 14.5}};
    p.setPen(outline(Palette::black));
    p.setBrush(Palette::white);
    p.drawPolygon(sheet);
    const QPolygonF fold{{9.5, 1.5}, {9.5, 4.5}, {12.5, 4.5}};
    p.setBrush(Palette::silver);
    p.drawPolygon(fold);
}

void paintClock(QPainter& p)
{
    p.setPen(outline(Palette::navy));
    p.setBrush(Palette::white);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setPen(outline(Palette::black));
    for (int hour = 0; hour < 12; hour += 3) {
        const qreal angle = hour * std::numbers::pi / 6;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        p.drawLine(QPointF(8, 8) + direction * 4.5, QPointF(8, 8) + direction * 5.8);
    }
    p.setPen(outline(Palette::black, 1.2));
    p.drawLine(QPointF(8, 8), QPointF(8, 3.5)); // minutes: the full hour
    p.drawLine(QPointF(8, 8), QPointF(11, 8)); // hours: three o'clock
    p.setPen(outline(Palette::red, 0.8));
    p.drawLine(QPointF(8, 8), QPointF(5.2, 10.8));
}

void paintGear(QPainter& p)
{
    constexpr int teeth = 8;
    QPainterPath wheel;
    const QPointF centre(8, 8);
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth: two points on the outer circle, then two on the root circle.
        const qreal angle = (i - 0.5) * 2 * std::numbers::pi / (teeth * 4);
        const qreal radius = (i % 4 < 2) ? 7.3 : 5.0;
        const QPointF point = centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
        if (i == 0)
            wheel.moveTo(point);
        else
            wheel.lineTo(point);
    }
    wheel.closeSubpath();
    wheel.addEllipse(centre, 2.2, 2.2);
    wheel.setFillRule(Qt::OddEvenFill);
    p.setPen(outline(Palette::black, 0.8));
    p.setBrush(Palette::gray);
    p.drawPath(wheel);
    p.setPen(outline(Palette::silver, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 3.6, 3.6);
}

void paintExit(QPainter& p)
{
    p.fillRect(QRectF(0, 4, 16, 9), Palette::maroon);
    p.fillRect(QRectF(1, 5, 14, 7), Palette::red);
    // The letters E, X, I, T as cells of a 3 by 5 font, so they read even at 16 pixels.
    fillCells(p, Palette::white,
        {
            // E
            {2, 6, 1, 5},
            {3, 6, 2, 1},
            {3, 8, 1, 1},
            {3, 10, 2, 1},
            // X
            {6, 6, 1, 2},
            {8, 6, 1, 2},
            {7, 8, 1, 1},
            {6, 9, 1, 2},
            {8, 9, 1, 2},
            // I
            {10, 6, 1, 5},
            // T
            {12, 6, 3, 1},
            {13, 7, 1, 4},
        });
}

void paintInfo(QPainter& p)
{
    p.setPen(outline(Palette::navy));
    p.setBrush(Palette::blue);
    p.drawEllipse(QPointF(8, 8), 7.5 - 0.5, 7.5 - 0.5);
    fillCells(p, Palette::white,
        {
            {7, 3, 2, 2}, // the dot
            {6, 6, 3, 1},
            {7, 7, 2, 5},
            {6, 12, 4, 1},
        });
}

void paintProgram(QPainter& p)
{
    // The typist, seen from the front behind the keyboard.
    p.setPen(outline(Palette::black));
    p.setBrush(Palette::blue);
    const QPolygonF body{
        {9.5, 23}, {10.5, 15.5}, {13.5, 13.5}, {18.5, 13.5}, {21.5, 15.5}, {22.5, 23}};
    p.drawPolygon(body);
    p.setBrush(Palette::yellow);
    p.drawEllipse(QPointF(16, 8), 4.5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::maroon);
    QPainterPath hair;
    hair.moveTo(11.5, 8);
    hair.cubicTo(11.5, 1.5, 20.5, 1.5, 20.5, 8);
    hair.cubicTo(19, 5.5, 13, 5.5, 11.5, 8);
    p.drawPath(hair);
    p.setBrush(Palette::black);
    p.drawEllipse(QPointF(14.3, 8.6), 0.6, 0.7);
    p.drawEllipse(QPointF(17.7, 8.6), 0.6, 0.7);

    // The arms reach down to the keys.
    p.setPen(outline(Palette::navy, 2.2));
    p.drawLine(QPointF(11.5, 16), QPointF(8.5, 23));
    p.drawLine(QPointF(20.5, 16), QPointF(23.5, 23));

    // The keyboard: a silver slab with two rows of keys and the space bar.
    QPen slabPen = outline(Palette::black);
    slabPen.setJoinStyle(Qt::RoundJoin); // a mitred sharp corner would reach out of the picture
    p.setPen(slabPen);
    p.setBrush(Palette::silver);
    p.drawPolygon(QPolygonF{{5.5, 22.5}, {26.5, 22.5}, {29.5, 29.5}, {2.5, 29.5}});
    for (int row = 0; row < 2; ++row) {
        const qreal top = 24 + row * 2;
        const qreal left = 6 - row * 1.0;
        const int keys = 10 + row;
        for (int key = 0; key < keys; ++key)
            p.fillRect(QRectF(left + key * 2, top, 1.2, 1.2), Palette::gray);
    }
    p.fillRect(QRectF(9, 28, 14, 1), Palette::gray);

    // The hands on the keys.
    p.setPen(outline(Palette::black, 0.6));
    p.setBrush(Palette::yellow);
    p.drawEllipse(QPointF(8.5, 23.8), 1.6, 1.2);
    p.drawEllipse(QPointF(23.5, 23.8), 1.6, 1.2);
}

class PictureEngine final : public QIconEngine {
public:
    // `sizes` are the sizes the icon offers (availableSizes), which is what a window sends its
    // desktop: every one is painted when the native window is made.
    PictureEngine(Picture picture, QList<QSize> sizes)
        : m_picture(picture)
        , m_sizes(std::move(sizes))
    { }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        if (mode == QIcon::Normal || mode == QIcon::Active) {
            painter->save();
            paintPicture(*painter, rect, m_picture);
            painter->restore();
            return;
        }
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap image = scaledPixmap(rect.size(), mode, state, ratio);
        painter->drawPixmap(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // Qt asks for the size in device pixels here, so the picture is painted at the resolution
    // of the screen rather than scaled up from a small bitmap.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal) override
    {
        QPixmap image(size);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            paintPicture(painter, QRectF(QPointF(0, 0), size), m_picture);
        }
        if (mode == QIcon::Disabled && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            return QApplication::style()->generatedIconPixmap(mode, image, &option);
        }
        return image;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return m_sizes; }

    QIconEngine* clone() const override { return new PictureEngine(m_picture, m_sizes); }
    QString key() const override { return QStringLiteral("VetrinkPicture"); }
    bool isNull() override { return false; }

private:
    Picture m_picture;
    QList<QSize> m_sizes;
};

} // namespace

void paintPicture(QPainter& painter, const QRectF& target, Picture picture)
{
    painter.save();
    beginGrid(painter, target, picture == Picture::Program ? 32 : 16);
    switch (picture) {
    case Picture::Sheet:
        paintSheet(painter);
        break;
    case Picture::Clock:
        paintClock(painter);
        break;
    case Picture::Gear:
        paintGear(painter);
        break;
    case Picture::Exit:
        paintExit(painter);
        break;
    case Picture::Info:
        paintInfo(painter);
        break;
    case Picture::Program:
        paintProgram(painter);
        break;
    }
    painter.restore();
}

QIcon pictureIcon(Picture picture)
{
    if (picture == Picture::Program)
        return QIcon(new PictureEngine(picture, {{16, 16}, {32, 32}, {48, 48}, {256, 256}}));
    return QIcon(new PictureEngine(picture, {{16, 16}}));
}

QIcon programWindowIcon()
{
    return QIcon(new PictureEngine(Picture::Program, {{16, 16}, {32, 32}}));
}
