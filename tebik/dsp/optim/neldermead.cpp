#include "tebik/dsp/optim/neldermead.h"

#include "tebik/dsp/optim/optimcommon_p.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace Tebik {

namespace {

std::vector<double> combine(const std::vector<double> &c, const std::vector<double> &p, double t)
{
    // c + t * (p - c)
    std::vector<double> out(c.size());
    for (std::size_t j = 0; j < c.size(); ++j)
        out[j] = c[j] + t * (p[j] - c[j]);
    return out;
}

bool sameBits(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

/*!
 * The vertices stay in their slots; order lists the slots best first. A new
 * vertex takes the slot it replaces, so ranking never moves a vector.
 */
struct Simplex
{
    std::vector<std::vector<double>> slots;
    std::vector<double> values;
    std::vector<std::size_t> order;

    const std::vector<double> &at(std::size_t rank) const { return slots[order[rank]]; }
    double valueAt(std::size_t rank) const { return values[order[rank]]; }

    // Best first; equal values keep their order, so a new vertex ranks behind its equals.
    void sort()
    {
        std::stable_sort(order.begin(), order.end(),
                         [this](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    }

    /*!
     * Largest coordinate distance of a vertex from the best one. Kept per
     * slot until the slot or the best vertex changes: a step replaces one
     * vertex, so it measures that one alone. A maximum is the same in any
     * order (std::max keeps it over a NaN), so the cache changes no result.
     */
    double extent()
    {
        const std::size_t best = order[0];
        if (best != spanBest) {
            std::fill(spanKnown.begin(), spanKnown.end(), char(0));
            spanBest = best;
        }
        double e = 0.0;
        for (std::size_t slot = 0; slot < slots.size(); ++slot) {
            if (slot == best)
                continue;
            if (!spanKnown[slot]) {
                span[slot] = distance(slots[slot], slots[best]);
                spanKnown[slot] = 1;
            }
            e = std::max(e, span[slot]);
        }
        return e;
    }

    //! Tells extent() that the vertex in slot changed.
    void replaced(std::size_t slot)
    {
        spanKnown[slot] = 0;
        if (slot == spanBest)
            spanBest = kNoSlot;
    }

    void resetSpans()
    {
        span.assign(slots.size(), 0.0);
        spanKnown.assign(slots.size(), char(0));
        spanBest = kNoSlot;
    }

    static double distance(const std::vector<double> &v, const std::vector<double> &best)
    {
        // Independent lanes: one running maximum would wait for its last comparison at every coordinate.
        constexpr std::size_t kLanes = 8;
        std::array<double, kLanes> lanes{};
        const std::size_t whole = v.size() - v.size() % kLanes;
        for (std::size_t j = 0; j < whole; j += kLanes) {
            for (std::size_t k = 0; k < kLanes; ++k)
                lanes[k] = std::max(lanes[k], std::abs(v[j + k] - best[j + k]));
        }
        for (std::size_t j = whole; j < v.size(); ++j)
            lanes[0] = std::max(lanes[0], std::abs(v[j] - best[j]));
        double e = 0.0;
        for (const double lane : lanes)
            e = std::max(e, lane);
        return e;
    }

    static constexpr std::size_t kNoSlot = std::numeric_limits<std::size_t>::max();
    std::vector<double> span;
    std::vector<char> spanKnown;
    std::size_t spanBest = kNoSlot;

    double valueSpread() const
    {
        double s = 0.0;
        for (std::size_t i = 1; i < order.size(); ++i) {
            const double d = valueAt(i) - valueAt(0);
            // Infinite values are as far from converged as can be.
            s = std::max(s, std::isnan(d) ? std::numeric_limits<double>::infinity() : std::abs(d));
        }
        return s;
    }
};

/*!
 * Centroid of every vertex but the one in slot `without`. By rank it sums
 * best first; in slot order the sum does not depend on the ranking, so it can
 * be formed for a step whose predecessors are not rated yet.
 */
template<typename SlotAt>
std::vector<double> centroidOf(const Simplex &s, std::size_t slotCount, const SlotAt &slotAt, std::size_t without,
                               bool bySlot)
{
    const std::size_t n = slotCount - 1;
    const std::size_t m = slotAt(0).size();
    // The vertices to sum, in the order of the sum.
    std::vector<const double *> terms;
    terms.reserve(n);
    for (std::size_t i = 0; i <= n; ++i) {
        const std::size_t slot = bySlot ? i : s.order[i];
        if (slot != without)
            terms.push_back(slotAt(slot).data());
    }
    // A block of coordinates at a time, its sums held across all vertices rather than stored
    // and loaded for each: every coordinate still adds its vertices in the same order.
    constexpr std::size_t kBlock = 16;
    std::vector<double> c(m, 0.0);
    std::size_t j0 = 0;
    for (; j0 + kBlock <= m; j0 += kBlock) {
        std::array<double, kBlock> sum{};
        for (const double *v : terms) {
            for (std::size_t k = 0; k < kBlock; ++k)
                sum[k] += v[j0 + k];
        }
        std::copy(sum.begin(), sum.end(), c.begin() + std::ptrdiff_t(j0));
    }
    for (const double *v : terms) {
        for (std::size_t j = j0; j < m; ++j)
            c[j] += v[j];
    }
    for (double &v : c)
        v /= static_cast<double>(n);
    return c;
}

//! Centroid of the simplex's own vertices but the one in slot `without`.
std::vector<double> centroid(const Simplex &s, std::size_t without, bool bySlot)
{
    return centroidOf(
        s, s.slots.size(), [&s](std::size_t slot) -> const std::vector<double> & { return s.slots[slot]; }, without,
        bySlot);
}

} // namespace

NelderMeadResult nelderMead(const OptimObjective &objective, std::vector<double> &x,
                            const NelderMeadSettings &settings)
{
    const std::size_t n = x.size();
    if (n == 0)
        throw std::invalid_argument("nelderMead: empty start vector");
    const long long maxIterations = static_cast<long long>(settings.iterationsPerParameter) * static_cast<long long>(n);
    const long long maxEvaluations = static_cast<long long>(settings.evaluationsPerParameter) * static_cast<long long>(n);
    const bool bySlot = settings.lookahead > 0;
    const std::size_t lookahead = static_cast<std::size_t>(std::max(settings.lookahead, 1));

    NelderMeadResult result;
    // Points rated ahead of their step, with their values: the last two batches, as a step that
    // rates a second point may still go on the way the batch before assumed.
    std::vector<std::vector<double>> aheadPoints;
    std::vector<double> aheadValues;
    std::size_t lastBatch = 0;
    // The latest batch's plan: the slot each of its steps replaces with its point of the batch (the
    // last lastBatch of aheadPoints) and the centroid it reflects through. While the steps go as
    // planned, the simplex is the view the plan summed, and a step takes its centroid from the
    // plan: the same sum in the same order.
    struct Plan
    {
        std::vector<std::size_t> slots;
        std::vector<std::vector<double>> centroids;
        std::size_t step = 0;
        bool followed = false;
    } plan;
    const bool batched = bySlot && settings.batch;
    const auto rateAll = [&](std::vector<std::vector<double>> &points, const OptimBatchWatch &watch) {
        std::vector<double> values;
        if (batched) {
            values = settings.batch(points, watch);
            if (values.size() != points.size())
                throw std::logic_error("nelderMead: the batch objective gave a value count other than its points'");
            for (double &v : values)
                v = OptimDetail::rankValue(v);
        } else if (bySlot) {
            const int team = static_cast<int>(std::min<std::size_t>(points.size(), std::size_t(omp_get_max_threads())));
            OptimDetail::rateRows(points, values, objective, {}, team > 1, team);
        } else {
            values.reserve(points.size());
            for (const std::vector<double> &p : points)
                values.push_back(OptimDetail::rankValue(objective(p)));
        }
        return values;
    };

    Simplex s;
    s.slots.push_back(x);
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> v = x;
        if (settings.relativeInitialSimplex)
            v[i] = v[i] == 0.0 ? settings.zeroStep : v[i] * (1.0 + settings.relativeStep);
        else
            v[i] += settings.relativeStep;
        s.slots.push_back(std::move(v));
    }
    s.resetSpans();
    s.values = rateAll(s.slots, {});
    result.evaluations += static_cast<long long>(n + 1);
    s.order.resize(n + 1);
    std::iota(s.order.begin(), s.order.end(), std::size_t(0));
    s.sort();

    /*
     * With a lookahead, a trial point of this step that no batch holds is
     * rated with the reflections of the coming steps: the point assumed to
     * replace the worst vertex, and each later step to accept its reflection
     * between the best and the second worst value, below every vertex still
     * to be reflected, so that the worst vertices go in rank order. A step
     * takes a value from a batch only for the very point it computes. loses
     * tells from the trial point's value that its step will not take it (an
     * expansion or contraction that fails): the batch assumed it would.
     */
    const auto rate = [&](const std::vector<double> &p, const std::function<bool(double)> &loses) {
        ++result.evaluations;
        if (lookahead <= 1)
            return OptimDetail::rankValue(objective(p));
        for (std::size_t i = 0; i < aheadPoints.size(); ++i) {
            if (sameBits(aheadPoints[i], p))
                return aheadValues[i];
        }
        // The simplex as the coming steps would leave it: a view of the slots, each
        // replaced one pointing at its point of the batch, so no vertex is copied.
        std::vector<std::vector<double>> points;
        points.reserve(std::min(lookahead, n));
        points.push_back(p);
        std::vector<const std::vector<double> *> view(n + 1);
        for (std::size_t slot = 0; slot <= n; ++slot)
            view[slot] = &s.slots[slot];
        view[s.order[n]] = &points.back();
        const auto slotAt = [&view](std::size_t slot) -> const std::vector<double> & { return *view[slot]; };
        plan.slots.assign(1, s.order[n]);
        plan.centroids.resize(1);
        for (std::size_t step = 1; step < lookahead && step < n; ++step) {
            const std::size_t worst = s.order[n - step];
            std::vector<double> c = centroidOf(s, n + 1, slotAt, worst, true);
            points.push_back(combine(c, *view[worst], -settings.reflection));
            view[worst] = &points.back();
            plan.slots.push_back(worst);
            plan.centroids.push_back(std::move(c));
        }
        // A point rated worse than the vertex a later step of the batch reflects leaves that vertex
        // in the simplex: that step and all after it reflect another one, and their points are not
        // needed. The batch learns so as soon as the value is known and may skip them. A point
        // skipped this way could only be wanted again as the very same point, which a step rates
        // anew to the same value: the path does not depend on what was skipped.
        std::vector<double> reflected(points.size());
        for (std::size_t step = 1; step < points.size(); ++step)
            reflected[step] = s.valueAt(n - step);
        const OptimBatchWatch keeps = [&reflected, &loses](std::size_t i, double value) {
            const double v = OptimDetail::rankValue(value);
            std::size_t step = i + 1;
            if (i > 0 || !loses || !loses(v)) {
                while (step < reflected.size() && !(v > reflected[step]))
                    ++step;
            }
            return step;
        };
        std::vector<double> values = rateAll(points, keeps);
        // Every point before the first cut has its value, so the cut follows from them alone.
        std::size_t kept = points.size();
        for (std::size_t i = 0; i < kept; ++i)
            kept = std::min(kept, keeps(i, values[i]));
        points.resize(kept);
        values.resize(kept);
        plan.slots.resize(kept);
        plan.centroids.resize(kept);
        plan.step = 0;
        plan.followed = true;
        const std::size_t older = aheadPoints.size() - lastBatch;
        aheadPoints.erase(aheadPoints.begin(), aheadPoints.begin() + static_cast<std::ptrdiff_t>(older));
        aheadValues.erase(aheadValues.begin(), aheadValues.begin() + static_cast<std::ptrdiff_t>(older));
        lastBatch = points.size();
        aheadPoints.insert(aheadPoints.end(), std::make_move_iterator(points.begin()),
                           std::make_move_iterator(points.end()));
        aheadValues.insert(aheadValues.end(), values.begin(), values.end());
        return values.front();
    };

    const int interval = std::max(1, settings.progressInterval);
    for (;;) {
        const double extent = s.extent();
        const double spread = s.valueSpread();
        if (extent <= settings.xTolerance && spread <= settings.valueTolerance) {
            result.converged = true;
            break;
        }
        if (result.iterations >= maxIterations || result.evaluations >= maxEvaluations)
            break;
        ++result.iterations;
        if (settings.progress && result.iterations % interval == 0)
            settings.progress(result.iterations, spread, extent);

        const std::size_t worstSlot = s.order[n];
        const bool planned = plan.followed && plan.step > 0 && worstSlot == plan.slots[plan.step];
        const std::vector<double> c = planned ? std::move(plan.centroids[plan.step]) : centroid(s, worstSlot, bySlot);
        const std::vector<double> &worst = s.slots[worstSlot];
        const double fBest = s.valueAt(0);
        const double fSecondWorst = s.valueAt(n - 1);
        const double fWorst = s.valueAt(n);

        std::vector<double> xr = combine(c, worst, -settings.reflection);
        const double fr = rate(xr, {});
        bool shrink = false;
        double replacement = 0.0;
        std::vector<double> replacementPoint;
        if (fr < fBest) {
            std::vector<double> xe = combine(c, xr, settings.expansion);
            const double fe = rate(xe, [fr](double v) { return !(v < fr); });
            if (fe < fr) {
                replacementPoint = std::move(xe);
                replacement = fe;
            } else {
                replacementPoint = std::move(xr);
                replacement = fr;
            }
        } else if (fr < fSecondWorst) {
            replacementPoint = std::move(xr);
            replacement = fr;
        } else if (fr < fWorst) {
            std::vector<double> xc = combine(c, xr, settings.outsideContraction);
            const double fc = rate(xc, [fr](double v) { return v > fr; });
            if (fc <= fr) {
                replacementPoint = std::move(xc);
                replacement = fc;
            } else {
                shrink = true;
            }
        } else {
            std::vector<double> xc = combine(c, worst, settings.insideContraction);
            const double fc = rate(xc, [fWorst](double v) { return !(v < fWorst); });
            if (fc < fWorst) {
                replacementPoint = std::move(xc);
                replacement = fc;
            } else {
                shrink = true;
            }
        }
        if (shrink) {
            const std::vector<double> &best = s.at(0);
            std::vector<std::vector<double>> points;
            for (std::size_t rank = 1; rank <= n; ++rank)
                points.push_back(combine(best, s.at(rank), settings.shrink));
            const std::vector<double> values = rateAll(points, {});
            result.evaluations += static_cast<long long>(n);
            for (std::size_t rank = 1; rank <= n; ++rank) {
                s.slots[s.order[rank]] = std::move(points[rank - 1]);
                s.replaced(s.order[rank]);
                s.values[s.order[rank]] = values[rank - 1];
            }
        } else {
            s.slots[worstSlot] = std::move(replacementPoint);
            s.replaced(worstSlot);
            s.values[worstSlot] = replacement;
        }
        if (plan.followed) {
            const std::vector<double> &point = aheadPoints[aheadPoints.size() - lastBatch + plan.step];
            plan.followed = !shrink && worstSlot == plan.slots[plan.step] && sameBits(s.slots[worstSlot], point)
                            && plan.step + 1 < plan.slots.size();
            ++plan.step;
        }
        s.sort();
    }
    x = s.at(0);
    result.bestValue = s.valueAt(0);
    return result;
}

} // namespace Tebik
