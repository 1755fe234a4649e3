#pragma once

#include <QColor>

namespace Tebik {

//! The relative luminance of an sRGB colour, 0 for black to 1 for white.
double relativeLuminance(const QColor &colour);

//! How well one colour reads on the other: (L1 + 0.05) / (L2 + 0.05), from 1 to 21 (a text needs 4.5).
double contrastRatio(const QColor &a, const QColor &b);

//! What shows where \a top, with its alpha, lies over the opaque \a below.
QColor composedOver(const QColor &top, const QColor &below);

} // namespace Tebik
