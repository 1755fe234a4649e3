#pragma once
// Rating of beam candidates: per frequency (loudness, uniformity, silence,
// flow) and A-weighted over a frequency grid. Used inside the beam-steering
// numerics only; the linear-algebra state stays in the array's private header.

#include "tebil/beamsteering/beamtargets.h"
#include "tebil/scenario/beam/optimizerparams.h"
#include "tebil/simulation/beamsteeringarray.h"

#include <QList>

#include <complex>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Tebik {

//! The score of one frequency.
struct BeamScore
{
    double loudness = 0.0; //!< reference level minus mean level, dB
    double uniformity = 0.0; //!< dB^2
    double silence = 0.0;
    double total = 0.0;
    double flow = 0.0;
};

} // namespace Tebik

namespace Tebil {
namespace Mom {

struct ScoreWeights
{
    double loudness_weighting = 0.0;
    double uniformity_weight = 1.0;
    double silence_weighting = 0.0;
    double flow_weighting = 0.0;
    double reference_level = 0.0; //!< dB
    double silence_reference = -40.0; //!< dB
};

//! Sound targets in line form (beam-steering mode 0) or area form (mode 1); both empty for none.
struct SoundTargets
{
    std::vector<SoundSegment> segments;
    std::vector<SoundArea> areas;

    bool isEmpty() const { return segments.empty() && areas.empty(); }
};

struct SilenceTargets
{
    std::vector<SilenceSegment> segments;
    std::vector<std::vector<SilenceSample>> areas;

    bool isEmpty() const { return segments.empty() && areas.empty(); }
};

//! What every rating starts from: the targets, the settings and the shared, read-only array.
struct OptimizerSetup
{
    SoundTargets sound;
    SilenceTargets silence;
    OptimizerParams params;
    std::shared_ptr<const BeamsteeringArray> array;
};

//! 10*log10 of a squared pressure, finite for 0.
double levelDb(double squaredPressure);
//! Arithmetic mean, as a running mean when the plain sum overflows; 0 for none.
double robustMean(const std::vector<double> &values);
//! A-weighting gain without its normalisation to 1 kHz.
double aWeighting(double f);
//! Uniformity weight of a frequency: 1/(100/f + 1) with mixed phase terms, else 1.
double uniformityWeightAt(double f, bool mixedPhaseTerms);
//! reference - 30*log10(m), m = f*0.0068*extent clamped to [2, 20].
double silenceReferenceFor(double referenceLevel, double f, double beamExtent);

// Level probes on an array with its installed filters, in dB.
double legacyReferenceLevel(const BeamsteeringArray &array);
double meanElementLevel(const BeamsteeringArray &array, double f);
//! Level 80 m ahead of the beam centre, scaled to 10 m.
double farFieldReferenceLevel(const BeamsteeringArray &array, double f);
std::vector<double> levelsAt(const BeamsteeringArray &array, double f, const std::vector<Tebik::Point3d> &points);
std::vector<double> levelsAtDb(const BeamsteeringArray &array, double f, const std::vector<Tebik::Point3d> &points);

/*!
 * The score of one frequency from squared pressures at the sound points (p)
 * and the silence points (s). Throws std::invalid_argument when s and the
 * silence weights differ in length, or the offsets and p.
 */
Tebik::BeamScore scoreFrom(const std::vector<double> &p, const std::vector<double> &s, double flowLoss,
                           const ScoreWeights &weights, const std::vector<double> &targetOffsets,
                           const std::vector<double> &silenceWeights);

//! Everything needed to rate one frequency, its transfer matrices computed in advance.
class FrequencyContext
{
public:
    FrequencyContext(const OptimizerSetup &setup, double f);
    //! Shares the arrays; clone() for a copy another thread may rate on.
    FrequencyContext(const FrequencyContext &) = default;
    FrequencyContext(FrequencyContext &&) noexcept = default;
    FrequencyContext &operator=(const FrequencyContext &) = default;
    FrequencyContext &operator=(FrequencyContext &&) noexcept = default;

    //! A copy with clones of both arrays.
    FrequencyContext clone() const;

    Tebik::BeamScore scoreAt(const BeamsteeringArray::FilterList &beamFilters) const;
    //! The score for the beam filters' responses at this frequency, one per beam channel, in beam order.
    Tebik::BeamScore scoreAt(const std::complex<double> *beamResponses) const;

    double frequency() const { return mFrequency; }
    const ScoreWeights &weights() const { return mWeights; }
    const std::vector<double> &targetOffsets() const { return mTargetOffsets; }
    //! Relative target levels in dB, one per sound point (a reference distribution replacing the sampled ones).
    void setTargetOffsets(std::vector<double> offsets) { mTargetOffsets = std::move(offsets); }
    const std::vector<double> &silenceWeights() const { return mSilenceWeights; }
    bool flowActive() const { return mFlowActive; }
    bool silenceActive() const { return mSilenceActive; }
    const std::vector<Tebik::Point3d> &soundPoints() const { return mSoundPoints; }
    const std::vector<Tebik::Point3d> &silencePoints() const { return mSilencePoints; }
    const std::vector<Vector3> &flowNormals() const { return mFlowNormals; }
    const BeamsteeringArray &soundArray() const { return *mSoundArray; }
    const BeamsteeringArray &silenceArray() const { return *mSilenceArray; }

private:
    SoundTargets mSound;
    SilenceTargets mSilence;
    double mFrequency = 0.0;
    ScoreWeights mWeights;
    std::vector<double> mTargetOffsets;
    std::vector<double> mSilenceWeights;
    bool mFlowActive = false;
    bool mSilenceActive = false;
    std::vector<Tebik::Point3d> mSoundPoints;
    std::shared_ptr<BeamsteeringArray> mSoundArray;
    std::vector<Tebik::Point3d> mSilencePoints;
    std::shared_ptr<BeamsteeringArray> mSilenceArray;
    std::vector<Vector3> mFlowNormals;
};

/*!
 * Keeps every rating on its thread while it lives on this thread: a caller
 * that already rates candidates in parallel (a population on the thread pool)
 * opens one so that no second level of parallel teams starts.
 */
class SerialRatingScope
{
public:
    SerialRatingScope();
    ~SerialRatingScope();
    SerialRatingScope(const SerialRatingScope &) = delete;
    SerialRatingScope &operator=(const SerialRatingScope &) = delete;

    static bool active();
};

//! Rates beam candidates over a frequency grid.
class FrequencyRater
{
public:
    //! A log grid of count frequencies from fLow to fHigh (fHigh alone for count < 2), A-weighted.
    FrequencyRater(double fLow, double fHigh, int count, int mode, const OptimizerSetup &setup);
    FrequencyRater(std::vector<double> frequencies, std::vector<double> weights, int mode,
                   const OptimizerSetup &setup);
    ~FrequencyRater();
    FrequencyRater(const FrequencyRater &) = delete;
    FrequencyRater &operator=(const FrequencyRater &) = delete;

    /*!
     * Mode 0: root of the weighted mean of the squared positive totals; other
     * modes: weighted mean of the totals. With parallel set the contexts are
     * rated on the parallel runtime's threads unless the caller already runs
     * inside a parallel region or a SerialRatingScope; the result does not
     * depend on it. Reads only: callers rating candidates of one population
     * concurrently may share a rater.
     */
    double rate(const BeamsteeringArray::FilterList &beamFilters, bool debug = false) const;

    //! Prepares candidate i of rateEach: its filters, or none for a candidate settled without a rating.
    using CandidatePreparation = std::function<std::optional<BeamsteeringArray::FilterList>(std::size_t i)>;
    /*!
     * The ratings of count candidates, each the value rate() gives its
     * filters (NaN for a candidate that prepare settles without any). With
     * parallel set, one team prepares the candidates and rates their
     * frequencies in chunks, a free member taking the next chunk of the
     * lowest prepared candidate, else preparing the next candidate: a few
     * candidates keep every thread busy. The team is the caller and helper
     * threads the rater keeps; it forms on the same terms as rate()'s, with
     * the work of all candidates. A member with nothing left to take rates
     * again a chunk that has run half as long again as it took when last
     * rated, the first of the two values counting (they are the same): a
     * member the system holds up holds up no round, which ends once every
     * wanted candidate is settled, whether or not every helper has left it. Each
     * rating sums its frequencies in their order. prepare runs once per
     * candidate, on any member (with one OpenMP thread where the round has
     * helpers); rateEach returns only when no member is in prepare or the
     * watch. An exception leaves at the end, the lowest candidate's.
     *
     * With a watch, each candidate's rating (NaN for one that prepare
     * settles) goes to it as soon as it is known, on the member that found
     * it, and the candidates from the count it returns on are left unrated
     * (NaN) wherever their work has not begun: a search that learns early
     * that it needs only the first few candidates does not wait for the rest.
     */
    //! Takes candidate c's rating; returns how many leading candidates it leaves wanted (the smallest count holds).
    using RatingWatch = std::function<std::size_t(std::size_t c, double rating)>;
    std::vector<double> rateEach(std::size_t count, const CandidatePreparation &prepare,
                                 const RatingWatch &watch = {}) const;

    //! Runs as a member of rateEach begins rating a chunk of candidate c's frequencies: tests hold a member up with it.
    std::function<void(std::size_t c, std::size_t chunk)> beforeChunk;

    const std::vector<double> &frequencies() const { return mFrequencies; }
    const std::vector<double> &weights() const { return mWeights; }
    const std::vector<FrequencyContext> &contexts() const { return mContexts; }
    //! Gives every context these relative target levels in place of the sampled ones.
    void setTargetOffsets(const std::vector<double> &offsets);
    int mode() const { return mMode; }
    bool parallel = false;

private:
    struct EachRound;
    struct Helpers;

    void buildContexts(const OptimizerSetup &setup);
    std::size_t beamChannels() const;
    //! The beam responses of count frequencies from first on, frequency by frequency, in one pass over the filters.
    void responsesOf(const BeamsteeringArray::FilterList &beamFilters, std::size_t first, std::size_t count,
                     std::complex<double> *responses) const;
    //! The terms of count frequencies from first on, from their beam responses.
    void termsOf(const std::complex<double> *responses, std::size_t first, std::size_t count, double *terms) const;
    //! The rating from the terms of every frequency, summed in their order.
    double combine(const std::vector<double> &terms, bool debug) const;

    std::vector<double> mFrequencies;
    //! The contexts' angular frequencies.
    std::vector<double> mOmegas;
    std::vector<FrequencyContext> mContexts;
    std::vector<double> mWeights;
    int mMode = 0;
    // Last: the helpers leave before what they read goes.
    std::unique_ptr<Helpers> mHelpers;
};

//! Rates finished channel filter stacks over a list of frequencies, for the result views.
class MultiFreqRater
{
public:
    MultiFreqRater(const OptimizerSetup &setup, const BeamsteeringArray::StackList &channelStacks,
                   bool useStandardSettings);

    std::vector<Tebik::BeamScore> operator()(const QList<double> &frequencies) const;

    const OptimizerParams &params() const { return mParams; }
    const std::vector<Tebik::Point3d> &soundPoints() const { return mSoundPoints; }
    const std::vector<Tebik::Point3d> &silencePoints() const { return mSilencePoints; }

private:
    SoundTargets mSound;
    SilenceTargets mSilence;
    OptimizerParams mParams;
    std::shared_ptr<const BeamsteeringArray> mArray;
    ScoreWeights mWeights;
    std::vector<double> mTargetOffsets;
    std::vector<double> mSilenceWeights;
    std::vector<Tebik::Point3d> mSoundPoints;
    std::vector<Tebik::Point3d> mSilencePoints;
    std::shared_ptr<BeamsteeringArray> mReference;
    std::shared_ptr<BeamsteeringArray> mCandidate;
};

using MultiFreqRating = std::function<std::vector<Tebik::BeamScore>(const QList<double> &)>;

} // namespace Mom
} // namespace Tebil
