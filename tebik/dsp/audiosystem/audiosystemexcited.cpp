/*
 * Combines filter chains and radiator pressures into excitation-weighted levels, and compares
 * signal power with limits to get headroom in dB. For a level, chain responses are multiplied by
 * radiator pressures and summed per speaker, combinePowers merges the speakers into one power per
 * frequency, and weightedPower reduces those to one number. For headroom, minHeadroom walks the
 * chain of a speaker input and keeps the smallest margin found by the DSP input, DSP output and
 * radiator checks. The two cached classes evaluate the chains once, in their constructors, so a
 * filter changed afterwards doesn't show in their point queries.
 */
#include "tebik/dsp/audiosystem/audiosystemexcited.h"

#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/radiators/radiator.h"
#include "tebik/dsp/filters/serialfilter.h"

#include <cmath>

namespace Tebik {

namespace {

// Same value as the default of Headroom::headroomDb, so an unlimited check never passes the strict
// comparison in minHeadroom.
constexpr double kUnlimited = 1.7976931348623157e308;

using Cache = std::map<AudioSystem::Input, std::vector<std::complex<double>>>;

//! Every speaker input's chain at the given frequencies, each input once.
Cache chainsAt(const AudioSystem &system, const std::vector<double> &omegas)
{
    Cache cache;
    for (const AudioSystem::Speaker &speaker : system.speakers) {
        for (std::size_t i = 0; i < speaker.radiators.size(); ++i) {
            const AudioSystem::Input input = speaker.input(i);
            if (cache.count(input) != 0)
                continue;
            const std::unique_ptr<SerialFilter> chain = system.signalChain(input);
            std::vector<std::complex<double>> values(omegas.size());
            for (std::size_t j = 0; j < omegas.size(); ++j)
                values[j] = chain->response(omegas[j]);
            cache.emplace(input, std::move(values));
        }
    }
    return cache;
}

//! Squared pressure at a point from cached chains and one radiator pressure function per speaker input.
template<typename RadiatorPressure>
std::vector<double> cachedPowerAt(const AudioSystem &system, const Cache &cache, const std::vector<double> &omegas,
                                  RadiatorPressure radiatorPressure)
{
    std::vector<std::vector<std::complex<double>>> pressures;
    pressures.reserve(system.speakers.size());
    for (const AudioSystem::Speaker &speaker : system.speakers) {
        // Radiators of one speaker add as complex values so that they interfere: with chains of 1,
        // pressures of 1 and -1 cancel to 0, while adding their powers would give 2.
        std::vector<std::complex<double>> sum(omegas.size());
        for (std::size_t i = 0; i < speaker.radiators.size(); ++i) {
            // Throws std::out_of_range for an input that wasn't there when the cache was filled.
            const std::vector<std::complex<double>> &chain = cache.at(speaker.input(i));
            // Must hold at least one value per frequency, because p[j] isn't range checked.
            const std::vector<std::complex<double>> p = radiatorPressure(speaker, i);
            for (std::size_t j = 0; j < sum.size(); ++j)
                sum[j] += chain[j] * p[j];
        }
        pressures.push_back(std::move(sum));
    }
    return system.combinePowers(pressures, omegas);
}

} // namespace

// The base class is constructed first, so its grid is ready here. The band set is copied because
// the filter takes its own by move.
AudioSystemExcited::AudioSystemExcited()
    : excitation(std::make_shared<ExcitationSpectrumFilter>(grid, OctaveBandSet(standardBandSet)))
{
}

AudioSystemExcited::~AudioSystemExcited() = default;

// Copies of a system share one filter through the shared pointer, so a new spectrum reaches all of
// them.
void AudioSystemExcited::setExcitation(std::shared_ptr<const ExcitationSpectrum> spectrum)
{
    excitation->setSpectrum(std::move(spectrum));
}

double AudioSystemExcited::weightedPower(const OctaveBandSet &bands, const std::vector<double> &values) const
{
    if (excitation->spectrum())
        return excitation->weightedPower(bands, values);
    return trapezoidMean(bands.omegas, values);
}

double AudioSystemExcited::splAt(const OctaveBandSet &bands, const Point3d &point) const
{
    return splLevel(weightedPower(bands, bandValuesAt(bands, point)));
}

double AudioSystemExcited::dspInputHeadroom(const Input &input, const SerialFilter &chain) const
{
    // A DSP is recognised by the address of its internal object, which the input's element has to
    // point to.
    const DSP *dsp = nullptr;
    for (const DSP &d : dsps) {
        if (d.internal.get() == input.element)
            dsp = &d;
    }
    if (!dsp)
        throw AudioSystemInconsistency("Input doesn't belong to DSP");
    // A DSP that lists no input limits at all is unlimited; otherwise the input's index must have
    // an entry, or at() throws.
    const std::vector<double> &limits = dsp->internal->inputLimits;
    if (limits.empty())
        return kUnlimited;
    const ExcitationContext context{excitation.get(), &chain, &standardBandSet};
    // The limit is in dB and the chain power is linear: a limit of 6 with a power of 0.5 leaves 6
    // + 3.01 = 9.01 dB.
    return limits.at(input.index) - 10.0 * std::log10(context.chainPower());
}

double AudioSystemExcited::dspOutputHeadroom(const Output &output, const SerialFilter &chain) const
{
    const DSP &dsp = dspOf(output);
    const ExcitationContext context{excitation.get(), &chain, &standardBandSet};
    double smallest = kUnlimited;
    // Each limit has its own weighting, so the power is integrated anew per limit and the tightest
    // one wins. A maxPower of 4 against a weighted power of 2 leaves 3.01 dB.
    for (const LimitEntry &limit : dsp.internal->outputLimits.at(output.index)) {
        std::vector<double> weights(standardBandSet.omegas.size());
        for (std::size_t k = 0; k < weights.size(); ++k)
            weights[k] = std::norm(limit.weighting->response(standardBandSet.omegas[k]));
        smallest = std::min(smallest, 10.0 * std::log10(limit.maxPower / context.powerOf(weights)));
    }
    return smallest;
}

AudioSystemExcited::Headroom AudioSystemExcited::minHeadroom(const Input &input) const
{
    // Starts unlimited with SpeakerPower as the cause. The checks below replace it only when
    // strictly smaller, so on a tie the first one visited stays.
    Headroom best;
    const auto visitInput = [this, &best](const Input &q, const SerialFilter *chain) {
        if (!q.isSpeaker) {
            const double h = dspInputHeadroom(q, *chain);
            if (h < best.headroomDb)
                best = {h, Headroom::DspInput};
            return;
        }
        // The speaker's limit belongs to its radiator, which gets the whole chain as context and
        // returns a margin already in dB.
        const ExcitationContext context{excitation.get(), chain, &standardBandSet};
        const std::optional<double> m = radiatorOf(q)->speakerMax(context);
        if (!m)
            throw AudioSystemInconsistency("Speaker power undefined");
        if (*m < best.headroomDb)
            best = {*m, Headroom::SpeakerPower};
    };
    const auto visitOutput = [this, &best](const Output &o, const SerialFilter *chain) {
        const double h = dspOutputHeadroom(o, *chain);
        if (h < best.headroomDb)
            best = {h, Headroom::DspOutput};
    };
    walkSignalChain(input, visitInput, visitOutput);
    return best;
}

// The cache is built from the member, as the parameter has been moved from by then. This relies on
// mFrequencies being declared before mCache. The values go to the filters as angular frequencies.
AudioSystemSampled::AudioSystemSampled(AudioSystem &&system, std::vector<double> &&frequencies)
    : AudioSystem(std::move(system))
    , mFrequencies(std::move(frequencies))
    , mCache(chainsAt(*this, mFrequencies))
{
}

std::vector<double> AudioSystemSampled::powerAt(const Point3d &point) const
{
    return cachedPowerAt(*this, mCache, mFrequencies, [&](const Speaker &speaker, std::size_t i) {
        return speaker.radiatorPressure(mFrequencies, point, i);
    });
}

std::vector<double> AudioSystemSampled::splSpectrumAt(const Point3d &point) const
{
    std::vector<double> levels = powerAt(point);
    for (double &v : levels)
        v = splLevel(v);
    return levels;
}

// mBands must be declared before mCache, since the chains are evaluated at the edges of the
// member.
AudioSystemExcitedBanded::AudioSystemExcitedBanded(AudioSystemExcited &&system, OctaveBandSet &&bands)
    : AudioSystemExcited(std::move(system))
    , mBands(std::move(bands))
    , mCache(chainsAt(*this, mBands.omegas))
{
}

// The chain is taken at the band edges, but the radiator is asked for its band pressure, unlike in
// AudioSystemSampled.
std::vector<double> AudioSystemExcitedBanded::bandPowerAt(const Point3d &point) const
{
    return cachedPowerAt(*this, mCache, mBands.omegas, [&](const Speaker &speaker, std::size_t i) {
        return speaker.radiatorBandPressure(mBands, point, i);
    });
}

// Uses the cached chains and own bands, where the inherited overload calls bandValuesAt for the
// bands it is given.
double AudioSystemExcitedBanded::splAt(const Point3d &point) const
{
    return splLevel(weightedPower(mBands, bandPowerAt(point)));
}

} // namespace Tebik
