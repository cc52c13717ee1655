#include "platform/Fonts.h"

#include <QString>
#include <QStringList>

#include <cstring>

QFont windowsFont(const char* family, int pixels)
{
    const bool fixedPitch = std::strcmp(family, "Courier New") == 0;
    QFont font;
    font.setFamilies({QString::fromLatin1(family),
        fixedPitch ? QStringLiteral("Liberation Mono") : QStringLiteral("Liberation Sans")});
    font.setPixelSize(pixels);
    return font;
}
