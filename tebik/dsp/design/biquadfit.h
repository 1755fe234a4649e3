#pragma once

#include "tebik/dsp/optim/differentialevolution.h"
#include "tebik/dsp/samplingmetadata.h"

#include <QFuture>
#include <QList>

#include <memory>
#include <set>
#include <vector>

namespace Tebik {

class BiquadFilter;

using BiquadFitResult = std::vector<std::shared_ptr<BiquadFilter>>;

//! What the automatic EQ asks of a biquad fit.
struct BiquadFitRequest
{
    //! Linear magnitude of the EQ curve, one value per bin of sampling.
    QList<double> magnitude;
    //! Extra weight per bin, or empty.
    QList<double> weight;
    SamplingMetaData sampling;
    int numberOfEqs = 0;
    //! 0 "All Biquad Types", 1 "Only Bell", 2 "Bell + Shelving", 3 "Bell + High Shelf 12".
    int biquadTypeChoice = 0;
    //! "Not Below", Hz.
    double lowestFrequency = 20.0;
};

//! The b-th fraction octave midband frequencies (base 10) from about 22 Hz to 22.5 kHz.
std::vector<double> fractionalOctaveFrequencies(int bandsPerOctave);

//! Settings of the first stage's search for one biquad type above the lowest frequency.
DifferentialEvolutionSettings biquadSearchSettings(int type, double lowestFrequency);

//! Bounds (ln f, Q[, G]) of the refinement for biquads of these types, in order.
std::pair<std::vector<double>, std::vector<double>> biquadRefineSettings(const std::vector<int> &types,
                                                                         double lowestFrequency);

/*!
 * The state of one fit: the C-weighted target levels at 481 frequencies and
 * the biquads chosen so far. Biquads are added one at a time, each the best
 * of the allowed types by differential evolution; then all of them are
 * refined together by a simplex search.
 */
class BiquadFitProblem
{
public:
    /*!
     * Takes the request's curve at the fit frequencies, clamped to +-40 dB.
     * Throws std::invalid_argument when the magnitude or a non-empty weight
     * list does not reach the highest fit frequency.
     */
    explicit BiquadFitProblem(const BiquadFitRequest &request);

    //! Mean weighted squared level error of the chain of the biquads.
    double cost(const BiquadFitResult &biquads) const;

    //! Adds biquads up to the number of EQs, refines them and returns them in display order.
    BiquadFitResult solve();
    //! Adds the best biquad of the allowed types; false when no type gave a finite cost.
    bool addBestBiquad();
    void refine();

    const std::vector<double> &frequencies() const { return mFrequencies; }
    const std::vector<double> &target() const { return mTarget; }
    const std::vector<double> &weights() const { return mWeights; }
    const BiquadFitResult &found() const { return mFound; }
    const std::set<int> &excludedTypes() const { return mExcludedTypes; }

private:
    double costOf(const std::vector<std::complex<double>> &base, const BiquadFilter &extra) const;
    std::vector<std::complex<double>> chainResponse(const BiquadFitResult &biquads) const;

    // e^{-j w / fs} and e^{-2j w / fs} at the fit frequencies on the standard grid.
    std::vector<std::complex<double>> mZ1;
    std::vector<std::complex<double>> mZ2;

    std::vector<double> mFrequencies;
    std::vector<double> mTarget;
    std::vector<double> mWeights;
    int mNumberOfEqs = 0;
    BiquadFitResult mFound;
    double mLowestFrequency = 20.0;
    std::set<int> mExcludedTypes;
};

/*!
 * Builds the problem on the calling thread and solves it as one task on the
 * global thread pool. Without a pool the future is cancelled at once; an
 * invalid request or an exception in the task fails the future.
 */
QFuture<BiquadFitResult> startBiquadFit(const BiquadFitRequest &request);

} // namespace Tebik
