// Writes the program's icon as PNG files for the desktop (resources/icons/vetrink-<size>.png),
// from the same painting code the program draws its icon with, so the files never drift from it.
// Usage: make_icons [output directory]

#include "platform/Pictures.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    const QString directory
        = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VETRINK_ICONS_DIR);
    if (!QDir().mkpath(directory)) {
        std::fprintf(stderr, "Cannot create %s\n", qPrintable(directory));
        return 1;
    }
    for (const int size : {16, 32, 48, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            paintPicture(painter, QRectF(0, 0, size, size), Picture::Program);
        }
        const QString path = QDir(directory).filePath(QStringLiteral("vetrink-%1.png").arg(size));
        if (!image.save(path)) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    }
    return 0;
}
