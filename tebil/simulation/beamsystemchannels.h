#pragma once

#include <vector>

namespace Tebil {

class BeamLoudspeakerSystemObject;
class LoudspeakerSystemObject;

/*!
 * Whether the system's DSP channels begin at its bottom component: a system
 * that hangs (is not stacked) and whose description routes flown arrays from
 * the bottom.
 */
bool isRoutedFromBottom(LoudspeakerSystemObject *system);

/*!
 * The delay correction of each DSP channel of a beam system, in channel
 * order: the device type's fixed offset for the channels of the first DSP
 * (the bottom component's first DSP when routed from the bottom), 0 for the
 * others.
 */
std::vector<double> beamChannelDelayOffsets(BeamLoudspeakerSystemObject *system);

} // namespace Tebil
