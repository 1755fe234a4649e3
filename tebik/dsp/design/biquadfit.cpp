/*
 * Fits a chain of biquads to a magnitude curve in two stages. The curve is first sampled as
 * weighted dB targets at fixed fractional-octave frequencies; bands are then added one at a time
 * by a global search, and finally all their parameters are refined together by a simplex search.
 * Both stages describe a band by the same parameter list (ln frequency, quality and, for types
 * with gain, gain), so bounds, start values and the building of filters must agree on that order.
 * The entry point builds the problem on the caller's thread, runs the search on the thread pool
 * and delivers result or error through a future.
 */
#include "tebik/dsp/design/biquadfit.h"

#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/optim/boundedmap.h"
#include "tebik/dsp/optim/neldermead.h"

#include <QException>
#include <QFutureInterface>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Tebik {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kBandsPerOctave = 48;
constexpr quint64 kSeed = 4444;
constexpr int kLp12 = static_cast<int>(BiquadType::LP12);
constexpr int kHp12 = static_cast<int>(BiquadType::HP12);
constexpr int kBell = static_cast<int>(BiquadType::Bell);
constexpr int kLsh12 = static_cast<int>(BiquadType::LSH12);
constexpr int kHsh12 = static_cast<int>(BiquadType::HSH12);
//! The limits of every fitted band, in the search and in the refinement.
constexpr double kMinQuality = 0.1;
constexpr double kMaxQuality = 10.0;
constexpr double kMaxGainDb = 20.0;

bool hasGain(int type)
{
    return type != kLp12 && type != kHp12;
}

// p holds ln f, Q and, only for types with gain, G in dB. For the pass types p[2] must not be
// read, as their lists end after two values.
std::shared_ptr<BiquadFilter> makeBiquad(int type, const double *p)
{
    return std::make_shared<BiquadFilter>(std::exp(p[0]), type, p[1], hasGain(type) ? p[2] : 0.0, standardGrid());
}

// Frequency range (Hz) of the first stage for a type.
std::pair<double, double> searchRange(int type, double lowest)
{
    // The lowest frequency raises the lower edge for the high-pass, bell and low shelf only. It
    // can pass the upper edge: 1500 Hz leaves the high-pass with 1500 to 1000 Hz, an empty range
    // that addBestBiquad skips.
    switch (type) {
    case kLp12:
        return {2000.0, 20000.0};
    case kHp12:
        return {lowest, 1000.0};
    case kBell:
        return {std::max(lowest, 50.0), 20000.0};
    case kLsh12:
        return {std::max(lowest, 100.0), 10000.0};
    default:
        return {500.0, 20000.0};
    }
}

// Display order by type: high-pass, low shelf, bell, high shelf, then types not named here such as
// the low-pass, and all-pass last.
int sortKey(int type)
{
    switch (static_cast<BiquadType>(type)) {
    case BiquadType::HP6:
    case BiquadType::HP12:
        return -2;
    case BiquadType::LSH6:
    case BiquadType::LSH12:
        return -1;
    case BiquadType::Bell:
        return 0;
    case BiquadType::HSH6:
    case BiquadType::HSH12:
        return 1;
    case BiquadType::AP6:
    case BiquadType::AP12:
        return 3;
    default:
        return 2;
    }
}

// Linear interpolation of a per-bin list at bin position p.
double interpolated(const QList<double> &values, double p, const char *what)
{
    const auto k = static_cast<long long>(std::floor(p));
    if (k < 0 || k >= values.size()) {
        throw std::invalid_argument(std::string("biquad fit: the ") + what
                                    + " list does not reach the highest fit frequency");
    }
    const double a = p - static_cast<double>(k);
    // Position 2.25 gives 0.75 of value 2 plus 0.25 of value 3. On the last value there is no
    // neighbour, so it stands in for its own.
    const double next = k + 1 < values.size() ? values[static_cast<int>(k + 1)] : values[static_cast<int>(k)];
    return values[static_cast<int>(k)] * (1.0 - a) + next * a;
}

// Carries a message through a QFuture, which stores exceptions as QException. The text is copied,
// so it outlives the exception it was taken from.
class BiquadFitError : public QException
{
public:
    explicit BiquadFitError(std::string message)
        : mMessage(std::move(message))
    {
    }
    // raise and clone must both be overridden with this type; the base versions would slice it to
    // a plain QException and lose the message.
    void raise() const override { throw *this; }
    BiquadFitError *clone() const override { return new BiquadFitError(*this); }
    const char *what() const noexcept override { return mMessage.c_str(); }

private:
    std::string mMessage;
};

} // namespace

std::vector<double> fractionalOctaveFrequencies(int b)
{
    // For b = 48 this gives 481 points starting at index -264, from about 22.55 Hz to 22549 Hz.
    const int count = 9 * b + 2 * (b / 2) + 1;
    const int first = -(b / 2) - 5 * b;
    std::vector<double> f;
    f.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double x = first + i;
        // An odd b has a midband at exactly 1000 Hz (x = 0); an even b places 1000 Hz halfway
        // between two midbands.
        const double exponent = b % 2 ? 0.3 * x / b : 0.3 * (2.0 * x + 1.0) / (2.0 * b);
        f.push_back(1000.0 * std::pow(10.0, exponent));
    }
    return f;
}

DifferentialEvolutionSettings biquadSearchSettings(int type, double lowestFrequency)
{
    DifferentialEvolutionSettings s;
    s.tolerance = 0.1;
    s.boundedSearch = true;
    // Types with gain search three parameters instead of two and get a larger population.
    s.population = hasGain(type) ? 100 : 70;
    s.generationLimit = 100;
    s.mutation = DeMutation::BestOne;
    s.checkInterval = 10;
    s.f = 0.4;
    s.cr = 0.7;
    s.seed = kSeed;
    // One rating costs microseconds: a thread team per generation costs more than it saves.
    s.parallelRating = false;
    const auto range = searchRange(type, lowestFrequency);
    // Frequency is searched as its logarithm, so equal steps are equal musical intervals. The
    // order of the bounds is the one makeBiquad reads.
    s.lowerBounds = {std::log(range.first), kMinQuality};
    s.upperBounds = {std::log(range.second), kMaxQuality};
    if (hasGain(type)) {
        s.lowerBounds.push_back(-kMaxGainDb);
        s.upperBounds.push_back(kMaxGainDb);
    }
    return s;
}

std::pair<std::vector<double>, std::vector<double>> biquadRefineSettings(const std::vector<int> &types,
                                                                         double lowestFrequency)
{
    std::vector<double> lower;
    std::vector<double> upper;
    // Each type adds three bounds, or two without gain, in the order in which refine lays out its
    // start values. The frequency range here is wider than in the search: every type may move from
    // the lowest frequency up to 24000 Hz.
    for (int type : types) {
        lower.push_back(std::log(lowestFrequency));
        upper.push_back(std::log(24000.0));
        // The refinement keeps the quality and gain limits of the search: wider ones let it chase the
        // clamped depths of the curve with deep, narrow notches at the lowest allowed frequency.
        lower.push_back(kMinQuality);
        upper.push_back(kMaxQuality);
        if (hasGain(type)) {
            lower.push_back(-kMaxGainDb);
            upper.push_back(kMaxGainDb);
        }
    }
    return {lower, upper};
}

BiquadFitProblem::BiquadFitProblem(const BiquadFitRequest &request)
    : mFrequencies(fractionalOctaveFrequencies(kBandsPerOctave))
    , mNumberOfEqs(request.numberOfEqs)
    , mLowestFrequency(request.lowestFrequency)
{
    const double binHz = request.sampling.angularStep / (2.0 * kPi);
    // Written as a negation so that a step that is not a number is refused as well.
    if (!(binHz > 0.0))
        throw std::invalid_argument("biquad fit: the curve has no frequency step");
    const double fs = standardGrid().sr;
    // These factors depend only on the fit frequencies, so they are computed once and reused for
    // every candidate filter.
    for (double f : mFrequencies) {
        mZ1.push_back(std::polar(1.0, -2.0 * kPi * f / fs));
        mZ2.push_back(std::polar(1.0, -4.0 * kPi * f / fs));
    }
    mTarget.reserve(mFrequencies.size());
    mWeights.reserve(mFrequencies.size());
    for (double f : mFrequencies) {
        // The fit frequency as a fractional bin: 1000 Hz on 0.75 Hz bins is position 1333.33.
        const double p = f / binHz;
        const double m = interpolated(request.magnitude, p, "magnitude");
        // A magnitude of zero gives minus infinity here, which the clamp turns into -40 dB.
        mTarget.push_back(std::clamp(20.0 * std::log10(m), -40.0, 40.0));
        const double f2 = f * f;
        // The C-weighting curve with its corners squared (12194 Hz and 20.6 Hz): close to 1 at mid
        // frequencies and about a half at either corner.
        double w = f2 * 148693636.0 / ((f2 + 148693636.0) * (f2 + 424.36));
        if (!request.weight.isEmpty())
            w *= interpolated(request.weight, p, "weight");
        mWeights.push_back(w);
    }
    // The bell is missing from these sets because addBestBiquad offers it without asking them. Any
    // other choice excludes nothing.
    switch (request.biquadTypeChoice) {
    case 1:
        mExcludedTypes = {kHp12, kLp12, kHsh12, kLsh12};
        break;
    case 2:
        mExcludedTypes = {kHp12, kLp12};
        break;
    case 3:
        mExcludedTypes = {kHp12, kLp12, kLsh12};
        break;
    default:
        break;
    }
}

namespace {


} // namespace

std::vector<std::complex<double>> BiquadFitProblem::chainResponse(const BiquadFitResult &biquads) const
{
    // Starting at 1 makes an empty chain a flat 0 dB response.
    std::vector<std::complex<double>> h(mFrequencies.size(), 1.0);
    for (const auto &b : biquads) {
        const BiquadFilter::Coefficients &c = b->coefficients();
        for (std::size_t i = 0; i < h.size(); ++i)
            h[i] *= BiquadFilter::responseAt(c, mZ1[i], mZ2[i]);
    }
    return h;
}

double BiquadFitProblem::cost(const BiquadFitResult &biquads) const
{
    const std::vector<std::complex<double>> h = chainResponse(biquads);
    double sum = 0.0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        // The floor of 1e-4 (-80 dB) keeps a response of zero from giving an infinite level.
        const double level = 20.0 * std::log10(std::max(std::abs(h[i]), 1e-4));
        const double e = level - mTarget[i];
        // A miss of 2 dB at weight 0.5 adds 0.5 * 4 = 2 to the sum.
        sum += mWeights[i] * e * e;
    }
    return sum / static_cast<double>(h.size());
}

// Gives the cost of the chain behind base with one more filter, evaluating only that filter. Level
// floor, weighting and mean must match cost, or the two stages would pursue different goals.
double BiquadFitProblem::costOf(const std::vector<std::complex<double>> &base, const BiquadFilter &extra) const
{
    const BiquadFilter::Coefficients &c = extra.coefficients();
    double sum = 0.0;
    for (std::size_t i = 0; i < mFrequencies.size(); ++i) {
        const std::complex<double> h = base[i] * BiquadFilter::responseAt(c, mZ1[i], mZ2[i]);
        const double level = 20.0 * std::log10(std::max(std::abs(h), 1e-4));
        const double e = level - mTarget[i];
        sum += mWeights[i] * e * e;
    }
    return sum / static_cast<double>(mFrequencies.size());
}

bool BiquadFitProblem::addBestBiquad()
{
    // The found biquads do not change during the search: their chain is evaluated once.
    const std::vector<std::complex<double>> base = chainResponse(mFound);

    // The bell is always a candidate, however often it was chosen; the other types drop out once
    // they are in the excluded set.
    std::vector<int> candidates{kBell};
    for (int type : {kHp12, kLp12, kHsh12, kLsh12}) {
        if (!mExcludedTypes.count(type))
            candidates.push_back(type);
    }

    double bestCost = std::numeric_limits<double>::max();
    std::shared_ptr<BiquadFilter> best;
    for (int type : candidates) {
        const DifferentialEvolutionSettings settings = biquadSearchSettings(type, mLowestFrequency);
        // A "Not Below" above the type's range leaves nothing to search.
        if (!(settings.lowerBounds[0] <= settings.upperBounds[0]))
            continue;
        // The search starts from the middle of the box, which for the logarithmic frequency is the
        // geometric mean: 1000 Hz for a bell between 50 and 20000 Hz.
        std::vector<double> x(settings.lowerBounds.size());
        for (std::size_t k = 0; k < x.size(); ++k)
            x[k] = 0.5 * (settings.lowerBounds[k] + settings.upperBounds[k]);
        const OptimObjective objective = [&](const std::vector<double> &p) {
            return costOf(base, *makeBiquad(type, p.data()));
        };
        const PopulationSearchResult result = differentialEvolution(objective, x, settings);
        // The parameters left in x are rated again, and this value decides between the types. A
        // cost that is not finite can't win.
        const double value = costOf(base, *makeBiquad(type, x.data()));
        if (std::isfinite(value) && value < bestCost) {
            bestCost = value;
            best = makeBiquad(type, x.data());
        }
        Q_UNUSED(result)
    }
    if (!best)
        return false;
    // Takes a chosen pass or shelving type out of later rounds, so each of them is added at most
    // once.
    mExcludedTypes.insert(best->param().eqtype);
    mFound.push_back(best);
    return true;
}

void BiquadFitProblem::refine()
{
    if (mFound.empty())
        return;
    std::vector<int> types;
    std::vector<double> start;
    for (const auto &b : mFound) {
        const BiquadParam &p = b->param();
        types.push_back(p.eqtype);
        // Start values use the logarithm of the frequency, the inverse of the exp in makeBiquad.
        start.push_back(std::log(p.frequency));
        start.push_back(p.quality);
        if (hasGain(p.eqtype))
            start.push_back(p.gain);
    }
    const auto bounds = biquadRefineSettings(types, mLowestFrequency);
    const BoundedMap map(bounds.first, bounds.second);
    // First-stage biquads may lie below a high "Not Below": toUnbounded clamps them into the box.
    std::vector<double> y = map.toUnbounded(start);

    // Cuts the flat list back into filters by walking types in the same order as above: a bell
    // followed by a high-pass reads from positions 0 and 3, five values in all.
    auto rebuild = [&](const std::vector<double> &x) {
        BiquadFitResult biquads;
        std::size_t k = 0;
        for (int type : types) {
            biquads.push_back(makeBiquad(type, x.data() + k));
            k += hasGain(type) ? 3 : 2;
        }
        return biquads;
    };

    // The kit's defaults are the refinement settings this search uses.
    const NelderMeadSettings settings;
    // The simplex search moves freely in y, and the map brings each trial back inside the bounds
    // before it is rated. All bands change at once, so the whole chain is evaluated every time.
    nelderMead([&](const std::vector<double> &v) { return cost(rebuild(map.toBounded(v))); }, y, settings);
    mFound = rebuild(map.toBounded(y));
}

BiquadFitResult BiquadFitProblem::solve()
{
    // Ends early when no type can be rated any more, so the result may hold fewer bands than asked
    // for. With zero bands asked for, the result is empty and refine returns at once.
    while (static_cast<int>(mFound.size()) < mNumberOfEqs) {
        if (!addBestBiquad())
            break;
    }
    refine();
    // Only the copy is sorted; found() keeps the order in which the bands were chosen. Bands of
    // equal rank are ordered by frequency.
    BiquadFitResult sorted = mFound;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        const int ka = sortKey(a->param().eqtype);
        const int kb = sortKey(b->param().eqtype);
        return ka != kb ? ka < kb : a->param().frequency < b->param().frequency;
    });
    return sorted;
}

QFuture<BiquadFitResult> startBiquadFit(const BiquadFitRequest &request)
{
    QFutureInterface<BiquadFitResult> promise;
    promise.reportStarted();
    QThreadPool *pool = QThreadPool::globalInstance();
    if (!pool) {
        promise.reportCanceled();
        promise.reportFinished();
        return promise.future();
    }
    std::shared_ptr<BiquadFitProblem> problem;
    try {
        // The constructor throws on an unusable request. The error is handed over through the
        // future, so callers handle it in the same place as a failed search.
        problem = std::make_shared<BiquadFitProblem>(request);
    } catch (const std::exception &e) {
        promise.reportException(BiquadFitError(e.what()));
        promise.reportFinished();
        return promise.future();
    }
    // The task holds its own promise, which shares its state with the returned future, and a share
    // of the problem, so both outlive this call.
    pool->start([promise, problem]() mutable {
        // Cancelling is noticed only here: a search that has started runs to its end.
        if (!promise.isCanceled()) {
            try {
                const BiquadFitResult result = problem->solve();
                promise.reportResult(result);
            } catch (const QException &e) {
                // A QException keeps its own type in the future; anything else arrives as
                // QUnhandledException.
                promise.reportException(e);
            } catch (...) {
                promise.reportException(QUnhandledException());
            }
        }
        // Reached on every path, cancelled and failed ones included; without it a caller waiting
        // on the future would block forever.
        promise.reportFinished();
    });
    return promise.future();
}

} // namespace Tebik
