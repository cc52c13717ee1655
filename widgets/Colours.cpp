// Text colours that read on what is behind them (see Colours.h).

#include "widgets/Colours.h"

#include <algorithm>
#include <cmath>

namespace {

double linear(int channel)
{
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor textColourOn(const QColor& ground)
{
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    return contrastRatio(black, ground) >= contrastRatio(white, ground) ? black : white;
}

QColor readableOn(const QColor& ink, const QColor& ground)
{
    if (contrastRatio(ink, ground) >= kLeastTextContrast)
        return ink;
    // Towards white on a dark ground, towards black on a light one, a step of lightness at a time.
    const bool lighter = textColourOn(ground) != QColor(0, 0, 0);
    const QColor hsl = ink.toHsl();
    const int hue = hsl.hslHue();
    const int saturation = hsl.hslSaturation();
    int lightness = hsl.lightness();
    QColor toned = ink;
    while (contrastRatio(toned, ground) < kToneTextContrast && lightness != (lighter ? 255 : 0)) {
        lightness += lighter ? 1 : -1;
        toned = QColor::fromHsl(hue, saturation, lightness).toRgb();
    }
    return toned;
}
