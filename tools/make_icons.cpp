// Writes the program's icon as PNG files for the desktop's icon theme, from the same painting code
// the program draws its icon with, so the installed icons never drift from the program's own.
// Usage: make_icons <theme folder> <icon name>
// writes <theme folder>/<size>x<size>/apps/<icon name>.png for each size a desktop asks for.

#include "widgets/Pictures.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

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
    return 0;
}
