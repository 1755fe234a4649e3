#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>

#include "tebik/curves/fullcurveid.h"

// Drawing helpers of the Designer's curves. Only the Net curve pen is defined
// here so far; the full colour scheme of every curve kind belongs with the
// Designer's plots and fills in curvePen without changing its interface.

namespace Tebil {

//! The pen of a curve: solid brush of its colour, square cap, bevel join.
QPen curvePen(const FullCurveId &id);

//! Brush of a linear gradient from (0, -halfHeight), colour \a top, to
//! (0, halfHeight), colour \a bottom.
QBrush verticalGradientBrush(const QColor &top, const QColor &bottom, int halfHeight);

} // namespace Tebil
