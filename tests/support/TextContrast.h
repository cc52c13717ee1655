// Measuring from a picture how well a text stands out from what is behind it.

#pragma once

#include "widgets/Colours.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QRect>

#include <algorithm>

// The most common colour of `rect` in `image`: the ground a text in it stands on.
inline QRgb groundOf(const QImage& image, const QRect& rect)
{
    QMap<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y) & 0xFFFFFF];
    }
    return std::max_element(counts.keyValueBegin(), counts.keyValueEnd(),
        [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// The contrast of the pixel of `rect` that stands out most from its ground: the full ink of the
// text in it, wherever a stroke covers a whole pixel.
inline double strongestContrast(const QImage& image, const QRect& rect)
{
    const QColor ground(groundOf(image, rect));
    double strongest = 1;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            strongest = std::max(strongest, contrastRatio(QColor(image.pixel(x, y)), ground));
    }
    return strongest;
}
