#pragma once

#include "tebil/speakerdefs/components/speakerlimiter.h"

#include <QString>

#include <memory>
#include <vector>

namespace Tebik {
class DeviceConfigRepo;
class DPreset;
class TIAddr;
class TreeItem;
} // namespace Tebik

/*!
 * Bringing the channel filter stacks and limiter definitions of speaker
 * definitions into device presets. Everything runs in the caller's thread on
 * stacks and presets the caller holds; input stacks are only read. Preset
 * tree errors (a missing child, a count outside the description's range)
 * reach the caller.
 */
namespace Tebil {

class ChannelFilterStack;
class SpeakerLibrary;
struct DspDefinition;

using ConstStackList = std::vector<std::shared_ptr<const ChannelFilterStack>>;
using StackList = std::vector<std::shared_ptr<ChannelFilterStack>>;

//! One new stack per element, sharing its filters but owning its gain stage.
StackList copyChannelStacks(const ConstStackList &stacks);

/*!
 * Copies of the stacks, each with one 512-tap FIR that carries the source's
 * FIR, gain, polarity and the fraction of a sample of its delay, because a
 * device output cannot hold them apart. The copy keeps the whole samples of
 * the delay, gain 0 dB and no inversion; its response is the source's delayed
 * by 256 samples, up to the FIR's window.
 */
StackList designFirFromResponse(const ConstStackList &stacks);

//! Logs what a device output cannot run: no FIR, a gain, an inversion, a sub-sample delay.
void checkOutputStack(const ChannelFilterStack &stack);

/*!
 * Writes the stack into a preset output item: FIR taps, crossovers (as
 * "filter" items where the output has them, else as "eq" sections), EQs,
 * "delay" in samples, "extgain" and "maxv".
 */
void writeStackToOutput(const ChannelFilterStack &stack, Tebik::TreeItem *output);

/*!
 * Writes a limiter definition into the output's existing limiter items; bands
 * beyond them are dropped with a warning, items beyond the bands are made
 * inactive.
 */
void writeLimitersToOutput(const SpeakerLimiter &limiter, Tebik::TreeItem *output);
void writeRmsLimiter(const SpeakerLimiter::RmsBand &band, Tebik::TreeItem *item);

//! Hardware inputs, hardware outputs and a neutral input FIR of a fresh beam preset.
void prepareBeamPreset(Tebik::DPreset *preset);

//! Stores a 1024-tap unit impulse at the address.
void writeFirToPreset(Tebik::DPreset *preset, const Tebik::TIAddr &address);

/*!
 * Test-applies a component's DSP definition with a filter set to a fresh
 * preset of the configuration type and discards the preset: it proves that
 * every filter reference resolves and that the preset tree accepts what the
 * definition writes. An unresolved reference throws Tebik::ConfigurationError
 * ("filter"); preset tree errors are passed on.
 */
void checkFiltersetOnPreset(const DspDefinition &dsp, const Tebik::DeviceConfigRepo &repository,
                            const SpeakerLibrary *library, const QString &filtersetId, int configTypeId);

//! The name the speaker library's verification uses for checkFiltersetOnPreset.
inline void buildComponentDspPreset(const DspDefinition &dsp, const Tebik::DeviceConfigRepo &repository,
                                    const SpeakerLibrary *library, const QString &filtersetId, int configTypeId)
{
    checkFiltersetOnPreset(dsp, repository, library, filtersetId, configTypeId);
}

} // namespace Tebil
