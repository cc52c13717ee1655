// Writes the program's icon for the desktop's icon theme, from the same painting code the program
// draws its icon with, so the installed icons never drift from the program's own.
// Usage: make_icons <theme folder> <icon name>
// writes <theme folder>/<size>x<size>/apps/<icon name>.png for each size a desktop asks for, and
// <theme folder>/scalable/apps/<icon name>.svg: the same painting recorded as vector paths.

#include "widgets/Pictures.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QSvgGenerator>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons <theme folder> <icon name>\n");
        return 2;
    }
    const QString theme = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "Cannot create %s\n", qPrintable(folder));
            return 1;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            paintPicture(painter, QRectF(0, 0, size, size), Picture::Program);
        }
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        if (!image.save(path)) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    // The scalable icon is drawn on the 256-pixel square, the largest of the sizes above.
    const QString folder = QStringLiteral("%1/scalable/apps").arg(theme);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "Cannot create %s\n", qPrintable(folder));
        return 1;
    }
    const QString path = QDir(folder).filePath(name + QStringLiteral(".svg"));
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(name);
    QPainter painter;
    if (!painter.begin(&svg)) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        return 1;
    }
    // No text is drawn, but the generator writes the painter's font into every group: a valid
    // size there keeps SVG readers from warning about the size of a font with no application.
    QFont font = painter.font();
    font.setPointSize(12);
    painter.setFont(font);
    paintPicture(painter, QRectF(0, 0, 256, 256), Picture::Program);
    return painter.end() ? 0 : 1;
}
