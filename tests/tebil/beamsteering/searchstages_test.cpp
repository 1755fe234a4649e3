// The optimiser's search stages on small piston arrays: the settings they
// hand to the searches, the box of the broadband search, the single-frequency,
// broadband and step stages with their log files, the run generator and the
// run records.

#include "tebil/beamsteering/beamsteeringrecords.h"
#include "tebil/beamsteering/optimizerlog.h"
#include "tebil/beamsteering/searchstages.h"

#include "pistonarray.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Tebil::Mom;
using BeamTest::pistonSetup;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Largest double; a secondThreshold of this value stands for a search without a second stop mark,
// as in three of the frequency and complete rows below.
constexpr double kNone = std::numeric_limits<double>::max();

// Smallest useful parametrisation: with the Gauss, symmetry and relative-phase options off, a
// node's vector is as long as the order, so oneBeam(2) searches two numbers. Switching gauss_x on
// adds two more, a centre and a width. Fields not set here keep their defaults, among them
// reproduce_116, which several tests rely on being on.
OptimizerParams oneBeam(int order)
{
    OptimizerParams p;
    p.n_beams = 1;
    p.order = order;
    p.order_y = 0;
    p.gauss_x = p.gauss_y = p.force_symmetry = p.fixed_gauss_width = false;
    p.allow_relative_phase = false;
    // A population of 8 is far below what a real search would want, but it keeps the stage tests
    // short; tests that check how settings are passed on replace both numbers.
    p.go_population = 8;
    p.n_gens = 10;
    return p;
}

// A column on the z axis, 0.1 apart and starting at the origin. Nine of them give the count of 9
// from which the broadband delay limit of 0.15 follows.
ElementCoords evenlySpaced(int count)
{
    std::vector<Tebik::Point3d> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back({0.0, 0.0, 0.1 * i});
    return ElementCoords::fromPositions(positions);
}

//! A log directory of its own per test, switched off afterwards.
class StageTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes googletest skip the test body, so no stage runs with its log
    // pointed at an unusable directory.
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        setMomLogDirectory(mDir.path());
        // The switch is global and one test below turns it off, so it is set again here instead of
        // trusting what ran before.
        reseedEachRun = true;
    }
    void TearDown() override { setMomLogDirectory(QString()); }

    // Names without their directory, sorted, for a wildcard pattern; "*" therefore tells whether
    // anything was logged.
    QStringList files(const QString &pattern) const
    {
        return QDir(mDir.path()).entryList({pattern}, QDir::Files, QDir::Name);
    }
    // Gives an empty object unless exactly one file matches. A missing dump and a surplus one both
    // surface in the caller's checks on "meta" or "data", and no arbitrary file is picked.
    QJsonObject readOnly(const QString &pattern) const
    {
        const QStringList found = files(pattern);
        if (found.size() != 1)
            return {};
        QFile file(QDir(mDir.path()).filePath(found.front()));
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // Needed between the cases of a loop: they share one fixture and so one directory, and
    // readOnly() would find several dumps from the second case on.
    void clearFiles() const
    {
        for (const QString &f : QDir(mDir.path()).entryList(QDir::Files))
            QFile::remove(QDir(mDir.path()).filePath(f));
    }

    // QTemporaryDir deletes the directory with its content when the fixture is destroyed, and
    // googletest builds a new fixture for each test.
    QTemporaryDir mDir;
};

} // namespace

TEST(SearchSettings, DifferentialEvolutionBuilders)
{
    // The four parameter sets build on one another: twoBeams and plain are copies of p, whole is a
    // copy of plain. A change to p made after these copies would reach none of them.
    OptimizerParams p = oneBeam(2);
    p.gauss_x = true; // T = 4: two coefficients, x centre, x width
    p.de_par_f = 0.6;
    p.de_init_bounds_factor = 0.25;
    p.go_population = 30;
    // An expected 17 in the table below is this value passed through. The two reproducing rows
    // hold no 17, because their limit and check interval depend on the number of beams instead.
    p.n_gens = 17;
    OptimizerParams twoBeams = p;
    twoBeams.n_beams = 2;
    OptimizerParams plain = p;
    plain.reproduce_116 = false;
    OptimizerParams whole = plain;
    whole.allow_freq_shift = true;
    whole.n_freq_nodes = 3;

    // One row per builder call. The bounds list a value for each searched parameter, so their
    // length also checks the parameter count: 4 for one beam, 4 + 4 + 1 = 9 for two beams with an
    // amplitude.
    struct Case
    {
        const char *what;
        Tebik::DifferentialEvolutionSettings s;
        Tebik::DeMutation mutation;
        int limit;
        int check;
        double tolerance;
        double threshold;
        int block;
        std::vector<double> lower;
        std::vector<double> upper;
    };
    // Same value as de_init_bounds_factor above. When reproducing, the width's range is moved to
    // -0.5 to 0 instead of -0.25 to 0.25. The whole run has three nodes of 4 parameters plus a
    // frequency shift, hence 15 bounds and a block length of 5.
    const double d = 0.25;
    const Case cases[] = {
        {"frequency, reproducing, one beam", deSettingsFrequency(p), Tebik::DeMutation::BestOne, 200, 10, 0.02, kNone,
         0, {-d, -d, -d, -2 * d}, {d, d, d, 0.0}},
        {"frequency, reproducing, two beams", deSettingsFrequency(twoBeams), Tebik::DeMutation::BestOne, 2000, 100,
         0.02, kNone, 0, {-d, -d, -d, -2 * d, -d, -d, -d, -2 * d, -1.0}, {d, d, d, 0.0, d, d, d, 0.0, 1.0}},
        {"frequency", deSettingsFrequency(plain), Tebik::DeMutation::RandOne, 5000, 17, 0.001, 0.01, 0,
         {-d, -d, -d, -d}, {d, d, d, d}},
        {"complete", deSettingsComplete(plain), Tebik::DeMutation::RandOne, 17, 17, 1e-8, kNone, 0, {-d, -d, -d, -d},
         {d, d, d, d}},
        {"whole run with shifts", deSettingsWholeRun(whole), Tebik::DeMutation::RandOne, 10000, 17, 1e-5, 0.01, 5,
         {-d, -d, -d, -d, -1.0, -d, -d, -d, -d, -1.0, -d, -d, -d, -d, -1.0},
         {d, d, d, d, 1.0, d, d, d, d, 1.0, d, d, d, d, 1.0}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.s.mutation, c.mutation) << c.what;
        // Population and f come from the parameters, whereas the two crossover rates are the same
        // constants in each builder.
        EXPECT_EQ(c.s.population, 30) << c.what;
        EXPECT_EQ(c.s.f, 0.6) << c.what;
        EXPECT_EQ(c.s.cr, 0.9) << c.what;
        EXPECT_EQ(c.s.secondCrossoverRate, 0.1) << c.what;
        EXPECT_EQ(c.s.generationLimit, c.limit) << c.what;
        EXPECT_EQ(c.s.checkInterval, c.check) << c.what;
        EXPECT_EQ(c.s.tolerance, c.tolerance) << c.what;
        EXPECT_EQ(c.s.secondThreshold, c.threshold) << c.what;
        EXPECT_EQ(c.s.blockLength, c.block) << c.what;
        EXPECT_EQ(c.s.lowerBounds, c.lower) << c.what;
        EXPECT_EQ(c.s.upperBounds, c.upper) << c.what;
    }
}

TEST(SearchSettings, SwarmAndNelderMead)
{
    // The width is the third parameter, and its box is shifted as in the reproducing frequency
    // search: from -2 * 0.5 = -1 to 0. The generation limit of 2000 does not follow n_gens, which
    // is 10 here.
    OptimizerParams p = oneBeam(1);
    p.gauss_x = true; // T = 3
    p.de_init_bounds_factor = 0.5;
    p.go_population = 40;
    const Tebik::ParticleSwarmSettings s = psoSettings(p);
    EXPECT_EQ(s.population, 40);
    EXPECT_EQ(s.generationLimit, 2000);
    EXPECT_EQ(s.checkInterval, 200);
    EXPECT_EQ(s.tolerance, 0.01);
    EXPECT_EQ(s.initialInertia, 0.74);
    EXPECT_EQ(s.inertiaDamping, 0.999);
    EXPECT_EQ(s.neighbourhoodSize, 2);
    EXPECT_EQ(s.neighbourhoodWeight, 0.1);
    EXPECT_EQ(s.lowerBounds, (std::vector<double>{-0.5, -0.5, -1.0}));
    EXPECT_EQ(s.upperBounds, (std::vector<double>{0.5, 0.5, 0.0}));

    // The switch changes just the two budgets; tolerances and the initial simplex stay the same.
    // Five per cent of a zero coordinate is zero, so zeros have a step size of their own.
    for (const bool reproduce : {true, false}) {
        p.reproduce_116 = reproduce;
        const Tebik::NelderMeadSettings nm = nmSettingsStep(p);
        EXPECT_EQ(nm.xTolerance, 0.0001);
        EXPECT_EQ(nm.valueTolerance, 0.001);
        EXPECT_EQ(nm.iterationsPerParameter, reproduce ? 200 : 1000);
        EXPECT_EQ(nm.evaluationsPerParameter, reproduce ? 200 : 200000);
        EXPECT_TRUE(nm.relativeInitialSimplex);
        EXPECT_EQ(nm.relativeStep, 0.05);
        EXPECT_EQ(nm.zeroStep, 0.01);
    }
}

TEST(CoarsestPositionCount, CountsErrorsAndTheBroadbandDelayBox)
{
    EXPECT_EQ(coarsestPositionCount(evenlySpaced(9).x), 9);
    EXPECT_EQ(coarsestPositionCount(arma::vec{0.3, -1.0, 1.0, -1.0}), 3) << "gap 1: 2 + 1";
    // Two positions that differ by next to nothing still give a finite count, 10000.
    EXPECT_EQ(coarsestPositionCount(arma::vec{0.0, 1e-13}), 10000);
    // Turns the exception into its text so that each failing input is one comparison. Another
    // exception type passes through and fails the test.
    const auto message = [](const arma::vec &v) -> std::string {
        try {
            coarsestPositionCount(v);
        } catch (const std::logic_error &e) {
            return e.what();
        }
        return "no error";
    };
    // The texts are Armadillo's. NaN is caught while the distinct positions are gathered; equal
    // positions collapse to one and leave no gap whose maximum could be taken, and an empty vector
    // ends the same way.
    EXPECT_EQ(message(arma::vec{0.0, std::nan(""), 1.0}), "unique(): detected NaN");
    EXPECT_EQ(message(arma::vec{0.5, 0.5, 0.5}), "Mat::max(): object has no elements");
    EXPECT_EQ(message(arma::vec()), "Mat::max(): object has no elements");

    // Q = 9, h = 0.15: only a wider box is narrowed, and only on the delay coefficients.
    OptimizerParams p = oneBeam(3);
    p.gauss_x = true; // T = 5, B = 3
    p.n_beams = 2;
    // The two factors lie on either side of 0.15. With 0.2 the three delay coefficients get 0.15
    // while centre and width keep 0.2; with 0.125 nothing is narrowed. Two beams of five and one
    // amplitude make 11 bounds, symmetric about zero even for the widths.
    for (const double d : {0.2, 0.125}) {
        p.de_init_bounds_factor = d;
        const auto s = deSettingsBroadband(p, evenlySpaced(9));
        const double delay = std::min(d, 0.15);
        const std::vector<double> beam{delay, delay, delay, d, d};
        std::vector<double> upper = beam;
        upper.insert(upper.end(), beam.begin(), beam.end());
        upper.push_back(d); // the second beam's amplitude
        // Both sizes must hold before the loop indexes the vectors.
        ASSERT_EQ(s.upperBounds.size(), upper.size());
        ASSERT_EQ(s.lowerBounds.size(), upper.size());
        for (std::size_t j = 0; j < upper.size(); ++j) {
            EXPECT_DOUBLE_EQ(s.upperBounds[j], upper[j]) << d << " " << j;
            EXPECT_DOUBLE_EQ(s.lowerBounds[j], -upper[j]) << d << " " << j;
        }
        EXPECT_EQ(s.generationLimit, 5000);
        EXPECT_EQ(s.tolerance, 0.001);
        EXPECT_EQ(s.secondThreshold, 0.01);
    }
    // With the two-dimensional form a column in one vertical line cannot be counted, and the user is told why.
    p.order_y = 1;
    // ADD_FAILURE is reached only if the call returns. The message is compared in full because it
    // is meant for the user, and its 9 is the number of channels passed in.
    try {
        deSettingsBroadband(p, evenlySpaced(9));
        ADD_FAILURE() << "a column counted in two dimensions";
    } catch (const std::invalid_argument &e) {
        EXPECT_EQ(std::string(e.what()),
                  "Two-dimensional beam steering (Order Y above 0, as in the MOM 2D algorithms) needs beam elements "
                  "side by side at two or more horizontal positions, but all 9 beam channels stand in one vertical "
                  "line: steer them with an algorithm that is not 2D");
    }
}

TEST(SearchStages, IndexListsAndWideningOfTheReducedAnsatz)
{
    // Three beams of six parameters fill indices 0 to 17. The widths at 5, 11 and 17 are left out
    // of the inertia list, and the second and third beam bring one amplitude and one phase each.
    OptimizerParams p = oneBeam(4);
    p.n_beams = 3;
    p.gauss_x = true; // T = 6: four coefficients, x centre, x width
    p.allow_relative_phase = true;
    // Blocks 0-5, 6-11, 12-17 without their widths, then the amplitudes 18, 20 and phases 19, 21.
    EXPECT_TRUE(arma::all(inertiaIndices(p) == arma::uvec{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 18, 20}));
    EXPECT_TRUE(arma::all(phaseIndices(p) == arma::uvec{19, 21}));
    // Without phases the amplitudes close up, so the third beam's moves from index 20 to 19. Index
    // lists must therefore be built from the same parameters as the vector.
    p.allow_relative_phase = false;
    EXPECT_TRUE(phaseIndices(p).is_empty());
    EXPECT_EQ(inertiaIndices(p).tail(2)(0), 18u);
    EXPECT_EQ(inertiaIndices(p).tail(2)(1), 19u);

    p.allow_relative_phase = true;
    p.n_beams = 2;
    p.go_reduced_ansatz = true;
    p.use_postoptim = false;
    EXPECT_EQ(nodeParamCount(globalSearchParams(p)), nodeParamCount(p)) << "without post-optimisation: full";
    p.use_postoptim = true;
    // The reduced search keeps two coefficients per beam and drops centre and width: 2 * 2 plus
    // amplitude and phase makes 6 numbers, against 2 * 6 + 2 = 14 in full.
    const OptimizerParams reduced = globalSearchParams(p);
    EXPECT_EQ(reduced.order, 2);
    EXPECT_FALSE(reduced.gauss_x);
    EXPECT_TRUE(reduced.fixed_gauss_width);
    ASSERT_EQ(nodeParamCount(reduced), 6);
    // The distinct inputs show where each number lands: 3 and 4 start the second block at index 6,
    // while 5 and 6 go to the end at 12 and 13. Dropped coefficients and centres become 0, widths
    // -0.2.
    const arma::vec wide = widenToFull(arma::vec{1, 2, 3, 4, 5, 6}, reduced, p);
    // Beam blocks [1 2 0 0 0 -0.2] [3 4 0 0 0 -0.2], then amplitude and phase.
    EXPECT_TRUE(arma::approx_equal(wide, arma::vec{1, 2, 0, 0, 0, -0.2, 3, 4, 0, 0, 0, -0.2, 5, 6}, "absdiff", 0.0));
}

// The minimum is 0 at the shift, surrounded by local minima about 1 apart. The starting box is at
// most 0.15 wide on either side for these four delay coefficients, so 0.3, -0.2 and 0.25 lie
// outside it: the bounds limit where the population starts, not where it may go.
TEST(SearchStages, BroadbandSettingsFindAShiftedRastrigin)
{
    OptimizerParams p = oneBeam(4);
    p.go_population = 40;
    p.n_gens = 20;
    const arma::vec shift{0.3, -0.2, 0.1, 0.25};
    const SearchObjective rastrigin = [&](const arma::vec &x, arma::vec *, void *) {
        const arma::vec z = x - shift;
        return 10.0 * z.n_elem + arma::accu(z % z - 10.0 * arma::cos(2.0 * kPi * z));
    };
    const SearchOutcome found = runDifferentialEvolution(rastrigin, arma::vec(4, arma::fill::zeros),
                                                         deSettingsBroadband(p, evenlySpaced(9)),
                                                         RunContext::fresh(), {});
    // A limit of 5000 allows up to 5001 generations, so fewer means that a stop mark ended the
    // search.
    EXPECT_LT(found.generations, 5001);
    // Near the minimum the function grows as about 198 z * z, so a value below 1e-3 puts each
    // coordinate within about 0.0023 of the shift, well inside the bound on the next check.
    EXPECT_LT(found.value, 1e-3);
    EXPECT_LT(arma::abs(found.x - shift).max(), 5e-3);
}

TEST_F(StageTest, SingleFrequencyStageWithAStartVectorOnlyRefines)
{
    OptimizerSetup setup = pistonSetup(4);
    setup.params = oneBeam(2);
    setup.params.spacing = 0.5;
    setup.params.spacing_angle = 100.0;
    const arma::vec start{0.1, -0.05};
    const ElementCoords coords = ElementCoords::fromArray(*setup.array);

    // Weight 0 checks the plain refinement, weight 2 the one that also pulls towards the start
    // vector.
    for (const double weight : {0.0, 2.0}) {
        setup.params.inertia_weight = weight;
        FrequencyStage stage(setup, RunContext::fresh());
        stage.frequency = 800.0;
        // A start vector set beforehand makes solveFrequency() skip the global search. The stage
        // later overwrites the member with its solution, which is why the test keeps its own copy
        // in start.
        stage.startVector = start;
        const ElementBeams beams = stage.solveFrequency();
        EXPECT_EQ(stage.searchGenerations, 0);
        EXPECT_GT(stage.refineEvaluations, 0);
        EXPECT_TRUE(files("*").isEmpty()) << "a refinement writes no dump";

        // The same search by hand, with the inertia term only when the weight is above 0.
        auto context = std::make_shared<const FrequencyContext>(setup, 800.0);
        // The simplex search refines its argument in place, and start is still needed unchanged as
        // the anchor of the inertia term.
        arma::vec x = start;
        const PlainObjective objective = singleFrequencyObjective(
            setup.params, coords, context, start, weight > 0.0 ? inertiaIndices(setup.params) : arma::uvec(), {});
        runNelderMead(objective, x, nmSettingsStep(setup.params));
        // A tolerance of 0 asks for identical numbers. That is possible because both refinements
        // start from the same point with the same settings and objective.
        EXPECT_TRUE(arma::approx_equal(stage.startVector, x, "absdiff", 0.0)) << weight;
        EXPECT_EQ(stage.refineValue, objective(x)) << weight;

        // The node score rates the decoded solution on a fresh context.
        const FrequencyContext fresh(setup, 800.0);
        // scoreAt() sees the decoded filters but not the start vector, so the node score can
        // differ from refineValue when the inertia weight is above 0.
        EXPECT_EQ(stage.nodeScore.total, fresh.scoreAt(asFilterList(termFilters(coords, beams))).total);
        ASSERT_EQ(beams.size(), 4u);
    }
}

TEST_F(StageTest, SingleFrequencyGlobalSearches)
{
    // The logged length tells which vector was searched. Order 3 with gauss_x has 5 parameters;
    // the reduced ansatz cuts this to 2, but only if a post-optimisation follows that can work on
    // the full set.
    struct Case
    {
        const char *what;
        int order;
        bool gaussX;
        bool reduced;
        bool postoptim;
        int strategy;
        int loggedLength; //!< the length of the searched vectors
    };
    const Case cases[] = {
        {"reproducing, one beam", 2, false, false, false, 0, 2},
        {"reduced ansatz with post-optimisation", 3, true, true, true, 0, 2},
        {"reduced ansatz without post-optimisation", 3, true, true, false, 0, 5},
        {"particle swarm", 2, false, false, false, 1, 2},
    };
    for (const Case &c : cases) {
        clearFiles();
        OptimizerSetup setup = pistonSetup(4);
        setup.params = oneBeam(c.order);
        setup.params.spacing = 0.5;
        setup.params.spacing_angle = 100.0;
        setup.params.gauss_x = c.gaussX;
        setup.params.go_reduced_ansatz = c.reduced;
        setup.params.use_postoptim = c.postoptim;
        setup.params.go_strategy = c.strategy;
        FrequencyStage stage(setup, RunContext::fresh());
        stage.frequency = 1000.0;
        const ElementBeams beams = stage.solveFrequency();
        // The solution has the full length even after a reduced search, since it is widened before
        // the refinement.
        ASSERT_EQ(stage.startVector.n_elem, arma::uword(nodeParamCount(setup.params))) << c.what;
        EXPECT_GT(stage.searchGenerations, 0) << c.what;
        // One beam when reproducing has a limit of 200, so at most 201 generations. The swarm has
        // a limit of 2000 and is exempt.
        if (c.strategy == 0) {
            EXPECT_LE(stage.searchGenerations, 201) << c.what;
        }
        EXPECT_TRUE(std::isfinite(stage.nodeScore.total)) << c.what;
        if (c.reduced && c.postoptim) {
            EXPECT_GT(stage.refineEvaluations, 0) << c.what;
            // Refinement begins at the search's best member, so it may not end worse; the small
            // margin absorbs rounding.
            EXPECT_LE(stage.refineValue, stage.searchValue + 1e-12) << c.what;
        } else {
            EXPECT_EQ(stage.refineEvaluations, 0) << c.what;
            // Without refinement the solution is the search's best member.
            const ElementCoords coords = ElementCoords::fromArray(*setup.array);
            // A fresh context and the full parameters must give back the stored value exactly,
            // which ties startVector and searchValue to the same member.
            const SearchObjective objective =
                singleFrequencySearchObjective(setup.params, coords, FrequencyContext(setup, 1000.0));
            EXPECT_EQ(objective(stage.startVector, nullptr, nullptr), stage.searchValue) << c.what;
        }

        // The swarm's dump carries the same name prefix. The meta block holds the parameters as
        // the user set them, not the reduced ones.
        const QJsonObject doc = readOnly(QStringLiteral("DE-pop-basefreq-*.json"));
        EXPECT_EQ(doc.value("meta").toObject(), setup.params.toJson()) << c.what;
        const QJsonArray data = doc.value("data").toArray();
        ASSERT_EQ(data.size(), stage.searchGenerations) << c.what;
        // Generations are numbered from 1 without gaps. An entry holds 8 values and 8 vectors, the
        // population size, so index 7 is the last member.
        for (int g = 0; g < data.size(); ++g) {
            const QJsonObject entry = data[g].toObject();
            ASSERT_EQ(entry.value("gen").toInt(), g + 1) << c.what;
            ASSERT_EQ(entry.value("vals").toArray().size(), 8) << c.what;
            ASSERT_EQ(entry.value("xs").toArray()[7].toArray().size(), c.loggedLength) << c.what;
        }
    }
}

TEST_F(StageTest, BroadbandSearchStoresItsProgressAndLogsEveryGeneration)
{
    OptimizerSetup setup = pistonSetup(4);
    setup.params = oneBeam(2);
    setup.params.spacing = 0.5;
    setup.params.spacing_angle = 100.0;
    const ElementCoords coords = ElementCoords::fromArray(*setup.array);
    auto rating = std::make_shared<FrequencyRater>(500.0, 2000.0, 3, 0, setup);
    const RunContext run = RunContext::fresh();
    // The 0.3 is the part of the whole run's progress that this search may use up, so the progress
    // counter must end at or below it.
    const BroadbandResult result = broadbandSearch(setup, coords, rating, 0.3, run);
    ASSERT_GT(result.generations, 0);
    EXPECT_LE(result.generations, 5001);
    // The search stopped long before its generation limit, and its progress has come to the end of its budget.
    EXPECT_LT(result.generations, 1000);
    EXPECT_GE(run.progress->load(), 0.9 * 0.3);
    EXPECT_LE(run.progress->load(), 0.3);
    ASSERT_EQ(result.x.n_elem, 2u);
    EXPECT_NEAR(result.value, broadbandObjective(setup.params, coords, rating)(result.x, nullptr, nullptr), 1e-12);
    ASSERT_EQ(result.beams.size(), 4u);
    EXPECT_EQ(result.beams[0][0].delay, decodeBeams(coords, NodeParams(result.x, setup.params))[0][0].delay);

    const QJsonObject doc = readOnly(QStringLiteral("DE-pop-BB-*.json"));
    const QJsonArray data = doc.value("data").toArray();
    ASSERT_EQ(data.size(), result.generations);
    const QJsonObject last = data.last().toObject();
    // The best member survives to the last generation, so the smallest logged value must be the
    // result itself.
    double smallest = std::numeric_limits<double>::max();
    for (const QJsonValue v : last.value("vals").toArray())
        smallest = std::min(smallest, v.toDouble());
    EXPECT_EQ(smallest, result.value) << "the last generation holds the best member";

    // The stored progress is the budget's share by the logged generations, as the search went.
    SearchShare share(deSettingsBroadband(setup.params, coords));
    // SearchShare keeps state from call to call, so the log is replayed through one object in its
    // original order. Its last share times the budget of 0.3 must match the stored progress.
    for (const QJsonValue generation : data) {
        const QJsonObject entry = generation.toObject();
        std::vector<std::vector<double>> rows;
        for (const QJsonValue row : entry.value("xs").toArray()) {
            rows.emplace_back();
            for (const QJsonValue x : row.toArray())
                rows.back().push_back(x.toDouble());
        }
        std::vector<double> values;
        for (const QJsonValue v : entry.value("vals").toArray())
            values.push_back(v.toDouble());
        share(entry.value("gen").toInt(), rows, values);
    }
    EXPECT_NEAR(run.progress->load(), 0.3 * share.share(), 1e-9);
}

namespace {

//! The shares a differential evolution on a bowl reports, generation by generation, until it stops.
std::vector<double> sharesOfABowlSearch(const Tebik::DifferentialEvolutionSettings &settings)
{
    // The minimum is 0 where every coordinate is 0.3, with later coordinates steeper. The start at
    // zero is rated 10 * 21 * 0.09 = 18.9.
    const Tebik::OptimObjective bowl = [](const std::vector<double> &x) {
        double sum = 0.0;
        for (std::size_t j = 0; j < x.size(); ++j)
            sum += (j + 1.0) * (x[j] - 0.3) * (x[j] - 0.3);
        return 10.0 * sum;
    };
    std::vector<double> x(6, 0.0);
    // One object must see the whole search, because a share depends on what earlier generations
    // reported.
    SearchShare share(settings);
    std::vector<double> shares;
    Tebik::differentialEvolution(bowl, x, settings, {},
                                 [&](int g, const std::vector<std::vector<double>> &rows,
                                     const std::vector<double> &values) { shares.push_back(share(g, rows, values)); });
    return shares;
}

} // namespace

TEST(SearchShare, MovesWithTheSearchAndReachesItsEndWhereTheSearchStops)
{
    // As the broadband search is set: a limit of 5000 generations, checks every 10, both stop marks.
    Tebik::DifferentialEvolutionSettings settings;
    settings.population = 20;
    settings.generationLimit = 5000;
    settings.checkInterval = 10;
    settings.tolerance = 0.001;
    settings.secondThreshold = 0.01;
    settings.lowerBounds.assign(6, -1.0);
    settings.upperBounds.assign(6, 1.0);
    // Serial rating and a fixed seed keep the generation count the same from run to run, which the
    // bounds on n below depend on.
    settings.parallelRating = false;
    settings.seed = 7;
    // The order matters: the second pass overwrites secondThreshold in the shared settings, and
    // nothing restores it.
    for (const bool spreadMark : {true, false}) {
        SCOPED_TRACE(spreadMark);
        if (!spreadMark)
            settings.secondThreshold = std::numeric_limits<double>::max();
        const std::vector<double> shares = sharesOfABowlSearch(settings);
        const std::size_t n = shares.size();
        // More than 20 generations are needed for n / 10 and n / 2 to be meaningful samples of the
        // beginning and the middle.
        ASSERT_GT(n, 20u);
        ASSERT_LT(n, 1000u) << "the search stops at a check, far from its limit";
        for (std::size_t g = 1; g < n; ++g)
            ASSERT_GE(shares[g], shares[g - 1]) << "generation " << g + 1;
        // The share keeps pace with the generations: neither stuck near its start, as the share of the
        // limit would be (about 0.02), nor at its end long before the search is.
        EXPECT_GE(shares[n / 2], 0.5);
        EXPECT_LE(shares[n / 10], 0.6);
        EXPECT_GE(shares.back(), 0.8);
        EXPECT_LE(shares.back(), 1.0);
    }
}

// With no finite rating the share falls back on the generation count: 25 of 99 + 1 gives 0.25.
// With finite ratings 1.0 to 1.0005 the spread of 0.0005 is within the tolerance of 0.001, so the
// share is 1 although one member is infinite.
TEST(SearchShare, CountsGenerationsWhileThePopulationSaysNothing)
{
    Tebik::DifferentialEvolutionSettings settings;
    settings.generationLimit = 99;
    settings.tolerance = 0.001;
    const std::vector<std::vector<double>> rows(4, std::vector<double>{0.0, 1.0});
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char *what;
        std::vector<double> values;
        double share;
    } cases[] = {
        {"no member rated finite", {inf, inf, inf, inf}, 0.25},
        {"all members within the tolerance", {1.0, 1.0, 1.0005, inf}, 1.0},
    };
    for (const auto &c : cases) {
        // A new object per case, so that the first case's share cannot carry over into the second.
        SearchShare share(settings);
        EXPECT_DOUBLE_EQ(share(25, rows, c.values), c.share) << c.what;
    }
}

TEST_F(StageTest, RunsOfTheBaseSeedRepeatAndARunContinuesItsGenerator)
{
    OptimizerSetup setup = pistonSetup(4);
    setup.params = oneBeam(2);
    setup.params.spacing = 0.5;
    setup.params.spacing_angle = 100.0;
    // The fixture switched logging on, and this test needs no dumps.
    setMomLogDirectory(QString());
    const auto solve = [&](const RunContext &run) {
        FrequencyStage stage(setup, run);
        stage.solveFrequency();
        return stage.startVector;
    };
    // The context is kept because it owns the generator. Solving with it a second time goes on
    // from where the first search stopped, whereas a fresh context begins at seed 333 again.
    const RunContext first = RunContext::fresh();
    const arma::vec a = solve(first);
    const arma::vec b = solve(RunContext::fresh());
    EXPECT_TRUE(arma::approx_equal(a, b, "absdiff", 0.0)) << "seed 333 twice";
    const arma::vec continued = solve(first);
    EXPECT_FALSE(arma::approx_equal(a, continued, "absdiff", 0.0)) << "the run's second search draws on";

    Tebik::OptimRandom fixed(333, Tebik::OptimRandom::Kind::FifteenBitPairs);
    EXPECT_EQ(RunContext::fresh().random->draw15(), fixed.draw15());
    reseedEachRun = false;
    const RunContext free1 = RunContext::fresh();
    const RunContext free2 = RunContext::fresh();
    std::vector<int> d1, d2;
    // Eight draws are compared because two different seeds can easily agree on a single value.
    for (int i = 0; i < 8; ++i) {
        d1.push_back(free1.random->draw15());
        d2.push_back(free2.random->draw15());
    }
    EXPECT_NE(d1, d2) << "without the switch every run seeds afresh";
    // Put back by hand as well, since tests outside this fixture also create runs and do not set
    // the switch.
    reseedEachRun = true;
}

TEST_F(StageTest, RefinementStepRecordsItsNodeAndAnEmptyDump)
{
    OptimizerSetup setup = pistonSetup(4);
    setup.params = oneBeam(2);
    setup.params.spacing = 0.5;
    setup.params.spacing_angle = 100.0;
    const ElementCoords coords = ElementCoords::fromArray(*setup.array);
    const RunContext run = RunContext::fresh();
    // The step refines this vector in place. The previous beams are therefore decoded from it
    // before the call, and the objective is evaluated on it afterwards.
    arma::vec current{0.05, -0.02};
    const ElementBeams previous = decodeBeams(coords, NodeParams(current, setup.params));
    auto rating = std::make_shared<FrequencyRater>(std::vector<double>{70.0, 80.0}, std::vector<double>{1.0, 1.0}, 0,
                                                   setup);
    // Sorted by frequency, with a record at 80 already present. Its scores of 1 make it
    // recognisable, so the test can tell on which side of it the new record was put.
    NodeList nodes{{60.0, {}}, {80.0, {1, 1, 1, 1, 1}}, {100.0, {}}};
    const QDateTime walk(QDate(2024, 2, 5), QTime(9, 3, 1));

    const Tebik::NelderMeadResult r =
        refineAtFrequency(setup, coords, current, 80.0, previous, 70.0, rating, walk, nodes, run);
    ObjectiveShared shared{run.cancel, std::make_shared<const OptimizerParams>(setup.params),
                           std::make_shared<const ElementCoords>(coords)};
    EXPECT_EQ(r.bestValue, perFrequencyObjective(shared, 80.0, 70.0, previous, rating)(current));

    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[1].score.total, 1.0) << "the new record goes after the equal frequency";
    const NodeRecord &added = nodes[2];
    EXPECT_EQ(added.frequency, 80.0);
    // The step fills in nothing but the frequency and the total; the separate scores stay 0.
    EXPECT_EQ(added.score.loudness, 0.0);
    EXPECT_EQ(added.score.uniformity, 0.0);
    EXPECT_EQ(added.score.silence, 0.0);
    EXPECT_EQ(added.score.total, r.bestValue);
    EXPECT_EQ(added.score.flow, 0.0);

    // The name joins the walk's start time, its colons replaced by underscores, and the frequency
    // padded to five digits.
    EXPECT_EQ(files("*"), QStringList{"DE-pop-fs-2024-02-05T09_03_01-00080.json"});
    const QJsonObject doc = readOnly(QStringLiteral("DE-pop-fs-*.json"));
    // toArray() also gives an empty array for a missing key, so isArray() is what tells an empty
    // dump from none.
    EXPECT_TRUE(doc.value("data").isArray());
    EXPECT_TRUE(doc.value("data").toArray().isEmpty());
}

TEST(RunRecords, DefaultsAndUsableSetups)
{
    const Tebil::AbstractBeamsteeringAlgo::OptimizerResult result;
    EXPECT_TRUE(result.beamFilters.empty());
    EXPECT_TRUE(result.nodes.empty());
    EXPECT_TRUE(result.stats.isEmpty());
    EXPECT_EQ(result.secondaryCost, 0.0);
    // The largest double, so any cost a real run finds compares as lower.
    EXPECT_EQ(result.cost, 1.7976931348623157e308);
    const auto profile = result.amplitudeProfile(1000.0);
    EXPECT_EQ(profile.yWidth, -1.0);

    const auto run = Tebil::AbstractBeamsteeringAlgo::OptimizerRun::fresh();
    EXPECT_FALSE(run.cancel->load());
    EXPECT_EQ(run.progress->load(), 0.0);
    // Runs must not share their cancel flag, or stopping one would stop the other.
    EXPECT_NE(run.cancel, Tebil::AbstractBeamsteeringAlgo::OptimizerRun::fresh().cancel);

    using Setup = Tebil::BeamsteeringAlgoMom::Setup;
    const SoundSegment segment{{4, 0, -1}, {12, 0, -1}, 0.0, -6.0};
    const SoundArea area{{{4, 0, -1, 0.0}}, {1, 0, 0}};
    struct Case
    {
        const char *what;
        Tebil::BeamsteeringAlgoMom::SoundTargetList sound;
        bool usable;
    };
    // Sound targets are held as either segments or areas, and an empty list of either kind is not
    // usable. No array is set in these setups, so usable() says nothing about it.
    const Case cases[] = {
        {"no segments", std::vector<SoundSegment>{}, false},
        {"no areas", std::vector<SoundArea>{}, false},
        {"a segment", std::vector<SoundSegment>{segment}, true},
        {"an area", std::vector<SoundArea>{area}, true},
    };
    for (const Case &c : cases) {
        Setup setup;
        setup.soundTargets = c.sound;
        EXPECT_EQ(setup.usable(), c.usable) << c.what;
        const OptimizerSetup o = setup.optimizerSetup();
        EXPECT_EQ(o.sound.isEmpty(), !c.usable) << c.what;
    }
    const Setup fresh;
    EXPECT_EQ(fresh.params.toJson(), OptimizerParams().toJson());
    EXPECT_EQ(fresh.array, nullptr);
}
