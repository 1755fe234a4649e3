/*
 * Turns listener areas and a loudspeaker system into points, angles and scores in the vertical
 * plane of the aim. areaProfileOnDirectionLine() cuts each area, and audienceLine() reduces the
 * cuts to one line from which the heuristic splay, the relative tilt candidates and the angle
 * guess are derived. geometricScore() then measures a candidate splay against the guess. Aiming
 * yields absolute angles; subtracting a running sum turns them into joint angles. The functions
 * read the system's present state and return new values without writing to it.
 */
#include "zuv/dad/autosplay/splaygeometry.h"

#include "zuv/dad/autosplay/autosplayalgorithm.h"

#include "tebil/beamsteering/beamprojection.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/loudspeakers/componentplacements.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/speakersystemdata.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace Zuv {
namespace Dad {

namespace {

constexpr double splayRadToDeg = 57.29577951308232;

//! The horizontal the aiming angles are measured from.
const QLineF &splayHorizon()
{
    // Only the direction matters to angleTo(); the length just has to be nonzero.
    static const QLineF horizon(0.0, 0.0, Tebil::AimLineLength, 0.0);
    return horizon;
}

//! A plan point on the system's aim as (horizontal distance, height relative to the system).
QPointF splayPlanePoint(const QPointF &plan, double height, const QVector3D &systemPosition)
{
    // The distance is never negative. A system at (0, 0, 6) and a plan point (6, 8) at height 1
    // give (10, -5).
    const float d = float(std::hypot(plan.x() - double(systemPosition.x()), plan.y() - double(systemPosition.y())));
    return QPointF(double(d), height - double(systemPosition.z()));
}

// From (0, 0) to the lower point (10, -10) the angle is 45; to the higher point (10, 10) QLineF
// reports 315, which folds to -45.
double splayAimAngle(const QPointF &from, const QPointF &to)
{
    return foldSplayAngle(splayHorizon().angleTo(QLineF(from, to)));
}

// A row applies when both the stacking direction and the component id match. guessAngles() reads c
// by position, so the order of the seven numbers is fixed.
struct SplayGuessRow
{
    bool upwards;
    const char *id;
    std::array<double, 7> c;
};

const SplayGuessRow splayGuessRows[] = {
    {true, "qo.velka.spa_gnd", {4.32315082, 6.95118618, -0.21445653, -4.18358333, 4.43986277, 0.72441445, 0.43919302}},
    {true, "qo.velka.ground", {4.11122563, 2.41019836, -0.3124469, -2.57527155, 3.18732985, 0.66676948, 0.84816107}},
    {false, "qo.velka.sat", {8.94094724, 0.89902052, -0.09258778, -3.59989648, 16.32728948, -0.15893838, 0.57244556}},
    {false, "qo.velka.col", {7.3785533, 0.9798347, -0.13506586, -3.35070203, 12.64203675, -0.26066361, 0.53784365}},
};

} // namespace

// Takes off one turn at most: 350 becomes -10, 180 stays 180, and a negative input passes
// unchanged.
double foldSplayAngle(double angle)
{
    return angle > 180.0 ? angle - 360.0 : angle;
}

bool stacksUpwards(Tebil::LoudspeakerSystemObject *system)
{
    return system->systemData().isStackedChain() != 0;
}

// The index must be valid, since the component is dereferenced directly.
bool isAcousticComponent(Tebil::LoudspeakerSystemObject *system, int index)
{
    return system->component(index)->category() == 0;
}

// Maps the component's reference point through its placement and keeps x and z, dropping the
// coordinate across the plane.
QPointF elementPlanePosition(Tebil::LoudspeakerSystemObject *system, int index)
{
    const QList<Tebik::Placement> placements = system->componentPlacements();
    if (index < 0 || index >= placements.size())
        return QPointF();
    const Tebil::SpeakerComponentDescription description = system->component(index)->componentDescription();
    const auto &r = description.referencePoint();
    const Tebik::Point3d p = placements.at(index).map(Tebik::Point3d{r[0], r[1], r[2]});
    return QPointF(double(float(p.x)), double(float(p.z)));
}

QLineF areaProfileOnDirectionLine(Tebil::ListenerAreaObject *area, Tebil::LoudspeakerSystemObject *system)
{
    const QLineF aim = system->directionLine(Tebil::AimLineLength);
    const QVector3D position = system->position();
    const QPolygonF outline = area->outline();
    std::optional<QPointF> first;
    // Only edges between successive points are tested, so a closing edge counts only if the
    // outline repeats its first point.
    for (int i = 0; i + 1 < outline.size(); ++i) {
        QPointF crossing;
        if (aim.intersects(QLineF(outline.at(i), outline.at(i + 1)), &crossing) != QLineF::BoundedIntersection)
            continue;
        const QPointF p = splayPlanePoint(crossing, area->heightAt(crossing), position);
        if (!first)
            first = p;
        else
            return QLineF(*first, p);
    }
    // Reached with fewer than two crossings, for example when the aim starts inside the area; the
    // stretch then begins at the area's height under the start of the aim.
    const QPointF below(QLineF(QPointF(position.x(), position.y()), aim.p1()).length(),
                        area->heightAt(aim.p1()) - double(position.z()));
    return QLineF(below, first.value_or(QPointF()));
}

QLineF audienceLine(Tebil::LoudspeakerSystemObject *system, const QList<Tebil::ListenerAreaObject *> &areas)
{
    QList<QPointF> points;
    for (Tebil::ListenerAreaObject *area : areas) {
        const QLineF profile = areaProfileOnDirectionLine(area, system);
        points << profile.p1() << profile.p2();
    }
    if (points.isEmpty())
        return QLineF();
    // The viewpoint comes from a straightened copy, with each joint snapped from 0, so the present
    // splay does not shift it.
    Tebil::Dad::SpeakerSystemData data = system->systemData();
    std::vector<double> straight;
    for (int i = 0; i < data.componentCount(); ++i)
        straight.push_back(data.snapAngle(0.0, i));
    data.setComponentValues(straight);
    const Tebik::Point3d centre = Tebil::Dad::acousticReferencePoint(data);
    const QPointF origin(centre.x, centre.z);
    // Ascending order runs from the highest seen point to the lowest. Without the fold a point 10
    // degrees above the horizontal would read 350 and sort after one 10 degrees below it. Ties
    // keep the order of the areas.
    std::stable_sort(points.begin(), points.end(), [&origin](const QPointF &a, const QPointF &b) {
        return foldSplayAngle(QLineF(origin, a).angle()) < foldSplayAngle(QLineF(origin, b).angle());
    });
    return QLineF(points.first(), points.last());
}

int acousticComponentCount(Tebil::LoudspeakerSystemObject *system)
{
    int n = 0;
    for (int i = 0; i < system->componentCount(); ++i) {
        if (isAcousticComponent(system, i))
            ++n;
    }
    return n;
}

// Each joint gets its target minus sum, the absolute angle reached so far. Adding up the allowed
// angles rather than the wanted ones stops rounding from building up: with whole-degree joints,
// targets of 3.4 and 4.8 give 3, then 1.8 rounded to 2, which ends at 5.
Tebil::RiggingSummary simpleHeuristicAutoSplay(Tebil::LoudspeakerSystemObject *system,
                                               const QList<Tebil::ListenerAreaObject *> &areas, bool referenceMode)
{
    Tebil::RiggingSummary result = system->config();
    result.manualPinpoint = false;
    const int n = acousticComponentCount(system);
    if (n == 0)
        return result;
    const bool upwards = stacksUpwards(system);
    const QLineF audience = audienceLine(system, areas);
    QList<QPointF> middles;
    // Each cabinet aims at the middle of an equal share of the line: for n = 4 at 1/8, 3/8, 5/8
    // and 7/8. An upward stack begins with the cabinet that aims nearest, so its targets are
    // reversed.
    for (int k = 0; k < n; ++k)
        middles << audience.pointAt((2.0 * k + 1.0) / (2.0 * n));
    if (upwards)
        std::reverse(middles.begin(), middles.end());

    // Outside reference mode, component 0 of an upward stack keeps its present angle.
    const bool skip = upwards && !referenceMode;
    const int count = std::min(system->componentCount(), int(result.components.size()));
    double sum = 0.0;
    // Counts the targets used up. The loop ends with the last one, so components after the last
    // cabinet keep their configured angles.
    int j = 0;
    for (int i = 0; i < count && j < n; ++i) {
        // Positions come from the system as it stands, not from the angles chosen so far in this
        // loop.
        double a = splayAimAngle(elementPlanePosition(system, i), middles.at(j));
        if (upwards)
            a = -a;
        const bool cabinet = isAcousticComponent(system, i);
        if (j == 0) {
            if (!cabinet) {
                // The base is left alone but still tilts what stands on it, so its angle enters
                // the sum.
                if (skip && i == 0)
                    sum += system->component(0)->mountAngle();
                continue;
            }
            // The first cabinet also sets the joints above it, back up to the tilt.
            for (int k = i; k >= (skip ? 1 : 0); --k) {
                // The cabinet's own joint takes what it can and the rest moves to the joint before
                // it: of a target of 7, a joint limited to 5 leaves 2.
                const double angle = system->nearestAllowedAngle(a - sum, k);
                result.components[k].mountAngle = angle;
                sum += angle;
            }
            ++j;
            continue;
        }
        // A component between two cabinets is also turned towards the next target, but only a
        // cabinet uses the target up.
        const double angle = system->nearestAllowedAngle(a - sum, i);
        result.components[i].mountAngle = angle;
        sum += angle;
        if (cabinet)
            ++j;
    }
    return result;
}

QList<double> thetaOptions(Tebil::LoudspeakerSystemObject *system, const QList<Tebil::ListenerAreaObject *> &areas,
                           const AutoSplayParams &params)
{
    switch (params.thetaSelection) {
    case 1:
        return thetaOptionsRelativeToAudience(system, areas, params);
    case 2:
        return {};
    default:
        break;
    }
    // thetaMin is listed even when it lies above thetaMax, so this list is never empty.
    QList<double> thetas{params.thetaMin};
    // A step that does not advance would never reach the bound.
    if (!(params.thetaStep > 0.0))
        return thetas;
    for (double v = params.thetaMin + params.thetaStep; v <= params.thetaMax; v += params.thetaStep)
        thetas << v;
    return thetas;
}

QList<double> thetaOptionsRelativeToAudience(Tebil::LoudspeakerSystemObject *system,
                                             const QList<Tebil::ListenerAreaObject *> &areas,
                                             const AutoSplayParams &params)
{
    // An upward stack gets a single candidate, so its tilt is not searched.
    if (stacksUpwards(system))
        return {0.0};
    double sum = 0.0;
    QPointF cabinet;
    for (int i = 0; i < system->componentCount(); ++i) {
        sum += system->nearestAllowedAngle(0.0, i);
        if (isAcousticComponent(system, i)) {
            cabinet = elementPlanePosition(system, i);
            break;
        }
    }
    // The extra tilt that turns the first cabinet to the highest seen audience point, once the
    // snapped zero angles up to that cabinet are taken off.
    const double a = foldSplayAngle(splayAimAngle(cabinet, audienceLine(system, areas).p1()) - sum);
    if (!(params.thetaStep > 0.0))
        return {params.thetaMin};
    QList<double> thetas;
    // The centre is rounded to whole steps. For a = 3.27 and a step of 0.2, e is 16 and the centre
    // 3.2, so limits of -4 and 2 give a range from -0.8 to 5.2.
    const double e = std::round(a / params.thetaStep);
    const double bound = e * params.thetaStep + params.thetaMax;
    double v = e * params.thetaStep + params.thetaMin;
    thetas << v;
    for (v += params.thetaStep; v <= bound; v += params.thetaStep)
        thetas << v;
    return thetas;
}

std::array<double, 7> angleGuessCoefficients(Tebil::LoudspeakerSystemObject *system)
{
    // These values leave both ends of the audience range unshifted and make the widening 0, so a
    // system without a fitted row gets a purely geometric guess.
    const std::array<double, 7> plain{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0};
    const bool upwards = stacksUpwards(system);
    // An upward stack is identified by component 0, any other system by component 1.
    const int selecting = upwards ? 0 : 1;
    if (selecting >= system->componentCount())
        return plain;
    const QString id = system->component(selecting)->componentInfo().id;
    for (const SplayGuessRow &row : splayGuessRows) {
        if (row.upwards == upwards && id == QLatin1String(row.id))
            return row.c;
    }
    return plain;
}

// Spreads aiming distances evenly over the shifted audience range and takes each angle from height
// over distance, plus a fitted widening.
std::vector<double> guessAngles(Tebil::LoudspeakerSystemObject *system,
                                const QList<Tebil::ListenerAreaObject *> &areas)
{
    const std::array<double, 7> c = angleGuessCoefficients(system);
    const QLineF audience = audienceLine(system, areas);
    const double near = std::min(audience.x1(), audience.x2());
    const double far = std::max(audience.x1(), audience.x2());
    const double y1 = audience.y1();
    const int n = acousticComponentCount(system);
    std::vector<double> guess;
    // Leaving here also keeps n = 0 out of the divisions below.
    if (n == 0)
        return guess;
    // Relies on the cabinets being the last n components, as geometricScore() does.
    const int firstCabinet = system->componentCount() - n;
    const double z0 = elementPlanePosition(system, firstCabinet).y();
    const Tebil::SpeakerComponentInfo info = system->component(firstCabinet)->componentInfo();
    const double p = info.pivotPosition(info, system->frameInfo())[2];
    // With the plain coefficients start equals near and end equals far: near 10, far 30 and n = 4
    // give a step of 5. An upward stack then aims at 15, 20, 25, 30 and any other system at 30,
    // 25, 20, 15.
    const double start = (far - near) * c[2] + c[1] + near;
    const double end = (far - near) * c[5] + far;
    const double step = (end - start) / n;
    const bool upwards = stacksUpwards(system);
    qDebug() << "Guessing angles: start=" << start << ", end=" << end << ", a=" << c[0] << ", aud0 =" << near;
    for (int i = 0; i < n; ++i) {
        // Height over the highest seen audience point, with the pivot offset added once per
        // cabinet. A dz of 5 at a dx of 20 is about 14.04 degrees.
        const double dz = i * p + z0 - y1;
        double dx = 0.0;
        double angle = 0.0;
        if (upwards) {
            dx = start + (i + 1) * step;
            angle = -std::atan2(dz, dx);
        } else {
            dx = end - i * step;
            angle = std::atan2(dz, dx);
        }
        // The first term changes with the cabinet's index; the rest is the same for all cabinets
        // and depends on their number.
        const double widening = i * c[0] / n + c[3] + c[4] * std::exp(-c[6] * n);
        qDebug() << "dz=" << dz << ", dx_eff=" << dx << ", angle=" << angle * splayRadToDeg
                 << ", widening=" << widening;
        guess.push_back(angle * splayRadToDeg + widening);
    }
    return guess;
}

double geometricScore(const std::vector<double> &componentValues, const std::vector<double> &guess,
                      int componentCount, int cabinetCount)
{
    // The leading components have no guess of their own, but their angles still enter the running
    // sum. Values 1, 2, 3 with two cabinets and a guess of 3, 5 give sums of 1, 3, 6 and a score
    // of 0 + 1 = 1.
    const int k = componentCount - cabinetCount;
    double running = 0.0;
    double score = 0.0;
    const int n = std::min(componentCount, int(componentValues.size()));
    for (int i = 0; i < n; ++i) {
        running += componentValues[std::size_t(i)];
        // A cabinet beyond the end of the guess adds nothing to the score.
        if (i < k || i - k >= int(guess.size()))
            continue;
        const double d = running - guess[std::size_t(i - k)];
        score += d * d;
    }
    return score;
}

} // namespace Dad
} // namespace Zuv
