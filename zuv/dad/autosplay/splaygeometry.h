#pragma once
// The geometric side of automatic splay, in the vertical plane of a system's
// aim: a plane point is (d, h), d the horizontal distance from the system's
// position and h the height relative to it. Angles are those of QLineF
// (the second coordinate grows downwards there), folded to (-180, 180], so a
// positive angle points below the horizontal.

#include "tebil/speakerdefs/rigging/riggingsummary.h"

#include <QLineF>
#include <QList>
#include <QPointF>

#include <array>
#include <vector>

namespace Tebil {
class ListenerAreaObject;
class LoudspeakerSystemObject;
} // namespace Tebil

namespace Zuv {
namespace Dad {

struct AutoSplayParams;

//! Folds a QLineF angle from [0, 360) to (-180, 180].
double foldSplayAngle(double angle);

//! Whether the component list runs upwards from the base (first cabinet aims nearest, angles negated).
bool stacksUpwards(Tebil::LoudspeakerSystemObject *system);

//! Whether the component carries a loudspeaker (frames and accessories do not).
bool isAcousticComponent(Tebil::LoudspeakerSystemObject *system, int index);

//! The component's element relative to the system position, as the system stands; the origin when unknown.
QPointF elementPlanePosition(Tebil::LoudspeakerSystemObject *system, int index);

/*!
 * The stretch of the area on the system's aim, from the first to the second
 * crossing of the outline in outline order; with fewer crossings from the
 * point below the system to the one crossing, or to (0, 0).
 */
QLineF areaProfileOnDirectionLine(Tebil::ListenerAreaObject *area, Tebil::LoudspeakerSystemObject *system);

//! From the audience point seen highest to the one seen lowest; a null line without areas.
QLineF audienceLine(Tebil::LoudspeakerSystemObject *system, const QList<Tebil::ListenerAreaObject *> &areas);

int acousticComponentCount(Tebil::LoudspeakerSystemObject *system);

/*!
 * The system's rigging summary with every cabinet aimed at its share of the
 * audience line and the manual pin point cleared. In reference mode the
 * first component of a stacked system is aimed too, for the rating's
 * reference splay.
 */
Tebil::RiggingSummary simpleHeuristicAutoSplay(Tebil::LoudspeakerSystemObject *system,
                                               const QList<Tebil::ListenerAreaObject *> &areas, bool referenceMode);

//! Tilt candidates in degrees by the parameters' theta selection; empty for pin points.
QList<double> thetaOptions(Tebil::LoudspeakerSystemObject *system, const QList<Tebil::ListenerAreaObject *> &areas,
                           const AutoSplayParams &params);
//! The tilt range of the parameters placed around the tilt that aims the first cabinet at the audience.
QList<double> thetaOptionsRelativeToAudience(Tebil::LoudspeakerSystemObject *system,
                                             const QList<Tebil::ListenerAreaObject *> &areas,
                                             const AutoSplayParams &params);

//! c0 .. c6 of the fitted angle guess, chosen by the component that identifies the product.
std::array<double, 7> angleGuessCoefficients(Tebil::LoudspeakerSystemObject *system);
//! One absolute aiming angle in degrees per cabinet, in cabinet order.
std::vector<double> guessAngles(Tebil::LoudspeakerSystemObject *system,
                                const QList<Tebil::ListenerAreaObject *> &areas);
/*!
 * The squared distance of the candidate's absolute cabinet angles (running
 * sums of the component values) from the guess; the cabinets are the last
 * components.
 */
double geometricScore(const std::vector<double> &componentValues, const std::vector<double> &guess,
                      int componentCount, int cabinetCount);

} // namespace Dad
} // namespace Zuv
