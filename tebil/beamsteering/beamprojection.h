#pragma once
// The listener areas of a scenario as one beam loudspeaker system sees them,
// turned into the optimiser's sound and silence targets.

#include "tebil/beamsteering/beamtargets.h"
#include "tebil/scenario/beam/beamblob.h"

#include <QLineF>
#include <QList>
#include <QPair>
#include <QVector3D>

#include <optional>
#include <vector>

namespace Tebil {

class BeamsteeringAlgoMom;
class ListenerAreaObject;
class LoudspeakerSystemObject;

//! Sound areas with the level adjustment (dB) of each.
using SoundAreaList = QList<QPair<ListenerAreaObject *, double>>;
using SilenceAreaList = QList<ListenerAreaObject *>;

//! Length of the aim line that the areas are clipped against, far beyond any venue.
constexpr double AimLineLength = 5000.0;

/*!
 * The line projection (beam-steering mode 0): the pieces of the system's aim
 * line inside the sound areas become sound segments whose target falls by
 * the distribution's slope per doubling of distance from the array (0 dB at
 * 5 m, never louder than at 3 m, plus the area's adjustment); the pieces
 * inside the silence areas and the virtual silence areas asked for become
 * silence segments. Hands both to the driver and returns the virtual
 * segments, wall, floor and ceiling in that order as asked for. A null
 * system leaves the driver without targets.
 */
std::vector<Mom::SilenceSegment> projectListenerAreas(LoudspeakerSystemObject *system,
                                                      const SoundAreaList &soundAreas,
                                                      const SilenceAreaList &silenceAreas,
                                                      const Mom::VirtualAreas &virtualAreas, int distribution,
                                                      BeamsteeringAlgoMom &driver);

/*!
 * The area projection (beam-steering mode 1): the areas' mapping points at
 * the spacing (m) become sound samples, each with its target level from its
 * distance to the array, and silence samples. A spacing that is not a
 * positive number samples nothing.
 */
void projectListenerAreasPlanar(LoudspeakerSystemObject *system, const SoundAreaList &soundAreas,
                                const SilenceAreaList &silenceAreas, int distribution, BeamsteeringAlgoMom &driver,
                                double spacing);

/*!
 * The projection of the beam-steering mode with the blob's virtual areas,
 * distribution and spacing: the number of virtual silence segments it added
 * (always 0 in mode 1); none for a mode that has no projection, which leaves
 * the driver as it was.
 */
std::optional<int> projectListenerAreasOfMode(int mode, LoudspeakerSystemObject *system,
                                              const SoundAreaList &soundAreas, const SilenceAreaList &silenceAreas,
                                              const Mom::BeamBlob &blob, BeamsteeringAlgoMom &driver);

/*!
 * The (lowest, highest) target level of each sound area along the aim line,
 * relative to the highest of all areas. An area the aim line misses gives
 * the lowest double twice. Empty for a null system.
 */
QList<QPair<double, double>> targetLevelRanges(LoudspeakerSystemObject *system, const SoundAreaList &soundAreas,
                                               int distribution);

//! What the line projection reads of a system: its plan position, aim, acoustic centre and top.
struct BeamGeometry
{
    QVector3D position;
    //! From the plan position along the horizontal aim.
    QLineF aim;
    //! The acoustic centre in the scenario frame.
    QVector3D centre;
    double arrayEndHeight = 0.0;

    static BeamGeometry of(LoudspeakerSystemObject &system);
};

//! The sound segments of one area along the aim.
std::vector<Mom::SoundSegment> soundSegments(const BeamGeometry &geometry, ListenerAreaObject *area, double adjust,
                                             int distribution);
/*!
 * The virtual silence segments around the sound segments: a wall 2 m
 * beyond the farthest sound point, the floor from below the system to the
 * nearest sound point, and a ceiling 2 m above the highest of array, sound
 * and floor; each only when its flag is set, in that order.
 */
std::vector<Mom::SilenceSegment> virtualSilenceSegments(const BeamGeometry &geometry,
                                                        const std::vector<Mom::SoundSegment> &sound,
                                                        const Mom::VirtualAreas &virtualAreas);

} // namespace Tebil
