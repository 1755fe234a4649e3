#include "tebil/simulation/distributionkernel.h"

#include "tebil/simulation/simulationkernels.h"

#include "tebik/dsp/radiators/compositeradiator.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"
#include "tebik/dsp/filters/filter.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/dsp/kernels/vectormath.h"

#include <algorithm>
#include <complex>
#include <memory>
#include <typeinfo>
#include <utility>

namespace Tebil {

namespace {

using Tebik::VectorMath::paddedLength;

//! A radiator reached from a speaker input, before the slots it is evaluated at are known.
struct DistributionPath
{
    std::size_t speaker = 0;
    std::size_t chain = 0;
    std::vector<const Tebik::Placement *> placements;
    //! The radiators on the way whose filters apply, the radiator itself included.
    std::vector<const Tebik::Filter *> filters;
    //! The product of the gains of the composites on the way.
    double gain = 1.0;
    const Tebik::Radiator *radiator = nullptr;
    const Tebik::PistonRadiator *piston = nullptr;
};

/*!
 * Follows a radiator down to the radiators that are not sums of others. A
 * composite adds its members' filtered pressures, each in its own frame, and
 * scales the sum by its gain: so a member's pressure reaches the input
 * through the frames, filters and gains of everything above it. Only the
 * composite and piston types themselves are taken apart or put in lanes; any
 * other radiator answers for itself.
 */
void collectDistributionPaths(const Tebik::Radiator &radiator, DistributionPath path, std::vector<DistributionPath> &paths)
{
    path.placements.push_back(&radiator.placement());
    if (radiator.filter())
        path.filters.push_back(radiator.filter().get());
    if (typeid(radiator) == typeid(Tebik::CompositeRadiator)) {
        const auto &composite = static_cast<const Tebik::CompositeRadiator &>(radiator);
        path.gain *= composite.gain();
        for (const std::unique_ptr<Tebik::Radiator> &member : composite.radiators())
            collectDistributionPaths(*member, path, paths);
        return;
    }
    path.radiator = &radiator;
    if (typeid(radiator) == typeid(Tebik::PistonRadiator))
        path.piston = static_cast<const Tebik::PistonRadiator *>(&radiator);
    paths.push_back(std::move(path));
}

//! A point's coordinates in the last of the frames, passed in order.
Tebik::Point3d throughFrames(const std::vector<const Tebik::Placement *> &placements, Tebik::Point3d point)
{
    for (const Tebik::Placement *placement : placements)
        placement->toLocal(point);
    return point;
}

//! A direction's in the last of the frames: the rotations alone.
Tebik::Point3d turnedThroughFrames(const std::vector<const Tebik::Placement *> &placements, Tebik::Point3d direction)
{
    for (const Tebik::Placement *placement : placements)
        placement->rotateToLocal(direction);
    return direction;
}

bool sharesPistonPlan(const Tebik::PistonRadiator &a, const Tebik::PistonRadiator &b)
{
    return a.radius() == b.radius() && a.environment() == b.environment() && a.targetResponse() == b.targetResponse();
}

} // namespace

DistributionKernel::DistributionKernel(const Tebik::AudioSystemExcited &system, int bandType)
    : DistributionKernel(system, bandSetsOf(bandType))
{
}

DistributionKernel::DistributionKernel(const Tebik::AudioSystemExcited &system, QList<Tebik::OctaveBandSet> sets)
    : mSystem(system)
    , mSets(std::move(sets))
{
    // Every speaker input's chain once, as the banded systems cache them.
    std::vector<std::unique_ptr<Tebik::SerialFilter>> chains;
    std::vector<DistributionPath> paths;
    for (std::size_t s = 0; s < mSystem.speakers.size(); ++s) {
        const Tebik::AudioSystem::Speaker &speaker = mSystem.speakers[s];
        for (std::size_t i = 0; i < speaker.radiators.size(); ++i) {
            chains.push_back(mSystem.signalChain(speaker.input(i)));
            DistributionPath path;
            path.speaker = s;
            path.chain = chains.size() - 1;
            path.placements.push_back(&speaker.internal->placement);
            collectDistributionPaths(*speaker.radiators[i], std::move(path), paths);
        }
    }
    const bool allPistons =
        std::all_of(paths.begin(), paths.end(), [](const DistributionPath &p) { return p.piston != nullptr; });

    // The slots: with pistons only, a frequency two bands share is evaluated once; a radiator that answers
    // per band set may answer differently for each band, so then every band point has its own slot.
    std::vector<std::pair<double, std::size_t>> points;
    for (int n = 0; n < mSets.size(); ++n) {
        for (double omega : mSets.at(n).omegas)
            points.emplace_back(omega, points.size());
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    mSlotOfPoint.resize(points.size());
    for (const auto &point : points) {
        if (!allPistons || mSlotOmegas.empty() || mSlotOmegas.back() != point.first)
            mSlotOmegas.push_back(point.first);
        mSlotOfPoint[point.second] = mSlotOmegas.size() - 1;
    }
    mPadded = paddedLength(mSlotOmegas.size());
    const double threshold = mSystem.coherentThreshold;
    mCoherentSlots = std::size_t(std::partition_point(mSlotOmegas.begin(), mSlotOmegas.end(),
                                                      [threshold](double omega) { return !(omega > threshold); })
                                 - mSlotOmegas.begin());

    // The weighted power is linear in the band values: each band point's weight is the power of a unit value there.
    std::size_t point = 0;
    for (int n = 0; n < mSets.size(); ++n) {
        const Tebik::OctaveBandSet &set = mSets.at(n);
        mBandFirst.push_back(mBandSlots.size());
        std::vector<double> unit(set.omegas.size(), 0.0);
        for (std::size_t j = 0; j < set.omegas.size(); ++j, ++point) {
            unit[j] = 1.0;
            mBandSlots.push_back(mSlotOfPoint[point]);
            mBandWeights.push_back(mSystem.weightedPower(set, unit));
            unit[j] = 0.0;
        }
    }
    mBandFirst.push_back(mBandSlots.size());

    std::vector<const Tebik::PistonRadiator *> planned;
    std::size_t lastSpeaker = 0;
    for (DistributionPath &path : paths) {
        Term term;
        // Each frame maps affinely, so the chain is one rotation and an offset: the origin's image and the
        // axes' turned images.
        term.offset = throughFrames(path.placements, Tebik::Point3d{});
        const Tebik::Point3d axes[3] = {turnedThroughFrames(path.placements, {1.0, 0.0, 0.0}),
                                        turnedThroughFrames(path.placements, {0.0, 1.0, 0.0}),
                                        turnedThroughFrames(path.placements, {0.0, 0.0, 1.0})};
        for (int column = 0; column < 3; ++column) {
            term.rotation[column] = axes[column].x;
            term.rotation[3 + column] = axes[column].y;
            term.rotation[6 + column] = axes[column].z;
        }
        term.radiator = path.radiator;
        if (path.piston) {
            const auto same = std::find_if(planned.begin(), planned.end(), [&path](const Tebik::PistonRadiator *p) {
                return sharesPistonPlan(*p, *path.piston);
            });
            term.plan = int(same - planned.begin());
            if (same == planned.end()) {
                planned.push_back(path.piston);
                mPlans.push_back(path.piston->frequencyPlan(mSlotOmegas));
            }
        }
        term.factorRe.assign(mPadded, 0.0);
        term.factorIm.assign(mPadded, 0.0);
        term.factorNorm.assign(mPadded, 0.0);
        const Tebik::SerialFilter &chain = *chains[path.chain];
        for (std::size_t j = 0; j < mSlotOmegas.size(); ++j) {
            const double omega = mSlotOmegas[j];
            std::complex<double> factor = chain.response(omega) * path.gain;
            for (const Tebik::Filter *filter : path.filters)
                factor *= filter->response(omega);
            term.factorRe[j] = factor.real();
            term.factorIm[j] = factor.imag();
            term.factorNorm[j] = std::norm(factor);
        }
        // The paths come speaker after speaker.
        if (mSpeakers.empty() || path.speaker != lastSpeaker)
            mSpeakers.push_back({mTerms.size(), 0});
        lastSpeaker = path.speaker;
        ++mSpeakers.back().count;
        mTerms.push_back(std::move(term));
    }
    preparePistonLanes();
}

void DistributionKernel::preparePistonLanes()
{
    const Tebik::RadiatorEnvironment *environment = nullptr;
    for (const Term &term : mTerms) {
        if (term.plan < 0)
            return;
        const Tebik::RadiatorEnvironment *own = term.radiator->environment().get();
        if (!own || (environment && own != environment))
            return;
        environment = own;
    }
    if (!environment)
        return;
    const std::size_t slots = mSlotOmegas.size();
    const std::size_t stride = paddedLength(mTerms.size());
    // Padding lanes keep zero frames and amplitudes: they lie at their piston's centre and add nothing.
    mLaneFrames.assign(12 * stride, 0.0);
    mLaneRadii.assign(stride, 0.0);
    mLaneAmplitudeRe.assign(slots * stride, 0.0);
    mLaneAmplitudeIm.assign(slots * stride, 0.0);
    for (std::size_t t = 0; t < mTerms.size(); ++t) {
        const Term &term = mTerms[t];
        for (int row = 0; row < 9; ++row)
            mLaneFrames[std::size_t(row) * stride + t] = term.rotation[row];
        mLaneFrames[9 * stride + t] = term.offset.x;
        mLaneFrames[10 * stride + t] = term.offset.y;
        mLaneFrames[11 * stride + t] = term.offset.z;
        mLaneRadii[t] = static_cast<const Tebik::PistonRadiator *>(term.radiator)->radius();
        const Tebik::PistonRadiator::FrequencyPlan &plan = mPlans[std::size_t(term.plan)];
        // The lanes turn by the wave number only: the target's phase rides on the amplitude.
        for (std::size_t j = 0; j < slots; ++j) {
            const std::complex<double> amplitude = plan.amplitudes[j] * std::polar(1.0, plan.phases[j]) *
                                                   std::complex<double>(term.factorRe[j], term.factorIm[j]);
            mLaneAmplitudeRe[j * stride + t] = amplitude.real();
            mLaneAmplitudeIm[j * stride + t] = amplitude.imag();
        }
    }
    // One environment: every plan has the same wave numbers and absorption.
    const Tebik::PistonRadiator::FrequencyPlan &plan = mPlans.front();
    mLaneWaveNumbers.assign(plan.waveNumbers.begin(), plan.waveNumbers.begin() + std::ptrdiff_t(slots));
    mLaneAbsorption.assign(slots, 0.0);
    for (std::size_t j = 0; j < slots && !plan.absorptionDb.empty(); ++j)
        mLaneAbsorption[j] = plan.absorptionDb[j] * Tebik::kAbsorptionDbToNeper;
    mLaneStride = stride;
}

DistributionKernel::~DistributionKernel() = default;

DistributionKernelSource::DistributionKernelSource(Tebik::AudioSystemExcited system, QList<Tebik::OctaveBandSet> sets)
    : mSystem(std::move(system))
    , mSets(std::move(sets))
{
}

std::shared_ptr<const DistributionKernel> DistributionKernelSource::kernel() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    if (!mKernel)
        mKernel = std::make_shared<const DistributionKernel>(mSystem, mSets);
    return mKernel;
}

bool DistributionKernelSource::isMade() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mKernel != nullptr;
}

std::size_t DistributionKernel::workspaceSize() const
{
    // Term pressure, its scratch, the speaker's pressure, the coherent sum and the powers; in lanes, the powers,
    // the pistons' distances, sines and pressures, and the pressures' scratch.
    return mLaneStride > 0 ? mPadded + 9 * mLaneStride : 10 * mPadded;
}

namespace {

//! The sum of n values, in four independent runs: a long sum is not one chain of additions.
inline double rangeSum(const double *values, std::size_t n)
{
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        a += values[i];
        b += values[i + 1];
        c += values[i + 2];
        d += values[i + 3];
    }
    for (; i < n; ++i)
        a += values[i];
    return (a + b) + (c + d);
}

} // namespace

void DistributionKernel::pistonLanePowers(const Tebik::Point3d &point, double *power, double *workspace) const
{
    const std::size_t stride = mLaneStride;
    const std::size_t terms = mTerms.size();
    double *const r = workspace;
    double *const sinTheta = r + stride;
    double *const re = sinTheta + stride;
    double *const im = re + stride;
    double *const scratch = im + stride;
    Tebik::VectorMath::pistonGeometry(mLaneFrames.data(), stride, point.x, point.y, point.z, terms, r, sinTheta);
    for (std::size_t j = 0; j < mSlotOmegas.size(); ++j) {
        Tebik::VectorMath::pistonPressures(r, sinTheta, mLaneRadii.data(), mLaneAmplitudeRe.data() + j * stride,
                                           mLaneAmplitudeIm.data() + j * stride, mLaneWaveNumbers[j],
                                           mLaneAbsorption[j], terms, re, im, scratch);
        // Up to the coherent threshold the speakers add as pressures, above it as powers.
        if (j < mCoherentSlots) {
            const double sumRe = rangeSum(re, terms);
            const double sumIm = rangeSum(im, terms);
            power[j] = sumRe * sumRe + sumIm * sumIm;
            continue;
        }
        // A speaker is a box of a few ways: short sums, each its own chain of additions.
        double sum = 0.0;
        for (const SpeakerTerms &speaker : mSpeakers) {
            double speakerRe = 0.0;
            double speakerIm = 0.0;
            for (std::size_t t = speaker.first; t < speaker.first + speaker.count; ++t) {
                speakerRe += re[t];
                speakerIm += im[t];
            }
            sum += speakerRe * speakerRe + speakerIm * speakerIm;
        }
        power[j] = sum;
    }
}

void DistributionKernel::termPressure(const Term &term, const Tebik::Point3d &point, double *re, double *im,
                                      double *scratch) const
{
    const double *const r = term.rotation;
    const Tebik::Point3d local{r[0] * point.x + r[1] * point.y + r[2] * point.z + term.offset.x,
                               r[3] * point.x + r[4] * point.y + r[5] * point.z + term.offset.y,
                               r[6] * point.x + r[7] * point.y + r[8] * point.z + term.offset.z};
    if (term.plan >= 0) {
        Tebik::PistonRadiator::planResponses(mPlans[std::size_t(term.plan)], local, re, im, scratch);
        return;
    }
    std::fill(re, re + mPadded, 0.0);
    std::fill(im, im + mPadded, 0.0);
    std::size_t first = 0;
    for (int n = 0; n < mSets.size(); ++n) {
        const Tebik::OctaveBandSet &set = mSets.at(n);
        const std::vector<std::complex<double>> values = term.radiator->responses(set, local);
        for (std::size_t j = 0; j < set.omegas.size() && j < values.size(); ++j) {
            const std::size_t slot = mSlotOfPoint[first + j];
            re[slot] = values[j].real();
            im[slot] = values[j].imag();
        }
        first += set.omegas.size();
    }
}

void DistributionKernel::levelsAt(const Tebik::Point3d *points, std::size_t count, double *levels,
                                  double *workspace) const
{
    const std::size_t padded = mPadded;
    const std::size_t slots = mSlotOmegas.size();
    double *const re = workspace;
    double *const im = re + padded;
    double *const scratch = im + padded;
    double *const speakerRe = scratch + 3 * padded;
    double *const speakerIm = speakerRe + padded;
    double *const sumRe = speakerIm + padded;
    double *const sumIm = sumRe + padded;
    double *const power = mLaneStride > 0 ? workspace : sumIm + padded;
    for (std::size_t p = 0; p < count; ++p) {
        if (mLaneStride > 0) {
            pistonLanePowers(points[p], power, workspace + padded);
            bandLevelsOf(power, levels + p * std::size_t(mSets.size()));
            continue;
        }
        std::fill(sumRe, sumRe + padded, 0.0);
        std::fill(sumIm, sumIm + padded, 0.0);
        std::fill(power, power + padded, 0.0);
        for (const SpeakerTerms &speaker : mSpeakers) {
            if (speaker.count == 1) {
                // One radiator: its pressure goes straight into the sums, and its power is the product of norms.
                const Term &term = mTerms[speaker.first];
                termPressure(term, points[p], re, im, scratch);
                const double *const fr = term.factorRe.data();
                const double *const fi = term.factorIm.data();
                const double *const fn = term.factorNorm.data();
                for (std::size_t j = 0; j < mCoherentSlots; ++j) {
                    sumRe[j] += fr[j] * re[j] - fi[j] * im[j];
                    sumIm[j] += fr[j] * im[j] + fi[j] * re[j];
                }
                for (std::size_t j = mCoherentSlots; j < slots; ++j)
                    power[j] += fn[j] * (re[j] * re[j] + im[j] * im[j]);
                continue;
            }
            std::fill(speakerRe, speakerRe + padded, 0.0);
            std::fill(speakerIm, speakerIm + padded, 0.0);
            for (std::size_t t = speaker.first; t < speaker.first + speaker.count; ++t) {
                const Term &term = mTerms[t];
                termPressure(term, points[p], re, im, scratch);
                const double *const fr = term.factorRe.data();
                const double *const fi = term.factorIm.data();
                for (std::size_t j = 0; j < padded; ++j) {
                    speakerRe[j] += fr[j] * re[j] - fi[j] * im[j];
                    speakerIm[j] += fr[j] * im[j] + fi[j] * re[j];
                }
            }
            // Up to the coherent threshold the speakers add as pressures, above it as powers.
            for (std::size_t j = 0; j < mCoherentSlots; ++j) {
                sumRe[j] += speakerRe[j];
                sumIm[j] += speakerIm[j];
            }
            for (std::size_t j = mCoherentSlots; j < slots; ++j)
                power[j] += speakerRe[j] * speakerRe[j] + speakerIm[j] * speakerIm[j];
        }
        for (std::size_t j = 0; j < mCoherentSlots; ++j)
            power[j] = sumRe[j] * sumRe[j] + sumIm[j] * sumIm[j];
        bandLevelsOf(power, levels + p * std::size_t(mSets.size()));
    }
}

void DistributionKernel::bandLevelsOf(const double *power, double *levels) const
{
    for (int n = 0; n < mSets.size(); ++n) {
        double weighted = 0.0;
        for (std::size_t e = mBandFirst[std::size_t(n)]; e < mBandFirst[std::size_t(n) + 1]; ++e)
            weighted += mBandWeights[e] * power[mBandSlots[e]];
        levels[n] = Tebik::splLevel(weighted);
    }
}

} // namespace Tebil
