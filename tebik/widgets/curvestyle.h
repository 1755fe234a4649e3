#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>

// Drawing helpers of the Designer's curves. Only the Net curve pen is defined
// here so far; the full colour scheme of every curve kind belongs with the
// Designer's plots and fills in curvePen without changing its interface.

namespace Tebil {

//! A curve of a developer preset: kind (4 = Net), side (0 input, 1 output)
//! and the input or output index.
struct FullCurveId
{
    int kind = 0;
    int side = 0;
    int channel = 0;
};

//! The pen of a curve: solid brush of its colour, square cap, bevel join.
QPen curvePen(const FullCurveId &id);

//! Brush of a linear gradient from (0, -halfHeight), colour \a top, to
//! (0, halfHeight), colour \a bottom.
QBrush verticalGradientBrush(const QColor &top, const QColor &bottom, int halfHeight);

} // namespace Tebil
