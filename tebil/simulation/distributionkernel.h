#pragma once

#include "tebik/dsp/audiosystem/audiosystemexcited.h"
#include "tebik/dsp/radiators/pistonradiator.h"
#include "tebik/preset/signal/octavebandset.h"

#include <QList>

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Tebil {

/*!
 * The band levels of one band type at many points of an excited audio
 * system, the same as the band evaluators of bandEvaluatorsOf give them one
 * point at a time. What does not depend on the point is taken once here:
 * every speaker input's chain, the filters and gains inside its radiator,
 * the band weights and, per piston, its wave numbers and amplitudes. A point
 * then costs its radiators only. When all radiators are pistons of one
 * environment, the pistons fill the vector lanes, one band frequency after
 * the other, with each piston's geometry taken once per point; otherwise a
 * piston is evaluated for all band frequencies at once in vector lanes and
 * other radiators answer per band set.
 * Only read after construction, so many threads may evaluate one kernel.
 */
class DistributionKernel
{
public:
    //! Throws as bandSetsOf, and as the system's chains do for an inconsistent system.
    DistributionKernel(const Tebik::AudioSystemExcited &system, int bandType);
    //! The levels of the given bands, in their order; throws as the system's chains do.
    DistributionKernel(const Tebik::AudioSystemExcited &system, QList<Tebik::OctaveBandSet> sets);
    ~DistributionKernel();

    int bandCount() const { return mSets.size(); }
    //! Radiators evaluated per point: what a point costs.
    std::size_t termCount() const { return mTerms.size(); }
    //! Whether the pistons fill the vector lanes: all terms are pistons of one environment.
    bool pistonsInLanes() const { return mLaneStride > 0; }
    //! Values a workspace of levelsAt holds.
    std::size_t workspaceSize() const;
    /*!
     * The level in dB of every band at each of count points, band after band
     * per point, into levels (count * bandCount() values); workspace holds
     * workspaceSize() values, so that no point allocates.
     */
    void levelsAt(const Tebik::Point3d *points, std::size_t count, double *levels, double *workspace) const;

private:
    //! One radiator whose pressure is not a sum of others, with what lies between it and the speaker's input.
    struct Term
    {
        /*!
         * The frames a point passes from the speaker's to the radiator's own,
         * composed into one: local = rotation * point + offset, the rotation
         * row after row. A line array's piston sits three frames deep.
         */
        double rotation[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
        Tebik::Point3d offset;
        const Tebik::Radiator *radiator = nullptr;
        //! The plan of a piston evaluated in lanes; -1 for a radiator that answers per band set.
        int plan = -1;
        //! Chain, filters and gains per slot, padded with zeros.
        std::vector<double> factorRe;
        std::vector<double> factorIm;
        //! The squared magnitude of the factor, for a speaker of one radiator above the coherent threshold.
        std::vector<double> factorNorm;
    };
    //! The terms of one speaker, contiguous: they add as pressures before the speakers combine.
    struct SpeakerTerms
    {
        std::size_t first = 0;
        std::size_t count = 0;
    };

    void termPressure(const Term &term, const Tebik::Point3d &point, double *re, double *im, double *scratch) const;
    //! Fills the pistons' lanes; leaves them empty unless every term is a piston of one environment.
    void preparePistonLanes();
    //! The band points' powers at a point, slot after slot, with the pistons in lanes.
    void pistonLanePowers(const Tebik::Point3d &point, double *power, double *workspace) const;
    //! Every band's level from the powers of the slots.
    void bandLevelsOf(const double *power, double *levels) const;

    //! A copy: it keeps the speakers and radiators the terms point into.
    Tebik::AudioSystemExcited mSystem;
    QList<Tebik::OctaveBandSet> mSets;
    //! The angular frequency of each slot, ascending; shared by bands with a common edge when every term is a piston.
    std::vector<double> mSlotOmegas;
    //! The slot of each band point, band after band.
    std::vector<std::size_t> mSlotOfPoint;
    std::size_t mPadded = 0;
    //! Slots at or below the system's coherent threshold come first.
    std::size_t mCoherentSlots = 0;
    //! Per band, its first entry in the slot and weight lists, and one past its last.
    std::vector<std::size_t> mBandFirst;
    std::vector<std::size_t> mBandSlots;
    std::vector<double> mBandWeights;
    std::vector<Tebik::PistonRadiator::FrequencyPlan> mPlans;
    std::vector<Term> mTerms;
    std::vector<SpeakerTerms> mSpeakers;

    /*!
     * The terms again when all are pistons of one environment, laid out with
     * the pistons in lanes, term after term padded to whole lanes (mLaneStride
     * values a row): a point's geometry is taken once for all slots, and a
     * band's few frequencies leave no lane empty. mLaneStride is 0 otherwise.
     */
    std::size_t mLaneStride = 0;
    //! The terms' frames, twelve rows: the rotation row after row, then the offset.
    std::vector<double> mLaneFrames;
    std::vector<double> mLaneRadii;
    //! Per slot a row: the piston's amplitude times the term's factor.
    std::vector<double> mLaneAmplitudeRe;
    std::vector<double> mLaneAmplitudeIm;
    //! Per slot: the wave number and the air's absorption in neper per metre (0 without).
    std::vector<double> mLaneWaveNumbers;
    std::vector<double> mLaneAbsorption;
};

/*!
 * A kernel made on first use from copies of a system and its band sets, by
 * whichever thread first asks for it: making one walks every radiator's
 * chain, which takes longer than a GUI thread may be held for a venue of
 * many systems, so a map's first run makes it on a pool thread.
 */
class DistributionKernelSource
{
public:
    DistributionKernelSource(Tebik::AudioSystemExcited system, QList<Tebik::OctaveBandSet> sets);

    //! The kernel, made by the first call; a failure to make it throws to that caller and the next tries again.
    std::shared_ptr<const DistributionKernel> kernel() const;
    bool isMade() const;

private:
    const Tebik::AudioSystemExcited mSystem;
    const QList<Tebik::OctaveBandSet> mSets;
    mutable std::mutex mMutex;
    mutable std::shared_ptr<const DistributionKernel> mKernel;
};

} // namespace Tebil
