#include "tebik/dsp/optim/neldermead.h"

#include "testutil.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>

#include <omp.h>

using namespace Tebik;

namespace {

double rosenbrock(const std::vector<double> &x)
{
    return 100.0 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1.0 - x[0], 2);
}

// A tilted quadratic, long enough in 24 parameters for many plain reflections.
double tiltedQuadratic(const std::vector<double> &v)
{
    double sum = 0.0;
    for (std::size_t j = 0; j < v.size(); ++j)
        sum += double(j + 1) * std::pow(v[j] - 0.1 * double(j), 2) + 0.3 * v[j] * v[(j + 1) % v.size()];
    return sum;
}

// A rugged surface: contractions fail on it now and then, and the search shrinks.
double ruggedSurface(const std::vector<double> &v)
{
    double ripple = 0.0;
    for (std::size_t j = 0; j < v.size(); ++j)
        ripple += std::cos(60.0 * v[j]);
    return tiltedQuadratic(v) + 0.5 * ripple;
}

} // namespace

TEST(NelderMead, RosenbrockEndsAtTheMinimum)
{
    NelderMeadSettings settings;
    settings.xTolerance = 1e-8;
    settings.valueTolerance = 1e-12;
    settings.iterationsPerParameter = 1000;
    settings.evaluationsPerParameter = 1000;
    long long calls = 0;
    std::vector<double> x{-1.2, 1.0};
    const NelderMeadResult r = nelderMead(
        [&](const std::vector<double> &v) {
            ++calls;
            return rosenbrock(v);
        },
        x, settings);
    EXPECT_TRUE(r.converged);
    EXPECT_NEAR(x[0], 1.0, 1e-4);
    EXPECT_NEAR(x[1], 1.0, 1e-4);
    EXPECT_LT(r.bestValue, 1e-8);
    EXPECT_DOUBLE_EQ(r.bestValue, rosenbrock(x));
    EXPECT_EQ(r.evaluations, calls);
    EXPECT_GT(r.iterations, 0);
}

TEST(NelderMead, InitialSimplexMovesOneCoordinatePerVertex)
{
    struct Case
    {
        std::vector<double> start;
        bool relative;
        std::vector<std::vector<double>> vertices;
    };
    const Case cases[] = {
        {{-1.2, 1.0}, true, {{-1.2, 1.0}, {-1.26, 1.0}, {-1.2, 1.05}}},
        {{0.0, 2.0}, true, {{0.0, 2.0}, {2.5e-4, 2.0}, {0.0, 2.1}}},
        {{0.0, 2.0}, false, {{0.0, 2.0}, {0.05, 2.0}, {0.0, 2.05}}},
    };
    for (const Case &c : cases) {
        NelderMeadSettings settings;
        settings.relativeInitialSimplex = c.relative;
        settings.iterationsPerParameter = 0; // only the initial simplex is rated
        std::vector<std::vector<double>> seen;
        std::vector<double> x = c.start;
        nelderMead(
            [&](const std::vector<double> &v) {
                seen.push_back(v);
                return rosenbrock(v);
            },
            x, settings);
        ASSERT_EQ(seen.size(), c.vertices.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            for (std::size_t j = 0; j < 2; ++j)
                EXPECT_DOUBLE_EQ(seen[i][j], c.vertices[i][j]) << i << "," << j;
        }
    }
}

TEST(NelderMead, StopsAtTheLimitsAndReportsProgress)
{
    NelderMeadSettings settings;
    settings.xTolerance = -1.0; // never met
    settings.valueTolerance = -1.0;
    settings.iterationsPerParameter = 150; // 300 iterations for two parameters
    settings.evaluationsPerParameter = 100000;
    std::vector<int> reported;
    settings.progress = [&](int iteration, double spread, double extent) {
        reported.push_back(iteration);
        EXPECT_GE(spread, 0.0);
        EXPECT_GE(extent, 0.0);
    };
    std::vector<double> x{-1.2, 1.0};
    NelderMeadResult r = nelderMead(rosenbrock, x, settings);
    EXPECT_FALSE(r.converged);
    EXPECT_EQ(r.iterations, 300);
    EXPECT_EQ(reported, (std::vector<int>{100, 200, 300}));

    settings.iterationsPerParameter = 100000;
    settings.evaluationsPerParameter = 20; // 40 evaluations
    x = {-1.2, 1.0};
    r = nelderMead(rosenbrock, x, settings);
    EXPECT_FALSE(r.converged);
    EXPECT_GE(r.evaluations, 40);
    EXPECT_LE(r.evaluations, 39 + 4); // the last iteration: reflection, contraction and a shrink of two
    EXPECT_THROW(nelderMead(rosenbrock, x = {}, settings), std::invalid_argument);
}

TEST(NelderMead, NonFiniteValuesNeverWin)
{
    // NaN left of 0.2 and +inf below -1 in the second coordinate; the minimum lies at (1, 1).
    const auto objective = [](const std::vector<double> &v) {
        if (v[0] < 0.2)
            return std::numeric_limits<double>::quiet_NaN();
        if (v[1] < -1.0)
            return std::numeric_limits<double>::infinity();
        return std::pow(v[0] - 1.0, 2) + std::pow(v[1] - 1.0, 2);
    };
    std::vector<double> x{0.21, 0.3};
    const NelderMeadResult r = nelderMead(objective, x, NelderMeadSettings());
    EXPECT_TRUE(r.converged);
    EXPECT_NEAR(x[0], 1.0, 1e-3);
    EXPECT_NEAR(x[1], 1.0, 1e-3);
    EXPECT_TRUE(std::isfinite(r.bestValue));

    // Nothing finite at all: the search ends at its limits with +inf, not NaN.
    std::vector<double> y{1.0, 2.0};
    const NelderMeadResult none
        = nelderMead([](const std::vector<double> &) { return std::nan(""); }, y, NelderMeadSettings());
    EXPECT_FALSE(none.converged);
    EXPECT_EQ(none.bestValue, std::numeric_limits<double>::infinity());
}

// Rating ahead changes when points are rated, never which: the path, its
// counts and its end are the same bit for bit for every lookahead and thread
// count, and the steps do take the values rated ahead.
TEST(NelderMead, LookaheadKeepsOnePathWhateverItRatesAhead)
{
    const auto quadratic = tiltedQuadratic;
    std::function<double(const std::vector<double> &)> objective;
    NelderMeadSettings settings;
    settings.iterationsPerParameter = 60;
    settings.evaluationsPerParameter = 100000;
    struct Run
    {
        std::vector<double> x;
        NelderMeadResult result;
        long long calls = 0;
    };
    const auto run = [&](int lookahead, int threads) {
        settings.lookahead = lookahead;
        const int defaultThreads = omp_get_max_threads();
        omp_set_num_threads(threads);
        Run r;
        r.x.assign(24, 0.5);
        std::atomic<long long> calls{0};
        r.result = nelderMead(
            [&](const std::vector<double> &v) {
                ++calls;
                return objective(v);
            },
            r.x, settings);
        omp_set_num_threads(defaultThreads);
        r.calls = calls;
        return r;
    };

    objective = quadratic;
    const Run plain = run(0, 4);
    const Run one = run(1, 1);
    EXPECT_EQ(one.calls, one.result.evaluations);
    EXPECT_EQ(one.result.iterations, 24 * 60);
    // The slot-ordered sums end close to the plain search, on a path of their own.
    EXPECT_NEAR(one.result.bestValue, plain.result.bestValue, 0.05 * std::abs(plain.result.bestValue) + 1e-3);
    for (const bool rugged : {false, true}) {
        objective = rugged ? std::function<double(const std::vector<double> &)>(ruggedSurface) : quadratic;
        const Run reference = rugged ? run(1, 1) : one;
        for (const auto &[lookahead, threads] : std::vector<std::pair<int, int>>{{2, 1}, {4, 4}, {8, 4}, {8, 8}}) {
            SCOPED_TRACE(testing::Message() << (rugged ? "rugged" : "quadratic") << ", lookahead "
                                            << lookahead << ", " << threads << " threads");
            const Run r = run(lookahead, threads);
            EXPECT_EQ(r.x, reference.x);
            EXPECT_EQ(r.result.bestValue, reference.result.bestValue);
            EXPECT_EQ(r.result.iterations, reference.result.iterations);
            EXPECT_EQ(r.result.evaluations, reference.result.evaluations);
            EXPECT_EQ(r.result.converged, reference.result.converged);
            // Every step whose reflection missed rates a whole batch: far fewer calls show the hits.
            EXPECT_GT(r.calls, r.result.evaluations);
            if (!rugged) {
                EXPECT_LT(r.calls, 2 * r.result.evaluations);
            }
        }
    }
    objective = quadratic;

    // A batch objective rates the same batches in one call each, and the path stays the same.
    settings.lookahead = 4;
    std::vector<std::size_t> batchSizes;
    settings.batch = [&](const std::vector<std::vector<double>> &points, const OptimBatchWatch &) {
        batchSizes.push_back(points.size());
        std::vector<double> values;
        for (const std::vector<double> &p : points)
            values.push_back(objective(p));
        return values;
    };
    Run batched;
    batched.x.assign(24, 0.5);
    batched.result = nelderMead(
        [&](const std::vector<double> &v) {
            ++batched.calls;
            return objective(v);
        },
        batched.x, settings);
    EXPECT_EQ(batched.calls, 0) << "every point goes through the batch";
    EXPECT_EQ(batched.x, one.x);
    EXPECT_EQ(batched.result.bestValue, one.result.bestValue);
    EXPECT_EQ(batched.result.evaluations, one.result.evaluations);
    ASSERT_FALSE(batchSizes.empty());
    EXPECT_EQ(batchSizes.front(), 25u) << "the initial simplex";
    EXPECT_EQ(std::count(batchSizes.begin() + 1, batchSizes.end(), 4u), std::ptrdiff_t(batchSizes.size() - 1))
        << "every later batch (no shrink on this quadratic) holds a trial point and three rated ahead";

    // A batch that rates in order and stops where its watch no longer wants points skips the
    // points of steps that will reflect another vertex, and still goes the same way.
    settings.batch = nullptr;
    const Run eight = run(8, 1);
    long long watchedRatings = 0;
    long long skipped = 0;
    settings.batch = [&](const std::vector<std::vector<double>> &points, const OptimBatchWatch &watch) {
        std::vector<double> values(points.size(), std::nan(""));
        std::size_t wanted = points.size();
        for (std::size_t i = 0; i < wanted; ++i) {
            values[i] = objective(points[i]);
            ++watchedRatings;
            if (watch)
                wanted = std::min(wanted, watch(i, values[i]));
        }
        skipped += static_cast<long long>(points.size() - wanted);
        return values;
    };
    Run watched;
    watched.x.assign(24, 0.5);
    watched.result = nelderMead(objective, watched.x, settings);
    EXPECT_EQ(watched.x, one.x);
    EXPECT_EQ(watched.result.bestValue, one.result.bestValue);
    EXPECT_EQ(watched.result.evaluations, one.result.evaluations);
    EXPECT_EQ(watched.result.iterations, one.result.iterations);
    EXPECT_GT(skipped, 0);
    EXPECT_EQ(watchedRatings, eight.calls - skipped) << "a skipped point is never rated";

    settings.batch = [](const std::vector<std::vector<double>> &points, const OptimBatchWatch &) {
        return std::vector<double>(points.size() + 1, 0.0);
    };
    std::vector<double> x(24, 0.5);
    EXPECT_THROW(nelderMead(objective, x, settings), std::logic_error);
}
