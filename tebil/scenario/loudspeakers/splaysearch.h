#pragma once

#include "tebil/scenario/loudspeakers/componentplacements.h"

#include <QtGlobal>

#include <vector>

namespace Tebil::Dad {

class SpeakerSystemData;

/*!
 * The angles the automatic splay search tries, per searched angle in
 * component order: the top angle first unless it is balanced from a pin
 * point, then one list per joint (its allowed angles, or the current angle
 * when the rigging leaves no choice).
 */
struct SplayCandidates
{
    std::vector<std::vector<double>> candidates;
    bool balanceTop = false;
    ArrayChain chain;

    /*!
     * One angle per component for an option of SpeakerSystemData::splayOptions.
     * With balanceTop the top angle is the one that balances the chain from
     * the pin point in byte 0, and the chain keeps the option's angles.
     * Throws std::out_of_range for a dimension beyond the eight an option holds.
     */
    std::vector<double> optionAngles(quint64 option);
};

SplayCandidates splayCandidates(const SpeakerSystemData &systemData);

} // namespace Tebil::Dad
