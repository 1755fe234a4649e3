#pragma once

// Which preset changes of a live-synchronised device can be streamed, and the
// live commands a change produces.

#include "tebik/preset/tree/changetype.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/protocol/v2/livecmdgroup.h"

#include <QList>

namespace Tebik {
class DeviceData;
class DPreset;
} // namespace Tebik

namespace Tebil {

struct LiveCommandList
{
    QList<Tebik::LiveCmd> commands;
    //! More than one command, or a text value: sent as one group.
    bool grouped = false;
};

//! Whether the device takes a change of the value at address as a live command.
bool canStreamValueChange(const Tebik::TIAddr &address, const Tebik::DeviceData &data);
//! Whether the device takes an added or removed EQ band under parent as live commands.
bool canStreamStructureChange(const Tebik::TIAddr &parent, Tebik::ChangeType changeType,
                              const Tebik::TIAddr &relAddr, const Tebik::DeviceData &data);
//! The command for the value and, for user presets of HMX devices, the commands it implies.
LiveCommandList liveCommandsForValue(const Tebik::TIAddr &address, const Tebik::DPreset &preset, bool continued);
//! An added band goes out parameter by parameter, a removed one as switched off.
QList<Tebik::LiveCmd> liveCommandsForEqStructureChange(const Tebik::TIAddr &parent, Tebik::ChangeType changeType,
                                                       const Tebik::TIAddr &relAddr, const Tebik::DPreset &preset);
/*!
 * A crossover filter travels as the EQ bands it occupies; a post-FIR delay
 * as the output's total delay, put first.
 */
void appendDerivedLiveCommands(const Tebik::TIAddr &address, const Tebik::DPreset &preset,
                               QList<Tebik::LiveCmd> &commands);

/*!
 * The EQ band positions under a user preset filter's channel that the
 * filter's sections occupy on the device: after the channel's own bands, the
 * base preset's special filters take (max-order + 1) / 2 bands each, in
 * order. Empty without a base preset or beyond its special filters.
 */
QList<int> xoverEqSlots(const Tebik::DPreset &preset, const Tebik::TIAddr &filter);

} // namespace Tebil
