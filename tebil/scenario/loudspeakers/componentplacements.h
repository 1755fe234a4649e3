#pragma once

#include "tebil/speakerdefs/archive/componentheader.h"
#include "tebil/speakerdefs/components/speakercomponentinfo.h"

#include "tebik/dsp/geometry/placement.h"
#include "tebik/dsp/geometry/point3d.h"

#include <QList>
#include <QVector3D>

#include <array>
#include <vector>

namespace Tebil::Dad {

class SpeakerSystemData;

/*!
 * Components that hang from (or stand on) one frame, top down: each one is
 * turned by its angle against the one above and joined at their pivots.
 */
struct ArrayChain
{
    struct Entry
    {
        SpeakerComponentInfo info;
        //! Degrees.
        double angle = 0.0;
    };

    ComponentHeader frameHeader;
    bool stacked = false;
    std::vector<Entry> entries;

    /*!
     * Top angle, in degrees, at which the chain hangs balanced from the
     * frame's pin point: its centre of gravity straight below the pin point.
     * Throws std::out_of_range for an empty chain or a pin point the frame lacks.
     */
    double balancedTopAngle(int pinPointIndex) const;
};

//! A setup element with its position and direction (degrees) worked out.
struct EvaluatedElement
{
    std::array<double, 3> position{};
    std::array<double, 3> direction{};
    SpeakerComponentInfo info;
};

/*!
 * One placement per component of the system, in the system's own
 * coordinates (its position and aim are applied by the speaker model).
 * Empty when a setup cannot be evaluated: callers must not index it then.
 */
QList<Tebik::Placement> elementPlacements(const SpeakerSystemData &systemData);

//! The components below the frame (with the frame when includeFrame), or the extra components of a setup.
ArrayChain arrayChain(const SpeakerSystemData &systemData, bool includeFrame);

//! Places the chain from origin on; origin ends at the last pivot reached.
QList<Tebik::Placement> chainPlacements(const ArrayChain &chain, double startAngle, Tebik::Point3d &origin);

//! Weighted mean of the entries' centres of gravity from start on; (0, 0, 0) when the chain is shorter.
QVector3D centreOfGravity(const ArrayChain &chain, const QList<Tebik::Placement> &placements, int start);

//! Placements of a system built from a setup, with the extra components of an open setup below it.
QList<Tebik::Placement> setupPlacements(const SpeakerSystemData &systemData);

//! The setup elements turned by o (radians, the negated tilt of component 0).
QList<Tebik::Placement> setupElementPlacements(const std::vector<EvaluatedElement> &elements, double o,
                                               bool isFlipped);

//! Mean reference point of the system's loudspeaker components other than subwoofers; (0, 0, 0) for none.
Tebik::Point3d acousticReferencePoint(const SpeakerSystemData &systemData);

} // namespace Tebil::Dad
