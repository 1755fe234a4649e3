/*
 * Projects listener areas into the targets of a beam-steering driver, either as pieces of the aim
 * line or as sample grids over whole areas. Both routes derive a wanted level from the distance to
 * the acoustic centre and hand sound and silence to the driver in one setTargets() call;
 * projectListenerAreasOfMode() picks the route. On the line route all sound segments must be known
 * before the virtual wall, floor and ceiling are placed around them. targetLevelRanges() reuses
 * the line route's segments to report levels without a driver.
 */
#include "tebil/beamsteering/beamprojection.h"

#include "tebil/beamsteering/beamsteeringrecords.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/audience/planegeometry.h"

#include <QLoggingCategory>
#include <QVector2D>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Tebil {

namespace {

Q_LOGGING_CATEGORY(lcBeamProjection, "tebil.beamsteering.projection")

// Level law of the line projection: 0 dB at 5 m; nearer than 3 m counts as 3 m.
constexpr double ReferenceDistance = 5.0;
constexpr double NearLimit = 3.0;
// The area projection's law: nearer than 2 m counts as 2 m.
constexpr double PlanarNearLimit = 2.0;
// How far the virtual wall and ceiling keep clear of the audience and the array.
constexpr double VirtualMargin = 2.0;

Tebik::Point3d point3d(const QPointF &p, double z)
{
    return {p.x(), p.y(), z};
}

QVector3D vector3d(const Tebik::Point3d &p)
{
    return QVector3D(float(p.x), float(p.y), float(p.z));
}

//! Horizontal distance in single precision, as the plan measures it.
float planDistance(const Tebik::Point3d &p, const QVector3D &from)
{
    return QVector2D(float(p.x), float(p.y)).distanceToPoint(from.toVector2D());
}

std::vector<Mom::SilenceSegment> silenceSegments(const QLineF &aim, ListenerAreaObject *area)
{
    std::vector<Mom::SilenceSegment> segments;
    for (const Dad::AreaSegment &piece : Dad::clipLineToArea(area, aim))
        segments.push_back({point3d(piece.start, piece.startHeight), point3d(piece.end, piece.endHeight), 1.0});
    return segments;
}

std::vector<Mom::SilenceSample> silenceSamples(ListenerAreaObject *area, double resolution)
{
    std::vector<Mom::SilenceSample> samples;
    // A resolution of 0 is how resolutionOf() marks an unusable spacing. The area then keeps its
    // place in the targets, but without samples.
    if (resolution <= 0.0)
        return samples;
    for (const QVector3D &p : area->mappingGrid(resolution))
        samples.push_back({p.x(), p.y(), p.z(), 1.0});
    return samples;
}

// The level falls by slope for each doubling of distance: with slope 3 and adjust 0 a sample at 8
// m gets -9, and those within 2 m get -3. There is no 5 m reference as in the line law, so levels
// of the two routes are offset against each other.
Mom::SoundArea soundArea(ListenerAreaObject *area, double adjust, const QVector3D &centre, double slope,
                         double resolution)
{
    Mom::SoundArea out;
    if (resolution > 0.0) {
        for (const QVector3D &p : area->mappingGrid(resolution)) {
            const float d = p.distanceToPoint(centre);
            out.samples.push_back({p.x(), p.y(), p.z(), adjust - slope * std::log2(std::max(PlanarNearLimit, double(d)))});
        }
    }
    // The area's normal is as long as the area is large; only its direction counts here.
    QVector3D n = area->normal().normalized();
    // Turns the normal to point away from the array, whichever way the area itself faces.
    if (QVector3D::dotProduct(area->position() - centre, n) < 0.0f)
        n = -n;
    // Sharing the unit normal among the samples makes their sum independent of the grid's
    // fineness: with 200 samples each carries 1/200. The check avoids dividing by zero for an
    // unsampled area.
    if (!out.samples.empty())
        n /= float(out.samples.size());
    out.normal = {n.x(), n.y(), n.z()};
    return out;
}

//! Mapping points per metre for a spacing in metres; 0 for a spacing that cannot be sampled.
double resolutionOf(double spacing)
{
    // A spacing of 0.5 m gives 2 points per metre. NaN fails the test too, and an infinite spacing
    // is refused here so that it gets the warning instead of silently becoming 0.
    if (std::isfinite(spacing) && spacing > 0.0)
        return 1.0 / spacing;
    qCWarning(lcBeamProjection) << "Listener areas not sampled at a spacing of" << spacing << "m";
    return 0.0;
}

} // namespace

// The plan distances start from position and the level law from centre, which is mapped to world
// coordinates to be comparable with the areas.
BeamGeometry BeamGeometry::of(LoudspeakerSystemObject &system)
{
    BeamGeometry g;
    g.position = system.position();
    g.aim = system.directionLine(AimLineLength);
    g.centre = system.worldTransform().map(system.acousticCentre());
    g.arrayEndHeight = Dad::arrayEndHeight(&system);
    return g;
}

// Each piece carries the level at its start and the drop towards its end. With slope 3 and adjust
// 0, a piece from 5 m to 20 m starts at 0 dB, spans 3 * 2 = 6 dB and so ends at -6 dB.
std::vector<Mom::SoundSegment> soundSegments(const BeamGeometry &geometry, ListenerAreaObject *area, double adjust,
                                             int distribution)
{
    const double slope = distributionSlope(distribution);
    std::vector<Mom::SoundSegment> segments;
    for (const Dad::AreaSegment &piece : Dad::clipLineToArea(area, geometry.aim)) {
        Mom::SoundSegment s;
        s.p1 = point3d(piece.start, piece.startHeight);
        s.p2 = point3d(piece.end, piece.endHeight);
        // Distances are taken in space, not in plan. Clamping both ends keeps the logarithms
        // finite, and a piece wholly within 3 m gets a span of 0.
        const double m1 = std::max(NearLimit, double(vector3d(s.p1).distanceToPoint(geometry.centre)));
        const double m2 = std::max(NearLimit, double(vector3d(s.p2).distanceToPoint(geometry.centre)));
        s.startLevel = slope * std::log2(ReferenceDistance / m1) + adjust;
        s.levelSpan = slope * std::log2(m2 / m1);
        segments.push_back(s);
    }
    return segments;
}

// Fits the virtual surfaces around the sound segments. With the array's end at 6 m, lower
// listeners and the farthest point 30 m away at a height of 1.5 m, the ceiling lies at 8 m and the
// wall stands 32 m out, reaching from 1.5 m to 8 m.
std::vector<Mom::SilenceSegment> virtualSilenceSegments(const BeamGeometry &geometry,
                                                        const std::vector<Mom::SoundSegment> &sound,
                                                        const Mom::VirtualAreas &virtualAreas)
{
    // Starting no lower than 0 keeps the ceiling at 2 m or higher.
    double top = std::max(geometry.arrayEndHeight, 0.0);
    Tebik::Point3d farthest;
    float farDistance = 0.0f;
    Tebik::Point3d nearest;
    float nearDistance = std::numeric_limits<float>::max();
    for (const Mom::SoundSegment &s : sound) {
        for (const Tebik::Point3d &p : {s.p1, s.p2}) {
            top = std::max(top, p.z);
            const float d = planDistance(p, geometry.position);
            if (d > farDistance) {
                farthest = p;
                farDistance = d;
            }
            if (d < nearDistance) {
                nearest = p;
                nearDistance = d;
            }
        }
    }
    const double ceiling = top + VirtualMargin;
    // Drawn from the system's position because farDistance was measured from there, so the length
    // set next counts from the same point.
    QLineF beyond(geometry.position.toPointF(), geometry.aim.p2());
    beyond.setLength(double(farDistance) + VirtualMargin);
    const QPointF wallFoot = beyond.p2();
    const double x = double(geometry.position.x());
    const double y = double(geometry.position.y());

    std::vector<Mom::SilenceSegment> segments;
    if (virtualAreas.mute_wall)
        segments.push_back({point3d(wallFoot, farthest.z), point3d(wallFoot, ceiling), 1.0});
    // The floor stops at the nearest sound point, so it does not run on beneath the audience.
    if (virtualAreas.mute_floor)
        segments.push_back({{x, y, 0.0}, {nearest.x, nearest.y, 0.0}, 1.0});
    // Ends at the top of the wall, so the two surfaces meet.
    if (virtualAreas.mute_ceiling)
        segments.push_back({{x, y, ceiling}, point3d(wallFoot, ceiling), 1.0});
    return segments;
}

// Returns only the virtual segments, while the driver gets them together with those of the silence
// areas.
std::vector<Mom::SilenceSegment> projectListenerAreas(LoudspeakerSystemObject *system,
                                                      const SoundAreaList &soundAreas,
                                                      const SilenceAreaList &silenceAreas,
                                                      const Mom::VirtualAreas &virtualAreas, int distribution,
                                                      BeamsteeringAlgoMom &driver)
{
    if (!system) {
        // The types are spelled out because setTargets() is also called with area lists, and bare
        // braces would not tell which kind is meant.
        driver.setTargets(std::vector<Mom::SoundSegment>(), std::vector<Mom::SilenceSegment>());
        return {};
    }
    const BeamGeometry geometry = BeamGeometry::of(*system);
    std::vector<Mom::SoundSegment> sound;
    for (const auto &[area, adjust] : soundAreas) {
        const std::vector<Mom::SoundSegment> pieces = soundSegments(geometry, area, adjust, distribution);
        sound.insert(sound.end(), pieces.begin(), pieces.end());
    }
    std::vector<Mom::SilenceSegment> silence;
    for (ListenerAreaObject *area : silenceAreas) {
        const std::vector<Mom::SilenceSegment> pieces = silenceSegments(geometry.aim, area);
        silence.insert(silence.end(), pieces.begin(), pieces.end());
    }
    // Has to run before sound is moved into the driver. The insertion below copies, which leaves
    // virtualSegments whole for the return.
    std::vector<Mom::SilenceSegment> virtualSegments = virtualSilenceSegments(geometry, sound, virtualAreas);
    silence.insert(silence.end(), virtualSegments.begin(), virtualSegments.end());
    driver.setTargets(std::move(sound), std::move(silence));
    return virtualSegments;
}

void projectListenerAreasPlanar(LoudspeakerSystemObject *system, const SoundAreaList &soundAreas,
                                const SilenceAreaList &silenceAreas, int distribution, BeamsteeringAlgoMom &driver,
                                double spacing)
{
    std::vector<Mom::SoundArea> sound;
    std::vector<std::vector<Mom::SilenceSample>> silence;
    // Without a system the driver is still called, with empty lists.
    if (system) {
        const QVector3D centre = system->worldTransform().map(system->acousticCentre());
        const double slope = distributionSlope(distribution);
        // Worked out once before the loops, so a bad spacing logs one warning and not one per
        // area.
        const double resolution = resolutionOf(spacing);
        for (const auto &[area, adjust] : soundAreas)
            sound.push_back(soundArea(area, adjust, centre, slope, resolution));
        for (ListenerAreaObject *area : silenceAreas)
            silence.push_back(silenceSamples(area, resolution));
    }
    driver.setTargets(std::move(sound), std::move(silence));
}

// The result counts the virtual segments: 0 to 3 on the line route, and 0 on the area route, which
// places none. An unknown mode gives nullopt and leaves the driver untouched.
std::optional<int> projectListenerAreasOfMode(int mode, LoudspeakerSystemObject *system,
                                              const SoundAreaList &soundAreas, const SilenceAreaList &silenceAreas,
                                              const Mom::BeamBlob &blob, BeamsteeringAlgoMom &driver)
{
    switch (mode) {
    case 0:
        return int(projectListenerAreas(system, soundAreas, silenceAreas, blob.virtual_areas, blob.spl_distribution,
                                        driver)
                       .size());
    case 1:
        projectListenerAreasPlanar(system, soundAreas, silenceAreas, blob.spl_distribution, driver,
                                   blob.optimizer_params.spacing);
        return 0;
    default:
        return std::nullopt;
    }
}

// Gives one pair per sound area, in the order of soundAreas, shifted so that the loudest level
// becomes 0. Ranges of (-4, 2) and (-7, -1) turn into (-6, 0) and (-9, -3). The shift needs a
// second pass because the loudest level is known only after all areas.
QList<QPair<double, double>> targetLevelRanges(LoudspeakerSystemObject *system, const SoundAreaList &soundAreas,
                                               int distribution)
{
    QList<QPair<double, double>> ranges;
    if (!system)
        return ranges;
    constexpr double lowest = std::numeric_limits<double>::lowest();
    const BeamGeometry geometry = BeamGeometry::of(*system);
    QList<bool> hit;
    double loudest = lowest;
    for (const auto &[area, adjust] : soundAreas) {
        const std::vector<Mom::SoundSegment> segments = soundSegments(geometry, area, adjust, distribution);
        hit << !segments.empty();
        if (segments.empty()) {
            // The placeholder keeps ranges and hit in step with soundAreas, so callers can match
            // them by index.
            ranges << qMakePair(lowest, lowest);
            continue;
        }
        double low = std::numeric_limits<double>::max();
        double high = lowest;
        for (const Mom::SoundSegment &s : segments) {
            // The start level less the span is the level at the piece's end.
            low = std::min(low, s.startLevel - s.levelSpan);
            high = std::max(high, s.startLevel);
        }
        ranges << qMakePair(low, high);
        loudest = std::max(loudest, high);
    }
    // An area the aim misses stays at the bottom, even when no area is hit at all.
    for (int i = 0; i < ranges.size(); ++i) {
        // With no area hit, loudest is still the lowest double, and subtracting it from a
        // placeholder would give 0, the top of the scale.
        if (hit.at(i)) {
            ranges[i].first -= loudest;
            ranges[i].second -= loudest;
        }
    }
    return ranges;
}

} // namespace Tebil
