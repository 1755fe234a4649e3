#pragma once

#include "tebik/dsp/geometry/point3d.h"

#include <array>
#include <vector>

namespace Tebil {

//! dB per doubling of distance of a target level distribution ("spl_distribution").
double distributionSlope(int distribution);

namespace Mom {

using Vector3 = std::array<double, 3>;

//! A piece of a sound area in the aim plane: the target level at p1 and the drop to p2.
struct SoundSegment
{
    Tebik::Point3d p1;
    Tebik::Point3d p2;
    double startLevel = 0.0; //!< dB
    double levelSpan = 0.0; //!< dB
};

struct SilenceSegment
{
    Tebik::Point3d p1;
    Tebik::Point3d p2;
    double weight = 1.0;
};

struct SoundSample
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double level = 0.0; //!< dB
};

//! The samples of one sound area with its plane normal (away from the array, divided by the sample count).
struct SoundArea
{
    std::vector<SoundSample> samples;
    Vector3 normal{};
};

struct SilenceSample
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double weight = 1.0;
};

//! The sound points the rating evaluates, with their target levels about their mean.
struct SampledSoundTargets
{
    std::vector<Tebik::Point3d> points;
    std::vector<double> target_offsets; //!< dB, mean 0
    std::vector<Vector3> flowNormals; //!< one per point when flow is rated, else empty
};

struct SampledSilenceTargets
{
    std::vector<Tebik::Point3d> points;
    std::vector<double> silence_weights;
};

//! Most samples on one segment.
constexpr int MaxSegmentSamples = 500;

/*!
 * Samples along the segments, as many as the larger of the angle they
 * subtend at centre (in steps of spacingAngle mrad) and their length (in
 * steps of spacing m) ask, at least 3 and at most 500 per segment.
 */
SampledSoundTargets sampleSoundSegments(const std::vector<SoundSegment> &segments, const Tebik::Point3d &centre,
                                        double spacing, double spacingAngle, bool withNormals);
SampledSoundTargets sampleSoundAreas(const std::vector<SoundArea> &areas, bool withNormals);
//! Two samples per metre, at least 3 and at most 500 per segment.
SampledSilenceTargets sampleSilenceSegments(const std::vector<SilenceSegment> &segments);
SampledSilenceTargets sampleSilenceAreas(const std::vector<std::vector<SilenceSample>> &areas);

} // namespace Mom
} // namespace Tebil
