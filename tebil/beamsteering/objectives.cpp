/*
 * Turns an optimiser's parameter vector into one cost to be minimised. An objective decodes the
 * vector into node parameters, builds beam filters from them, has a context or rater score these
 * and adds penalties for values out of bounds. The factories pack settings into shared constant
 * copies that the returned function keeps alive, so it can outlive its caller. The whole-run
 * objectives check the penalty first and skip the costly rating for a rejected vector. Objectives
 * with a cancel flag test it on entry. The profile lookup, the C weighting and the vector helpers
 * serve the schemes around these searches.
 */
#include "tebil/beamsteering/objectives.h"

#include "tebik/dsp/filters/beamsteeringmultibeamfilter.h"
#include "tebik/dsp/filters/multigaindelayphasefilter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <utility>

namespace Tebil {
namespace Mom {

namespace {

constexpr double kPi = 3.14159265358979323846;

double inertiaSum(const arma::vec &x, const arma::vec &x0, const arma::uvec &indices)
{
    // Returning here leaves x0 unread, so an empty start vector is allowed as long as no indices
    // are given.
    if (indices.is_empty())
        return 0.0;
    const arma::vec d = x.elem(indices) - x0.elem(indices);
    return arma::dot(d, d);
}

/*!
 * Filters for the candidates of one node, which differ only in the knot at the
 * node: a set is built once and has that knot set anew for each candidate, where
 * a set of its own cost a candidate some four hundred allocations. There are as
 * many sets as threads that rated at once.
 */
class NodeFilterSets
{
public:
    //! A set free for this rating, empty when none is.
    ElementFilters take()
    {
        // The lock covers only the hand-over. A set that has been taken is out of the list and
        // belongs to one rating alone until it is given back.
        const std::lock_guard<std::mutex> lock(mMutex);
        if (mFree.empty())
            return {};
        ElementFilters filters = std::move(mFree.back());
        mFree.pop_back();
        return filters;
    }

    void give(ElementFilters filters)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mFree.push_back(std::move(filters));
    }

private:
    std::mutex mMutex;
    std::vector<ElementFilters> mFree;
};

//! The beam filters of a whole-run vector whose penalty passed, and their patch-delay penalty.
struct WholeRunFilters
{
    BeamsteeringArray::FilterList filters;
    double patchPenalty = 0.0;
};

WholeRunFilters wholeRunFilters(const WholeRunObjectiveSettings &s, const NodeSet &nodes)
{
    const ElementFilters filters = makeElementFilters(*s.shared.coords, *s.shared.params);
    applyNodes(*s.shared.coords, filters, nodes);
    return {asFilterList(filters), patchDelayPenalty(filters)};
}

//! Shared steps of the whole-run objectives after the penalty check.
double rateWholeRun(const WholeRunObjectiveSettings &s, const NodeSet &nodes, double penalty)
{
    const WholeRunFilters built = wholeRunFilters(s, nodes);
    return s.rating->rate(built.filters, false) + penalty + built.patchPenalty;
}

// A null flag counts as not cancelled, so a run without a cancel option needs no special case.
bool cancelled(const std::shared_ptr<const std::atomic<bool>> &flag)
{
    return flag && flag->load();
}

//! A whole-run vector of the joint refinement up to its rating.
struct JointCandidate
{
    //! The whole value of a vector its penalty rejects.
    double rejectedValue = 0.0;
    double penalty = 0.0;
    double patchPenalty = 0.0;
    //! None for a rejected vector.
    std::optional<BeamsteeringArray::FilterList> filters;
};

JointCandidate prepareJointCandidate(const WholeRunObjectiveSettings &s, const arma::vec &x)
{
    JointCandidate candidate;
    const NodeSet nodes = splitNodes(x, *s.shared.params, s.frequencies);
    candidate.penalty = wholeRunPenalty(nodes, s.rho);
    // The limit grows with the node count, since the penalty is for all nodes together: 8 nodes
    // allow 0.8, 20 nodes allow 2. The whole-run search further down uses a fixed limit of 1
    // instead.
    if (candidate.penalty > 0.1 * s.shared.params->n_freq_nodes) {
        ++s.counters->rejected;
        // The offset is read at the moment of rejection, so a value stored by another thread
        // during the run takes effect from the next rejected vector on.
        candidate.rejectedValue = candidate.penalty + (s.offset ? s.offset->load() : 0.0);
        return candidate;
    }
    ++s.counters->accepted;
    WholeRunFilters built = wholeRunFilters(s, nodes);
    candidate.patchPenalty = built.patchPenalty;
    candidate.filters = std::move(built.filters);
    return candidate;
}

//! The value of a rated candidate, summed as rateWholeRun sums it.
double jointValue(const JointCandidate &candidate, double rating)
{
    // Floating-point sums depend on their order, so keep these terms as they stand if the results
    // are to match to the last bit.
    return rating + candidate.penalty + candidate.patchPenalty;
}

} // namespace

InterpolatingAmplitudeProfile::InterpolatingAmplitudeProfile(const AmplitudeProfileTables &tables)
    : mTables(tables)
    , mConstant(false)
{
}

AbstractAmplitudeProfile InterpolatingAmplitudeProfile::operator()(double f) const
{
    if (mConstant)
        return {};
    // The tables are indexed by the natural log of angular frequency, so 1000 Hz is looked up at
    // ln(6283.19), about 8.746. The braces make a vector with this one element.
    const arma::vec u{std::log(2.0 * kPi * f)};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto at = [&](const arma::vec &column) {
        // Schemes that solve all nodes at once record no y taper.
        if (column.n_elem != mTables.logOmega.n_elem)
            return nan;
        arma::vec out;
        // A frequency outside the table gives NaN, not the nearest end value, so callers have to
        // expect NaN in the profile.
        arma::interp1(mTables.logOmega, column, u, out, "linear", nan);
        return out(0);
    };
    return {at(mTables.xWidth), at(mTables.xCentre), at(mTables.yWidth), at(mTables.yCentre)};
}

// Cuts a whole-run vector into equal blocks, one per node. With frequency shifts the last element
// of a block is the node's shift: 12 elements for 3 nodes give blocks of 4, with shifts at 3, 7
// and 11 and three parameters before each.
NodeSet splitNodes(const arma::vec &x, const OptimizerParams &params, const arma::vec &frequencies)
{
    NodeSet set;
    // Only the address is kept, so params must outlive the returned set.
    set.params = &params;
    const arma::uword n = arma::uword(std::max(params.n_freq_nodes, 0));
    if (n == 0)
        return set;
    const arma::uword length = x.n_elem / n;
    const bool shift = params.allow_freq_shift;
    const arma::uword nodeLength = shift && length > 0 ? length - 1 : length;
    if (shift)
        set.shifts.set_size(n);
    for (arma::uword i = 0; i < n; ++i) {
        // The test for a zero length matters because the indices are unsigned and the end index
        // would wrap around.
        set.nodes.push_back(nodeLength > 0 ? arma::vec(x.subvec(i * length, i * length + nodeLength - 1))
                                           : arma::vec());
        if (shift)
            set.shifts(i) = x((i + 1) * length - 1);
    }
    if (!shift) {
        set.frequencies = frequencies;
        return set;
    }
    // With shifts, frequencies holds the two ends of the range, not one entry per node as in the
    // branch above.
    const double lo = frequencies(0);
    const double hi = frequencies(1);
    set.halfLogRange = std::log(hi / lo) / 2.0;
    // Shifts from -1 to 1 span the range evenly on a log scale around its geometric mean. For 1000
    // to 4000 Hz, -1 gives 1000, 0 gives 2000 and 1 gives 4000 Hz.
    set.frequencies = std::sqrt(lo * hi) * arma::exp(set.halfLogRange * set.shifts);
    return set;
}

double frequencyScore(const OptimizerSetup &setup, const BeamsteeringArray::FilterList &beamFilters, double f)
{
    return FrequencyContext(setup, f).scoreAt(beamFilters).total;
}

double cWeighting(double f)
{
    const double f2 = f * f;
    // A linear factor, not decibels: about 0.959 at 100 Hz, 0.993 at 1000 Hz and 0.598 at 10000
    // Hz.
    return 148693636.0 * f2 / ((f2 + 424.36) * (f2 + 148693636.0));
}

// Pairs the two vectors by position; frequencies must be at least as long as values.
arma::vec cWeighting(const arma::vec &frequencies, const arma::vec &values)
{
    arma::vec out(values.n_elem);
    for (arma::uword i = 0; i < values.n_elem; ++i)
        out(i) = cWeighting(frequencies(i)) * values(i);
    return out;
}

// Reorders whole node blocks by ascending shift, so that vectors which differ only in the order of
// their nodes become the same. Without shifts a block's position decides its frequency, so the row
// must stay as it is.
void sortNodeBlocks(arma::rowvec &row, const OptimizerParams &params)
{
    if (!params.allow_freq_shift)
        return;
    const arma::uword length = arma::uword(nodeParamCount(params) + 1);
    const arma::uword blocks = row.n_elem / length;
    if (blocks < 2)
        return;
    std::vector<arma::uword> order(blocks);
    std::iota(order.begin(), order.end(), arma::uword(0));
    // The key is the last element of each block. Shifts of 0.5, -0.2 and 0.1 give the order 1, 2,
    // 0.
    std::sort(order.begin(), order.end(), [&](arma::uword a, arma::uword b) {
        return row((a + 1) * length - 1) < row((b + 1) * length - 1);
    });
    // The copy is needed because the loop overwrites blocks that later steps still have to read.
    const arma::rowvec original = row;
    for (arma::uword i = 0; i < blocks; ++i)
        row.subvec(i * length, (i + 1) * length - 1) =
            original.subvec(order[i] * length, (order[i] + 1) * length - 1);
}

// Inserts zeros so that they end up at the given positions of the widened vector. With x = (5, 7)
// and positions (1, 3) the result is (5, 0, 7, 0). Positions must ascend without duplicates and
// lie within the widened length, otherwise the loop misses one and reads past the end of x.
arma::vec widenVector(const arma::vec &x, const arma::uvec &positions)
{
    arma::vec wide(x.n_elem + positions.n_elem, arma::fill::zeros);
    arma::uword next = 0;
    arma::uword pos = 0;
    for (arma::uword j = 0; j < wide.n_elem; ++j) {
        if (pos < positions.n_elem && positions(pos) == j) {
            ++pos;
            continue;
        }
        wide(j) = x(next++);
    }
    return wide;
}

SearchObjective singleFrequencySearchObjective(const OptimizerParams &params, const ElementCoords &coords,
                                               const FrequencyContext &context)
{
    auto p = std::make_shared<const OptimizerParams>(params);
    auto c = std::make_shared<const ElementCoords>(coords);
    auto ctx = std::make_shared<const FrequencyContext>(context);
    return [p, c, ctx](const arma::vec &x, arma::vec *, void *) {
        const NodeParams node(x, *p);
        const TermFilters filters = termFilters(*c, decodeBeams(*c, node));
        // A context of its own per call: parallel calls never share an array.
        const FrequencyContext own = ctx->clone();
        double j = own.scoreAt(asFilterList(filters)).total;
        j += boundsPenalty(node, false);
        if (!p->regularize_high_coeffs)
            j += delayLimitPenalty(filters);
        return j;
    };
}

// Unlike the search objective above, this one uses the given context directly instead of a clone
// per call, so it is meant for calls that follow one another.
PlainObjective singleFrequencyObjective(const OptimizerParams &params, const ElementCoords &coords,
                                        std::shared_ptr<const FrequencyContext> context, const arma::vec &x0,
                                        const arma::uvec &inertia, const arma::uvec &phases)
{
    auto p = std::make_shared<const OptimizerParams>(params);
    auto c = std::make_shared<const ElementCoords>(coords);
    auto start = std::make_shared<const arma::vec>(x0);
    return [p, c, context, start, inertia, phases](const arma::vec &x) {
        const NodeParams node(x, *p);
        const TermFilters filters = termFilters(*c, decodeBeams(*c, node));
        double j = context->scoreAt(asFilterList(filters)).total;
        j += boundsPenalty(node, false);
        if (!p->regularize_high_coeffs)
            j += delayLimitPenalty(filters);
        if (!start->is_empty() && p->inertia_weight > 0.0)
            j += p->inertia_weight * inertiaSum(x, *start, inertia);
        // Phases are held near the start with a weight of at least 1, even when inertia is off: an
        // inertia weight of 0.2 still gives 1, while 3 gives 3. An empty start therefore requires
        // an empty phases list.
        j += std::max(1.0, p->inertia_weight) * inertiaSum(x, *start, phases);
        return j;
    };
}

PlainObjective perFrequencyObjective(const ObjectiveShared &shared, double f, double fRef,
                                     const ElementBeams &referenceBeams, std::shared_ptr<FrequencyRater> rating)
{
    auto reference = std::make_shared<const ElementBeams>(referenceBeams);
    auto sets = std::make_shared<NodeFilterSets>();
    return [shared, f, fRef, reference, rating, sets](const arma::vec &x) {
        // The zero after a cancel is no rating, just a quick way out; values gathered from then on
        // mean nothing.
        if (cancelled(shared.cancel))
            return 0.0;
        const OptimizerParams &p = *shared.params;
        const NodeParams node(x, p);
        const double a = boundsPenalty(node, false);
        const ElementBeams beams = decodeBeams(*shared.coords, node);
        ElementFilters filters = sets->take();
        // A reused set only gets its knot at f replaced. If none is free, or the knot cannot be
        // set, a full set is built with the reference beams at fRef.
        if (filters.empty() || !setFiltersAtNode(*shared.coords, filters, beams, f))
            filters = buildNodeFilters(*shared.coords, p, f, beams, fRef, *reference);
        const double d = patchDelayPenalty(filters);
        const double g = rating->rate(asFilterList(filters), false);
        // The comparison frequency is capped: a node at 250 Hz uses 250, one at 4000 Hz uses 1000.
        const double l = p.delay_diff_penalty ? delayDifferencePenalty(*shared.coords, beams, std::min(f, 1000.0))
                                              : 0.0;
        double ph = 0.0;
        for (int b = 1; b < p.n_beams; ++b) {
            // The phase change against the reference is counted in turns, so a change of pi enters
            // as 0.5. The loop starts at 1, leaving beam 0 out.
            const double diff =
                (beams.at(0).at(std::size_t(b)).phase - reference->at(0).at(std::size_t(b)).phase) / (2.0 * kPi);
            ph += softBound(diff);
        }
        // Returned only once the rating is done, as another thread may change the set at once. If
        // the rating throws, the set is dropped and a later call builds a new one.
        sets->give(std::move(filters));
        return g + a + l + d + ph;
    };
}

SearchObjective broadbandObjective(const OptimizerParams &params, const ElementCoords &coords,
                                   std::shared_ptr<FrequencyRater> rating)
{
    auto p = std::make_shared<const OptimizerParams>(params);
    auto c = std::make_shared<const ElementCoords>(coords);
    return [p, c, rating](const arma::vec &x, arma::vec *, void *) {
        const NodeParams node(x, *p);
        const ElementBeams beams = decodeBeams(*c, node);
        const TermFilters filters = termFilters(*c, beams);
        double j = rating->rate(asFilterList(filters), false);
        j += boundsPenalty(node, true);
        // Added here regardless of regularize_high_coeffs, unlike in the single-frequency
        // objectives.
        j += delayLimitPenalty(filters);
        if (p->delay_diff_penalty)
            j += delayDifferencePenalty(*c, beams, 1000.0);
        return j;
    };
}

// The seed depends only on the run seed and the tag, so a candidate's inner walk draws the same
// numbers whichever thread runs it and in whatever order.
std::uint64_t innerRunSeed(std::uint64_t runSeed, const CandidateTag &tag)
{
    // splitmix64 over the three parts, so neighbouring members get unrelated streams.
    auto mix = [](std::uint64_t z) {
        z += 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    // Each part is mixed before the next is folded in, so swapping generation and member leads to
    // a different seed.
    return mix(mix(mix(runSeed) ^ tag.generation) ^ (std::uint64_t(tag.member) << 32));
}

SearchObjective completeObjective(CompleteObjectiveSettings settings)
{
    auto s = std::make_shared<const CompleteObjectiveSettings>(std::move(settings));
    return [s](const arma::vec &x, arma::vec *, void *data) {
        if (cancelled(s->cancel))
            return 0.0;
        InnerRunRequest request;
        request.start = widenVector(x, s->widenPositions);
        request.setup = *s->setup;
        // The copied setup would still refer to the shared array; the clone lets inner walks run
        // in parallel. The scoring below uses this same clone.
        request.setup.array = s->setup->array->clone();
        request.threshold = s->threshold;
        request.scale = s->scale;
        // The inner walk has its own flag: a cancel of the user does not shorten it.
        request.cancel = std::make_shared<std::atomic<bool>>(false);
        // A separate counter keeps the inner walk's progress out of the outer run's.
        request.progress = std::make_shared<std::atomic<double>>(0.0);
        request.seed = innerRunSeed(s->runSeed, data ? *static_cast<const CandidateTag *>(data) : CandidateTag{});
        const InnerRunResult inner = s->classic(request);
        // No nodes means the walk stopped early; its secondary cost then stands in for the mean
        // score.
        if (!inner.hasNodes) {
            ++s->counters->rejected;
            return inner.secondaryCost;
        }
        ++s->counters->accepted;
        double sum = 0.0;
        for (const double f : s->frequencies)
            sum += cWeighting(f) * frequencyScore(request.setup, inner.beamFilters, f);
        // The sum is divided by the number of frequencies, not by the sum of weights. Scores of 2
        // at 1000 Hz and 4 at 10000 Hz give (1.986 + 2.392) / 2, about 2.19.
        return s->frequencies.is_empty() ? 0.0 : sum / double(s->frequencies.n_elem);
    };
}

SearchObjective wholeRunObjective(WholeRunObjectiveSettings settings)
{
    auto s = std::make_shared<const WholeRunObjectiveSettings>(std::move(settings));
    return [s](const arma::vec &x, arma::vec *, void *) {
        if (cancelled(s->shared.cancel))
            return 0.0;
        const NodeSet nodes = splitNodes(x, *s->shared.params, s->frequencies);
        const double a = wholeRunPenalty(nodes, s->rho);
        if (a > 1.0) {
            ++s->counters->rejected;
            return a + (s->offset ? s->offset->load() : 0.0);
        }
        return rateWholeRun(*s, nodes, a);
    };
}

PlainObjective jointRefineObjective(WholeRunObjectiveSettings settings)
{
    auto s = std::make_shared<const WholeRunObjectiveSettings>(std::move(settings));
    return [s](const arma::vec &x) {
        if (cancelled(s->shared.cancel))
            return 0.0;
        const JointCandidate candidate = prepareJointCandidate(*s, x);
        if (!candidate.filters)
            return candidate.rejectedValue;
        return jointValue(candidate, s->rating->rate(*candidate.filters, false));
    };
}

// Gives each vector the value the single version would, but hands the whole batch to the rater in
// one call.
PlainBatchObjective jointRefineBatchObjective(WholeRunObjectiveSettings settings)
{
    auto s = std::make_shared<const WholeRunObjectiveSettings>(std::move(settings));
    return [s](const std::vector<arma::vec> &xs, const Tebik::OptimBatchWatch &watch) {
        std::vector<double> values(xs.size(), 0.0);
        if (cancelled(s->shared.cancel))
            return values;
        std::vector<JointCandidate> candidates(xs.size());
        // Chars rather than bools, because vector<bool> packs its elements into shared words and
        // preparing candidates on several threads would then race.
        std::vector<char> rated(xs.size(), 0);
        const auto valueOf = [&](std::size_t i, double rating) {
            return rated[i] ? jointValue(candidates[i], rating) : candidates[i].rejectedValue;
        };
        FrequencyRater::RatingWatch ratingWatch;
        // The watcher sees the full value with penalties, the same one that is returned in the
        // end, not the bare rating.
        if (watch)
            ratingWatch = [&](std::size_t i, double rating) { return watch(i, valueOf(i, rating)); };
        // The rater takes the filters over and lets them go on its team.
        const std::vector<double> ratings = s->rating->rateEach(
            xs.size(),
            [&](std::size_t i) {
                candidates[i] = prepareJointCandidate(*s, xs[i]);
                // Noted before the filters are given away, so valueOf can tell rated from rejected
                // candidates without looking at them. Each call writes only to its own index.
                rated[i] = candidates[i].filters.has_value();
                return std::move(candidates[i].filters);
            },
            ratingWatch);
        for (std::size_t i = 0; i < xs.size(); ++i)
            values[i] = valueOf(i, ratings[i]);
        return values;
    };
}

} // namespace Mom
} // namespace Tebil
