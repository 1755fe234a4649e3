/*
 * Turns an optimiser's flat parameter vector into gain, delay, phase and taper terms for each
 * element, and those terms into filters for the array's channels. Positions are first normalised
 * into ElementCoords; NodeParams then reads one node's vector at offsets given by the counting
 * functions, and decodeBeams() evaluates it at each element. The resulting ElementBeams become
 * term filters or are written as frequency knots into element filters, which buildChannelStacks()
 * places in the channels. The penalties add costs that rise steeply once parameters or delays
 * leave their nominal range. Counting functions and NodeParams readers share one layout and must
 * change together.
 */
#include "tebil/beamsteering/beamparameterisation.h"

#include "tebil/speakerdefs/components/channelfilterstack.h"

#include "tebik/dsp/filters/beamsteeringmultibeamfilter.h"
#include "tebik/dsp/filters/multigaindelayphasefilter.h"

#include <boost/math/special_functions/binomial.hpp>
#include <boost/math/special_functions/legendre.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace Tebil {
namespace Mom {

namespace {

constexpr double kPi = 3.14159265358979323846;
//! Delay scale of the polynomial: a normalised coefficient of 1 is 3 ms at the array's ends.
constexpr double kDelayScale = 0.003;
// As an exponent this gives a width of exp(5 * -0.2) = exp(-1). recordProfile() holds the matching
// 1/sqrt(width) as the literal exp(0.5), so the two have to change together.
constexpr double kFixedWidthParam = -0.2;

// Maps the smallest value to -1 and the largest to 1: 1, 2 and 4 become -1, -1/3 and 1. Equal
// values would divide by zero, so a caller either sets guardFlat, which gives zeros, or rules them
// out beforehand, as fromPositions() does for the heights.
arma::vec mapToUnit(const arma::vec &v, bool guardFlat)
{
    // Taking the minimum or maximum of an empty Armadillo vector is an error, so an empty one is
    // handed back first.
    if (v.is_empty())
        return v;
    const double lo = v.min();
    const double hi = v.max();
    if (guardFlat && hi - lo <= 1e-12)
        return arma::zeros<arma::vec>(v.n_elem);
    return (v - lo) * 2.0 / (hi - lo) - 1.0;
}

// Counts polynomial terms without the constant. With symmetry only the even degrees remain, so
// order 5 leaves two terms, degrees 2 and 4.
int symHalf(int n, bool sym)
{
    return sym ? n / 2 : n;
}

//! The (v, u) degrees of the two-dimensional coefficients: by total degree, then falling v.
std::vector<std::pair<int, int>> degreePairs(int order)
{
    // Order 2 gives (1,0), (0,1), (2,0), (1,1), (0,2). The constant (0,0) is left out, as it would
    // delay all elements alike. This is also the storage order in the node vector, and the length
    // has to match baseTermCount().
    std::vector<std::pair<int, int>> pairs;
    for (int t = 1; t <= order; ++t)
        for (int v = t; v >= 0; --v)
            pairs.emplace_back(v, t - v);
    return pairs;
}

double legendre(int k, double x)
{
    return boost::math::legendre_p(k, x);
}

} // namespace

ElementCoords ElementCoords::fromPositions(const std::vector<Tebik::Point3d> &positions)
{
    ElementCoords c;
    arma::vec z(positions.size());
    arma::vec y(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        z(i) = positions[i].z;
        y(i) = positions[i].y;
    }
    // The delays are polynomials over the heights mapped onto [-1, 1]: elements of one height
    // leave nothing to map, and the mapping would only give NaN deep inside the optimiser.
    if (positions.size() == 1)
        throw std::invalid_argument("Beam steering needs at least two beam channels, but the array has one");
    // The negated comparison also refuses a NaN span. An empty list passes both checks and ends as
    // empty coordinates.
    if (!z.is_empty() && !(z.max() - z.min() > 1e-12))
        throw std::invalid_argument("Beam steering needs elements at different heights, but the elements of all "
                                    + std::to_string(positions.size()) + " beam channels stand at one height");
    c.x = mapToUnit(z, false);
    c.y = mapToUnit(y, true);
    // Channel order need not follow height; delayDifferencePenalty() walks this index to compare
    // elements that are neighbours in height.
    c.sortedByX = arma::stable_sort_index(c.x);
    return c;
}

// Index k of a beam channel becomes the element index of all later beam and filter vectors. A
// channel without a position therefore ends the conversion: skipping it would shift the elements
// after it.
ElementCoords ElementCoords::fromArray(const BeamsteeringArray &array)
{
    std::vector<Tebik::Point3d> positions;
    for (int k = 0; k < array.beamChannelCount(); ++k) {
        const std::optional<Tebik::Point3d> position = array.beamElementPosition(k);
        if (!position) {
            std::string message = "Beam channel " + std::to_string(k + 1) + " drives no single loudspeaker element";
            if (array.channels().size() != array.outputCount())
                message += ": the beam preset has " + std::to_string(array.outputCount()) + " outputs for "
                           + std::to_string(array.channels().size()) + " DSP channels";
            throw std::invalid_argument(message);
        }
        positions.push_back(*position);
    }
    return fromPositions(positions);
}

int baseTermCount(const OptimizerParams &p)
{
    // Each total degree t has t + 1 pairs, so order 2 gives 2 + 3 = 5 terms. Here order_y acts as
    // a switch only, and force_symmetry does not thin out the terms.
    if (p.order_y > 0)
        return p.order * (p.order + 3) / 2;
    return symHalf(p.order, p.force_symmetry) + symHalf(p.order_y, p.force_symmetry);
}

// A beam's block holds its delay terms, x centre, x width, y centre and y width. Symmetry drops
// the x centre slot but keeps the y centre slot, which yCentre() then skips. Order 3 with order_y
// 0 and both tapers takes 3 + 2 + 2 = 7 values, or 1 + 1 + 2 = 4 with symmetry.
int termsPerBeam(const OptimizerParams &p)
{
    const int b = baseTermCount(p);
    if (p.gauss_x)
        return b + (p.force_symmetry ? 0 : 1) + 1 + (p.gauss_y ? 2 : 0);
    return p.gauss_y ? b + 2 : b;
}

// All beam blocks come first, then the amplitude of beam 1 and up, each followed by its phase if
// relative phases are allowed. Beam 0 has no entry there because its amplitude follows from the
// others. Two beams of 5 terms with phases take 10 + 2 = 12 values.
int nodeParamCount(const OptimizerParams &p)
{
    return p.n_beams * termsPerBeam(p) + (p.allow_relative_phase ? 2 : 1) * (p.n_beams - 1);
}

int totalParamCount(const OptimizerParams &p)
{
    return p.n_freq_nodes * (nodeParamCount(p) + (p.allow_freq_shift ? 1 : 0));
}

// Degrees 1, 2 and 3 give 2/2 = 1, 6/4 = 1.5 and 20/8 = 2.5. Dividing a parameter by this makes it
// the factor of x^k itself in its Legendre term.
double legendreLead(int k)
{
    // Checked before the casts below, where a negative degree would wrap to a huge unsigned
    // number.
    if (k < 0)
        throw std::domain_error("The binomial coefficient is undefined for k > n, but got k = " + std::to_string(k)
                                + ".");
    // The binomial coefficient is a whole number, so rounding removes floating-point residue, and
    // scaling by a power of two adds none.
    const double c = std::round(boost::math::binomial_coefficient<double>(unsigned(2 * k), unsigned(k)));
    return std::ldexp(c, -k);
}

// Moves evenly in log frequency around the geometric mean: over 100 to 10000 Hz, s = 0 gives 1000
// Hz and s = 0.5 about 3162 Hz. The shift is not clamped, so beyond -1 or 1 the result leaves the
// range; wholeRunPenalty() makes that costly.
double shiftedFrequency(double s, double lo, double hi)
{
    return std::sqrt(lo * hi) * std::exp(s * std::log(hi / lo) / 2.0);
}

// Inverts shiftedFrequency(). The limits must be positive and differ, since equal ones make the
// divisor ln(1) = 0.
double shiftOfFrequency(double f, double lo, double hi)
{
    return std::log(f / std::sqrt(lo * hi)) / (std::log(hi / lo) / 2.0);
}

// Beam 0 is derived so that the squared amplitudes of all beams add up to 1. It asks only for
// beams 1 and up, which return from the first branch, so the recursion is one level deep.
std::pair<double, double> NodeParams::amplitudePhase(int b) const
{
    const int base = mParams.n_beams * termsPerBeam(mParams);
    if (b >= 1) {
        // With phases, beam 1 uses places 0 and 1 after the blocks and beam 2 places 2 and 3;
        // without them the amplitudes lie side by side.
        const int i = base + (mParams.allow_relative_phase ? 2 * b - 2 : b - 1);
        return {mValues(arma::uword(i)), mParams.allow_relative_phase ? mValues(arma::uword(i + 1)) : 0.0};
    }
    double others = 0.0;
    for (int k = 1; k < mParams.n_beams; ++k) {
        const double a = beamAmplitude(amplitudePhase(k).first);
        others += a * a;
    }
    // Put into beamAmplitude() this gives sqrt(1 - others). One other beam at parameter 0 makes
    // others 0.5 and this value 0, so both beams get 0.707. Once others exceeds 1 the value falls
    // below -2: the amplitude is cut to 0 and boundsPenalty() charges for it.
    return {2.0 - 4.0 * others, 0.0};
}

// Entry j belongs to pair j of degreePairs() in two dimensions, otherwise to degree j + 1, or 2j +
// 2 with symmetry. decodeBeams() rebuilds the same mapping, so both must agree.
arma::vec NodeParams::xCoefficients(int b) const
{
    const arma::uword start = arma::uword(b) * arma::uword(termsPerBeam(mParams));
    if (twoDimensional()) {
        const auto pairs = degreePairs(mParams.order);
        arma::vec c(pairs.size());
        for (std::size_t j = 0; j < pairs.size(); ++j)
            c(j) = mValues(start + j) / (legendreLead(pairs[j].first) * legendreLead(pairs[j].second));
        return c;
    }
    const bool sym = mParams.force_symmetry;
    const int count = symHalf(mParams.order, sym);
    arma::vec c(arma::uword(std::max(count, 0)));
    for (int j = 0; j < count; ++j)
        c(arma::uword(j)) = mValues(start + arma::uword(j)) / legendreLead(sym ? 2 * j + 2 : j + 1);
    return c;
}

arma::vec NodeParams::yCoefficients(int) const
{
    // The two-dimensional coefficients are all products and live in xCoefficients.
    return arma::vec();
}

// Symmetry or a fixed width pins the centre to the middle and returns before an index is formed.
// Otherwise gauss_x must be set, because only then does the slot exist.
double NodeParams::xCentre(int b) const
{
    if (mParams.force_symmetry || mParams.fixed_gauss_width)
        return 0.0;
    return mValues(arma::uword(baseTermCount(mParams) + b * termsPerBeam(mParams)));
}

double NodeParams::yCentre(int b) const
{
    if (mParams.force_symmetry || mParams.fixed_gauss_width)
        return 0.0;
    return mValues(arma::uword(baseTermCount(mParams) + b * termsPerBeam(mParams) + (mParams.gauss_x ? 2 : 0)));
}

double NodeParams::xWidthParam(int b) const
{
    if (mParams.fixed_gauss_width)
        return kFixedWidthParam;
    // The width is the second slot after the delay terms, or the first with symmetry, where no x
    // centre is stored.
    return mValues(
        arma::uword(baseTermCount(mParams) + b * termsPerBeam(mParams) + (mParams.force_symmetry ? 0 : 1)));
}

double NodeParams::yWidthParam(int b) const
{
    if (mParams.fixed_gauss_width)
        return kFixedWidthParam;
    // Skips the x taper slots and then the y centre slot, which is there even with symmetry. With
    // gauss_x the offset is 3, or 2 with symmetry.
    const int offset = (mParams.gauss_x ? (mParams.force_symmetry ? 1 : 2) : 0) + 1;
    return mValues(arma::uword(baseTermCount(mParams) + b * termsPerBeam(mParams) + offset));
}

// The exponential keeps the width positive whatever the optimiser tries: -1, 0 and 1 give about
// 0.0067, 1 and 148. That leaves 0 free to stand for no taper in decodeBeams().
double NodeParams::xWidth(int b) const
{
    return std::exp(5.0 * xWidthParam(b));
}

double NodeParams::yWidth(int b) const
{
    return std::exp(5.0 * yWidthParam(b));
}

// A fixed width tapers along x even with gauss_x off, and then takes no values from the node
// vector.
bool NodeParams::usesXTaper() const
{
    return mParams.gauss_x || mParams.fixed_gauss_width;
}

// The square is linear in p: -2, 0 and 2 give amplitudes 0, 0.707 and 1. Below -2 the clamp
// prevents the NaN of a negative root.
double beamAmplitude(double p)
{
    return std::sqrt(std::max(0.0, 1.0 + p / 2.0) / 2.0);
}

// Gain, phase and taper hold for a whole beam, so they are read once into common and copied; only
// the delay is evaluated per element. The result is indexed by element first, then by beam.
ElementBeams decodeBeams(const ElementCoords &coords, const NodeParams &node)
{
    const OptimizerParams &p = node.params();
    const arma::uword elements = coords.x.n_elem;
    ElementBeams result(elements, std::vector<BeamTerm>(std::size_t(std::max(p.n_beams, 0))));
    const bool twoD = node.twoDimensional();
    const auto pairs = twoD ? degreePairs(p.order) : std::vector<std::pair<int, int>>();
    for (int b = 0; b < p.n_beams; ++b) {
        const auto [ampParam, phaseParam] = node.amplitudePhase(b);
        const arma::vec c = node.xCoefficients(b);
        BeamTerm common;
        common.gain = beamAmplitude(ampParam);
        // A parameter of -1 or 1 is half a turn, so the nominal range covers the full circle.
        common.phase = phaseParam * kPi;
        if (node.usesXTaper()) {
            common.widthX = node.xWidth(b);
            common.centerX = node.xCentre(b);
        } else {
            common.widthX = 0.0;
            common.centerX = 0.0;
        }
        if (p.gauss_y) {
            common.widthY = node.yWidth(b);
            common.centerY = node.yCentre(b);
        } else {
            common.widthY = 0.0;
            common.centerY = 0.0;
        }
        for (arma::uword e = 0; e < elements; ++e) {
            double sum = 0.0;
            if (twoD) {
                for (std::size_t j = 0; j < pairs.size(); ++j)
                    sum += c(j) * legendre(pairs[j].first, coords.x(e)) * legendre(pairs[j].second, coords.y(e));
            } else {
                for (arma::uword j = 0; j < c.n_elem; ++j) {
                    const int k = p.force_symmetry ? int(2 * j + 2) : int(j + 1);
                    sum += c(j) * legendre(k, coords.x(e));
                }
            }
            BeamTerm term = common;
            // A first-degree parameter of 1 gives 3 ms at x = 1, 0 in the middle and -3 ms at x =
            // -1.
            term.delay = kDelayScale * sum;
            result[e][std::size_t(b)] = term;
        }
    }
    return result;
}

double boundsPenalty(const NodeParams &node, bool withRelPhase)
{
    const OptimizerParams &p = node.params();
    if (p.n_beams <= 0)
        return 0.0;
    const int terms = termsPerBeam(p);
    const int k = symHalf(p.order, p.force_symmetry);
    const bool fixedOrSym = p.force_symmetry || p.fixed_gauss_width;
    double sum = 0.0;
    for (int b = 0; b < p.n_beams; ++b) {
        if (p.regularize_high_coeffs) {
            double s = 0.0;
            for (int j = 1; j <= k; ++j) {
                double c = std::abs(node.values()(arma::uword(b * terms + j - 1)));
                if (p.reproduce_116)
                    c = std::floor(c);
                s += c * legendreLead(j);
            }
            sum += softBound(s);
        }
        if (p.gauss_x) {
            // A pinned centre has no parameter to steer, so it costs nothing.
            sum += fixedOrSym ? 0.0 : softBound(node.xCentre(b));
            sum += softBound(node.xWidthParam(b));
        }
        if (p.gauss_y) {
            sum += fixedOrSym ? 0.0 : softBound(node.yCentre(b));
            sum += softBound(node.yWidthParam(b));
        }
        // A single beam has the constant amplitude parameter 2, which would only add a fixed
        // 10.24. With more beams, beam 0's derived value is charged too, which keeps the others
        // from taking more than the total power.
        if (p.n_beams > 1) {
            const auto [amp, phase] = node.amplitudePhase(b);
            sum += softBound(amp);
            if (withRelPhase)
                sum += softBound(phase);
        }
    }
    return sum;
}

double wholeRunPenalty(const NodeSet &nodes, double x)
{
    double sum = 0.0;
    for (const arma::vec &node : nodes.nodes)
        sum += boundsPenalty(NodeParams(node, *nodes.params), false);
    if (nodes.params->allow_freq_shift && !nodes.shifts.is_empty()) {
        for (const double s : nodes.shifts)
            sum += softBound(s);
        const arma::vec sorted = arma::sort(nodes.shifts);
        // With halfLogRange as half of ln(hi / lo), this turns a shift difference into a
        // log-frequency distance whose unit is a ratio of x. Nodes one unit apart cost 0.01, half
        // a unit 10.24, and coinciding nodes infinity. Only neighbours are compared, hence the
        // sorting.
        const double scale = nodes.halfLogRange / std::log(x);
        for (arma::uword i = 1; i < sorted.n_elem; ++i)
            sum += 0.01 * std::pow(std::abs(scale * (sorted(i) - sorted(i - 1))), -10.0);
    }
    return sum;
}

// A delay step times f counts periods: at 1000 Hz a step of 1 ms costs 0.01 and one of 2 ms 10.24.
double delayDifferencePenalty(const ElementCoords &coords, const ElementBeams &beams, double f)
{
    double sum = 0.0;
    const arma::uvec &order = coords.sortedByX;
    for (arma::uword i = 1; i < order.n_elem; ++i) {
        const auto &now = beams.at(order(i));
        const auto &before = beams.at(order(i - 1));
        for (std::size_t j = 0; j < now.size(); ++j)
            sum += softBound(std::abs(now[j].delay - before.at(j).delay) * f);
    }
    return sum;
}

double delayLimitPenalty(const TermFilters &filters)
{
    double sum = 0.0;
    for (const auto &filter : filters)
        for (const auto &term : filter->beams())
            sum += softBound(term->delay() / kDelayScale);
    return sum;
}

double patchDelayPenalty(const ElementFilters &filters)
{
    // Delay slopes beyond 2 ms per octave cost as much as a 3 ms delay.
    const double slopeScale = 0.002 / std::log(2.0);
    double sum = 0.0;
    for (const auto &filter : filters) {
        for (const auto &patch : filter->patches()) {
            const std::vector<double> &delay = patch->delay();
            const std::vector<double> &knots = patch->knots();
            for (std::size_t j = 0; j < delay.size(); ++j) {
                sum += softBound(delay[j] / kDelayScale);
                // The knots are natural logarithms of frequency: an octave is ln 2, which makes
                // the divisor 0.002 s, so a 2 ms change over it scores 1. Neighbouring knots must
                // differ.
                if (j > 0)
                    sum += softBound((delay[j] - delay[j - 1]) / ((knots[j] - knots[j - 1]) * slopeScale));
            }
        }
    }
    return sum;
}

BeamsteeringArray::FilterList asFilterList(const TermFilters &filters)
{
    return BeamsteeringArray::FilterList(filters.begin(), filters.end());
}

BeamsteeringArray::FilterList asFilterList(const ElementFilters &filters)
{
    return BeamsteeringArray::FilterList(filters.begin(), filters.end());
}

// Each term takes its element's own position, so beams and coords have to share the channel order.
TermFilters termFilters(const ElementCoords &coords, const ElementBeams &beams)
{
    TermFilters result;
    result.reserve(beams.size());
    for (std::size_t e = 0; e < beams.size(); ++e) {
        auto filter = std::make_shared<Tebik::MultiGainDelayPhaseFilter>();
        for (const BeamTerm &term : beams[e])
            filter->addBeam(term, coords.x(e), coords.y(e));
        result.push_back(std::move(filter));
    }
    return result;
}

// The taper set here decides how the filters are fed later, as takesPatches() reads it back.
ElementFilters makeElementFilters(const ElementCoords &coords, const OptimizerParams &p)
{
    ElementFilters filters;
    filters.reserve(coords.x.n_elem);
    for (arma::uword e = 0; e < coords.x.n_elem; ++e) {
        auto filter = std::make_shared<Tebik::BeamsteeringMultiBeamFilter>(p.freq_itp, p.n_beams,
                                                                           Tebik::standardGrid());
        filter->setAnchor(p.tighten_ulf);
        if (p.proper_interpolation)
            filter->setTaper(true, coords.x(e), coords.y(e));
        filters.push_back(std::move(filter));
    }
    return filters;
}

namespace {

//! Tapered filters take a node's beams as patches, the others as term filters.
bool takesPatches(const ElementFilters &filters)
{
    // The first filter can speak for all because makeElementFilters() sets the taper on all or
    // none. Both callers return early on an empty list, which front() could not take.
    return !filters.front()->patches().empty() && filters.front()->patches().front()->taper();
}

} // namespace

void updateFiltersAtNode(const ElementCoords &coords, const ElementFilters &filters, const ElementBeams &beams,
                         double f)
{
    if (filters.empty())
        return;
    if (takesPatches(filters)) {
        for (std::size_t e = 0; e < filters.size(); ++e)
            filters[e]->updatePatches(f, beams.at(e));
        return;
    }
    // Untapered filters take their beams combined into one term filter per element, so these are
    // built first.
    const TermFilters terms = termFilters(coords, beams);
    for (std::size_t e = 0; e < filters.size(); ++e)
        filters[e]->updateBeams(f, *terms.at(e));
}

bool setFiltersAtNode(const ElementCoords &coords, const ElementFilters &filters, const ElementBeams &beams, double f)
{
    if (filters.empty())
        return true;
    if (takesPatches(filters)) {
        for (std::size_t e = 0; e < filters.size(); ++e) {
            if (!filters[e]->setPatches(f, beams.at(e)))
                return false;
        }
        return true;
    }
    const TermFilters terms = termFilters(coords, beams);
    for (std::size_t e = 0; e < filters.size(); ++e) {
        if (!filters[e]->setBeams(f, *terms.at(e)))
            return false;
    }
    return true;
}

// Gives fresh filters two knots, at f and at the reference. setFiltersAtNode() can then rewrite
// the one at f for each new candidate.
ElementFilters buildNodeFilters(const ElementCoords &coords, const OptimizerParams &p, double f,
                                const ElementBeams &beams, double fRef, const ElementBeams &referenceBeams)
{
    ElementFilters filters = makeElementFilters(coords, p);
    updateFiltersAtNode(coords, filters, beams, f);
    updateFiltersAtNode(coords, filters, referenceBeams, fRef);
    return filters;
}

void applyNodes(const ElementCoords &coords, const ElementFilters &filters, const NodeSet &nodes)
{
    for (std::size_t i = 0; i < nodes.nodes.size(); ++i) {
        const ElementBeams beams = decodeBeams(coords, NodeParams(nodes.nodes[i], *nodes.params));
        updateFiltersAtNode(coords, filters, beams, nodes.frequencies(i));
    }
}

// The counter next advances on beam channels only: with channels beam, other, beam, filters 0 and
// 1 go to the first and third. The steering filter is set on the new stack object, not on the
// slot's own, and surplus filters are ignored.
BeamsteeringArray::StackList buildChannelStacks(const BeamsteeringArray &array, const ElementFilters &filters)
{
    BeamsteeringArray::StackList stacks;
    std::size_t next = 0;
    for (const BeamsteeringArray::ChannelSlot &slot : array.channels()) {
        auto stack = slot.stack ? std::make_shared<ChannelFilterStack>(*slot.stack)
                                : std::make_shared<ChannelFilterStack>();
        if (slot.isBeamChannel()) {
            if (next >= filters.size())
                throw std::invalid_argument("Fewer element filters than active channels");
            stack->setFir(std::shared_ptr<Tebik::Filter>(filters[next++]));
        }
        stacks.push_back(std::move(stack));
    }
    return stacks;
}

// All five vectors grow at the same index, so one row describes one node. Inserting at the lower
// bound keeps logOmega ascending, which the next search relies on; an equal frequency goes before
// the existing row.
void AmplitudeProfileTables::recordProfile(double f, const NodeParams &node)
{
    const OptimizerParams &p = node.params();
    constexpr double kNoTaper = std::numeric_limits<double>::max();
    const double u = std::log(2.0 * kPi * f);
    const arma::uword at = arma::uword(std::lower_bound(logOmega.begin(), logOmega.end(), u) - logOmega.begin());
    const double xw = p.fixed_gauss_width ? std::exp(0.5) : (p.gauss_x ? 1.0 / std::sqrt(node.xWidth(0)) : kNoTaper);
    const double yw = p.gauss_y ? 1.0 / std::sqrt(node.yWidth(0)) : kNoTaper;
    const double xc = p.gauss_x ? node.xCentre(0) : 0.0;
    const double yc = p.gauss_y ? node.yCentre(0) : 0.0;
    logOmega.insert_rows(at, arma::vec{u});
    xWidth.insert_rows(at, arma::vec{xw});
    xCentre.insert_rows(at, arma::vec{xc});
    yWidth.insert_rows(at, arma::vec{yw});
    yCentre.insert_rows(at, arma::vec{yc});
}

} // namespace Mom
} // namespace Tebil
