/*
 * Turns target lines and areas into the flat point lists that the rating evaluates. Segments are
 * sampled evenly from end to end, while areas arrive already sampled and are only joined together.
 * Each point gets a level or a weight at the same index of a parallel vector. Sound levels are
 * finally shifted to mean zero over the whole list, whereas silence weights pass through
 * unchanged.
 */
#include "tebil/beamsteering/beamtargets.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Tebil {

double distributionSlope(int distribution)
{
    switch (distribution) {
    case 1:
        return 0.0;
    case 2:
        return 1.0;
    case 3:
        return 2.0;
    case 4:
        return 4.0;
    case 5:
        return 5.0;
    case 6:
        return 6.0;
    // Any other value, 0 and 7 included, gets 3 dB.
    default:
        return 3.0;
    }
}

namespace Mom {

namespace {

double dot(const Tebik::Point3d &a, const Tebik::Point3d &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double norm(const Tebik::Point3d &a)
{
    return std::sqrt(dot(a, a));
}

Tebik::Point3d lerp(const Tebik::Point3d &a, const Tebik::Point3d &b, double t)
{
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

//! Sample count of a segment: nearest integer (halves away from zero), at most 500, at least 3.
int clampSamples(double wanted)
{
    // A NaN or infinite wish (degenerate geometry) falls to the cap rather than into the integer cast.
    const double n = std::isfinite(wanted) ? std::round(wanted) : double(MaxSegmentSamples);
    // The lower bound also keeps n - 1 above zero, which the samplers divide by. A wish of 0.4
    // rounds to 0 and still gives 3 samples.
    return int(std::clamp(n, 3.0, double(MaxSegmentSamples)));
}

//! The angle subtended at c by a and b, in single precision; 0 for a zero-length arm.
float subtendedAngle(const Tebik::Point3d &a, const Tebik::Point3d &b, const Tebik::Point3d &c)
{
    const Tebik::Point3d u = a - c;
    const Tebik::Point3d v = b - c;
    const double lengths = norm(u) * norm(v);
    // Without this, an end point lying on the centre would divide zero by zero.
    if (lengths == 0.0)
        return 0.0f;
    // Rounding can push the quotient slightly past 1, where acos returns NaN.
    const float cosine = std::clamp(float(dot(u, v) / lengths), -1.0f, 1.0f);
    return std::acos(cosine);
}

//! The in-plane normal of a segment seen from centre, scaled by 1 / samples.
Vector3 segmentNormal(const SoundSegment &s, const Tebik::Point3d &centre, int samples)
{
    const Tebik::Point3d a = s.p1 - centre;
    const Tebik::Point3d d = s.p2 - s.p1;
    // The cross product a x d is perpendicular to the plane that holds the centre and the segment.
    const float nx = float(a.y) * float(d.z) - float(a.z) * float(d.y);
    const float ny = float(a.z) * float(d.x) - float(a.x) * float(d.z);
    const float nz = float(a.x) * float(d.y) - float(a.y) * float(d.x);
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    Tebik::Point3d n{nx, ny, nz};
    if (std::abs(length - 1.0f) > 1e-5f) {
        // A centre in line with the segment spans no plane, so the normal becomes zero instead of
        // a division by almost nothing.
        if (length <= 1e-5f)
            n = {};
        else
            n = {nx / length, ny / length, nz / length};
    }
    // d x n lies in the plane, at right angles to the segment and pointing away from the centre.
    // Its length is the segment length over the samples: 6 m with 12 samples gives 0.5.
    return {(d.y * n.z - d.z * n.y) / samples, (d.z * n.x - d.x * n.z) / samples,
            (d.x * n.y - d.y * n.x) / samples};
}

void centreOffsets(std::vector<double> &offsets)
{
    if (offsets.empty())
        return;
    // Levels of 90, 87 and 84 become 3, 0 and -3, so differences survive and the absolute level
    // does not.
    const double mean = std::accumulate(offsets.begin(), offsets.end(), 0.0) / double(offsets.size());
    for (double &o : offsets)
        o -= mean;
}

} // namespace

SampledSoundTargets sampleSoundSegments(const std::vector<SoundSegment> &segments, const Tebik::Point3d &centre,
                                        double spacing, double spacingAngle, bool withNormals)
{
    SampledSoundTargets out;
    for (const SoundSegment &s : segments) {
        const float angle = subtendedAngle(s.p1, s.p2, centre);
        // Example: 0.5 rad at 10 mrad asks for 50 samples, 6 m at 0.1 m asks for 60, and the
        // segment gets 60.
        const double nAngle = std::round(double(angle) * 1000.0 / spacingAngle);
        const double nLength = std::round(norm(s.p2 - s.p1) / spacing);
        const int n = clampSamples(std::max(nAngle, nLength));
        const Vector3 normal = withNormals ? segmentNormal(s, centre, n) : Vector3{};
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / double(n - 1);
            out.points.push_back(lerp(s.p1, s.p2, t));
            // levelSpan is a drop: a start of 90 with a span of 6 reaches 84 at p2.
            out.target_offsets.push_back(s.startLevel - t * s.levelSpan);
            if (withNormals)
                out.flowNormals.push_back(normal);
        }
    }
    // Centred once over all segments, so level differences between them are kept; a segment with
    // more samples pulls the mean more.
    centreOffsets(out.target_offsets);
    return out;
}

SampledSoundTargets sampleSoundAreas(const std::vector<SoundArea> &areas, bool withNormals)
{
    SampledSoundTargets out;
    for (const SoundArea &area : areas) {
        for (const SoundSample &s : area.samples) {
            out.points.push_back({s.x, s.y, s.z});
            out.target_offsets.push_back(s.level);
            if (withNormals)
                out.flowNormals.push_back(area.normal);
        }
    }
    centreOffsets(out.target_offsets);
    return out;
}

SampledSilenceTargets sampleSilenceSegments(const std::vector<SilenceSegment> &segments)
{
    SampledSilenceTargets out;
    for (const SilenceSegment &s : segments) {
        // A 10 m segment gets 20 points; a 1 m segment would get 2 and is raised to 3.
        const int n = clampSamples(2.0 * norm(s.p2 - s.p1));
        for (int i = 0; i < n; ++i) {
            out.points.push_back(lerp(s.p1, s.p2, double(i) / double(n - 1)));
            out.silence_weights.push_back(s.weight);
        }
    }
    return out;
}

SampledSilenceTargets sampleSilenceAreas(const std::vector<std::vector<SilenceSample>> &areas)
{
    SampledSilenceTargets out;
    for (const std::vector<SilenceSample> &area : areas) {
        for (const SilenceSample &s : area) {
            out.points.push_back({s.x, s.y, s.z});
            out.silence_weights.push_back(s.weight);
        }
    }
    return out;
}

} // namespace Mom
} // namespace Tebil
