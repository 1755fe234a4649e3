/*
 * Turns channel filter stacks and limiter definitions into values of a device preset tree.
 * designFirFromResponse folds what an output has no place for into a single FIR, and
 * checkOutputStack logs whatever an output still cannot run. writeStackToOutput and
 * writeLimitersToOutput each fill part of one output item, which must exist beforehand.
 * checkFiltersetOnPreset runs these two writers on a temporary preset, after prepareBeamPreset and
 * after sizing the outputs. The two checks differ in force: checkOutputStack only logs, while
 * checkFiltersetOnPreset throws.
 */
#include "tebil/speakerdefs/components/filtersetpresets.h"

#include "tebil/speakerdefs/components/channelfilterstack.h"
#include "tebil/speakerdefs/components/dspdefinition.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/config/deviceconfigrepo.h"
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/design/firdesign.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/design/firgrid.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QLoggingCategory>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

Q_LOGGING_CATEGORY(lcFilterSets, "tebil.speakerdefs.filtersets")

namespace Tebil {

namespace {

// The rate on which designed FIRs run and delays are split into whole samples.
constexpr double kDesignRate = 48000.0;
// The 512 taps and the 256 samples of delay that the header promises for designFirFromResponse
// both depend on this value.
constexpr unsigned kDesignedTaps = 512;
constexpr unsigned kNeutralTaps = 1024;
// A device output has no gain stage of its own; below this the gain counts as none.
constexpr double kGainToleranceDb = 0.05;
// In samples, not seconds: at 48 kHz this is about 0.2 microseconds.
constexpr double kSubsampleTolerance = 0.01;

const QString kActive = QStringLiteral("active");
const QString kEq = QStringLiteral("eq");
const QString kPowerThreshold = QStringLiteral("powerthreshold");

double dbToFactor(double db)
{
    // The constant is ln(10)/20, so 20 dB gives a factor of 10 and -6 dB about 0.501. The result
    // is positive for any gain, which is why polarity has to travel separately.
    return std::exp(db * 0.1151292546497023);
}

//! Resizes the item's "eq" children to the filters and writes them.
void writeBandEqs(const QList<std::shared_ptr<Tebik::BiquadFilter>> &filters, Tebik::TreeItem *item)
{
    // The resize comes before the children are fetched, so that the list holds an item for each
    // filter index.
    item->setActiveChildCount(kEq, filters.size());
    const QList<Tebik::TreeItem *> eqs = item->children(kEq);
    for (int k = 0; k < filters.size(); ++k)
        filters.at(k)->writeToItem(eqs.at(k));
}

void warnTooManyBands(const char *text, int defined, int allowed)
{
    if (allowed < defined)
        qCWarning(lcFilterSets) << text << defined << "defined" << allowed << "allowed";
}

} // namespace

// Each element is dereferenced, so the list must not hold null pointers. The order is kept, and
// designFirFromResponse relies on that when it pairs source and copy by index.
StackList copyChannelStacks(const ConstStackList &stacks)
{
    StackList copies;
    copies.reserve(stacks.size());
    for (const auto &stack : stacks)
        copies.push_back(std::make_shared<ChannelFilterStack>(*stack));
    return copies;
}

// The team size is half the channel count, limited by the available threads: 5 channels on 8
// threads give a team of 2, and a single channel gives 0, which runs the region with one thread. A
// call from inside another parallel region also stays on one thread.
StackList designFirFromResponse(const ConstStackList &stacks)
{
    StackList copies = copyChannelStacks(stacks);
    const std::size_t n = stacks.size();
    const auto designChannel = [](const Tebik::FirGrid &design, const ChannelFilterStack &source,
                                  ChannelFilterStack &copy) {
        const double delay = source.delay();
        // Rounding to the nearest sample keeps the remainder within half a sample either way: 10.3
        // samples split into 10 and +0.3, 10.7 into 11 and -0.3. Only the remainder goes into the
        // FIR.
        const double wholeSamples = std::round(delay * kDesignRate);
        const auto gainDelay = std::make_shared<Tebik::GainDelayPhaseFilter>(
            Tebik::standardGrid(), delay - wholeSamples / kDesignRate, dbToFactor(source.gainDb()), 0.0);
        // The chain holds plain pointers and owns nothing; gainDelay and the source stack must
        // outlive the design call below.
        std::vector<Tebik::Filter *> chain;
        if (Tebik::Filter *fir = source.fir())
            chain.push_back(fir);
        chain.push_back(gainDelay.get());

        // Gain, polarity and the fractional delay move into the designed FIR, so the copy gives
        // them up here; left in place they would act twice. The values for the design are read
        // from the source, which these setters do not touch.
        copy.setGainDb(0.0);
        copy.setInverted(false);
        copy.setDelay(wholeSamples / kDesignRate);
        const std::shared_ptr<Tebik::Filter> designed =
            Tebik::designFirFromChain(design, chain, kDesignedTaps, source.isInverted());
        copy.setFir(designed);
    };
    // A channel takes about a millisecond: a team designs them where each member gets two or
    // more. A grid's transform buffers serve one thread at a time, so each member has a grid of
    // its own; the transform plans behind them are made once and shared.
    const int team = int(std::min(n / 2, std::size_t(std::max(omp_get_max_threads(), 1))));
    // One slot per channel, written only by the thread that handles this channel, so no lock is
    // needed.
    std::vector<std::exception_ptr> failures(n);
#pragma omp parallel num_threads(std::max(team, 1)) if (team > 1 && !omp_in_parallel())
    {
        // An exception must not leave an OpenMP region. A grid that cannot be made is therefore
        // remembered, and each channel this thread picks up records it as its own failure.
        std::optional<Tebik::FirGrid> design;
        std::exception_ptr noGrid;
        try {
            design.emplace(Tebik::standardGrid());
        } catch (...) {
            noGrid = std::current_exception();
        }
#pragma omp for schedule(dynamic)
        // The thread still takes part in the loop without a grid, since every thread of the team
        // has to reach a worksharing loop.
        for (long long i = 0; i < static_cast<long long>(n); ++i) {
            const std::size_t c = std::size_t(i);
            try {
                if (noGrid)
                    std::rethrow_exception(noGrid);
                designChannel(*design, *stacks[c], *copies[c]);
            } catch (...) {
                failures[c] = std::current_exception();
            }
        }
    }
    // The first channel's failure, as designing them in order would have met it.
    for (const std::exception_ptr &failure : failures) {
        // The slots are scanned by index, so the lowest failing channel decides which exception
        // the caller sees, whatever order the threads finished in. On failure no copies are
        // returned.
        if (failure)
            std::rethrow_exception(failure);
    }
    return copies;
}

void checkOutputStack(const ChannelFilterStack &stack)
{
    // None of the findings stops the check, so one call can log several of them for the same
    // stack.
    if (!stack.firFilter())
        qCCritical(lcFilterSets) << "output CFS doesn't have FIR defined";
    const double gain = stack.gainDb();
    if (std::abs(gain) > kGainToleranceDb)
        qCCritical(lcFilterSets).nospace() << "output CFS has a non-zero gain (" << gain
                                           << " dB) defined (not supported)";
    if (stack.isInverted())
        qCCritical(lcFilterSets) << "output CFS is phase inverted (not supported)";
    // The delay is converted with the stack's own sample rate. A delay of 10.3 samples is 0.3 away
    // from a whole one and gets logged; 10.005 passes.
    const double samples = stack.delay() * stack.grid().sr;
    if (std::abs(samples - std::round(samples)) > kSubsampleTolerance)
        qCWarning(lcFilterSets) << "output CFS has subsample delay:" << samples;
}

// The order matters for the "eq" children: they are cleared first, then filled with crossover
// sections if the output has no "filter" items, then with the EQs, and padded last.
void writeStackToOutput(const ChannelFilterStack &stack, Tebik::TreeItem *output)
{
    // The cast gives null when the stack has no FIR or holds a filter of another type, and that
    // null is passed on.
    Tebik::storeFirTaps(dynamic_cast<const Tebik::FirFilter *>(stack.firFilter().get()),
                        output->child(QStringLiteral("fir")));
    output->clearChildren(kEq);

    const std::vector<Tebik::Filter *> crossovers = stack.crossoverFilters();
    const QString filterTag = QStringLiteral("filter");
    if (output->description()->allowsChild(filterTag)) {
        output->setChildCount(filterTag, int(crossovers.size()));
        const QList<Tebik::TreeItem *> items = output->children(filterTag);
        // Items and crossovers are paired by index; a crossover that is no IirFilter leaves its
        // item unwritten, so the following ones keep their places.
        for (std::size_t j = 0; j < crossovers.size(); ++j) {
            if (const auto *iir = dynamic_cast<const Tebik::IirFilter *>(crossovers[j]))
                iir->writeToItem(items.at(int(j)));
        }
    } else {
        // Without crossover items the sections become EQ bands; a section's gain is implied by its type.
        for (const Tebik::Filter *crossover : crossovers) {
            const auto *iir = dynamic_cast<const Tebik::IirFilter *>(crossover);
            if (!iir)
                continue;
            for (const auto &section : iir->sections()) {
                Tebik::TreeItem *eq = output->addChild(kEq);
                eq->setChildValue(kActive, true);
                eq->setChildValue(QStringLiteral("eqtype"), section->param().eqtype);
                eq->setChildValue(QStringLiteral("frequency"), section->param().frequency);
                eq->setChildValue(QStringLiteral("quality"), section->param().quality);
            }
        }
    }

    for (const Tebik::Filter *filter : stack.eqFilters()) {
        // Only biquads can be expressed as an "eq" item; other filter types get no item.
        if (const auto *biquad = dynamic_cast<const Tebik::BiquadFilter *>(filter))
            biquad->writeToItem(output->addChild(kEq));
    }
    // Fills up to the number of bands the description demands: with a minimum of 8 and 5 bands
    // written, 3 more are added with their default values.
    const int minimumEqs = output->description()->childSpec(kEq).minElements;
    for (int n = output->childCount(kEq); n < minimumEqs; ++n)
        output->addChild(kEq);

    // The preset takes whole samples, so the delay is rounded to the nearest: 0.001 s at 48000 Hz
    // becomes 48.
    output->setChildValue(QStringLiteral("delay"), int(std::lround(stack.delay() * stack.grid().sr)));
    output->setChildValue(QStringLiteral("extgain"), stack.extGain());
    output->setChildValue(QStringLiteral("maxv"), stack.maxOutputVoltage());
}

void writeLimitersToOutput(const SpeakerLimiter &limiter, Tebik::TreeItem *output)
{
    output->setChildValue(QStringLiteral("impedance"), limiter.speakerImpedance);
    output->setChildValue(QStringLiteral("maxw"), limiter.ampMaxPower);

    const QString peakTag = QStringLiteral("band-peaklimiter");
    const QString rmsTag = QStringLiteral("band-rmslimiter");
    const Tebik::TreeItemDescription *description = output->description();
    // The warnings compare with the maximum of the description, whereas the loops below go by the
    // items that exist in the output.
    warnTooManyBands("DSD defines too many peak limiters:", limiter.bands.size(),
                     description->childSpec(peakTag).maxElements);
    warnTooManyBands("DSD defines too many RMS limiters:", limiter.rmsBands.size(),
                     description->childSpec(rmsTag).maxElements);

    // The loop runs over the items, not the bands, so the item count stays as it is. With 3 bands
    // and 2 items the third band is dropped; with 1 band and 2 items the second item is switched
    // off.
    const QList<Tebik::TreeItem *> peaks = output->children(peakTag);
    for (int j = 0; j < peaks.size(); ++j) {
        Tebik::TreeItem *item = peaks.at(j);
        if (j >= limiter.bands.size()) {
            // Only the active flag changes; thresholds and EQs of an unused item keep their former
            // values.
            item->setChildValue(kActive, false);
            continue;
        }
        const SpeakerLimiter::Band &band = limiter.bands.at(j);
        writeBandEqs(band.filters, item);
        item->setChildValue(kActive, true);
        item->setChildValue(kPowerThreshold, band.powerThreshold);
    }

    const QList<Tebik::TreeItem *> rmsItems = output->children(rmsTag);
    for (int j = 0; j < rmsItems.size(); ++j) {
        if (j < limiter.rmsBands.size())
            writeRmsLimiter(limiter.rmsBands.at(j), rmsItems.at(j));
        else
            rmsItems.at(j)->setChildValue(kActive, false);
    }
}

// Same steps as for a peak band, plus the two time values that only RMS items receive.
void writeRmsLimiter(const SpeakerLimiter::RmsBand &band, Tebik::TreeItem *item)
{
    writeBandEqs(band.filters, item);
    item->setChildValue(kActive, true);
    item->setChildValue(kPowerThreshold, band.powerThreshold);
    item->setChildValue(QStringLiteral("release-rate"), band.releaseRate);
    item->setChildValue(QStringLiteral("timeconstant"), band.timeConstant);
}

void prepareBeamPreset(Tebik::DPreset *preset)
{
    const Tebik::TIAddr device{QStringLiteral("device")};
    // The description tells which children this device type knows; inputs and outputs it does not
    // allow are skipped instead of raising a tree error.
    const Tebik::TreeItemDescription *description = preset->item(device)->description();

    const QString hardwareInput = QStringLiteral("xhardwareinput");
    if (description->allowsChild(hardwareInput)) {
        // Dante, AES/EBU and analogue in the array description's value list.
        const int inputTypes[] = {2, 1, 0};
        preset->setChildCount(device, hardwareInput, 3);
        for (int i = 0; i < 3; ++i) {
            const Tebik::TIAddr input{device, hardwareInput, i};
            preset->setValue(input.child(kActive), true);
            preset->setValue(input.child(QStringLiteral("xw-inputtype")), inputTypes[i]);
        }
    }

    const QString hardwareOutput = QStringLiteral("hardwareoutput");
    // Uses the largest count the description permits, so every hardware output the device can have
    // is present.
    if (description->allowsChild(hardwareOutput))
        preset->setChildCount(device, hardwareOutput, description->childSpec(hardwareOutput).maxElements);

    writeFirToPreset(preset, Tebik::TIAddr{device, QStringLiteral("input"), QStringLiteral("fir")});
}

void writeFirToPreset(Tebik::DPreset *preset, const Tebik::TIAddr &address)
{
    // A unit impulse passes the signal unchanged, so the input FIR has valid taps without
    // colouring the sound.
    const std::unique_ptr<Tebik::FirFilter> identity = Tebik::makeIdentityFir(kNeutralTaps, Tebik::standardGrid());
    Tebik::storeFirTaps(identity.get(), preset->item(address));
}

void checkFiltersetOnPreset(const DspDefinition &dsp, const Tebik::DeviceConfigRepo &repository,
                            const SpeakerLibrary *library, const QString &filtersetId, int configTypeId)
{
    // Held only for its checks; every throw below frees it.
    const std::unique_ptr<Tebik::DPreset> preset = repository.createOwnedPreset(configTypeId);
    prepareBeamPreset(preset.get());

    // The index of a reference is also the index of its output and of its entry in dsp.channels,
    // so the three must line up.
    const QStringList refs = dsp.channelFilters();
    const Tebik::TIAddr device{QStringLiteral("device")};
    if (!filtersetId.isEmpty())
        preset->setValue(device.child(QStringLiteral("filterset-id")), filtersetId);
    // The outputs must be created before the wildcard lookup, which collects the items the loop
    // writes into.
    preset->setChildCount(device, QStringLiteral("output"), refs.size());
    const QList<Tebik::TreeItem *> outputs =
        preset->items(Tebik::TIBAList{device, QStringLiteral("output"), Tebik::TIBA::Wildcard()});

    for (int i = 0; i < refs.size(); ++i) {
        // Without a library the first reference already fails as undefined; a definition without
        // references passes without the library being used.
        const std::shared_ptr<ChannelFilterStack> stack =
            library ? library->dspFilterStack(dsp.dsdId, refs.at(i), filtersetId) : nullptr;
        if (!stack)
            throw Tebik::ConfigurationError(QStringLiteral("filter"),
                                            QStringLiteral("Referenced filter %1 is undefined in %2 for filterset %3")
                                                .arg(refs.at(i), dsp.dsdId, filtersetId));
        const std::shared_ptr<SpeakerLimiter> &limiter = dsp.channels.at(i).limiter;
        if (!limiter)
            throw Tebik::ConfigurationError(QStringLiteral("limiter"),
                                            QStringLiteral("Undefined limiter in DSP definition"));
        writeStackToOutput(*stack, outputs.at(i));
        writeLimitersToOutput(*limiter, outputs.at(i));
    }
}

} // namespace Tebil
