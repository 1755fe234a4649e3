#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>

#include "tebik/curves/fullcurveid.h"

// The one colour scheme of the Designer's curves, shared by its plots and the
// signal-flow diagram: inputs in warm greys, outputs in hues 60 degrees apart
// (37 for the first output), the kind choosing width and dash pattern.

namespace Tebil {

/*!
 * The pen of a curve: solid brush of its colour, square cap, bevel join.
 * Kinds without a style of their own (PreFir and Crossover) get a thin
 * solid pen in the kind's hue so that a caller never draws nothing.
 */
QPen curvePen(const FullCurveId &id);
//! The translucent fill under IIR, FIR, net-filter and EQ curves; no brush for other kinds.
QBrush curveBrush(const FullCurveId &id);
//! curvePen of the Net curve of output \a channel.
QPen outputNetCurvePen(int channel);
//! The pen of FIR coefficients and windows: the same for every kind.
QPen firCoefficientPen(const FullCurveId &id);

//! Brush of a linear gradient from (0, -halfHeight), colour \a top, to
//! (0, halfHeight), colour \a bottom.
QBrush verticalGradientBrush(const QColor &top, const QColor &bottom, int halfHeight);

} // namespace Tebil
