#pragma once

#include "tebik/binpreset/infolists/xoverpresetinfoprovider.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QString>
#include <QStringList>

namespace Tebik {
class TreeItem;
}

/*!
 * The router of DA global and channel presets: inputs (channels) feed outputs
 * through each output's "input-ref" (255 = not routed). A channel address is
 * the address of an input item; its last index is the input index.
 *
 * Addresses that do not resolve throw ChildNotFoundError from the tree access.
 */
namespace Tebil {

int inputCount(const Tebik::DPreset &preset);
int routedOutputCount(const Tebik::DPreset &preset, const Tebik::TIAddr &channel);
//! Whether at least n outputs are unrouted or routed from the channel.
bool hasEnoughFreeOutputs(const Tebik::DPreset &preset, const Tebik::TIAddr &channel, int n);
//! /device/input[r] for the output's "input-ref" r; empty when unrouted.
Tebik::TIAddr outputInputAddr(const Tebik::DPreset &preset, int output);
//! /context/amp-ref[a]/amp-channel[c] of the output.
Tebik::TIAddr contextAmpChannelAddr(const Tebik::DPreset &preset, int output);
QList<int> makeIntRange(int first, int end);
//! The indices 0..n-1 missing from values, ascending.
QList<int> unreferencedIndices(const QList<int> &values, int n);
QList<Tebik::TIAddr> unreferencedInputAddresses(const Tebik::DPreset &preset);

//! Per input, the outputs it feeds, ascending; empty without preset.
QList<QList<int>> routedOutputsPerInput(const Tebik::DPreset *preset);
//! "1/2" for outputs 0 and 1.
QString joinOneBased(const QList<int> &list);
QStringList routedOutputsTexts(const Tebik::DPreset *preset);
QString routedOutputsText(const Tebik::DPreset &preset, const Tebik::TIAddr &channel);

//! One input per output, ordered by first use; returns the old index of every new input.
QList<int> alignInputsToOutputs(Tebik::DPreset &preset);
//! Removes the inputs no output references except kept; returns kept renumbered.
Tebik::TIAddr removeUnreferencedInputs(Tebik::DPreset &preset, const Tebik::TIAddr &kept);
//! Replaces the channel's input by a default one and unroutes its outputs.
void resetChannel(Tebik::DPreset &preset, const Tebik::TIAddr &channel);

//! Candidate output groups, by preference, for a crossover preset with n speaker channels.
QList<QList<int>> outputGroupsForSpeakerChannels(int n);
void routeOutputsToInput(Tebik::DPreset &preset, int input, const QList<int> &outputs, bool mute);
void unrouteOutputs(Tebik::DPreset &preset, const QList<int> &previous, const QList<int> &kept);
//! Routes the best fitting output group to the channel and unroutes its other
//! outputs; false when no group fits. Groups naming missing outputs never fit.
bool assignOutputsForXover(Tebik::DPreset &preset, const Tebik::TIAddr &channel,
                           const Tebik::XoverPresetInfoProvider::Info &info, bool mute);

//! "<label>: <name>", the label being the routed outputs or the channel letter.
QString channelDisplayName(const Tebik::DPreset *preset, const Tebik::TIAddr &channel, bool numbered);
void copyEqBands(const QList<Tebik::TreeItem *> &bands, Tebik::DPreset &preset, const Tebik::TIAddr &address);
void copyEqBandsFrom(const Tebik::DPreset &source, const Tebik::TIAddr &sourceAddress, Tebik::DPreset &preset,
                     const Tebik::TIAddr &address);

namespace Amp2 {

int countUnroutedEntries(const Tebik::DPreset &preset);
//! The device's preset has no outputs at all, which is what a device of no known model is given.
QString noOutputsText();
//! Why no channel can be added, for the buttons that would add one: the preset has no outputs, or every output
//! is in use. Empty while an output is free.
QString noFreeOutputReason(const Tebik::DPreset &preset);
//! speaker-component-channel-id -> output; of equal ids the higher output stays.
QMap<int, Tebik::TIAddr> componentChannelOutputs(const Tebik::DPreset &preset, const Tebik::TIAddr &channel);
//! All routed outputs by speaker-component-channel-id, equal ids in ascending output order.
QMultiMap<int, Tebik::TIAddr> channelOutputMap(const Tebik::DPreset &preset, const Tebik::TIAddr &channel);
//! The inputs no output is routed from, which the amplifier treats as inactive; empty without preset.
QList<Tebik::TIAddr> matchingPresetAddresses(const Tebik::DPreset *preset);
//! The outputs routed from the channel, one-based and joined with "/"; empty without preset.
QString routingSourceName(const Tebik::DPreset *preset, const Tebik::TIAddr &channel);

} // namespace Amp2

} // namespace Tebil
