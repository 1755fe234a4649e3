#include "tebil/beamsteering/beamrating.h"

#include "tebik/dsp/optim/roundcrew.h"
#include "tebik/dsp/kernels/teamloop.h"

#include <QLoggingCategory>
#include <QString>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

Q_LOGGING_CATEGORY(lcBeamRating, "tebil.beamsteering.rating")

namespace Tebil {
namespace Mom {

namespace {

constexpr double kPi = 3.14159265358979323846;

double omegaOf(double f)
{
    return 2.0 * kPi * f;
}

SampledSoundTargets sampleSound(const SoundTargets &targets, const Tebik::Point3d &centre,
                                const OptimizerParams &params, bool withNormals)
{
    if (!targets.segments.empty())
        return sampleSoundSegments(targets.segments, centre, params.spacing, params.spacing_angle, withNormals);
    return sampleSoundAreas(targets.areas, withNormals);
}

SampledSilenceTargets sampleSilence(const SilenceTargets &targets)
{
    if (!targets.segments.empty())
        return sampleSilenceSegments(targets.segments);
    return sampleSilenceAreas(targets.areas);
}

QString armaList(const std::vector<double> &values)
{
    QString s = QStringLiteral("arma(");
    for (const double v : values)
        s += QString::number(v, 'g', 17) + QLatin1Char(',');
    return s + QLatin1Char(')');
}

} // namespace

double levelDb(double squaredPressure)
{
    return 10.0 * std::log10(squaredPressure + std::numeric_limits<double>::min());
}

double robustMean(const std::vector<double> &values)
{
    if (values.empty())
        return 0.0;
    double sum = 0.0;
    for (const double v : values)
        sum += v;
    if (std::isfinite(sum))
        return sum / double(values.size());
    double mean = 0.0;
    for (std::size_t k = 0; k < values.size(); ++k)
        mean += (values[k] - mean) / double(k + 1);
    return mean;
}

double aWeighting(double f)
{
    const double f2 = f * f;
    return 148693636.0 * f2 * f2
           / ((f2 + 424.36) * std::sqrt((f2 + 11599.29) * (f2 + 544496.41)) * (f2 + 148693636.0));
}

double uniformityWeightAt(double f, bool mixedPhaseTerms)
{
    return mixedPhaseTerms ? 1.0 / (100.0 / f + 1.0) : 1.0;
}

double silenceReferenceFor(double referenceLevel, double f, double beamExtent)
{
    const double m = std::clamp(f * 0.0068 * beamExtent, 2.0, 20.0);
    return referenceLevel - 30.0 * std::log10(m);
}

double legacyReferenceLevel(const BeamsteeringArray &array)
{
    return levelDb(array.powerAt(omegaOf(1000.0), array.topElementPoint({0.0, 0.0, 5.0})));
}

double meanElementLevel(const BeamsteeringArray &array, double f)
{
    return levelDb(array.powerAt(omegaOf(f), array.meanElementPoint({5.0, 0.0, 0.0})));
}

double farFieldReferenceLevel(const BeamsteeringArray &array, double f)
{
    return levelDb(array.powerAt(omegaOf(f), array.referencePoint({80.0, 0.0, 0.0}))) + 18.0;
}

std::vector<double> levelsAt(const BeamsteeringArray &array, double f, const std::vector<Tebik::Point3d> &points)
{
    std::vector<double> result;
    result.reserve(points.size());
    for (const Tebik::Point3d &p : points)
        result.push_back(array.powerAt(omegaOf(f), p));
    return result;
}

std::vector<double> levelsAtDb(const BeamsteeringArray &array, double f, const std::vector<Tebik::Point3d> &points)
{
    std::vector<double> result = levelsAt(array, f, points);
    for (double &v : result)
        v = levelDb(v);
    return result;
}

namespace {

//! A rating thread's own vectors, so that a score allocates nothing after the thread's first.
struct ScoreScratch
{
    std::vector<double> p;
    std::vector<double> s;
    std::vector<double> levels;
    std::vector<double> weighted;
    std::vector<std::complex<double>> responses;
};

ScoreScratch &scoreScratch()
{
    thread_local ScoreScratch scratch;
    return scratch;
}

} // namespace

Tebik::BeamScore scoreFrom(const std::vector<double> &p, const std::vector<double> &s, double flowLoss,
                           const ScoreWeights &weights, const std::vector<double> &targetOffsets,
                           const std::vector<double> &silenceWeights)
{
    Tebik::BeamScore score;
    const std::size_t n = p.size();
    if (n == 0)
        return score;
    if (targetOffsets.size() != n)
        throw std::invalid_argument("Sound pressures and target offsets differ in length");
    score.loudness = weights.reference_level - levelDb(robustMean(p));

    std::vector<double> &levels = scoreScratch().levels;
    levels.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        levels[i] = levelDb(p[i]);
    const double meanLevel = robustMean(levels);
    double squares = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = levels[i] - meanLevel - targetOffsets[i];
        squares += d * d;
    }
    score.uniformity = squares / double(n);

    if (!silenceWeights.empty()) {
        if (s.size() != silenceWeights.size())
            throw std::invalid_argument("Silence pressures and silence weights differ in length");
        std::vector<double> &weighted = scoreScratch().weighted;
        weighted.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i)
            weighted[i] = s[i] * silenceWeights[i];
        const double t = levelDb(robustMean(weighted)) - weights.silence_reference;
        score.silence = (t / (std::abs(t) + 1.0) * 0.25 + 0.75) * t;
    }
    score.flow = 20.0 * flowLoss;
    score.total = weights.uniformity_weight * score.uniformity + weights.loudness_weighting * score.loudness
                  + weights.silence_weighting * score.silence + weights.flow_weighting * score.flow;
    return score;
}

FrequencyContext::FrequencyContext(const OptimizerSetup &setup, double f)
    : mSound(setup.sound)
    , mSilence(setup.silence)
    , mFrequency(f)
{
    const OptimizerParams &params = setup.params;
    const BeamsteeringArray &shared = *setup.array;
    mWeights.loudness_weighting = params.loudness_weighting;
    mWeights.silence_weighting = params.silence_weighting;
    mWeights.flow_weighting = params.flow_weighting;
    mWeights.uniformity_weight = uniformityWeightAt(f, params.mixed_phase_terms);
    mWeights.silence_reference = -40.0;
    mFlowActive = params.flow_weighting >= 0.01;
    mSilenceActive = params.silence_weighting >= 0.01;

    mSoundArray = shared.clone();
    mSilenceArray = shared.clone();

    SampledSoundTargets sound = sampleSound(mSound, shared.referencePoint({0.0, 0.0, 0.0}), params, mFlowActive);
    mSoundPoints = std::move(sound.points);
    mTargetOffsets = std::move(sound.target_offsets);
    mFlowNormals = std::move(sound.flowNormals);
    mSoundArray->setFrequency(f, mSoundPoints);
    if (mFlowActive)
        mSoundArray->computeGradients(mSoundPoints);

    if (mSilenceActive) {
        SampledSilenceTargets silence = sampleSilence(mSilence);
        mSilencePoints = std::move(silence.points);
        mSilenceWeights = std::move(silence.silence_weights);
        mSilenceArray->setFrequency(f, mSilencePoints);
    }

    if (params.legacy_ref) {
        mWeights.reference_level = meanElementLevel(shared, f);
        mWeights.silence_reference = legacyReferenceLevel(shared);
    } else {
        mWeights.reference_level = farFieldReferenceLevel(shared, f);
        mWeights.silence_reference = silenceReferenceFor(mWeights.reference_level, f, shared.beamExtent());
    }
}

FrequencyContext FrequencyContext::clone() const
{
    FrequencyContext copy(*this);
    copy.mSoundArray = mSoundArray->clone();
    copy.mSilenceArray = mSilenceArray->clone();
    return copy;
}

Tebik::BeamScore FrequencyContext::scoreAt(const BeamsteeringArray::FilterList &beamFilters) const
{
    std::vector<std::complex<double>> responses(std::size_t(std::max(mSoundArray->beamChannelCount(), 0)));
    // Both arrays are clones of one array at this frequency: the same beam channels, the same omega.
    mSoundArray->beamResponses(beamFilters, responses.data());
    return scoreAt(responses.data());
}

Tebik::BeamScore FrequencyContext::scoreAt(const std::complex<double> *beamResponses) const
{
    ScoreScratch &scratch = scoreScratch();
    std::vector<double> &s = scratch.s;
    s.clear();
    if (mSilenceActive)
        mSilenceArray->pressureSquared(beamResponses, s);
    if (mFlowActive) {
        BeamsteeringArray::AcousticField field = mSoundArray->acousticField(beamResponses);
        double power = field.radiatedPower;
        if (mSoundArray->beamsteeringMode() == 0)
            power /= 2.0 * kPi;
        double flowLoss = 1.0;
        if (power > 0.0) {
            double through = 0.0;
            for (std::size_t i = 0; i < mFlowNormals.size(); ++i)
                for (std::size_t a = 0; a < 3; ++a)
                    through += field.intensity.at(a * field.pressureSquared.size() + i) * mFlowNormals[i][a];
            flowLoss = (power - through) / power;
        }
        return scoreFrom(field.pressureSquared, s, flowLoss, mWeights, mTargetOffsets, mSilenceWeights);
    }
    std::vector<double> &p = scratch.p;
    mSoundArray->pressureSquared(beamResponses, p);
    return scoreFrom(p, s, 0.0, mWeights, mTargetOffsets, mSilenceWeights);
}

//! The helper threads of a rater, for one round at a time.
struct FrequencyRater::Helpers
{
    using Responses = std::vector<std::complex<double>>;

    //! A buffer of at least size values that no round holds any more.
    std::shared_ptr<Responses> freeResponses(std::size_t size)
    {
        for (const std::shared_ptr<Responses> &buffer : responses) {
            if (buffer.use_count() == 1) {
                // Pairs with the release of the last holder: what a late helper did with it is done.
                std::atomic_thread_fence(std::memory_order_acquire);
                if (buffer->size() < size)
                    buffer->resize(size);
                return buffer;
            }
        }
        responses.push_back(std::make_shared<Responses>(size));
        return responses.back();
    }

    //! Held by the caller of a round; a second caller at once rates alone.
    std::mutex use;
    //! Buffers for the rounds' responses: a round's stays with it while a late helper may read it.
    std::vector<std::shared_ptr<Responses>> responses;
    //! How long each chunk of a candidate's frequencies took when it was last rated.
    std::unique_ptr<std::atomic<long long>[]> chunkTimes;
    // After what its helpers use: they leave first.
    //! Made by the first round that wants helpers, and again by one that wants more than were asked for.
    std::unique_ptr<Tebik::RoundCrew> crew;
    int asked = 0;
};

FrequencyRater::FrequencyRater(double fLow, double fHigh, int count, int mode, const OptimizerSetup &setup)
    : mMode(mode)
    , mHelpers(std::make_unique<Helpers>())
{
    if (count < 2) {
        mFrequencies = {fHigh};
    } else {
        const double lo = std::log10(fLow);
        const double hi = std::log10(fHigh);
        for (int i = 0; i < count; ++i) {
            const double e = i == count - 1 ? hi : lo + i * (hi - lo) / double(count - 1);
            mFrequencies.push_back(i == count - 1 ? fHigh : std::pow(10.0, e));
        }
    }
    for (const double f : mFrequencies)
        mWeights.push_back(aWeighting(f));
    buildContexts(setup);
}

FrequencyRater::FrequencyRater(std::vector<double> frequencies, std::vector<double> weights, int mode,
                               const OptimizerSetup &setup)
    : mFrequencies(std::move(frequencies))
    , mWeights(std::move(weights))
    , mMode(mode)
    , mHelpers(std::make_unique<Helpers>())
{
    buildContexts(setup);
}

void FrequencyRater::buildContexts(const OptimizerSetup &setup)
{
    // A frequency's arrays take about half a millisecond to build, each apart from the others:
    // a team builds them where each member gets two or more and the caller is in no team already.
    const std::size_t n = mFrequencies.size();
    std::vector<std::optional<FrequencyContext>> built(n);
    Tebik::forEachIndex(int(n), int(n / 2),
                        [&](int i) { built[std::size_t(i)].emplace(setup, mFrequencies[std::size_t(i)]); });
    mContexts.reserve(n);
    for (std::optional<FrequencyContext> &context : built) {
        mContexts.push_back(std::move(*context));
        mOmegas.push_back(mContexts.back().soundArray().omega());
    }
}

namespace {
thread_local int tSerialRatingDepth = 0;

// Points times beam channels one team member rates in about a millisecond.
constexpr std::size_t kRatingWorkPerMember = 200000;

std::size_t ratingWork(const std::vector<FrequencyContext> &contexts)
{
    std::size_t work = 0;
    for (const FrequencyContext &context : contexts) {
        work += context.soundPoints().size() * std::size_t(std::max(context.soundArray().beamChannelCount(), 1));
        if (context.silenceActive())
            work += context.silencePoints().size()
                    * std::size_t(std::max(context.silenceArray().beamChannelCount(), 1));
    }
    return work;
}

//! Members for work that splits into pieces parts.
int ratingTeamSize(std::size_t work, std::size_t pieces)
{
    const std::size_t members =
        std::min({work / kRatingWorkPerMember, pieces, std::size_t(std::max(omp_get_max_threads(), 1))});
    return int(members);
}

// Frequencies a member of rateEach's team rates at a time.
constexpr std::size_t kFrequencyChunk = 4;
} // namespace

SerialRatingScope::SerialRatingScope()
{
    ++tSerialRatingDepth;
}

SerialRatingScope::~SerialRatingScope()
{
    --tSerialRatingDepth;
}

bool SerialRatingScope::active()
{
    return tSerialRatingDepth > 0;
}

void FrequencyRater::setTargetOffsets(const std::vector<double> &offsets)
{
    for (FrequencyContext &context : mContexts)
        context.setTargetOffsets(offsets);
}

std::size_t FrequencyRater::beamChannels() const
{
    return mContexts.empty() ? 0 : std::size_t(std::max(mContexts.front().soundArray().beamChannelCount(), 0));
}

void FrequencyRater::responsesOf(const BeamsteeringArray::FilterList &beamFilters, std::size_t first,
                                 std::size_t count, std::complex<double> *responses) const
{
    // Every context's arrays are clones of one array: the same beam channels.
    if (count > 0)
        mContexts[first].soundArray().beamResponses(beamFilters, mOmegas.data() + first, count, responses);
}

void FrequencyRater::termsOf(const std::complex<double> *responses, std::size_t first, std::size_t count,
                             double *terms) const
{
    const std::size_t channels = beamChannels();
    for (std::size_t j = 0; j < count; ++j) {
        const double total = mContexts[first + j].scoreAt(responses + j * channels).total;
        terms[j] = mMode != 0 ? total : std::pow(std::max(total, 0.0), 2);
    }
}

double FrequencyRater::combine(const std::vector<double> &q, bool debug) const
{
    double r = 0.0;
    for (std::size_t i = 0; i < q.size(); ++i)
        r += mWeights.at(i) * q[i];
    r /= double(mWeights.size());
    if (mMode == 0)
        r = std::sqrt(r);

    if (debug) {
        std::vector<double> roots(q.size());
        std::transform(q.begin(), q.end(), roots.begin(), [](double v) { return std::sqrt(v); });
        const double ref0 = mContexts.empty() ? 0.0 : mContexts.front().weights().reference_level;
        qCDebug(lcBeamRating).noquote() << "DBG Ratings:" << armaList(q) << armaList(roots) << armaList(mWeights)
                                        << "(refLoud0 =" << ref0 << ") =>" << r;
    }
    return r;
}

double FrequencyRater::rate(const BeamsteeringArray::FilterList &beamFilters, bool debug) const
{
    const std::size_t n = mContexts.size();
    std::vector<double> q(n);
    // Only one level runs in parallel: inside a parallel caller the loop stays on its thread. Each
    // member of a team gets about a millisecond of work or the team does not open: on a loaded
    // machine a woken thread waits for a processor, and a shorter region ends later on a team than
    // on its caller alone. Never more threads than contexts: an idle member only delays the end.
    const int team = parallel ? ratingTeamSize(ratingWork(mContexts), n) : 1;
    const bool runParallel = team > 1 && !omp_in_parallel() && !SerialRatingScope::active();
    const auto rateRun = [&](std::size_t begin, std::size_t end) {
        std::vector<std::complex<double>> &responses = scoreScratch().responses;
        responses.resize((end - begin) * beamChannels());
        responsesOf(beamFilters, begin, end - begin, responses.data());
        termsOf(responses.data(), begin, end - begin, q.data() + begin);
    };
    if (!runParallel) {
        rateRun(0, n);
        return combine(q, debug);
    }
    // Exceptions may not leave an OpenMP region; the first member's is rethrown after it.
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(team));
#pragma omp parallel num_threads(team)
    {
        // Each member rates one run of neighbouring frequencies.
        const std::size_t member = std::size_t(omp_get_thread_num());
        const std::size_t members = std::size_t(omp_get_num_threads());
        const std::size_t begin = n * member / members;
        const std::size_t end = n * (member + 1) / members;
        try {
            rateRun(begin, end);
        } catch (...) {
            failures[member] = std::current_exception();
        }
    }
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    return combine(q, debug);
}

namespace {

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

//! One OpenMP thread on this thread while it lives: the caller's work in a round keeps no team of its own.
class SingleOpenMpThread
{
public:
    SingleOpenMpThread()
        : mThreads(omp_get_max_threads())
    {
        omp_set_num_threads(1);
    }
    ~SingleOpenMpThread() { omp_set_num_threads(mThreads); }
    SingleOpenMpThread(const SingleOpenMpThread &) = delete;
    SingleOpenMpThread &operator=(const SingleOpenMpThread &) = delete;

private:
    int mThreads;
};

} // namespace

/*!
 * The work of one rateEach call, shared by its members. It lives as long as any
 * member holds it: a helper the round no longer waits for reads and writes only
 * what is here, and the rater, which outlives its helpers.
 */
struct FrequencyRater::EachRound final : Tebik::RoundCrew::Round
{
    enum : int { kUnready, kReady, kSettled };

    EachRound(const FrequencyRater &rater, std::size_t count, int helpers)
        : rater(rater)
        , count(count)
        , frequencies(rater.mContexts.size())
        , channels(rater.beamChannels())
        , chunksOfOne((frequencies + kFrequencyChunk - 1) / kFrequencyChunk)
        , state(new std::atomic<int>[count])
        , nextChunk(new std::atomic<std::size_t>[count])
        , pending(new std::atomic<std::size_t>[count])
        , finished(new std::atomic<bool>[count])
        , chunkBegun(new std::atomic<long long>[count * chunksOfOne])
        , chunkDone(new std::atomic<bool>[count * chunksOfOne])
        , wanted(count)
        , seats(helpers)
        , q(count * frequencies)
        , ratings(count, std::numeric_limits<double>::quiet_NaN())
        , failures(count)
        , chunkFailures(count * chunksOfOne)
    {
        for (std::size_t c = 0; c < count; ++c) {
            state[c] = kUnready;
            nextChunk[c] = 0;
            pending[c] = chunksOfOne;
            finished[c] = false;
        }
        for (std::size_t k = 0; k < count * chunksOfOne; ++k) {
            chunkBegun[k] = 0;
            chunkDone[k] = false;
        }
    }

    void help() override
    {
        if (seats.fetch_sub(1) <= 0)
            return;
        workUntilSettled();
    }

    //! Works until every wanted candidate is settled, or the round is closed.
    void workUntilSettled()
    {
        for (unsigned idle = 0; !closed.load();) {
            if (step()) {
                idle = 0;
                continue;
            }
            if (settled())
                return;
            if (++idle < 64)
                Tebik::cpuRelax();
            else
                std::this_thread::yield();
        }
    }

    //! Whether every wanted candidate is settled.
    bool settled() const
    {
        const std::size_t limit = std::min(count, wanted.load());
        for (std::size_t c = 0; c < limit; ++c) {
            if (!finished[c].load(std::memory_order_acquire))
                return false;
        }
        return true;
    }

    /*!
     * Takes one piece of work: the next chunk of the lowest wanted candidate
     * that is ready, else the next candidate to prepare, else a chunk another
     * member has been at for too long. The lowest candidates come first, so
     * that a watch learns early what it no longer wants.
     */
    bool step()
    {
        const std::size_t limit = std::min(count, wanted.load(std::memory_order_relaxed));
        for (std::size_t c = 0; c < limit; ++c) {
            // Read before taking: every member passes the finished candidates on each look.
            if (state[c].load(std::memory_order_acquire) != kReady
                || nextChunk[c].load(std::memory_order_relaxed) >= chunksOfOne)
                continue;
            const std::size_t chunk = nextChunk[c].fetch_add(1, std::memory_order_relaxed);
            if (chunk < chunksOfOne) {
                chunkBegun[c * chunksOfOne + chunk].store(nowNs(), std::memory_order_relaxed);
                rateChunk(c, chunk);
                return true;
            }
        }
        if (nextPrepare.load(std::memory_order_relaxed) < count) {
            const std::size_t c = nextPrepare.fetch_add(1);
            if (c < count) {
                prepareCandidate(c);
                return true;
            }
        }
        if (!chunkTimes)
            return false;
        const long long now = nowNs();
        for (std::size_t c = 0; c < limit; ++c) {
            if (state[c].load(std::memory_order_acquire) != kReady || finished[c].load(std::memory_order_relaxed))
                continue;
            for (std::size_t chunk = 0; chunk < chunksOfOne; ++chunk) {
                const std::size_t k = c * chunksOfOne + chunk;
                const long long usual = chunkTimes[chunk].load(std::memory_order_relaxed);
                long long begun = chunkBegun[k].load(std::memory_order_relaxed);
                if (usual <= 0 || begun == 0 || chunkDone[k].load(std::memory_order_relaxed)
                    || now - begun <= usual + usual / 2)
                    continue;
                // Whoever moves the start on rates it again; the others wait for that rating in turn.
                if (chunkBegun[k].compare_exchange_strong(begun, now, std::memory_order_relaxed)) {
                    rateChunk(c, chunk);
                    return true;
                }
            }
        }
        return false;
    }

    //! Enters a call of the caller's code, unless the round is closed.
    bool enterCall()
    {
        inCalls.fetch_add(1);
        if (!closed.load())
            return true;
        inCalls.fetch_sub(1);
        return false;
    }

    void leaveCall() { inCalls.fetch_sub(1); }

    void tell(std::size_t c, double rating)
    {
        if (!watch || !*watch || !enterCall())
            return;
        struct Leave
        {
            EachRound &round;
            ~Leave() { round.leaveCall(); }
        } leave{*this};
        const std::size_t keep = (*watch)(c, rating);
        std::size_t current = wanted.load();
        while (keep < current && !wanted.compare_exchange_weak(current, keep)) {
        }
    }

    void settle(std::size_t c)
    {
        state[c].store(kSettled, std::memory_order_release);
        finished[c].store(true, std::memory_order_release);
    }

    void prepareCandidate(std::size_t c)
    {
        if (c >= wanted.load(std::memory_order_relaxed) || !enterCall()) {
            settle(c);
            return;
        }
        std::optional<BeamsteeringArray::FilterList> filters;
        try {
            filters = (*prepare)(c);
        } catch (...) {
            leaveCall();
            failures[c] = std::current_exception();
            settle(c);
            return;
        }
        leaveCall();
        if (!filters) {
            try {
                tell(c, ratings[c]);
            } catch (...) {
                failures[c] = std::current_exception();
            }
            settle(c);
            return;
        }
        try {
            rater.responsesOf(*filters, 0, frequencies, responses + c * frequencies * channels);
        } catch (...) {
            failures[c] = std::current_exception();
            settle(c);
            return;
        }
        if (chunksOfOne == 0) {
            // No frequencies: nothing to rate.
            settle(c);
            return;
        }
        state[c].store(kReady, std::memory_order_release);
    }

    void rateChunk(std::size_t c, std::size_t chunk)
    {
        const long long start = nowNs();
        const std::size_t first = chunk * kFrequencyChunk;
        const std::size_t n = std::min(kFrequencyChunk, frequencies - first);
        double terms[kFrequencyChunk];
        std::exception_ptr failure;
        try {
            if (rater.beforeChunk)
                rater.beforeChunk(c, chunk);
            rater.termsOf(responses + (c * frequencies + first) * channels, first, n, terms);
        } catch (...) {
            failure = std::current_exception();
        }
        // The first rating of a chunk counts; a later one of the same chunk is the same and goes.
        bool done = false;
        if (!chunkDone[c * chunksOfOne + chunk].compare_exchange_strong(done, true))
            return;
        if (chunkTimes)
            chunkTimes[chunk].store(nowNs() - start, std::memory_order_relaxed);
        std::copy(terms, terms + n, q.begin() + std::ptrdiff_t(c * frequencies + first));
        chunkFailures[c * chunksOfOne + chunk] = failure;
        if (pending[c].fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        const auto failuresOfC = chunkFailures.begin() + std::ptrdiff_t(c * chunksOfOne);
        if (std::none_of(failuresOfC, failuresOfC + std::ptrdiff_t(chunksOfOne),
                         [](const std::exception_ptr &e) { return bool(e); })) {
            const auto firstTerm = q.begin() + std::ptrdiff_t(c * frequencies);
            try {
                ratings[c] =
                    rater.combine(std::vector<double>(firstTerm, firstTerm + std::ptrdiff_t(frequencies)), false);
                tell(c, ratings[c]);
            } catch (...) {
                failures[c] = std::current_exception();
            }
        }
        finished[c].store(true, std::memory_order_release);
    }

    //! Ends the round for its helpers and waits for those in the caller's code.
    void close()
    {
        closed.store(true);
        while (inCalls.load() != 0)
            std::this_thread::yield();
    }

    const FrequencyRater &rater;
    const std::size_t count;
    const std::size_t frequencies;
    const std::size_t channels;
    const std::size_t chunksOfOne;
    // Every candidate's beam responses, frequency by frequency. The member that prepares a
    // candidate works them out in one pass over the filters it has just made, and lets the filters
    // go; the members rating its frequencies then read a few contiguous values each.
    std::complex<double> *responses = nullptr;
    //! The holder of responses, with helpers.
    std::shared_ptr<Helpers::Responses> responsesHeld;
    //! How long each chunk took when last rated, with helpers (none: nobody rates a chunk again).
    std::atomic<long long> *chunkTimes = nullptr;
    std::unique_ptr<std::atomic<int>[]> state;
    std::unique_ptr<std::atomic<std::size_t>[]> nextChunk;
    //! Chunks of each candidate not rated yet.
    std::unique_ptr<std::atomic<std::size_t>[]> pending;
    //! Whether a candidate's rating, failure or settling is final.
    std::unique_ptr<std::atomic<bool>[]> finished;
    //! When the latest rating of each chunk began (0 until one does).
    std::unique_ptr<std::atomic<long long>[]> chunkBegun;
    std::unique_ptr<std::atomic<bool>[]> chunkDone;
    std::atomic<std::size_t> nextPrepare{0};
    std::atomic<std::size_t> wanted;
    //! Helpers that may still join.
    std::atomic<int> seats;
    std::atomic<bool> closed{false};
    //! Members in prepare or the watch: the round is over for the caller when none is.
    std::atomic<int> inCalls{0};
    const CandidatePreparation *prepare = nullptr;
    const RatingWatch *watch = nullptr;
    std::vector<double> q;
    std::vector<double> ratings;
    std::vector<std::exception_ptr> failures;
    // The failure of each chunk.
    std::vector<std::exception_ptr> chunkFailures;
};

FrequencyRater::~FrequencyRater() = default;

std::vector<double> FrequencyRater::rateEach(std::size_t count, const CandidatePreparation &prepare,
                                             const RatingWatch &watch) const
{
    const std::size_t chunks = count * ((mContexts.size() + kFrequencyChunk - 1) / kFrequencyChunk);
    const int team = parallel ? ratingTeamSize(ratingWork(mContexts) * count, chunks) : 1;
    const bool runParallel = team > 1 && !omp_in_parallel() && !SerialRatingScope::active();

    std::unique_lock<std::mutex> helping;
    if (runParallel)
        helping = std::unique_lock<std::mutex>(mHelpers->use, std::try_to_lock);
    if (helping.owns_lock() && mHelpers->asked < team - 1) {
        // The old helpers leave once the rounds they may still be at let them.
        mHelpers->crew.reset();
        mHelpers->crew = std::make_unique<Tebik::RoundCrew>(team - 1);
        mHelpers->asked = team - 1;
    }
    const int helpers = helping.owns_lock() ? std::min(team - 1, mHelpers->crew->threads()) : 0;

    auto round = std::make_shared<EachRound>(*this, count, helpers);
    round->prepare = &prepare;
    round->watch = &watch;
    const std::size_t responseCount = count * mContexts.size() * beamChannels();
    if (helpers > 0) {
        round->responsesHeld = mHelpers->freeResponses(responseCount);
        round->responses = round->responsesHeld->data();
        if (!mHelpers->chunkTimes) {
            mHelpers->chunkTimes.reset(new std::atomic<long long>[round->chunksOfOne]);
            for (std::size_t k = 0; k < round->chunksOfOne; ++k)
                mHelpers->chunkTimes[k] = 0;
        }
        round->chunkTimes = mHelpers->chunkTimes.get();
    } else {
        // Alone, the caller is done with them when the round is.
        thread_local std::vector<std::complex<double>> tResponses;
        tResponses.resize(std::max(tResponses.size(), responseCount));
        round->responses = tResponses.data();
    }
    if (helpers > 0) {
        // As on a team: what the caller's code runs in a round stays on its member.
        const SingleOpenMpThread single;
        mHelpers->crew->post(round);
        round->workUntilSettled();
        round->close();
    } else {
        round->workUntilSettled();
    }
    helping = {};

    std::vector<double> ratings(count, std::numeric_limits<double>::quiet_NaN());
    for (std::size_t c = 0; c < count; ++c) {
        if (!round->finished[c].load(std::memory_order_acquire))
            continue;
        if (round->failures[c])
            std::rethrow_exception(round->failures[c]);
        for (std::size_t k = 0; k < round->chunksOfOne; ++k) {
            if (round->chunkFailures[c * round->chunksOfOne + k])
                std::rethrow_exception(round->chunkFailures[c * round->chunksOfOne + k]);
        }
        ratings[c] = round->ratings[c];
    }
    return ratings;
}

MultiFreqRater::MultiFreqRater(const OptimizerSetup &setup, const BeamsteeringArray::StackList &channelStacks,
                               bool useStandardSettings)
    : mSound(setup.sound)
    , mSilence(setup.silence)
    , mParams(setup.params)
    , mArray(setup.array)
{
    if (useStandardSettings) {
        mParams = OptimizerParams();
        mParams.spacing = 0.06;
        mParams.spacing_angle = 11.0;
    }
    mWeights.loudness_weighting = mParams.loudness_weighting;
    mWeights.uniformity_weight = 1.0;
    mWeights.silence_weighting = mParams.silence_weighting;
    mWeights.flow_weighting = mParams.flow_weighting;
    mWeights.reference_level = 0.0;
    mWeights.silence_reference = -40.0;
    mReference = mArray->clone();
    mCandidate = mArray->clone();
    if (mSound.isEmpty())
        return;
    SampledSoundTargets sound = sampleSound(mSound, mReference->referencePoint({0.0, 0.0, 0.0}), mParams, false);
    mSoundPoints = std::move(sound.points);
    mTargetOffsets = std::move(sound.target_offsets);
    SampledSilenceTargets silence = sampleSilence(mSilence);
    mSilencePoints = std::move(silence.points);
    mSilenceWeights = std::move(silence.silence_weights);
    mReference->applyDesignedFirs();
    mCandidate->setFilterStacks(channelStacks);
}

std::vector<Tebik::BeamScore> MultiFreqRater::operator()(const QList<double> &frequencies) const
{
    if (mSound.isEmpty())
        return {};
    std::vector<double> omegas;
    for (const double f : frequencies)
        omegas.push_back(omegaOf(f));
    const std::vector<std::vector<double>> p = mCandidate->pressureSpectra(omegas, mSoundPoints);
    const std::vector<std::vector<double>> s = mCandidate->pressureSpectra(omegas, mSilencePoints);
    std::vector<Tebik::BeamScore> scores;
    for (int n = 0; n < frequencies.size(); ++n) {
        const double f = frequencies[n];
        ScoreWeights weights = mWeights;
        weights.uniformity_weight = uniformityWeightAt(f, mParams.mixed_phase_terms);
        weights.reference_level = farFieldReferenceLevel(*mReference, f);
        weights.silence_reference = silenceReferenceFor(weights.reference_level, f, mReference->beamExtent());
        std::vector<double> pn(p.size());
        for (std::size_t i = 0; i < p.size(); ++i)
            pn[i] = p[i][std::size_t(n)];
        std::vector<double> sn(s.size());
        for (std::size_t i = 0; i < s.size(); ++i)
            sn[i] = s[i][std::size_t(n)];
        scores.push_back(scoreFrom(pn, sn, 0.0, weights, mTargetOffsets, mSilenceWeights));
    }
    return scores;
}

} // namespace Mom
} // namespace Tebil
