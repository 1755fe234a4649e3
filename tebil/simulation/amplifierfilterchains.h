#pragma once

#include "tebik/dsp/audiosystem/audiosystem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QObject;

namespace Tebik {
class AmplifierCharacteristic;
class DPreset;
class GainDelayPhaseFilter;
class SerialFilter;
class TIAddr;
class TreeItem;
} // namespace Tebik

namespace Tebil {

class AmplifierObject;
class Amplifier2Object;
class BeamLoudspeakerSystemObject;
class ChannelFilterStack;
class SpeakerLibPresetFinder;
class SpeakerLibrary;
class VirtualMatrixObject;

//! The DSP of one scenario device and the preset it was built from (none for the virtual matrix and beam systems).
struct AmpDsp
{
    Tebik::AudioSystem::DSP dsp;
    std::shared_ptr<Tebik::DPreset> preset;
};

//! DSPs of scenario devices, keyed by the device object.
using AmpDspTable = QHash<const QObject *, AmpDsp>;

/*!
 * The last filter of one virtual-matrix output chain: a linear gain the
 * input-level normalisation sets once a build knows its levels. Filters stay
 * immutable; setting a gain puts a new stage into the chain's slot, so every
 * audio system that shares the chain sees it.
 */
class VirtualMatrixGainStage
{
public:
    VirtualMatrixGainStage(std::shared_ptr<Tebik::SerialFilter> chain, std::size_t slot);

    double gain() const;
    void setGain(double gain);
    const Tebik::GainDelayPhaseFilter &filter() const;

private:
    std::shared_ptr<Tebik::SerialFilter> mChain;
    std::size_t mSlot = 0;
};

//! The virtual matrix as a DSP: outputs 0..n-1 the analog paths, n..2n-1 the digital paths of its n channels.
struct VirtualMatrixDsp
{
    Tebik::AudioSystem::DSP dsp;
    std::vector<VirtualMatrixGainStage> analogGain;
    std::vector<VirtualMatrixGainStage> digitalGain;
};

//! What the DSP of a first-generation amplifier needs to know of the amplifier besides its preset.
struct AmplifierDspSource
{
    const Tebik::AmplifierCharacteristic *model = nullptr;
    //! The amplifier's user input selection (1, 2 or 3).
    int userInput = 1;
    QString name;
    //! The input class of each DSP input (InputClass values); missing entries count as not digital.
    QList<int> inputClasses;
};

/*!
 * The response of one channel item: with processing its EQs (unless
 * "bypass-eq"), crossover filters and FIR; always its delay (unless
 * "bypass-delay"; "delay192" wins when set), gain and polarity.
 */
std::shared_ptr<ChannelFilterStack> channelStackFromItem(const Tebik::TreeItem *item, double fs, bool withProcessing);

/*!
 * channelStackFromItem for the channel at address, with the amplifier's
 * levels for outputs that carry "maxv", the input gain stage of an input and
 * its mute. Throws the preset tree's errors for missing or out-of-range items.
 */
std::shared_ptr<ChannelFilterStack> channelStackAt(const Tebik::DPreset &preset, const Tebik::TIAddr &address,
                                                   bool withProcessing, int userInput);

/*!
 * The band peak limiters of an output as level limits: the limiter's active
 * flag in the entry's id, its threshold as a squared peak voltage capped by
 * the output's "maxw", its side-chain EQ as the weighting. Reads "impedance"
 * first, so an output without it throws even without limiters.
 */
std::vector<Tebik::AudioSystem::LimitEntry> bandPeakLimiters(const Tebik::DPreset &preset,
                                                             const Tebik::TIAddr &output);

Tebik::AudioSystem::DSP amplifierDsp(const AmplifierDspSource &source, const Tebik::DPreset &preset,
                                     bool withInputDsp);
//! The same with the model, user input, name and input classes of the amplifier.
Tebik::AudioSystem::DSP amplifierDsp(AmplifierObject *amplifier, const Tebik::DPreset &preset, bool withInputDsp);

//! A second-generation amplifier: each output runs the speaker preset its input refers to.
Tebik::AudioSystem::DSP amplifier2Dsp(const Tebik::DPreset &preset, const SpeakerLibPresetFinder &finder,
                                      bool withInputDsp);

//! Speaker output s of a speaker preset driven through output e of a second-generation amplifier preset.
std::shared_ptr<ChannelFilterStack> speakerChannelStack(const Tebik::DPreset &speakerPreset,
                                                        const Tebik::TIAddr &speakerOutput,
                                                        const Tebik::DPreset &amplifierPreset,
                                                        const Tebik::TIAddr &amplifierOutput);

//! The built-in DSP of a beam-steered system: one input feeding every output channel.
Tebik::AudioSystem::DSP beamSystemDsp(BeamLoudspeakerSystemObject *system, bool withInputDsp);
//! The same from the system's preset, with the delay correction of each channel.
Tebik::AudioSystem::DSP beamSystemDsp(const Tebik::DPreset &preset, const std::vector<double> &channelDelayOffsets,
                                      bool withInputDsp);

//! Throws std::invalid_argument when the virtual matrix has no preset.
VirtualMatrixDsp virtualMatrixDsp(VirtualMatrixObject *matrix);
VirtualMatrixDsp virtualMatrixDsp(const Tebik::DPreset &preset);

/*!
 * DSPs of the amplifiers, in list order. An amplifier without a preset ("No
 * preset for amp") or whose DSP definition the library lacks is left out with a warning.
 */
AmpDspTable amplifierDsps(const QList<AmplifierObject *> &amplifiers, bool withInputDsp);
AmpDspTable amplifier2Dsps(const QList<Amplifier2Object *> &amplifiers, const SpeakerLibrary *library,
                           bool withInputDsp);

} // namespace Tebil
