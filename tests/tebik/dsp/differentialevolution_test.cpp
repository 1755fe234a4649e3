/*
 * Checks the search kit: differential evolution, particle swarm, their random generator and the
 * map between a box and the whole line. Most tests minimise a shifted Rastrigin function whose
 * minimum is known, while objectives and generation hooks record what the search rates and in
 * which order. RunRecord gathers the outcome of a run so that runs with different thread counts or
 * kinds of objective can be compared bit for bit. The generator tests replay the draws from a
 * separate reference, so a changed number or order of draws makes them fail.
 */
#include "tebik/dsp/optim/boundedmap.h"
#include "tebik/dsp/optim/differentialevolution.h"
#include "tebik/dsp/optim/particleswarm.h"
#include "tebik/dsp/kernels/realfft.h"

#include "testutil.h"

#include <QRunnable>
#include <QThreadPool>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

using namespace Tebik;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Position of the minimum. It has four entries, so shiftedRastrigin takes at most four
// coordinates; tests with more pass the first four and add plain squares for the rest.
const std::vector<double> kShift{1.5, -0.7, 2.2, 0.3};

// Zero at kShift, where each cosine term cancels its share of 10 per coordinate, and positive
// elsewhere, with local minima roughly one unit apart that can trap a search.
double shiftedRastrigin(const std::vector<double> &x)
{
    double sum = 10.0 * x.size();
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double z = x[i] - kShift[i];
        sum += z * z - 10.0 * std::cos(2.0 * kPi * z);
    }
    return sum;
}

// The settings the phase-matching design passes: the kit's defaults with
// tolerance 1e-6, 3000 generations, a check every 200 and a spread threshold
// of 0.1. Cheap objectives are rated on one thread: the parallel rating is
// for costly ones and has a test of its own.
DifferentialEvolutionSettings phaseMatchingSettings()
{
    DifferentialEvolutionSettings s;
    s.parallelRating = false;
    s.tolerance = 1e-6;
    s.generationLimit = 3000;
    s.checkInterval = 200;
    s.secondThreshold = 0.1;
    return s;
}

// Compares the bytes, which is stricter than ==: 0.0 and -0.0 differ, while two NaNs with the same
// bits are equal.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Everything a run hands out, to compare runs bit for bit.
struct RunRecord
{
    std::vector<double> x;
    double best = 0.0;
    int generations = 0;
    std::vector<double> hookValues;

    bool operator==(const RunRecord &o) const
    {
        // The sizes are compared first, because the loops below index both records by the length
        // of this one.
        if (x.size() != o.x.size() || hookValues.size() != o.hookValues.size() || generations != o.generations
            || !sameBits(best, o.best))
            return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!sameBits(x[i], o.x[i]))
                return false;
        }
        for (std::size_t i = 0; i < hookValues.size(); ++i) {
            if (!sameBits(hookValues[i], o.hookValues[i]))
                return false;
        }
        return true;
    }
};

// An objective with real work in it: a 16384-point transform per rating.
double spectralObjective(const std::vector<double> &x)
{
    const RealFft fft(8193);
    std::vector<float> signal(64);
    for (std::size_t i = 0; i < x.size(); ++i)
        signal[i] = static_cast<float>(x[i]);
    const auto bins = fft.forward(signal);
    // The small share of one bin ties the result to the transform, so if threads disturbed each
    // other there, the bits of the rating could show it.
    return shiftedRastrigin(x) + 1e-9 * std::abs(bins[17]);
}

// One fixed search that varies only in its thread count. If threadIds is given, the objective
// notes which threads rated something.
RunRecord runDe(int threads, std::set<std::thread::id> *threadIds = nullptr)
{
    DifferentialEvolutionSettings s;
    s.population = 24;
    s.generationLimit = 60;
    s.mutation = DeMutation::BestOne;
    s.lowerBounds = std::vector<double>(4, -5.0);
    s.upperBounds = std::vector<double>(4, 5.0);
    s.boundedSearch = true;
    s.threads = threads;
    s.seed = 4242;
    std::mutex mutex;
    RunRecord record;
    // The vector goes both ways: its length sets the number of coordinates, and the search writes
    // the best point back into it.
    record.x.assign(4, 0.0);
    const auto r = differentialEvolution(
        [&](const std::vector<double> &x) {
            if (threadIds) {
                // The objective can run on several threads at once, and a std::set must not be
                // changed by two of them together.
                std::lock_guard<std::mutex> lock(mutex);
                threadIds->insert(std::this_thread::get_id());
            }
            return spectralObjective(x);
        },
        record.x, s, {},
        [&](int, const std::vector<std::vector<double>> &, const std::vector<double> &values) {
            record.hookValues.insert(record.hookValues.end(), values.begin(), values.end());
        });
    record.best = r.bestValue;
    record.generations = r.generations;
    return record;
}

// The particle swarm counterpart of runDe, with the same objective, population and generation
// limit.
RunRecord runPso(int threads)
{
    ParticleSwarmSettings s;
    s.population = 24;
    s.generationLimit = 60;
    s.threads = threads;
    s.seed = 333;
    RunRecord record;
    record.x.assign(4, 0.0);
    const auto r = particleSwarm(spectralObjective, record.x, s,
                                 [&](int, const std::vector<std::vector<double>> &, const std::vector<double> &values) {
                                     record.hookValues.insert(record.hookValues.end(), values.begin(), values.end());
                                 });
    record.best = r.bestValue;
    record.generations = r.generations;
    return record;
}

} // namespace

TEST(DifferentialEvolution, FindsAShiftedRastriginMinimum)
{
    for (const DeMutation mutation : {DeMutation::RandOne, DeMutation::BestOne}) {
        DifferentialEvolutionSettings s = phaseMatchingSettings();
        s.mutation = mutation;
        if (mutation == DeMutation::BestOne) {
            // The greedy variant, kept in the box; a low crossover rate suits the separable function.
            s.boundedSearch = true;
            s.f = 0.5;
            s.cr = 0.2;
        }
        s.lowerBounds = std::vector<double>(4, -5.12);
        s.upperBounds = std::vector<double>(4, 5.12);
        s.seed = 4444;
        std::vector<double> x(4, 0.0);
        const auto r = differentialEvolution(shiftedRastrigin, x, s);
        EXPECT_TRUE(r.converged);
        // A run that uses up its limit of 3000 reports 3001 generations, so a smaller count means
        // the convergence rule ended it.
        EXPECT_LT(r.generations, 3001);
        // Fits the tolerance on x below: near the minimum the function grows like 198 * z * z, so
        // a value under 1e-6 keeps each coordinate within about 7e-5.
        EXPECT_LT(r.bestValue, 1e-6);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(x[i], kShift[i], 1e-4) << i;
    }
}

TEST(DifferentialEvolution, BoundedSearchRatesOnlyFixedUpVectorsInsideTheBox)
{
    // The unconstrained minimum (3, -3) lies outside the box [0, 2] x [-1, 1];
    // the fix-up snaps the second coordinate to steps of 0.25.
    DifferentialEvolutionSettings s;
    s.population = 30;
    s.generationLimit = 150;
    s.mutation = DeMutation::BestOne;
    s.lowerBounds = {0.0, -1.0};
    s.upperBounds = {2.0, 1.0};
    s.boundedSearch = true;
    s.seed = 7;
    s.parallelRating = false;
    std::mutex mutex;
    std::vector<std::vector<double>> rated;
    std::vector<double> x{1.0, 0.0};
    const auto r = differentialEvolution(
        [&](const std::vector<double> &v) {
            std::lock_guard<std::mutex> lock(mutex);
            rated.push_back(v);
            return std::pow(v[0] - 3.0, 2) + std::pow(v[1] + 3.0, 2);
        },
        x, s, [](std::vector<double> &v) { v[1] = std::round(v[1] * 4.0) / 4.0; });
    // Each counted evaluation is one call of the objective, so nothing was rated unseen.
    ASSERT_EQ(static_cast<long long>(rated.size()), r.evaluations);
    for (const auto &v : rated) {
        ASSERT_GE(v[0], 0.0);
        ASSERT_LE(v[0], 2.0);
        ASSERT_GE(v[1], -1.0);
        ASSERT_LE(v[1], 1.0);
        // Steps of 0.25 include both ends of the box, so rounding a coordinate that lies inside
        // can't carry it out.
        ASSERT_EQ(v[1], std::round(v[1] * 4.0) / 4.0);
    }
    EXPECT_NEAR(x[0], 2.0, 1e-6);
    // Exact, because the fix-up leaves only multiples of 0.25; the free first coordinate merely
    // comes close to its bound.
    EXPECT_EQ(x[1], -1.0);
}

TEST(DifferentialEvolution, StopRule)
{
    struct Case
    {
        const char *what;
        int limit;
        int check;
        double tolerance;
        double threshold;
        int generations;
        bool converged;
    };
    // No finite spread exceeds the largest double, so as a threshold it takes the spread condition
    // out of play.
    const double off = std::numeric_limits<double>::max();
    // A run that never converges does one generation more than its limit, 201 for 200. A
    // converging one stops at a check, and needs both the improvement within the tolerance and the
    // spread within the threshold. A tolerance of -1 can't be met, as the best value doesn't get
    // worse.
    const Case cases[] = {
        {"never converging, limit 200, check 10", 200, 10, -1.0, off, 201, false},
        {"improvement within tolerance at the first check", 200, 10, 1e300, off, 10, true},
        {"spread above the threshold keeps it running", 50, 10, 1e300, 0.0, 51, false},
        {"check interval 0 means the limit", 30, 0, 1e300, off, 30, true},
    };
    for (const Case &c : cases) {
        DifferentialEvolutionSettings s;
        s.population = 10;
        s.generationLimit = c.limit;
        s.checkInterval = c.check;
        s.tolerance = c.tolerance;
        s.secondThreshold = c.threshold;
        s.parallelRating = false;
        std::vector<int> hooked;
        std::vector<double> x(3, 0.0);
        const auto r = differentialEvolution(
            shiftedRastrigin, x, s, {},
            [&](int g, const std::vector<std::vector<double>> &rows, const std::vector<double> &values) {
                hooked.push_back(g);
                EXPECT_EQ(rows.size(), 10u);
                EXPECT_EQ(values.size(), 10u);
            });
        EXPECT_EQ(r.generations, c.generations) << c.what;
        EXPECT_EQ(r.converged, c.converged) << c.what;
        // The hook runs once per generation, and the last number it gets equals the reported
        // count.
        ASSERT_EQ(hooked.size(), static_cast<std::size_t>(c.generations)) << c.what;
        EXPECT_EQ(hooked.back(), c.generations) << c.what;
        // The initial members are rated once, then one trial per member and generation: 10 * (201
        // + 1) = 2020 in the first case.
        EXPECT_EQ(r.evaluations, 10LL * (c.generations + 1)) << c.what;
    }
}

TEST(DifferentialEvolution, BlockCrossoverChangesOnlyTheForcedBlock)
{
    // Blocks of two, rate 1 inside the forced block and 0 elsewhere: each
    // trial differs from its member in exactly one block.
    DifferentialEvolutionSettings s;
    s.population = 8;
    s.generationLimit = 5;
    s.cr = 1.0;
    s.secondCrossoverRate = 0.0;
    s.blockLength = 2;
    s.parallelRating = false; // rating order is member order
    std::vector<std::vector<double>> rated;
    std::vector<std::vector<double>> before;
    int checkedTrials = 0;
    std::vector<double> x(6, 0.0);
    differentialEvolution(
        [&](const std::vector<double> &v) {
            rated.push_back(v);
            return shiftedRastrigin({v[0], v[1], v[2], v[3]}) + v[4] * v[4] + v[5] * v[5];
        },
        x, s, {},
        [&](int g, const std::vector<std::vector<double>> &rows, const std::vector<double> &) {
            // The first generation is skipped because there is no earlier snapshot to compare its
            // trials with.
            if (g > 1) {
                // The newest ratings are this generation's trials, one per member and in member
                // order.
                const std::size_t first = rated.size() - rows.size();
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    std::set<std::size_t> changedBlocks;
                    for (std::size_t j = 0; j < 6; ++j) {
                        // Compared with the population before the generation. The rows passed in
                        // now already contain the trials that won, and those would show no change
                        // at all.
                        if (rated[first + i][j] != before[i][j])
                            changedBlocks.insert(j / 2);
                    }
                    EXPECT_EQ(changedBlocks.size(), 1u) << "generation " << g << " member " << i;
                    ++checkedTrials;
                }
            }
            // Has to come after the comparison, so that it holds the starting population of the
            // next generation.
            before = rows;
        });
    // A limit of 5 gives six generations, and the first has nothing to compare with, which leaves
    // five of eight trials.
    EXPECT_EQ(checkedTrials, 5 * 8);
}

TEST(DifferentialEvolution, NonFiniteValuesRankLastAndErrorsSurface)
{
    DifferentialEvolutionSettings s;
    s.population = 20;
    s.generationLimit = 100;
    s.lowerBounds = {-2.0, -2.0};
    s.upperBounds = {2.0, 2.0};
    s.parallelRating = false;
    std::vector<double> x(2, 0.0);
    const auto r = differentialEvolution(
        [](const std::vector<double> &v) {
            // Half of the box has no usable value. A comparison with NaN is false, so a search
            // without special handling could keep such members or report one as the best.
            if (v[0] < 0.0)
                return std::numeric_limits<double>::quiet_NaN();
            return std::pow(v[0] - 0.5, 2) + std::pow(v[1] - 0.5, 2);
        },
        x, s);
    EXPECT_TRUE(std::isfinite(r.bestValue));
    EXPECT_NEAR(x[0], 0.5, 1e-3);

    // An exception on a rating thread reaches the caller.
    s.parallelRating = true;
    // An exception that escaped a worker thread would end the process, so the search has to catch
    // it there and raise it again in the calling thread.
    s.threads = 4;
    std::vector<double> y(2, 0.0);
    EXPECT_THROW(differentialEvolution(
                     [](const std::vector<double> &v) -> double {
                         // The box reaches from -2 to 2, so about four in ten random members are
                         // expected to hit this.
                         if (v[0] > 0.4)
                             throw std::runtime_error("objective failed");
                         return 0.0;
                     },
                     y, s),
                 std::runtime_error);
    // Picking three different partners besides the member itself takes a population of at least
    // four.
    s.population = 3;
    EXPECT_THROW(differentialEvolution(shiftedRastrigin, y, s), std::invalid_argument);
    // A vector without coordinates leaves nothing to search and is rejected as well.
    std::vector<double> empty;
    EXPECT_THROW(differentialEvolution(shiftedRastrigin, empty, DifferentialEvolutionSettings()),
                 std::invalid_argument);
}

TEST(OptimisationKit, RunsAreBitIdenticalAtAnyThreadCountAndBesideOtherRuns)
{
    std::set<std::thread::id> threadIds;
    const RunRecord deSerial = runDe(1);
    const RunRecord deParallel = runDe(4, &threadIds);
    // Without this the comparison would prove little, as a run that stayed on one thread would
    // match the serial one anyway.
    EXPECT_GT(threadIds.size(), 1u) << "the rating ran on one thread only";
    EXPECT_TRUE(deSerial == deParallel);
    const RunRecord psoSerial = runPso(1);
    EXPECT_TRUE(psoSerial == runPso(4));

    // Four runs at once on the global pool, each with its own OpenMP team.
    std::vector<RunRecord> concurrent(4);
    QThreadPool *pool = QThreadPool::globalInstance();
    for (std::size_t i = 0; i < concurrent.size(); ++i) {
        // Each task writes to its own element of a vector that is not resized, so no lock is
        // needed. The index is captured by value because the loop variable changes before the task
        // runs.
        pool->start(QRunnable::create([&concurrent, i] {
            concurrent[i] = i % 2 == 0 ? runDe(4) : runPso(4);
        }));
    }
    // Has to finish before the results are read, and before the vector the tasks refer to goes out
    // of scope.
    pool->waitForDone();
    for (std::size_t i = 0; i < concurrent.size(); ++i)
        EXPECT_TRUE(concurrent[i] == (i % 2 == 0 ? deSerial : psoSerial)) << i;

    // Another seed is another run.
    DifferentialEvolutionSettings s;
    s.population = 10;
    s.generationLimit = 3;
    std::vector<double> a(2, 0.0);
    std::vector<double> b(2, 0.0);
    // The first run keeps the default seed and the second sets 2; everything else is equal, so
    // differing results come from the seed.
    differentialEvolution(shiftedRastrigin, a, s);
    s.seed = 2;
    differentialEvolution(shiftedRastrigin, b, s);
    EXPECT_NE(a, b);
}

TEST(OptimisationKit, SearchesLeaveTheProcessWideGeneratorAlone)
{
    // The first three numbers are noted, the generator is seeded again and both searches run. A
    // single call of std::rand or std::srand inside the kit would shift what follows.
    std::srand(1);
    const int expected[3] = {std::rand(), std::rand(), std::rand()};
    std::srand(1);
    runDe(4);
    runPso(4);
    for (const int e : expected)
        EXPECT_EQ(std::rand(), e);
}

namespace {

// The sample generator of the C standard, written out independently of the kit.
struct ReferenceRand15
{
    unsigned long next;
    int draw()
    {
        // The mask keeps the state at 32 bits on platforms where unsigned long is wider.
        next = (next * 1103515245ul + 12345ul) & 0xfffffffful;
        // Returns bits 16 to 30 of the state. From seed 1 the state becomes 1103527590, which
        // gives 16838.
        return static_cast<int>((next / 65536ul) % 32768ul);
    }
    // Joins two draws into a number from 0 to 32767 * 32768 + 32767 = 1073741823. They are
    // separate statements because C++ leaves open which operand of a single sum is evaluated
    // first.
    double pair()
    {
        const double r1 = draw();
        const double r2 = draw();
        return r1 * 32768.0 + r2;
    }
    // The divisor is the largest pair, so both 0.0 and 1.0 can occur.
    double uniform() { return pair() / 1073741823.0; }
    // Picks from a to b, both included. The largest pair gives a + (b - a + 1), one too many, and
    // the minimum brings it back: with 0 and 6 it yields 7, then 6.
    std::size_t integer(std::size_t a, std::size_t b)
    {
        const double v = pair();
        return std::min(b, a + static_cast<std::size_t>(std::floor(v * double(b - a + 1) / 1073741823.0)));
    }
};

} // namespace

TEST(OptimRandom, FifteenBitPairsFollowTheDocumentedFormulas)
{
    OptimRandom random(333, OptimRandom::Kind::FifteenBitPairs);
    ReferenceRand15 reference{333};
    for (int i = 0; i < 200; ++i) {
        const int d = random.draw15();
        ASSERT_EQ(d, reference.draw()) << i;
        ASSERT_GE(d, 0);
        ASSERT_LE(d, 32767);
    }
    // Both generators go on from the state the first loop left and stay in step only if each call
    // uses two draws. A count of 1 has a single possible answer but still uses its pair.
    for (const std::size_t count : {std::size_t(1), std::size_t(2), std::size_t(7), std::size_t(300)}) {
        for (int i = 0; i < 500; ++i) {
            const double u = random.uniform();
            ASSERT_TRUE(sameBits(u, reference.uniform()));
            ASSERT_GE(u, 0.0);
            ASSERT_LE(u, 1.0);
            ASSERT_EQ(random.index(count), reference.integer(0, count - 1)) << count;
        }
    }
}

TEST(DifferentialEvolution, RunGeneratorDrawsMembersThenTrialsInTheDocumentedOrder)
{
    // rand/1, blocks of two, CR 0.9 inside the forced block and 0.1 elsewhere;
    // every draw replayed from the reference generator. The repair pins the
    // last coordinate of trial vectors only.
    const std::size_t m = 6;
    const std::size_t n = 5;
    DifferentialEvolutionSettings s;
    s.population = int(m);
    s.generationLimit = 0; // one generation
    s.f = 0.7;
    s.cr = 0.9;
    s.secondCrossoverRate = 0.1;
    s.blockLength = 2;
    s.lowerBounds = {-1.0, -2.0, 0.0, -0.5, -3.0};
    s.upperBounds = {1.0, 0.0, 4.0, 0.5, 3.0};
    s.parallelRating = false;
    s.random = std::make_shared<OptimRandom>(333, OptimRandom::Kind::FifteenBitPairs);
    // Leaves the initial members as drawn, so the first ratings can be compared in all five
    // coordinates; with the repair applied, the last would read 42.
    s.fixUpInitialMembers = false;
    std::vector<std::vector<double>> rated;
    std::vector<double> x(n, 0.0);
    const auto r = differentialEvolution(
        [&](const std::vector<double> &v) {
            rated.push_back(v);
            return shiftedRastrigin({v[0], v[1], v[2], v[3]}) + v[4] * v[4];
        },
        x, s, [](std::vector<double> &v) { v[4] = 42.0; });
    EXPECT_EQ(r.generations, 1);
    // The initial members are rated first, then one trial for each of them.
    ASSERT_EQ(rated.size(), 2 * m);

    ReferenceRand15 ref{333};
    std::vector<std::vector<double>> pop(m, std::vector<double>(n));
    // One uniform draw per coordinate, member after member. All members are random; the start
    // vector x supplies only the number of coordinates.
    for (auto &member : pop)
        for (std::size_t j = 0; j < n; ++j)
            member[j] = s.lowerBounds[j] + (s.upperBounds[j] - s.lowerBounds[j]) * ref.uniform();
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < n; ++j)
            ASSERT_TRUE(sameBits(rated[i][j], pop[i][j])) << "initial member " << i << " coordinate " << j;

    for (std::size_t i = 0; i < m; ++i) {
        std::size_t r1, r2, r3;
        // The three partners differ from the member and from each other. A rejected pick has
        // already used up its draws, so the retries must happen in this same order.
        do r1 = ref.integer(0, m - 1); while (r1 == i);
        do r2 = ref.integer(0, m - 1); while (r2 == i || r2 == r1);
        do r3 = ref.integer(0, m - 1); while (r3 == i || r3 == r1 || r3 == r2);
        // The forced coordinate makes sure that a trial takes at least one value from the
        // mutation, and its block gets the higher rate.
        const std::size_t j0 = ref.integer(0, n - 1);
        // Trials are built from the population as it stood before the generation; a trial that
        // wins does not affect the later ones.
        std::vector<double> trial = pop[i];
        for (std::size_t j = 0; j < n; ++j) {
            // Drawn for every coordinate, the forced one included, or all later draws would be out
            // of step.
            const double u = ref.uniform();
            const bool inForcedBlock = j / 2 == j0 / 2;
            // With j0 = 3 the forced block is coordinates 2 and 3: 3 is always replaced, 2 at rate
            // 0.9 and the others at 0.1. Coordinate 4 forms a short block of its own.
            if ((inForcedBlock && u < 0.9) || u < 0.1 || j == j0)
                trial[j] = pop[r3][j] + 0.7 * (pop[r1][j] - pop[r2][j]);
        }
        // The repair runs after the crossover and overrides whatever the last coordinate received.
        trial[4] = 42.0;
        for (std::size_t j = 0; j < n; ++j)
            ASSERT_TRUE(sameBits(rated[m + i][j], trial[j])) << "trial " << i << " coordinate " << j;
    }

    // The run generator stays where the search left it.
    EXPECT_EQ(s.random->draw15(), ref.draw());
}

TEST(BoundedMap, MapsTheBoxOntoTheLineAndBack)
{
    // Two coordinates with different ranges, -1 to 1 and 0 to 100, so mixed-up bounds would show
    // in the round trip.
    const BoundedMap map({-1.0, 0.0}, {1.0, 100.0});
    const std::vector<double> x{0.25, 37.0};
    const auto y = map.toUnbounded(x);
    const auto back = map.toBounded(y);
    EXPECT_NEAR(back[0], 0.25, 1e-12);
    EXPECT_NEAR(back[1], 37.0, 1e-12);
    // The ends of the line land on the bounds (less 2^-52), never beyond.
    const auto far = map.toBounded({1e6, -1e6});
    EXPECT_NEAR(far[0], 1.0, 1e-15);
    EXPECT_NEAR(far[1], 0.0, 1e-15);
    EXPECT_LE(far[0], 1.0);
    EXPECT_GE(far[1], 0.0);
    // A lower bound above its upper one is rejected, and so is a vector whose length differs from
    // the number of bounds.
    EXPECT_THROW(BoundedMap({1.0}, {0.0}), std::invalid_argument);
    EXPECT_THROW(map.toBounded({1.0}), std::invalid_argument);
}

TEST(DifferentialEvolution, AnObjectiveThatStopsAboveTheBoundTakesTheSameCourse)
{
    // The initial members are rated against +infinity, each trial against the member it
    // would replace; an objective that answers "above the bound" early changes nothing.
    enum class Objective { Plain, Full, StopsEarly };
    // Counts the ratings cut short, and the next counter those made against an infinite bound;
    // both add up over the runs.
    int early = 0;
    int unbounded = 0;
    const auto run = [&early, &unbounded](Objective kind, int threads) {
        DifferentialEvolutionSettings s = phaseMatchingSettings();
        s.population = 30;
        s.generationLimit = 80;
        s.parallelRating = threads > 1;
        s.threads = threads;
        s.lowerBounds = std::vector<double>(4, -5.12);
        s.upperBounds = std::vector<double>(4, 5.12);
        s.seed = 77;
        std::mutex mutex;
        // The declared type selects the overload that passes a bound, while the plain function
        // goes to the one without.
        const OptimBoundedObjective bounded = [&](const std::vector<double> &x, double bound) {
            const double value = shiftedRastrigin(x);
            // Taken after the costly part, so that the lock covers only the shared counters and
            // ratings can still overlap.
            std::lock_guard<std::mutex> lock(mutex);
            if (std::isinf(bound))
                ++unbounded;
            if (kind == Objective::StopsEarly && value > bound) {
                ++early;
                // Any answer above the bound loses against the member, so the exact figure must
                // not matter. An infinite bound never gets here, since no value is greater.
                return bound + 1.0;
            }
            return value;
        };
        RunRecord record;
        record.x.assign(4, 0.0);
        const OptimGenerationHook hook = [&record](int, const std::vector<std::vector<double>> &,
                                                   const std::vector<double> &values) {
            record.hookValues.insert(record.hookValues.end(), values.begin(), values.end());
        };
        const auto r = kind == Objective::Plain ? differentialEvolution(shiftedRastrigin, record.x, s, {}, hook)
                                                : differentialEvolution(bounded, record.x, s, {}, hook);
        record.best = r.bestValue;
        record.generations = r.generations;
        return record;
    };
    const RunRecord plain = run(Objective::Plain, 1);
    EXPECT_EQ(plain, run(Objective::Full, 1));
    // One infinite bound per initial member. The plain run never calls the bounded objective and
    // so adds nothing.
    EXPECT_EQ(unbounded, 30);
    EXPECT_EQ(plain, run(Objective::StopsEarly, 1));
    EXPECT_EQ(plain, run(Objective::StopsEarly, 4));
    // Shows that the shortcut was really taken: two runs offer up to 2 * 81 * 30 = 4860 trials.
    EXPECT_GT(early, 1000);
    // Three bounded runs with 30 initial members each.
    EXPECT_EQ(unbounded, 90);
}
