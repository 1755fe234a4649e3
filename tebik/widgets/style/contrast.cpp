/*
 * Computes luminance, contrast and alpha blending from colour channels in the range 0 to 1.
 */
#include "tebik/widgets/style/contrast.h"

#include <algorithm>
#include <cmath>

namespace Tebik {

double relativeLuminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        // Undoes the sRGB encoding before weighting: a channel of 0.5 becomes about 0.214.
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Argument order does not matter; black and white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor composedOver(const QColor &top, const QColor &below)
{
    const double alpha = top.alphaF();
    const auto mix = [alpha](double a, double b) { return alpha * a + (1 - alpha) * b; };
    // The result is opaque; white at alpha 0.25 over black gives 0.25 per channel.
    return QColor::fromRgbF(mix(top.redF(), below.redF()), mix(top.greenF(), below.greenF()),
                            mix(top.blueF(), below.blueF()));
}

} // namespace Tebik
