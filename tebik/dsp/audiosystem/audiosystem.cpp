/*
 * Computes the sound pressure of a set of speakers at a point by combining what each radiator
 * produces with the filters that feed it. For each radiator, signalChain() follows the connections
 * upstream through the DSPs and builds a nested filter; speakerPressure() multiplies its response
 * by the radiator's pressure and sums over the speaker. combinePowers() then merges the speakers,
 * and splLevel() turns squared pressure into dB. Elements are identified by the address of their
 * shared Internal record, so connections stay valid when a Speaker or DSP object is copied or
 * moved.
 */
#include "tebik/dsp/audiosystem/audiosystem.h"

#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/parallelfilter.h"
#include "tebik/dsp/radiators/radiator.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"
#include "tebik/dsp/filters/serialfilter.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Tebik {

namespace {

// ln(10) / 20, so that exp(db * kDbFactor) equals 10^(db / 20).
constexpr double kDbFactor = 0.1151292546497023;

template<typename Ref>
auto referenceKey(const Ref &r)
{
    // Speakers sort first; std::less gives a total order over element addresses.
    return std::make_tuple(!r.isSpeaker, r.element, r.index);
}

// Orders the keys of the connections map and must agree with operator==: two references are
// equivalent here exactly when all three fields match. Among elements of one kind the order
// follows addresses, so it can differ from run to run, while the inputs of one element stay
// together by rising index.
template<typename Ref>
bool referenceLess(const Ref &a, const Ref &b)
{
    if (a.isSpeaker != b.isSpeaker)
        return a.isSpeaker;
    // The built-in < on pointers to unrelated objects has no guaranteed result; std::less does.
    if (a.element != b.element)
        return std::less<const void *>()(a.element, b.element);
    return a.index < b.index;
}

} // namespace

bool operator<(const AudioSystem::Input &a, const AudioSystem::Input &b)
{
    return referenceLess(a, b);
}

bool operator==(const AudioSystem::Input &a, const AudioSystem::Input &b)
{
    return referenceKey(a) == referenceKey(b);
}

bool operator<(const AudioSystem::Output &a, const AudioSystem::Output &b)
{
    return referenceLess(a, b);
}

bool operator==(const AudioSystem::Output &a, const AudioSystem::Output &b)
{
    return referenceKey(a) == referenceKey(b);
}

// 4e-10 is the square of the 20 micropascal reference pressure, so 1 Pa^2 gives about 94 dB. The
// lower bound is the smallest normal double and keeps log10 away from zero, where the result would
// be minus infinity.
double splLevel(double power)
{
    return 10.0 * std::log10(std::max(power / 4e-10, 2.2250738585072014e-308));
}

// Each new speaker gets a record of its own, whose address is its identity in connections. A copy
// shares that record, so setting gain or placement through the copy changes the original too.
AudioSystem::Speaker::Speaker()
    : internal(std::make_shared<Internal>())
{
}

void AudioSystem::Speaker::setGainDb(double db)
{
    // An amplitude factor: 20 dB gives 10, and 0 dB gives exactly 1, for which appendInputChain()
    // adds no gain filter.
    internal->gain = std::exp(db * kDbFactor);
}

void AudioSystem::Speaker::setAzimuth(double angle)
{
    // Despite their names, these hold the plain sine and cosine of the angle in radians, not
    // squares. The position is left alone.
    internal->placement.sin2 = std::sin(angle);
    internal->placement.cos2 = std::cos(angle);
}

void AudioSystem::Speaker::setPosition(double x, double y, double z)
{
    internal->placement.position = {x, y, z};
}

std::vector<std::complex<double>> AudioSystem::Speaker::radiatorPressure(const std::vector<double> &omegas,
                                                                         const Point3d &point, std::size_t i) const
{
    // toLocal() changes its argument in place, so it needs a copy of the caller's point.
    Point3d local = point;
    internal->placement.toLocal(local);
    const Radiator &radiator = *radiators.at(i);
    std::vector<std::complex<double>> p = radiator.responseAt(omegas, local);
    if (const std::shared_ptr<Filter> &f = radiator.filter()) {
        for (std::size_t j = 0; j < p.size(); ++j)
            p[j] *= f->response(omegas[j]);
    }
    return p;
}

std::vector<std::complex<double>> AudioSystem::Speaker::radiatorBandPressure(const OctaveBandSet &bands,
                                                                             const Point3d &point, std::size_t i) const
{
    Point3d local = point;
    internal->placement.toLocal(local);
    const Radiator &radiator = *radiators.at(i);
    // Uses the radiator's overload for band sets; the filter is still evaluated at the single
    // frequencies in bands.omegas, which must match the response entry for entry.
    std::vector<std::complex<double>> p = radiator.responseAt(bands, local);
    if (const std::shared_ptr<Filter> &f = radiator.filter()) {
        for (std::size_t j = 0; j < p.size(); ++j)
            p[j] *= f->response(bands.omegas[j]);
    }
    return p;
}

std::vector<std::complex<double>> AudioSystem::Speaker::radiatorPressures(double omega,
                                                                          const std::vector<Point3d> &points,
                                                                          std::size_t i) const
{
    const Radiator &radiator = *radiators.at(i);
    // Many points at one frequency: the filter's value is the same for all of them.
    const std::complex<double> f = radiator.filter() ? radiator.filter()->response(omega) : 1.0;
    const std::vector<double> omegas{omega};
    std::vector<std::complex<double>> p;
    p.reserve(points.size());
    // Taken by value because toLocal() overwrites it; the caller's points stay in scenario
    // coordinates.
    for (Point3d local : points) {
        internal->placement.toLocal(local);
        p.push_back(radiator.responseAt(omegas, local).front() * f);
    }
    return p;
}

AudioSystem::DSP::DSP()
    : internal(std::make_shared<Internal>())
{
}

AudioSystem::DSP::DSP(std::shared_ptr<Internal> i)
    : internal(std::move(i))
{
}

// The threshold comes to about 1570.8 rad/s.
AudioSystem::AudioSystem()
    : grid(standardGrid())
    , environment(std::make_shared<RadiatorEnvironment>(20.0))
    , coherentThreshold(2.0 * 3.14159265358979323846 * 250.0)
{
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::addSpeaker(Speaker &&speaker)
{
    // Radiators are shared objects, so one that also belongs to another system gets this
    // environment there too. Assigning a new environment to the system later does not reach
    // radiators added before.
    for (const std::shared_ptr<Radiator> &radiator : speaker.radiators)
        radiator->setEnvironment(environment);
    speakers.push_back(std::move(speaker));
}

// Elements are matched by record address, and only the address in each reference changes: output 2
// of the old DSP becomes output 2 of the replacement. The index is not checked against the
// replacement's lists.
void AudioSystem::replaceDsp(const DSP &old, std::shared_ptr<DSP::Internal> &&replacement)
{
    const auto slot = std::find_if(dsps.begin(), dsps.end(),
                                   [&old](const DSP &d) { return d.internal == old.internal; });
    if (slot == dsps.end())
        throw AudioSystemInconsistency("Broken Output Connection");
    // Kept as plain addresses because old may refer to the very entry of dsps that is overwritten
    // at the end.
    const void *oldElement = old.internal.get();
    const void *newElement = replacement.get();
    // Map keys cannot be changed in place, since their order depends on the address. Building a
    // second map also leaves connections intact if an allocation throws on the way.
    std::map<Input, Output> rekeyed;
    for (const auto &entry : connections) {
        Input in = entry.first;
        Output out = entry.second;
        // Inputs of the replaced DSP keep their feeds, or the new DSP's chains would lose their sources.
        if (!in.isSpeaker && in.element == oldElement)
            in.element = newElement;
        if (!out.isSpeaker && out.element == oldElement)
            out.element = newElement;
        rekeyed.emplace(in, out);
    }
    connections.swap(rekeyed);
    slot->internal = std::move(replacement);
}

// Looks at the address only, so a DSP input ends in the exception, and the index is left for the
// caller to check. The reference points into speakers and is good only until that vector changes.
const AudioSystem::Speaker &AudioSystem::speakerOf(const Input &input) const
{
    for (const Speaker &s : speakers) {
        if (s.internal.get() == input.element)
            return s;
    }
    throw AudioSystemInconsistency("Input doesn't belong to speaker");
}

const AudioSystem::DSP &AudioSystem::dspOf(const Output &output) const
{
    for (const DSP &d : dsps) {
        if (d.internal.get() == output.element)
            return d;
    }
    throw AudioSystemInconsistency("Broken Output Connection");
}

const Radiator *AudioSystem::radiatorOf(const Input &input) const
{
    if (!input.isSpeaker)
        return nullptr;
    return speakerOf(input).radiators.at(input.index).get();
}

std::vector<AudioSystem::Input> AudioSystem::inputsConnectedTo(const Output &output) const
{
    // The map is keyed by input, so finding the inputs of an output takes a full scan. An input
    // has at most one feed, but an output may feed many inputs.
    std::vector<Input> result;
    for (const auto &entry : connections) {
        if (entry.second == output)
            result.push_back(entry.first);
    }
    return result;
}

// The radiator's own figure: neither the signal chain nor the speaker gain is applied here.
double AudioSystem::radiatorPower(const Input &input, double omega) const
{
    return speakerOf(input).radiators.at(input.index)->power(omega);
}

// Leaves out the signal chain; speakerPressure() shows how the two are multiplied.
std::vector<std::complex<double>> AudioSystem::radiatorPressure(const Input &input, const std::vector<double> &omegas,
                                                                const Point3d &point) const
{
    return speakerOf(input).radiatorPressure(omegas, point, input.index);
}

std::vector<std::complex<double>> AudioSystem::radiatorPressures(const Input &input, double omega,
                                                                 const std::vector<Point3d> &points) const
{
    return speakerOf(input).radiatorPressures(omega, points, input.index);
}

// Runs the same recursion as walkSignalChain(), with visitors that do nothing.
std::unique_ptr<SerialFilter> AudioSystem::signalChain(const Input &input) const
{
    auto chain = std::make_unique<SerialFilter>(standardGrid());
    std::vector<Input> path;
    const InputVisitor noInput = [](const Input &, const SerialFilter *) {};
    const OutputVisitor noOutput = [](const Output &, const SerialFilter *) {};
    appendInputChain(input, *chain, noInput, noOutput, path);
    return chain;
}

std::unique_ptr<SerialFilter> AudioSystem::outputChain(const Output &output) const
{
    auto chain = std::make_unique<SerialFilter>(standardGrid());
    std::vector<Input> path;
    const InputVisitor noInput = [](const Input &, const SerialFilter *) {};
    const OutputVisitor noOutput = [](const Output &, const SerialFilter *) {};
    appendOutputChain(output, *chain, noInput, noOutput, path);
    return chain;
}

void AudioSystem::walkSignalChain(const Input &input, const InputVisitor &inputVisitor,
                                  const OutputVisitor &outputVisitor) const
{
    // Checked up front because an input without a feed never reaches the output visitor, so a
    // missing one would otherwise show up only for some systems.
    if (!inputVisitor || !outputVisitor)
        throw std::bad_function_call();
    // Destroyed on return, so a visitor must not keep the chain pointer it is given.
    SerialFilter chain(standardGrid());
    std::vector<Input> path;
    appendInputChain(input, chain, inputVisitor, outputVisitor, path);
}

// Works depth first: everything upstream is appended before this input's own gain, and the visitor
// runs after both. For a speaker input it is therefore the last visitor call of the walk.
void AudioSystem::appendInputChain(const Input &input, SerialFilter &chain, const InputVisitor &inputVisitor,
                                   const OutputVisitor &outputVisitor, std::vector<Input> &path) const
{
    // A cycle of connections would recurse until the stack runs out.
    if (std::find(path.begin(), path.end(), input) != path.end())
        throw AudioSystemInconsistency("Connection cycle");
    // path holds just the inputs between the start and the current one. Popping at the end lets
    // two branches pass through the same DSP input without being taken for a cycle; only meeting
    // an input again below itself throws.
    path.push_back(input);
    const auto feed = connections.find(input);
    if (feed != connections.end())
        appendOutputChain(feed->second, chain, inputVisitor, outputVisitor, path);
    if (input.isSpeaker) {
        const double gain = speakerOf(input).internal->gain;
        if (!(gain == 1.0))
            chain.appendFilter(std::make_shared<GainDelayPhaseFilter>(standardGrid(), 0.0, gain, 0.0));
    }
    inputVisitor(input, &chain);
    path.pop_back();
}

// With routing {0, 2} for output 1, the chain gets output filter 1, followed by the sum of two
// branches: the upstream chain of input 0 with input filter 0, and that of input 2 with input
// filter 2. An upstream DSP reached through several branches is built, and visited, once for each
// of them.
void AudioSystem::appendOutputChain(const Output &output, SerialFilter &chain, const InputVisitor &inputVisitor,
                                    const OutputVisitor &outputVisitor, std::vector<Input> &path) const
{
    const DSP &dsp = dspOf(output);
    const DSP::Internal &d = *dsp.internal;
    chain.appendFilter(d.outputFilters.at(output.index));
    auto sum = std::make_shared<ParallelFilter>(standardGrid());
    for (std::size_t i : d.routing.at(output.index)) {
        auto branch = std::make_shared<SerialFilter>(standardGrid());
        appendInputChain(dsp.input(i), *branch, inputVisitor, outputVisitor, path);
        // Appended after the recursion, so the visitor for this DSP input has seen its branch
        // without the input filter.
        branch->appendFilter(d.inputFilters.at(i));
        sum->appendFilter(std::move(branch));
    }
    chain.appendFilter(std::move(sum));
    // By now the chain includes the output filter and the routing sum, but not yet the gain of a
    // speaker fed by this output.
    outputVisitor(output, &chain);
}

// The speaker must belong to this system, because signalChain() looks its record up in speakers
// and throws otherwise. Each radiator needs its own chain, as each is a separate input with its
// own connection. Radiators of one speaker add as complex pressures at every frequency, whatever
// coherentThreshold says.
std::vector<std::complex<double>> AudioSystem::speakerPressure(const std::vector<double> &omegas, const Point3d &point,
                                                               const Speaker &speaker) const
{
    std::vector<std::complex<double>> sum(omegas.size());
    for (std::size_t i = 0; i < speaker.radiators.size(); ++i) {
        const std::unique_ptr<SerialFilter> chain = signalChain(speaker.input(i));
        const std::vector<std::complex<double>> p = speaker.radiatorPressure(omegas, point, i);
        for (std::size_t j = 0; j < sum.size(); ++j)
            sum[j] += chain->response(omegas[j]) * p[j];
    }
    return sum;
}

std::vector<std::complex<double>> AudioSystem::speakerBandPressure(const OctaveBandSet &bands, const Point3d &point,
                                                                   const Speaker &speaker) const
{
    std::vector<std::complex<double>> sum(bands.omegas.size());
    for (std::size_t i = 0; i < speaker.radiators.size(); ++i) {
        const std::unique_ptr<SerialFilter> chain = signalChain(speaker.input(i));
        const std::vector<std::complex<double>> p = speaker.radiatorBandPressure(bands, point, i);
        for (std::size_t j = 0; j < sum.size(); ++j)
            sum[j] += chain->response(bands.omegas[j]) * p[j];
    }
    return sum;
}

// The outer index is the speaker, the inner one the frequency, and each inner vector needs an
// entry for every omega. Two speakers with pressure 1 each give |1 + 1|^2 = 4 in the coherent case
// and 1 + 1 = 2 in the other; in opposite phase they give 0 and still 2. The threshold itself
// counts as coherent, and no speakers give zeros.
std::vector<double> AudioSystem::combinePowers(const std::vector<std::vector<std::complex<double>>> &pressures,
                                               const std::vector<double> &omegas) const
{
    std::vector<double> result(omegas.size(), 0.0);
    for (std::size_t j = 0; j < omegas.size(); ++j) {
        if (omegas[j] > coherentThreshold) {
            double sum = 0.0;
            for (const std::vector<std::complex<double>> &p : pressures)
                sum += std::norm(p[j]);
            result[j] = sum;
        } else {
            std::complex<double> sum;
            for (const std::vector<std::complex<double>> &p : pressures)
                sum += p[j];
            result[j] = std::norm(sum);
        }
    }
    return result;
}

std::vector<double> AudioSystem::powerAt(const std::vector<double> &omegas, const Point3d &point) const
{
    std::vector<std::vector<std::complex<double>>> pressures;
    pressures.reserve(speakers.size());
    // One entry per speaker, already summed over its radiators, so the threshold only decides how
    // speakers combine with each other.
    for (const Speaker &s : speakers)
        pressures.push_back(speakerPressure(omegas, point, s));
    return combinePowers(pressures, omegas);
}

std::vector<double> AudioSystem::bandValuesAt(const OctaveBandSet &bands, const Point3d &point) const
{
    std::vector<std::vector<std::complex<double>>> pressures;
    pressures.reserve(speakers.size());
    for (const Speaker &s : speakers)
        pressures.push_back(speakerBandPressure(bands, point, s));
    return combinePowers(pressures, bands.omegas);
}

std::vector<double> AudioSystem::splSpectrumAt(const std::vector<double> &omegas, const Point3d &point) const
{
    std::vector<double> levels = powerAt(omegas, point);
    for (double &v : levels)
        v = splLevel(v);
    return levels;
}

double AudioSystem::splMeanAt(const std::vector<double> &omegas, const Point3d &point) const
{
    // The mean is taken over squared pressure and converted afterwards. Values of 1 and 3 Pa^2
    // average to 2, or 97.0 dB, whereas averaging their levels would give 96.4 dB.
    return splLevel(trapezoidMean(omegas, powerAt(omegas, point)));
}

double AudioSystem::speakerSplMean(const OctaveBandSet &bands, const Point3d &point, const Speaker &speaker) const
{
    // With a single speaker there is nothing to combine, so combinePowers() and its threshold are
    // not involved.
    const std::vector<std::complex<double>> p = speakerBandPressure(bands, point, speaker);
    std::vector<double> squared(p.size());
    for (std::size_t j = 0; j < p.size(); ++j)
        squared[j] = std::norm(p[j]);
    return splLevel(trapezoidMean(bands.omegas, squared));
}

} // namespace Tebik
