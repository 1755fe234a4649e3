// The optimiser's schemes on a four-element piston column with tiny
// settings: the frequency grids, the walks of every scheme with their node
// lists, costs and progress, cancellation and reproducibility.

#include "tebil/beamsteering/multifreqoptimizer.h"
#include "tebil/beamsteering/optimizerlog.h"

#include "tebik/dsp/filters/beamsteeringmultibeamfilter.h"

#include "pistonarray.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

using namespace Tebil::Mom;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLargest = std::numeric_limits<double>::max();
using Result = MultiFreqOptimizer::Result;

//! Four nodes from 100 Hz: a high grid of 4 and a low grid of 2 points.
OptimizerSetup tinySetup(int masterplan)
{
    OptimizerSetup setup = BeamTest::pistonSetup(4);
    OptimizerParams &p = setup.params;
    p.n_beams = 1;
    p.order = 2;
    p.gauss_x = false;
    p.allow_relative_phase = false;
    p.go_population = 10;
    p.n_gens = 4;
    p.n_freq_nodes = 4;
    p.not_below = 100.0;
    p.n_bins_preoptim = 4;
    p.allow_freq_shift = false;
    p.masterplan = masterplan;
    return setup;
}

struct Observed
{
    Result result;
    std::vector<double> progress;
};

//! Runs the body on a thread of its own and samples the run's progress the way the GUI's timer does.
Observed observe(const RunContext &run, const std::function<Result()> &body)
{
    Observed seen;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        seen.result = body();
        done = true;
    });
    while (!done) {
        seen.progress.push_back(run.progress->load());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    worker.join();
    seen.progress.push_back(run.progress->load());
    return seen;
}

void expectNeverDecreasing(const std::vector<double> &progress)
{
    for (std::size_t i = 1; i < progress.size(); ++i)
        ASSERT_GE(progress[i], progress[i - 1]) << "at sample " << i;
}

//! The filters' responses at a few frequencies, for comparing two runs.
std::vector<std::complex<double>> responses(const ElementFilters &filters)
{
    std::vector<std::complex<double>> out;
    for (const auto &filter : filters) {
        for (const double f : {150.0, 1000.0, 5000.0})
            out.push_back(filter->response(2.0 * kPi * f));
    }
    return out;
}

bool isConstantProfile(const Result &result)
{
    const AbstractAmplitudeProfile a = result.amplitudeProfile(1000.0);
    return a.xWidth == 0.0 && a.xCentre == 0.0 && a.yWidth == -1.0 && a.yCentre == 0.0;
}

class SchemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setMomLogDirectory(QString());
        reseedEachRun = true;
    }
};

} // namespace

TEST(FrequencyGrids, HighLowAndNodeGridsFollowTheNodeCount)
{
    const std::vector<double> high = highGrid(15);
    ASSERT_EQ(high.size(), 15u);
    EXPECT_DOUBLE_EQ(high.front(), 1000.0);
    EXPECT_EQ(high.back(), 20000.0);
    EXPECT_NEAR(high[1], 1000.0 * std::pow(20.0, 1.0 / 14.0), 1e-9);

    const std::vector<double> low = lowGrid(15, 100.0);
    ASSERT_EQ(low.size(), 9u); // 15 / 1.69897 rounded
    EXPECT_EQ(low.front(), 1000.0);
    EXPECT_NEAR(low.back(), 100.0, 1e-9);
    EXPECT_GT(low[1], low[2]);

    const std::vector<double> nodes = nodeGrid(5, 200.0);
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_NEAR(nodes.front(), 200.0, 1e-9);
    EXPECT_EQ(nodes.back(), 20000.0);

    // Fewer than two points: the end point alone, which no walk can use.
    EXPECT_EQ(logGrid(20.0, 500.0, 1), std::vector<double>{500.0});
    EXPECT_EQ(lowGrid(2, 100.0).size(), 1u);
    EXPECT_TRUE(lowGrid(15, 1000.0).size() <= 1u);
}

TEST(FrequencyGrids, SchemeLabelsByMasterplan)
{
    const std::vector<std::pair<int, const char *>> cases = {
        {0, "Classic"}, {1, "Complete"}, {2, "RegBB"}, {3, "Pure DE"}, {4, "Fancy Scheme"}, {-1, "Fancy Scheme"}};
    for (const auto &[plan, label] : cases)
        EXPECT_EQ(schemeLabel(plan), QString::fromLatin1(label)) << plan;
}

TEST_F(SchemeTest, ClassicSolvesEveryNodeOnceAndIsReproducible)
{
    const RunContext run = RunContext::fresh();
    MultiFreqOptimizer optimizer(tinySetup(0), run);
    const Observed seen = observe(run, [&] { return optimizer.run(); });
    const Result &r = seen.result;

    // 1 + 3 above 1 kHz + 1 below.
    ASSERT_EQ(r.nodes.size(), 5u);
    EXPECT_NEAR(r.nodes.front().frequency, 100.0, 1e-9);
    EXPECT_EQ(r.nodes[1].frequency, 1000.0);
    EXPECT_EQ(r.nodes.back().frequency, 20000.0);
    for (std::size_t i = 1; i < r.nodes.size(); ++i)
        EXPECT_LT(r.nodes[i - 1].frequency, r.nodes[i].frequency);
    EXPECT_LT(r.cost, kLargest);
    EXPECT_EQ(r.secondaryCost, 0.0);
    EXPECT_TRUE(r.stats.isEmpty());
    ASSERT_EQ(r.beamFilters.size(), 4u);
    EXPECT_EQ(r.beamFilters[0]->patches().at(0)->knots().size(), 5u);
    EXPECT_FALSE(isConstantProfile(r));

    // 0.3 after 1 kHz, then 0.7 / 4 per node.
    expectNeverDecreasing(seen.progress);
    EXPECT_NEAR(seen.progress.back(), 1.0, 1e-12);

    const RunContext again = RunContext::fresh();
    MultiFreqOptimizer second(tinySetup(0), again);
    const Result repeated = second.run();
    EXPECT_EQ(responses(repeated.beamFilters), responses(r.beamFilters));
    EXPECT_EQ(repeated.cost, r.cost);

    // A bound below the 1 kHz total ends the walk there.
    const double total = r.nodes[1].score.total;
    ASSERT_GT(total, 0.0);
    MultiFreqOptimizer bounded(tinySetup(0), RunContext::fresh());
    const double bound = total / 4.0;
    const Result early = bounded.classic(arma::vec(), bound, 3.0);
    EXPECT_TRUE(early.nodes.empty());
    EXPECT_EQ(early.cost, 0.0);
    EXPECT_NEAR(early.secondaryCost, total * 3.0 / bound + 10.0, 1e-9);
}

TEST_F(SchemeTest, ACancelledWalkStopsBeforeTheNextNodeWithTheConstantProfile)
{
    // Where the walks begin: in the classic scheme after the 1 kHz node, in the regularised one after the
    // broadband search, both at 30 % of the run; in the staged scheme after the broadband search and the
    // 1 kHz node, whose share follows from whether the joint refinement comes after the walks.
    const struct
    {
        int plan;
        bool jointRefinement;
    } cases[] = {{0, true}, {2, true}, {4, true}, {4, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "plan " << c.plan << ", joint refinement " << c.jointRefinement);
        RunContext run = RunContext::fresh();
        run.cancel->store(true);
        OptimizerSetup setup = tinySetup(c.plan);
        setup.params.use_postoptim = c.jointRefinement;
        const double beforeTheWalks =
            c.plan == 4 ? fancySchemeMilestones(setup.params.use_postoptim).baseNode : 0.3;
        MultiFreqOptimizer optimizer(setup, run);
        const Result r = optimizer.run();
        EXPECT_TRUE(r.nodes.empty());
        EXPECT_EQ(r.cost, kLargest);
        EXPECT_EQ(r.secondaryCost, 0.0);
        EXPECT_TRUE(isConstantProfile(r));
        EXPECT_EQ(r.beamFilters.size(), 4u);
        // The run stops where the walks begin: no step of a walk has added to the progress.
        EXPECT_NEAR(run.progress->load(), beforeTheWalks, 1e-12);
    }
}

TEST_F(SchemeTest, AGridOfOnePointIsAClearError)
{
    for (const int plan : {0, 4}) {
        OptimizerSetup setup = tinySetup(plan);
        setup.params.n_freq_nodes = 2; // the low grid has one point
        MultiFreqOptimizer optimizer(setup, RunContext::fresh());
        EXPECT_THROW(optimizer.run(), std::invalid_argument) << plan;
    }
}

TEST_F(SchemeTest, RegBBRefinesEveryNodeOfTheNodeGridFromTheBroadbandSolution)
{
    OptimizerSetup setup = tinySetup(2);
    setup.params.use_2step_pre_optim = true;
    const RunContext run = RunContext::fresh();
    MultiFreqOptimizer optimizer(setup, run);
    const Observed seen = observe(run, [&] { return optimizer.run(); });
    const std::vector<double> grid = nodeGrid(4, 100.0);
    ASSERT_EQ(seen.result.nodes.size(), grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i)
        EXPECT_EQ(seen.result.nodes[i].frequency, grid[i]);
    EXPECT_LT(seen.result.cost, kLargest);
    expectNeverDecreasing(seen.progress);
    EXPECT_NEAR(seen.progress.back(), 1.0, 1e-12);
}

TEST_F(SchemeTest, PureDeReturnsNoNodesAndItsProfileFromTheWholeVector)
{
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        OptimizerSetup setup = tinySetup(3);
        setup.params.allow_freq_shift = shift;
        setup.params.n_freq_nodes = 3;
        setup.params.gauss_x = true;
        // The whole-run search takes thousands of generations; cancelled, its objective answers 0 and
        // the scheme goes through all its steps in moments.
        const RunContext run = RunContext::fresh();
        run.cancel->store(true);
        MultiFreqOptimizer optimizer(setup, run);
        const Observed seen = observe(run, [&] { return optimizer.run(); });
        EXPECT_TRUE(seen.result.nodes.empty());
        EXPECT_EQ(seen.result.cost, 0.0);
        EXPECT_EQ(seen.result.beamFilters.size(), 4u);
        expectNeverDecreasing(seen.progress);
        EXPECT_EQ(seen.progress.back(), 1.0);
        const AmplitudeProfileTables &tables = optimizer.profileTables();
        EXPECT_EQ(tables.logOmega.n_elem, 3u);
        EXPECT_TRUE(tables.logOmega.is_sorted());
        // Only the x taper is recorded; the y taper reads as unknown.
        const AbstractAmplitudeProfile mid = seen.result.amplitudeProfile(std::exp(tables.logOmega(1)) / (2.0 * kPi));
        EXPECT_EQ(tables.xWidth.n_elem, 3u);
        EXPECT_EQ(tables.xCentre.n_elem, 3u);
        EXPECT_TRUE(std::isnan(mid.yWidth));
        EXPECT_TRUE(std::isnan(mid.yCentre));
    }
}

TEST_F(SchemeTest, FancySchemeScoresHundredFrequenciesWithAndWithoutJointRefinement)
{
    // masterplan outside 0 ... 3 runs this scheme.
    for (const auto &[plan, postoptim] : std::vector<std::pair<int, bool>>{{7, false}, {-1, true}}) {
        SCOPED_TRACE(plan);
        OptimizerSetup setup = tinySetup(plan);
        setup.params.use_postoptim = postoptim;
        setup.params.use_2step_pre_optim = true;
        const RunContext run = RunContext::fresh();
        MultiFreqOptimizer optimizer(setup, run);
        const Observed seen = observe(run, [&] { return optimizer.run(); });
        const Result &r = seen.result;
        ASSERT_EQ(r.nodes.size(), 100u);
        EXPECT_NEAR(r.nodes.front().frequency, 100.0, 1e-9);
        EXPECT_EQ(r.nodes.back().frequency, 20000.0);
        EXPECT_LT(r.cost, kLargest);
        EXPECT_TRUE(r.stats.isEmpty());
        EXPECT_FALSE(isConstantProfile(r));
        expectNeverDecreasing(seen.progress);
        EXPECT_NEAR(seen.progress.back(), 0.99, 1e-12);
        // Before the joint refinement the walk has come to 0.98 without it, to 0.695 with it.
        for (const double p : seen.progress)
            EXPECT_LE(p, 0.99 + 1e-12);
        if (!postoptim) {
            for (const double p : seen.progress)
                EXPECT_TRUE(p <= 0.98 + 1e-9 || std::abs(p - 0.99) < 1e-12) << p;
        }
    }
}

TEST_F(SchemeTest, CompleteRunsItsPilotApartAndEndsWithAWholeClassicWalk)
{
    OptimizerSetup setup = tinySetup(1);
    setup.params.n_gens = 1;
    const RunContext run = RunContext::fresh();
    MultiFreqOptimizer optimizer(setup, run);
    const Observed seen = observe(run, [&] { return optimizer.run(); });
    const Result &r = seen.result;
    // The final walk starts from a vector, so no global search gives it a cost.
    ASSERT_EQ(r.nodes.size(), 5u);
    EXPECT_EQ(r.cost, kLargest);
    EXPECT_EQ(r.beamFilters.size(), 4u);
    EXPECT_EQ(optimizer.profileTables().logOmega.n_elem, 5u);
    // The pilot's walk never moves the run's progress: nothing between 0 and 0.1.
    expectNeverDecreasing(seen.progress);
    for (const double p : seen.progress)
        EXPECT_TRUE(p == 0.0 || p >= 0.1 - 1e-12) << p;
    EXPECT_EQ(seen.progress.back(), 1.0);
}

// The ratings of a run are summed in one fixed order whatever the team, the
// searches draw their random numbers on the calling thread, the two walks are
// merged in walk order and the joint refinement rates ahead only what its one
// path may need: the thread count changes the time of a run, never its result.
TEST_F(SchemeTest, EverySchemeGivesTheSameResultBitForBitOnOneAndOnManyThreads)
{
    struct Case
    {
        const char *name;
        int masterplan;
        bool postOptim;
    };
    const Case cases[] = {
        {"Classic", 0, false},
        {"Classic with joint refinement", 0, true},
        {"RegBB", 2, false},
        {"Pure DE", 3, false},
        {"Fancy Scheme", 4, false},
        {"Fancy Scheme with joint refinement", 4, true},
    };
    const int defaultThreads = omp_get_max_threads();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OptimizerSetup setup = tinySetup(c.masterplan);
        setup.params.use_postoptim = c.postOptim;
        // The joint refinement rates as far ahead as it has threads: its batches of 2, 3, 4 and 8
        // end at other steps, its path may not.
        const int threadCounts[] = {1, 2, 3, 4, 8};
        std::vector<Result> results;
        for (const int threads : threadCounts) {
            omp_set_num_threads(threads);
            MultiFreqOptimizer optimizer(setup, RunContext::fresh());
            results.push_back(optimizer.run());
        }
        omp_set_num_threads(defaultThreads);
        const Result &one = results[0];
        ASSERT_LT(one.cost, kLargest);
        for (std::size_t k = 1; k < results.size(); ++k) {
            SCOPED_TRACE(testing::Message() << threadCounts[k] << " threads");
            const Result &many = results[k];
            EXPECT_EQ(many.cost, one.cost);
            EXPECT_EQ(many.secondaryCost, one.secondaryCost);
            EXPECT_EQ(responses(many.beamFilters), responses(one.beamFilters));
            ASSERT_EQ(many.nodes.size(), one.nodes.size());
            for (std::size_t i = 0; i < one.nodes.size(); ++i)
                EXPECT_EQ(many.nodes[i].score.total, one.nodes[i].score.total) << "node " << i;
        }
    }
}
