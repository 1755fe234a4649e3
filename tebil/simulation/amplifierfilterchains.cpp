/*
 * Turns device presets from the scenario into DSP objects for the simulation: filters for inputs
 * and outputs, the routing between them and the limits of each output. The channel functions read
 * one preset item into a ChannelFilterStack, the functions for each device kind collect those
 * stacks in channel order, and makeDsp packs them into one DSP. Outputs, routing and limits are
 * parallel lists, so a channel that cannot be resolved gets a muted filter instead of being left
 * out. The two table functions at the end run this for lists of amplifiers and keep each preset
 * beside its DSP.
 */
#include "tebil/simulation/amplifierfilterchains.h"

#include "tebil/simulation/beamsystemchannels.h"

#include "tebil/db/dbmanager.h"
#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/rules/outputstructure.h"
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/devices/amplifierobject.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "tebil/speakerdefs/components/channelfilterstack.h"
#include "tebil/speakerdefs/libraries/speakerlibpresetfinder.h"

#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/bypassfilter.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/dsp/filters/mutefilter.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/protocol/v2/channelinputlevels.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <variant>

namespace Tebil {

namespace {

using DSP = Tebik::AudioSystem::DSP;
using FilterPtr = std::shared_ptr<Tebik::Filter>;
using Limits = std::vector<Tebik::AudioSystem::LimitEntry>;

//! A digital input clips at 1 V, which is this many dBu.
constexpr double kDbuOfOneVolt = 2.218487487657987;
//! ln(10) / 20: dB to a linear factor.
constexpr double kDbToFactor = 0.1151292546497023;
// "delay192" counts samples at this rate, whatever rate the preset itself runs at.
constexpr double kDelay192Rate = 192000.0;
//! Limiter power cap of an output without "maxw".
constexpr double kUnlimitedPower = 1e9;
// Stands in as the input type of a hardware output that runs no preset output, so that the list of
// output types stays as long as the list of outputs.
constexpr int kNoInputs = 16;
// An "input-ref" with this value names no input; speakerChannelStack then keeps the analog clip
// level.
constexpr int kNoInputRef = 255;

const QString kInputtype = QStringLiteral("inputtype");

bool readsNonZero(const Tebik::TreeItem *item, const QString &tag)
{
    // A missing child counts as zero, so presets may leave out optional switches such as "mute" or
    // "bypass-eq".
    const Tebik::TreeItem *child = item->findChild(tag);
    return child && child->value().toBool();
}

bool isActive(const Tebik::TreeItem *item)
{
    // An item without the flag counts as inactive, so an EQ or crossover filter has to be switched
    // on explicitly to be built.
    return item->childFlag(QStringLiteral("active"), false);
}

//! The item's input type; beyond the enumeration throws TreeItemDataOutOfRange.
int inputTypeOf(const Tebik::TreeItem *item)
{
    const int type = enumValueOf(item->childValue(kInputtype));
    // Checked here because callers use the number for table lookups and convert it to E::Inputtype
    // for log messages.
    if (type < 0 || type >= Tebik::inputtypeCount)
        throw Tebik::TreeItemDataOutOfRange(type, kInputtype);
    return type;
}

bool isDigitalType(int userInputType)
{
    return inputClassOfType(userInputType) == InputClass::Digital;
}

//! The /device gain item of an input of user input type t; empty for types without one.
QString inputGainTag(int t)
{
    // The numbers 0 to 2, 16 to 19 and those above 25 match no range below; the empty tag makes
    // channelStackAt add no gain stage for them.
    if ((t >= 3 && t <= 6) || (t >= 20 && t <= 22))
        return QStringLiteral("analog-gain");
    if ((t >= 7 && t <= 9) || (t >= 23 && t <= 25))
        return QStringLiteral("aes-gain");
    if (t >= 10 && t <= 15)
        return QStringLiteral("ultimo-gain");
    return {};
}

Tebik::SamplingMetaData firGrid(double fs)
{
    // 8193 points spaced fs * pi / 8192 apart, starting at 0, end exactly on pi * fs, the angular
    // Nyquist frequency. At 48 kHz the spacing is about 18.4 rad/s, or 2.93 Hz.
    return Tebik::SamplingMetaData(fs, 8193, fs * M_PI / 8192.0, 0.0);
}

FilterPtr muted()
{
    return std::make_shared<Tebik::MuteFilter>(Tebik::standardGrid());
}

DSP makeDsp(std::vector<FilterPtr> inputs, std::vector<FilterPtr> outputs, std::vector<std::vector<std::size_t>> routing,
            std::vector<Limits> limits)
{
    auto internal = std::make_shared<DSP::Internal>();
    internal->inputFilters = std::move(inputs);
    internal->outputFilters = std::move(outputs);
    internal->routing = std::move(routing);
    // Gives every output a limit list, empty where the caller passed none, as virtualMatrixDsp
    // does. The size is read from the stored filters because outputs has already been moved from.
    limits.resize(internal->outputFilters.size());
    internal->outputLimits = std::move(limits);
    return DSP(std::move(internal));
}

std::shared_ptr<Tebik::DPreset> toShared(std::unique_ptr<Tebik::DPreset> preset)
{
    // A null unique_ptr becomes a null shared_ptr, which amplifierDsps relies on for its missing
    // preset test.
    return std::shared_ptr<Tebik::DPreset>(std::move(preset));
}

int deviceInputCount(const Tebik::DPreset &preset)
{
    return preset.item(Tebik::TIAddr{QStringLiteral("device")})->childCount(QStringLiteral("input"));
}

} // namespace

VirtualMatrixGainStage::VirtualMatrixGainStage(std::shared_ptr<Tebik::SerialFilter> chain, std::size_t slot)
    : mChain(std::move(chain))
    , mSlot(slot)
{
}

const Tebik::GainDelayPhaseFilter &VirtualMatrixGainStage::filter() const
{
    // The cast holds because virtualMatrixDsp puts a GainDelayPhaseFilter into this slot and
    // setGain replaces it with the same type. Don't keep the returned reference across a setGain
    // call: the chain lets go of the old filter there.
    return static_cast<const Tebik::GainDelayPhaseFilter &>(*mChain->children().at(mSlot));
}

double VirtualMatrixGainStage::gain() const
{
    return filter().gain();
}

void VirtualMatrixGainStage::setGain(double gain)
{
    const Tebik::GainDelayPhaseFilter &old = filter();
    // The new stage is fully built from the old one's grid, delay and phase before replaceFilter
    // runs, so the reference is no longer needed once the chain drops the old filter. Only the
    // gain changes.
    mChain->replaceFilter(mSlot, std::make_shared<Tebik::GainDelayPhaseFilter>(old.grid(), old.delay(), gain,
                                                                                old.phase()));
}

std::shared_ptr<ChannelFilterStack> channelStackFromItem(const Tebik::TreeItem *item, double fs, bool withProcessing)
{
    // The switch withProcessing covers just EQs, crossovers and FIR. Delay, gain and polarity are
    // read either way, so a caller that turns input processing off still gets the channel's timing
    // and level.
    auto stack = std::make_shared<ChannelFilterStack>();
    if (withProcessing) {
        if (!readsNonZero(item, QStringLiteral("bypass-eq"))) {
            for (const Tebik::TreeItem *eq : item->children(QStringLiteral("eq"))) {
                if (isActive(eq))
                    stack->addEq(FilterPtr(Tebik::eqBiquadFromItem(eq, fs)));
            }
        }
        // "bypass-eq" does not reach the crossover filters; they depend only on their own active
        // flags.
        for (const Tebik::TreeItem *filter : item->children(QStringLiteral("filter"))) {
            if (isActive(filter))
                stack->addCrossover(FilterPtr(Tebik::crossoverIirFromItem(filter, fs)));
        }
        if (const Tebik::TreeItem *fir = item->findChild(QStringLiteral("fir"))) {
            // An input FIR runs without latency; output FIRs count half their taps.
            const bool zeroLatency = item->xmlTag() == QLatin1String("input");
            // The FIR gets a linear grid tied to the sample rate, while the plain gain and mute
            // stages in this code use standardGrid().
            const FilterPtr filter(Tebik::firFilterFromItem(fir, firGrid(fs), zeroLatency));
            stack->setFir(filter);
        }
    }
    if (!readsNonZero(item, QStringLiteral("bypass-delay"))) {
        // Delays are kept as whole samples at the preset's rate; a missing "delay" means 0.
        int samples = item->hasChild(QStringLiteral("delay")) ? item->childValue(QStringLiteral("delay")).toInt() : 0;
        if (const Tebik::TreeItem *fine = item->findChild(QStringLiteral("delay192"))) {
            const int d192 = fine->value().toInt();
            // A non-zero "delay192" replaces "delay" instead of adding to it, and is rounded down
            // to whole samples at fs. At 96 kHz a value of 5 gives floor(2.5) = 2 samples; a value
            // of 0 leaves "delay" in force.
            if (d192 != 0)
                samples = int(std::floor(d192 * fs / kDelay192Rate));
        }
        // The stack takes seconds: 480 samples at 96 kHz become 0.005 s. The division is in
        // floating point because fs is a double.
        stack->setDelay(samples / fs);
    }
    if (const Tebik::TreeItem *gain = item->findChild(QStringLiteral("gain"))) {
        const double dB = gain->value().toDouble();
        if (dB != 0.0)
            stack->setGainDb(dB);
    }
    if (item->childFlag(QStringLiteral("phase-inversion"), false))
        stack->setInverted(true);
    return stack;
}

std::shared_ptr<ChannelFilterStack> channelStackAt(const Tebik::DPreset &preset, const Tebik::TIAddr &address,
                                                   bool withProcessing, int userInput)
{
    const Tebik::TreeItem *item = preset.item(address);
    std::shared_ptr<ChannelFilterStack> stack =
        channelStackFromItem(item, Tebik::sampleRateOf(&preset), withProcessing);

    // Only items with "maxv" get amplifier levels. They start from the converter level of the
    // context, and a digital input type replaces that with the level of 1 V. The child test for
    // the input type comes first since inputTypeOf reads the item unconditionally.
    if (item->hasChild(QStringLiteral("maxv"))) {
        double clip = preset.value(Tebik::TIAddr{QStringLiteral("context"), QStringLiteral("adc-in-dbu")}).toDouble();
        if (item->hasChild(kInputtype) && isDigitalType(userInputTypeFor(inputTypeOf(item), userInput)))
            clip = kDbuOfOneVolt;
        stack->setMaxOutputLevel(maxOutputLevel(preset, address));
        stack->setInputClip(clip);
        stack->setExtGain(item->childValue(QStringLiteral("extgain")).toDouble());
    }

    const Tebik::TreeItem *device = preset.item(Tebik::TIAddr{QStringLiteral("device")});
    // The gain stage needs all three gain items on the device, so whichever tag inputGainTag picks
    // below is sure to exist. The tag test on the item keeps outputs, which can also carry an
    // input type, out of this branch.
    if (item->xmlTag() == QLatin1String("input") && item->hasChild(kInputtype)
        && device->hasChild(QStringLiteral("analog-gain")) && device->hasChild(QStringLiteral("aes-gain"))
        && device->hasChild(QStringLiteral("ultimo-gain"))) {
        const int type = inputTypeOf(item);
        const QString tag = inputGainTag(userInputTypeFor(type, userInput));
        if (tag.isEmpty()) {
            qDebug() << "Skipping" << E::Inputtype(type) << "(" << userInput << "): No gain tag";
        } else {
            // The device gain is in dB and the filter wants a linear factor: 6 dB gives exp(6 *
            // 0.11513), about 1.995, and 0 dB gives 1.
            const double gain = std::exp(device->childValue(tag).toDouble() * kDbToFactor);
            stack->appendFilter(std::make_shared<Tebik::GainDelayPhaseFilter>(Tebik::standardGrid(), 0.0, gain));
        }
    }

    if (readsNonZero(item, QStringLiteral("mute")))
        stack->mute();
    return stack;
}

Limits bandPeakLimiters(const Tebik::DPreset &preset, const Tebik::TIAddr &output)
{
    const Tebik::TreeItem *item = preset.item(output);
    const double impedance = item->childValue(QStringLiteral("impedance")).toDouble();
    // Without "maxw" the cap is so high that the limiter's own threshold decides.
    const double cap = item->hasChild(QStringLiteral("maxw")) ? item->childValue(QStringLiteral("maxw")).toDouble()
                                                              : kUnlimitedPower;
    const double fs = Tebik::sampleRateOf(&preset);
    Limits limits;
    for (const Tebik::TreeItem *limiter : item->children(QStringLiteral("band-peaklimiter"))) {
        double power = 0.0;
        if (const Tebik::TreeItem *vpk = limiter->findChild(QStringLiteral("threshold-vpk"))) {
            const double v = vpk->value().toDouble();
            // A peak voltage V into impedance R is a sine power of V² / (2R): 40 V into 8 ohms
            // gives 1600 / 16 = 100 W. Going through power lets both kinds of threshold meet the
            // same cap in watts.
            power = v * v / (2.0 * impedance);
        } else {
            power = limiter->childValue(QStringLiteral("powerthreshold")).toDouble();
        }
        auto band = std::make_shared<Tebik::SerialFilter>(Tebik::standardGrid());
        for (const Tebik::TreeItem *eq : limiter->children(QStringLiteral("eq"))) {
            if (isActive(eq))
                band->appendFilter(FilterPtr(Tebik::eqBiquadFromItem(eq, fs)));
        }
        // Converts the capped power back to a squared peak voltage. The 100 W from 40 V at 8 ohms
        // return as 1600 V²; with a "maxw" of 50 the result is 800 V², about 28.3 V. Inactive
        // limiters stay in the list with flag 0, so positions still match the preset's limiter
        // items.
        limits.push_back({isActive(limiter) ? 1 : 0, std::min(power, cap) * 2.0 * impedance, std::move(band)});
    }
    return limits;
}

DSP amplifierDsp(const AmplifierDspSource &source, const Tebik::DPreset &preset, bool withInputDsp)
{
    // The model is dereferenced for the clip level and for the choice of output layout, so a
    // source without one is refused before any work is done.
    if (!source.model)
        throw std::invalid_argument("Amplifier DSP without amplifier model");
    const int inputCount = deviceInputCount(preset);
    const int outputCount = Tebik::deviceOutputCount(preset);

    std::vector<FilterPtr> inputs;
    std::vector<double> clips;
    QList<int> inputTypes;
    // Subtracting the dBu value of 1 V turns the level into dB relative to 1 V. On that scale the
    // clip point of a digital input is 0, which is the value used in the loop below.
    const double analogClip = Tebik::defaultDeviceTypeLevelDb(*source.model) - kDbuOfOneVolt;
    for (int i = 0; i < inputCount; ++i) {
        const Tebik::TIAddr address = Tebik::deviceInputAddr(i);
        inputs.push_back(channelStackAt(preset, address, withInputDsp, source.userInput));
        clips.push_back(source.inputClasses.value(i, int(InputClass::Undetermined)) == int(InputClass::Digital)
                            ? 0.0
                            : analogClip);
        inputTypes << inputTypeOf(preset.item(address));
    }

    std::vector<FilterPtr> stacks;
    std::vector<Limits> stackLimits;
    // Stacks are first built in the order of the preset's outputs; the branch below decides which
    // DSP output each one lands on.
    for (int o = 0; o < outputCount; ++o) {
        const Tebik::TIAddr address = Tebik::deviceOutputAddr(o);
        stacks.push_back(channelStackAt(preset, address, true, source.userInput));
        stackLimits.push_back(bandPeakLimiters(preset, address));
    }

    std::vector<FilterPtr> outputs;
    std::vector<Limits> limits;
    QList<int> outputTypes;
    if (source.model->hasSinglePowerTable()) {
        // One DSP output per hardware output, each running the output it is mapped to.
        const int hardwareOutputs = maxOutputCount(preset);
        for (int k = 0; k < hardwareOutputs; ++k) {
            const Tebik::TIAddr map{QStringLiteral("device"), QStringLiteral("hardwareoutput"), k,
                                    QStringLiteral("output-map")};
            // A hardware output without a map entry gets -1 and ends up in the muted branch, as
            // does a map value beyond the preset's outputs.
            const int a = preset.contains(map) ? enumValueOf(preset.value(map)) : -1;
            if (a >= 0 && a < outputCount) {
                // Copied rather than moved, because several hardware outputs may map to the same
                // preset output. They then share one filter stack.
                outputs.push_back(stacks[std::size_t(a)]);
                limits.push_back(stackLimits[std::size_t(a)]);
                outputTypes << inputTypeOf(preset.item(Tebik::deviceOutputAddr(a)));
            } else {
                // All three lists grow here too, so that DSP output k remains hardware output k.
                outputs.push_back(muted());
                limits.emplace_back();
                outputTypes << kNoInputs;
            }
        }
    } else {
        outputs = std::move(stacks);
        limits = std::move(stackLimits);
        for (int o = 0; o < outputCount; ++o)
            outputTypes << inputTypeOf(preset.item(Tebik::deviceOutputAddr(o)));
    }

    std::vector<std::vector<std::size_t>> routing;
    for (int type : qAsConst(outputTypes)) {
        std::vector<std::size_t> sources;
        for (int member : memberInputTypeList(type)) {
            // Routing goes by type, not by position: with inputs of types {4, 5, 6} and an output
            // whose members are 5 and 6, the sources become {1, 2}. If two inputs have the same
            // type, the first is used.
            const int index = inputTypes.indexOf(member);
            if (index < 0) {
                // Routing to an input that is not there would read past the DSP's inputs.
                qCritical() << "Inconsistent Preset:" << E::Inputtype(member) << "not found in inputs!";
                continue;
            }
            sources.push_back(std::size_t(index));
        }
        // Added even when no source was found, since routing is matched to the outputs by index.
        routing.push_back(std::move(sources));
    }

    DSP dsp = makeDsp(std::move(inputs), std::move(outputs), std::move(routing), std::move(limits));
    qDebug() << "Setting input clips to" << QList<double>(clips.begin(), clips.end()) << "for" << source.name;
    // Input limits are set after makeDsp because no other kind of device here supplies them. The
    // log line above has to come first, as the move gives the list away.
    dsp.internal->inputLimits = std::move(clips);
    return dsp;
}

DSP amplifierDsp(AmplifierObject *amplifier, const Tebik::DPreset &preset, bool withInputDsp)
{
    const DbManager *definition = amplifier->dspDescription();
    if (!definition)
        throw std::invalid_argument("Amplifier without DSP definition");
    AmplifierDspSource source;
    // The source only points at the characteristic inside the definition, so the definition must
    // stay alive until the call below returns.
    source.model = &definition->amplifierCharacteristic();
    source.userInput = amplifier->userInput();
    source.name = amplifier->name();
    const int inputCount = deviceInputCount(preset);
    for (int i = 0; i < inputCount; ++i)
        source.inputClasses << int(inputClassOfInput(amplifier, Tebik::deviceInputAddr(i)));
    return amplifierDsp(source, preset, withInputDsp);
}

std::shared_ptr<ChannelFilterStack> speakerChannelStack(const Tebik::DPreset &speakerPreset,
                                                        const Tebik::TIAddr &speakerOutput,
                                                        const Tebik::DPreset &amplifierPreset,
                                                        const Tebik::TIAddr &amplifierOutput)
{
    // Filters, delay, gain and polarity come from the speaker preset at its own sample rate; clip
    // level, output level, external gain and mute are added from the amplifier preset below.
    std::shared_ptr<ChannelFilterStack> stack =
        channelStackFromItem(speakerPreset.item(speakerOutput), Tebik::sampleRateOf(&speakerPreset), true);
    const Tebik::TreeItem *output = amplifierPreset.item(amplifierOutput);

    double clip =
        amplifierPreset.value(Tebik::TIAddr{QStringLiteral("context"), QStringLiteral("adc-in-dbu")}).toDouble();
    const int inputRef = output->childValue(QStringLiteral("input-ref")).toInt();
    if (inputRef != kNoInputRef) {
        // findItem may return null for a reference to an input that does not exist; the analog
        // clip level then stays.
        const Tebik::TreeItem *input = amplifierPreset.findItem(Tebik::deviceInputAddr(inputRef));
        if (input && input->hasChild(kInputtype) && isDigitalType(inputTypeOf(input)))
            clip = kDbuOfOneVolt;
    }
    // Levels belong to the physical amplifier channel, not to the output item. An output with
    // amp-ref 1 and amp-channel 2 reads "dac-out-dbu" and "extgain" below that one context entry.
    const Tebik::TIAddr channel{QStringLiteral("context"), QStringLiteral("amp-ref"),
                                output->childValue(QStringLiteral("amp-ref")).toInt(), QStringLiteral("amp-channel"),
                                output->childValue(QStringLiteral("amp-channel")).toInt()};
    stack->setMaxOutputLevel(amplifierPreset.value(channel.child(QStringLiteral("dac-out-dbu"))).toDouble());
    stack->setInputClip(clip);
    stack->setExtGain(amplifierPreset.value(channel.child(QStringLiteral("extgain"))).toDouble());
    if (readsNonZero(output, QStringLiteral("mute")))
        stack->mute();
    return stack;
}

DSP amplifier2Dsp(const Tebik::DPreset &preset, const SpeakerLibPresetFinder &finder, bool withInputDsp)
{
    const int inputCount = deviceInputCount(preset);
    const int outputCount = Tebik::deviceOutputCount(preset);
    std::vector<FilterPtr> inputs;
    for (int i = 0; i < inputCount; ++i)
        inputs.push_back(channelStackAt(preset, Tebik::deviceInputAddr(i), withInputDsp, 1));

    std::vector<FilterPtr> outputs;
    std::vector<std::vector<std::size_t>> routing;
    std::vector<Limits> limits;
    for (int e = 0; e < outputCount; ++e) {
        const Tebik::TIAddr address = Tebik::deviceOutputAddr(e);
        const Tebik::TreeItem *output = preset.item(address);
        const int f = output->childValue(QStringLiteral("input-ref")).toInt();
        const int g = output->childValue(QStringLiteral("speaker-component-channel-id")).toInt();
        // Tested before the reference is used as a routing index and in the input's address. A
        // muted output gets an empty source list.
        if (f < 0 || f >= inputCount) {
            outputs.push_back(muted());
            routing.emplace_back();
            limits.emplace_back();
            continue;
        }
        routing.push_back({std::size_t(f)});
        const Tebik::XoverPresetId key = speakerPresetRefKey(
            *preset.item(Tebik::deviceInputAddr(f).child(QStringLiteral("speaker-preset-ref"))));
        PresetFinderResult found = finder(key);
        std::unique_ptr<Tebik::DPreset> speakerPreset;
        // Any other result of the finder leaves speakerPreset null. That gives zero speaker
        // outputs below, so a failed lookup and a channel number out of range take the same muted
        // path.
        if (auto *p = std::get_if<std::unique_ptr<Tebik::DPreset>>(&found))
            speakerPreset = std::move(*p);
        const Tebik::TreeItem *speakerDevice =
            speakerPreset ? speakerPreset->findItem(Tebik::TIAddr{QStringLiteral("device")}) : nullptr;
        const int speakerOutputs = speakerDevice ? speakerDevice->childCount(QStringLiteral("output")) : 0;
        if (g < 0 || g >= speakerOutputs) {
            qWarning() << "Unknown reference to SCCI" << g << "in"
                       << key.productLineId + QLatin1Char('.') + key.speakerComponentId + QLatin1Char('.')
                              + key.presetId;
            // The routing entry for this output was already added above; adding another here would
            // shift the routing of all later outputs.
            outputs.push_back(muted());
            limits.emplace_back();
            continue;
        }
        const Tebik::TIAddr speakerOutput = Tebik::deviceOutputAddr(g);
        outputs.push_back(speakerChannelStack(*speakerPreset, speakerOutput, preset, address));
        // Limiters are read from the speaker preset as well, so impedance, "maxw" and sample rate
        // are the speaker output's, not the amplifier's.
        limits.push_back(bandPeakLimiters(*speakerPreset, speakerOutput));
    }
    return makeDsp(std::move(inputs), std::move(outputs), std::move(routing), std::move(limits));
}

DSP beamSystemDsp(const Tebik::DPreset &preset, const std::vector<double> &channelDelayOffsets, bool withInputDsp)
{
    std::vector<FilterPtr> inputs{channelStackAt(preset, Tebik::deviceInputAddr(0), withInputDsp, 1)};
    std::vector<FilterPtr> outputs;
    std::vector<std::vector<std::size_t>> routing;
    std::vector<Limits> limits;
    const QList<Tebik::TIAddr> addresses = preset.addresses(Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]")));
    for (const Tebik::TIAddr &address : addresses) {
        // The position in the address list, taken before the stack is added, selects the delay
        // offset. Channels past the end of the offsets get 0.
        const std::size_t channel = outputs.size();
        std::shared_ptr<ChannelFilterStack> stack = channelStackAt(preset, address, true, 1);
        stack->setBaseDelay(channel < channelDelayOffsets.size() ? channelDelayOffsets[channel] : 0.0);
        outputs.push_back(std::move(stack));
        routing.push_back({0});
        limits.push_back(bandPeakLimiters(preset, address));
    }
    return makeDsp(std::move(inputs), std::move(outputs), std::move(routing), std::move(limits));
}

DSP beamSystemDsp(BeamLoudspeakerSystemObject *system, bool withInputDsp)
{
    const Tebik::DPreset *preset = system->dspPreset();
    if (!preset)
        throw std::invalid_argument("Beam system without DSP preset");
    return beamSystemDsp(*preset, beamChannelDelayOffsets(system), withInputDsp);
}

VirtualMatrixDsp virtualMatrixDsp(const Tebik::DPreset &preset)
{
    const int n = Tebik::deviceOutputCount(preset);
    VirtualMatrixDsp result;
    std::vector<FilterPtr> analog;
    std::vector<FilterPtr> digital;
    for (int c = 0; c < n; ++c) {
        const std::shared_ptr<ChannelFilterStack> stack = channelStackAt(preset, Tebik::deviceOutputAddr(c), true, 1);
        const auto withGainStage = [&stack](std::vector<VirtualMatrixGainStage> &stages) {
            // Analog and digital paths share the channel's filter objects but have a chain of
            // their own, so that each path's gain can be set without touching the other.
            auto chain = std::make_shared<Tebik::SerialFilter>(Tebik::standardGrid());
            for (const FilterPtr &filter : stack->children())
                chain->appendFilter(filter);
            const int slot = chain->appendFilter(std::make_shared<Tebik::GainDelayPhaseFilter>(Tebik::standardGrid()));
            // The stage holds the same chain that goes into the DSP, which is how a later setGain
            // reaches the finished DSP. The slot is the position appendFilter returned for the
            // gain filter.
            stages.emplace_back(chain, std::size_t(slot));
            return chain;
        };
        analog.push_back(withGainStage(result.analogGain));
        digital.push_back(withGainStage(result.digitalGain));
    }
    std::vector<FilterPtr> outputs = std::move(analog);
    // Digital chains follow all analog ones: with n = 4, channel 1 is output 1 on the analog path
    // and output 5 on the digital path. The gain vectors are indexed by channel alone.
    outputs.insert(outputs.end(), digital.begin(), digital.end());
    std::vector<std::vector<std::size_t>> routing(outputs.size(), std::vector<std::size_t>{0});
    // The matrix has a single pass-through input feeding every output, and no limits; makeDsp
    // fills in the empty lists.
    result.dsp = makeDsp({std::make_shared<Tebik::BypassFilter>(Tebik::standardGrid())}, std::move(outputs),
                         std::move(routing), {});
    return result;
}

VirtualMatrixDsp virtualMatrixDsp(VirtualMatrixObject *matrix)
{
    const Tebik::DPreset *preset = matrix->dspPreset();
    if (!preset)
        throw std::invalid_argument("Virtual matrix without preset");
    return virtualMatrixDsp(*preset);
}

AmpDspTable amplifierDsps(const QList<AmplifierObject *> &amplifiers, bool withInputDsp)
{
    AmpDspTable table;
    for (AmplifierObject *amplifier : amplifiers) {
        std::shared_ptr<Tebik::DPreset> preset = toShared(amplifier->patchedPreset());
        if (!preset) {
            qWarning() << "No preset for amp" << amplifier->name();
            continue;
        }
        // Tested here because amplifierDsp throws without a definition, which would end the loop
        // and lose the table for the remaining amplifiers. Exceptions from the preset tree are not
        // caught and do reach the caller.
        if (!amplifier->dspDescription()) {
            // Without its definition the amplifier's levels and output table are unknown.
            qWarning() << "No DSP definition for amp" << amplifier->name();
            continue;
        }
        DSP dsp = amplifierDsp(amplifier, *preset, withInputDsp);
        // The preset is handed over only after the DSP has been built from it. An amplifier listed
        // twice keeps its last entry, as insert replaces an existing key.
        table.insert(amplifier, AmpDsp{std::move(dsp), std::move(preset)});
    }
    return table;
}

AmpDspTable amplifier2Dsps(const QList<Amplifier2Object *> &amplifiers, const SpeakerLibrary *library,
                           bool withInputDsp)
{
    AmpDspTable table;
    // One finder serves the whole list.
    const SpeakerLibPresetFinder finder(library);
    for (Amplifier2Object *amplifier : amplifiers) {
        const Tebik::DPreset *own = amplifier->dspPreset();
        if (!own) {
            qWarning() << "No preset for amp" << amplifier->name();
            continue;
        }
        // The amplifier keeps its own preset; the table gets a clone, so its entry does not depend
        // on how long the amplifier object or its preset lives.
        std::shared_ptr<Tebik::DPreset> preset = toShared(own->clone());
        DSP dsp = amplifier2Dsp(*preset, finder, withInputDsp);
        table.insert(amplifier, AmpDsp{std::move(dsp), std::move(preset)});
    }
    return table;
}

} // namespace Tebil
