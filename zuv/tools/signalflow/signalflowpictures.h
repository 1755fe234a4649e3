#pragma once

// The colours of the signal-flow diagrams and the small pictures their boxes
// show: response thumbnails and mode badges, each 65 x 30.

#include <QBrush>
#include <QColor>
#include <QList>
#include <QPen>
#include <QPicture>
#include <QPixmap>
#include <QRect>

class QPainter;

namespace Tebik {
class CrossoverTarget;
struct SampledResponse;
} // namespace Tebik

namespace SignalFlow {

namespace colours {
QBrush sceneBackground();
QBrush idleFill();
QBrush hoverFill();
QBrush activeFill();
QBrush disabledFill();
QColor idleOutline();
QColor hoverOutline();
QColor activeOutline();
QColor ink();
} // namespace colours

//! The bounding rectangle of every badge.
constexpr QRect badgeRect() { return QRect(0, 0, 65, 30); }

//! The response's magnitude as a framed thumbnail.
QPicture curvePicture(const Tebik::SampledResponse &curve);
//! 0 "Simple", 1 "2 Band", 2 "Custom", 3 "Off"; other modes give an empty badge.
QPicture limiterModePicture(int mode);
/*!
 * 0 an "Off" badge; 1, 2 and 5 "FIR", 3 "IIR", 4 both (no label), each with
 * the response (see crossoverCurveArea()); other kinds give an empty badge.
 */
QPicture crossoverPicture(int kind, const Tebik::SampledResponse &curve);
//! Where a crossover badge with that label draws its response: above the label, so the two never cross.
QRect crossoverCurveArea(const QString &label);
//! Where a badge's label is drawn inside rect (its glyphs' extent).
QRect badgeLabelArea(const QRect &rect, const QString &label);
//! A picture that draws the pixmap at its origin.
QPicture pixmapPicture(const QPixmap &pixmap);
/*!
 * Draws the magnitude in dB over 20 Hz to 20 kHz (logarithmic) and -20 to
 * +20 dB into rect. What falls outside those ranges is clipped away, with 3
 * pixels kept free on every side.
 */
void paintResponse(QPainter *painter, const Tebik::SampledResponse &curve, const QRect &rect, const QPen &pen);

/*!
 * The magnitude of each target at the frequencies of the Designer's plots,
 * 1000 points from 20 Hz to 20 kHz spaced logarithmically; one list per
 * target, in order.
 */
QList<QList<double>> crossoverTargetMagnitudes(const QList<const Tebik::CrossoverTarget *> &targets);

} // namespace SignalFlow
