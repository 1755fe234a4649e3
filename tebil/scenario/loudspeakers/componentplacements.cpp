/*
 * Computes where the components of a loudspeaker system stand and how they are turned, and derives
 * the centre of gravity, the balanced top angle and the acoustic reference point from that.
 * elementPlacements chooses by system category between a chain, a single speaker and a setup; an
 * open setup places its fixed elements first and then continues with the chain at the last one.
 * Chains go through walkChain, which carries a running angle and joint position from part to part.
 * Mount angles come in degrees and are turned into radians before use.
 */
#include "tebil/scenario/loudspeakers/componentplacements.h"

#include "tebil/scenario/loudspeakers/speakersystemdata.h"
#include "tebil/speakerdefs/archive/dsdid.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <QDebug>
#include <QLineF>

#include <cmath>
#include <stdexcept>

namespace Tebil::Dad {

namespace {

constexpr double degToRad = 0.017453292519943295;
constexpr double pi = 3.14159265358979323846;

Tebik::Point3d point(const SpeakerComponentInfo::Vec3 &v)
{
    return {v[0], v[1], v[2]};
}

/*!
 * Walks the chain top down and hands every placement to visit(index,
 * placement): the one walk behind the placement list and the balance
 * search, which must not allocate per option.
 */
template<typename Visit>
void walkChain(const ArrayChain &chain, double a, Tebik::Point3d &o, Visit &&visit)
{
    // The joint position o is the caller's variable and moves along with the walk, while the angle
    // is a private copy. Afterwards o is the joint of the last component, not a point beyond it.
    const size_t n = chain.entries.size();
    for (size_t i = 0; i < n; ++i) {
        const SpeakerComponentInfo &info = chain.entries[i].info;
        const SpeakerComponentInfo::Vec3 &gp = info.ground_position;
        // Mount angles are relative to the part before, so they add up: start angle 0 with mount
        // angles 2 and 3 degrees gives -2 and then -5 degrees.
        a -= chain.entries[i].angle * degToRad;
        const double sinA = std::sin(a);
        const double cosA = std::cos(a);
        Tebik::Point3d p = o;
        double roll = info.rotate[2] * degToRad;
        if (chain.stacked) {
            // A standing chain rests on its ground position, turned with the component.
            p.x = o.x - (gp[2] * sinA + gp[0] * cosA);
            p.y = o.y - gp[1];
            p.z = o.z - (gp[2] * cosA - gp[0] * sinA);
            if (info.is_turned_on_ground)
                roll += pi;
        }
        // A standing chain tilts the opposite way for the same running angle: -5 degrees becomes
        // +5. Code that starts a stacked chain at a given tilt must therefore pass the negated
        // tilt.
        const double angle1 = info.rotate[1] * degToRad + (chain.stacked ? -a : a);
        visit(i, Tebik::Placement(angle1, info.rotate[0] * degToRad, roll,
                                  {info.move[0] + p.x, info.move[1] + p.y, info.move[2] + p.z}, false));
        // The pivot depends on the following component as well, so the last one has none and the
        // joint stays where it is.
        if (i + 1 == n)
            break;
        const SpeakerComponentInfo::Vec3 pivot = info.pivotPosition(chain.entries[i + 1].info, chain.frameHeader);
        // The pivot offset is turned by the negated angle when hanging and by the angle itself
        // when standing. This sign has to stay opposite to the one in angle1, or the joints drift
        // away from the tilted parts.
        const double b = chain.stacked ? a : -a;
        const double sinB = std::sin(b);
        const double cosB = std::cos(b);
        o.x += pivot[0] * cosB + pivot[2] * sinB;
        o.y += pivot[1];
        o.z += pivot[2] * cosB - pivot[0] * sinB;
    }
}

//! Sums weight times the mapped centre of gravity, in single precision as the rigging views do.
struct GravityAccumulator
{
    // Both sums are kept during the one pass, because it is known only at the end whether any part
    // had a weight.
    QVector3D weighted;
    QVector3D plain;
    float weight = 0.0f;
    int count = 0;

    void add(const SpeakerComponentInfo &info, const Tebik::Placement &placement)
    {
        const Tebik::Point3d g = placement.map(point(info.gravity_centre));
        const float w = static_cast<float>(info.weight);
        const QVector3D centre(static_cast<float>(g.x), static_cast<float>(g.y), static_cast<float>(g.z));
        weighted += centre * w;
        plain += centre;
        weight += w;
        ++count;
    }
    bool hasWeight() const { return weight != 0.0f; }
    //! Parts without weight (definitions that leave it out) have no weighted
    //! centre; their plain mean keeps NaN out of every later angle.
    QVector3D centre() const
    {
        // Once the total is not zero, parts of weight 0 no longer count: weights 30 and 10 at x =
        // 0 and x = 4 give 1, where the plain mean would be 2.
        if (hasWeight())
            return weighted / weight;
        return count > 0 ? plain / static_cast<float>(count) : QVector3D(0.0f, 0.0f, 0.0f);
    }
};

QString systemName(const SpeakerSystemData &systemData)
{
    const QString &name = systemData.description().name();
    return name.isEmpty() ? QStringLiteral("-- unknown --") : name;
}

//! The ids as QDebug prints a list, the same under every Qt version.
QString listText(const QStringList &ids)
{
    QString text;
    {
        // The stream's scope ends before the text is returned. QDebug puts quotes around strings,
        // so two ids read QList("a", "b") and an empty list reads QList().
        QDebug debug(&text);
        debug.nospace() << "QList(";
        for (int i = 0; i < ids.size(); ++i) {
            if (i > 0)
                debug << ", ";
            debug << ids.at(i);
        }
        debug << ')';
    }
    return text;
}

Tebik::Placement singlePlacement(const SpeakerSystemData &systemData)
{
    const SpeakerComponentInfo info = systemData.componentInfo(0);
    const double s = systemData.componentAngle(0) * degToRad;
    // When the flip state matches the component's own ground orientation, no extra roll is needed.
    // Otherwise it is rolled by half a turn, which reverses the sense of the tilt, so the angle
    // changes sign too.
    const bool same = systemData.isFlipped() == info.is_turned_on_ground;
    const SpeakerComponentInfo::Vec3 &gp = info.ground_position;
    return Tebik::Placement(info.rotate[1] * degToRad + (same ? -s : s), info.rotate[0] * degToRad,
                            info.rotate[2] * degToRad + (same ? 0.0 : pi), {-gp[0], -gp[1], -gp[2]}, false);
}

} // namespace

// Places the chain at its set angles, then finds the correction that brings the centre of gravity
// in line with the pin point along z. The pin points belong to the frame header but are mapped
// with the first entry's placement, so the chain has to begin with the frame.
double ArrayChain::balancedTopAngle(int pinPointIndex) const
{
    if (entries.empty())
        throw std::out_of_range("balancedTopAngle: the chain is empty");
    if (pinPointIndex < 0 || pinPointIndex >= frameHeader.pinPoints().size())
        throw std::out_of_range("balancedTopAngle: the frame has no such pin point");
    GravityAccumulator gravity;
    Tebik::Placement top;
    Tebik::Point3d origin;
    walkChain(*this, 0.0, origin, [&](size_t i, const Tebik::Placement &placement) {
        if (i == 0)
            top = placement;
        gravity.add(entries[i].info, placement);
    });
    // Without weight nothing pulls the array off its set angle.
    if (!gravity.hasWeight())
        return entries.front().angle;
    const QVector3D g = gravity.centre();
    const Tebik::Point3d q = top.map(point(frameHeader.pinPoints().at(pinPointIndex)));
    // QLineF yields 0 to 360 degrees, and 0 when the pin point has the same x as the centre and a
    // larger z. A pin point offset by 1 in both x and z gives 315, which is folded to -45, so a
    // set angle of 2 becomes -43. Without the folding the result would be a nearly full turn the
    // other way.
    const double theta = QLineF(g.z(), g.x(), q.z, q.x).angle();
    return entries.front().angle + (theta > 180.0 ? theta - 360.0 : theta);
}

QList<Tebik::Placement> elementPlacements(const SpeakerSystemData &systemData)
{
    switch (systemData.description().systemCategory()) {
    case LineArray:
    case LineArrayWithDsp: {
        Tebik::Point3d origin;
        return chainPlacements(arrayChain(systemData, true), 0.0, origin);
    }
    case SingleSpeaker:
        // componentInfo(0) and componentAngle(0) are read next, so a system without components has
        // to leave here.
        if (systemData.componentCount() == 0)
            return {};
        return {singlePlacement(systemData)};
    default:
        return setupPlacements(systemData);
    }
}

ArrayChain arrayChain(const SpeakerSystemData &systemData, bool includeFrame)
{
    ArrayChain chain;
    chain.frameHeader = systemData.frameHeader();
    chain.stacked = systemData.isStackedChain() == 1;
    const int b = systemData.setupElementCount();
    // The frame is the last setup element. With two setup elements and five components the chain
    // covers 1 to 4 with the frame and 2 to 4 without it; with no setup elements both start at 0.
    const int first = std::max(0, includeFrame ? b - 1 : b);
    const int n = systemData.componentCount();
    // Guards the conversion: a negative difference would turn into a huge unsigned size.
    if (first < n)
        chain.entries.reserve(static_cast<size_t>(n - first));
    for (int i = first; i < n; ++i)
        chain.entries.push_back({systemData.componentInfo(i), systemData.componentAngle(i)});
    return chain;
}

// origin is input and output: it supplies the first joint and is left at the last component's
// joint.
QList<Tebik::Placement> chainPlacements(const ArrayChain &chain, double startAngle, Tebik::Point3d &origin)
{
    QList<Tebik::Placement> placements;
    placements.reserve(static_cast<int>(chain.entries.size()));
    walkChain(chain, startAngle, origin,
              [&](size_t, const Tebik::Placement &placement) { placements.append(placement); });
    return placements;
}

QVector3D centreOfGravity(const ArrayChain &chain, const QList<Tebik::Placement> &placements, int start)
{
    // Only components that have a placement count: five entries, three placements and start 1 use
    // components 1 and 2. A start outside that range gives the zero vector, which a caller cannot
    // tell from a real centre at the origin.
    const int n = std::min(static_cast<int>(chain.entries.size()), static_cast<int>(placements.size()));
    if (start < 0 || static_cast<int>(chain.entries.size()) < start + 1 || n < start + 1)
        return QVector3D(0.0f, 0.0f, 0.0f);
    GravityAccumulator gravity;
    for (int i = start; i < n; ++i)
        gravity.add(chain.entries[static_cast<size_t>(i)].info, placements.at(i));
    return gravity.centre();
}

QList<Tebik::Placement> setupPlacements(const SpeakerSystemData &systemData)
{
    const SpeakerLibrary *library = systemData.library();
    if (!library) {
        qCritical() << "ClusterSetup for" << systemName(systemData) << "couldn't be identified";
        return {};
    }
    const SpeakerSystemDescription::Setup setup = systemData.currentSetup();
    const ParameterValues &values = *systemData.parameterValues();
    // The first component's angle tilts the whole setup. It is negated here because
    // setupElementPlacements expects that sign.
    const double o = systemData.componentCount() > 0 ? -systemData.componentAngle(0) * degToRad : 0.0;

    std::vector<EvaluatedElement> elements;
    elements.reserve(static_cast<size_t>(setup.elements.size()));
    for (const SpeakerSystemDescription::Element &element : setup.elements) {
        // One element that cannot be evaluated or found discards the whole result. A partial list
        // would shift later placements against their component indices.
        const auto evaluated = element.evaluate(values);
        if (!evaluated) {
            QStringList given = values.keys();
            given.sort();
            qCritical() << "Underdetermined element in" << setup.name << ", parameters given="
                        << qUtf8Printable(listText(given)) << ", required =" << element.parameterNames();
            return {};
        }
        SpeakerComponentInfo info = library->componentInfo(element.componentId);
        if (info.id.isEmpty()) {
            qCritical() << "Unknown geometry in" << setup.name << ": component_id=" << DsdId::Dsd(element.componentId);
            return {};
        }
        elements.push_back({evaluated->first, evaluated->second, std::move(info)});
    }

    QList<Tebik::Placement> placements = setupElementPlacements(elements, o, systemData.isFlipped());
    if (setup.isOpen && !elements.empty()) {
        const EvaluatedElement &last = elements.back();
        // The chain continues with the tilt of the last fixed element, so the pivot is first taken
        // in the setup's untilted coordinates and then turned by -f to get the joint.
        const double f = placements.last().angle1;
        // The last setup element already has a placement, so the chain is taken without it;
        // including it would place it twice.
        const ArrayChain chain = arrayChain(systemData, false);
        if (!chain.entries.empty()) {
            const SpeakerComponentInfo::Vec3 p = last.info.pivotPosition(chain.entries.front().info, chain.frameHeader);
            const double x = last.position[0] + p[0];
            const double z = last.position[2] + p[2];
            Tebik::Point3d origin{std::cos(-f) * x + std::sin(-f) * z, last.position[1] + p[1],
                                  std::cos(-f) * z - std::sin(-f) * x};
            // walkChain negates the running angle of a standing chain, so -f goes in to get the
            // tilt f out. For f = 0.1 a stacked chain starts at -0.1 and a hanging one at 0.1, and
            // both tilt by 0.1 before their own mount angles.
            placements += chainPlacements(chain, chain.stacked ? -f : f, origin);
        }
    }
    return placements;
}

QList<Tebik::Placement> setupElementPlacements(const std::vector<EvaluatedElement> &elements, double o,
                                               bool isFlipped)
{
    const double c = std::cos(-o);
    const double s = std::sin(-o);
    QList<Tebik::Placement> placements;
    placements.reserve(static_cast<int>(elements.size()));
    for (const EvaluatedElement &element : elements) {
        const SpeakerComponentInfo &info = element.info;
        const SpeakerComponentInfo::Vec3 &gp = info.ground_position;
        // Same rule as for a single speaker: with a mount angle of 5 degrees o is -5, giving a
        // tilt of -5 without extra roll, or +5 together with half a turn.
        const bool same = isFlipped == info.is_turned_on_ground;
        // The ground position is subtracted before turning, so the component's ground point rather
        // than its origin lands on the turned element position. The second coordinate lies along
        // the turning axis and is only shifted.
        const double dx = element.position[0] - gp[0];
        const double dz = element.position[2] - gp[2];
        const double angle1 = (info.rotate[1] + element.direction[1]) * degToRad + (same ? o : -o);
        const double angle2 = (info.rotate[0] + element.direction[0]) * degToRad;
        const double angle3 = (info.rotate[2] + element.direction[2]) * degToRad + (same ? 0.0 : pi);
        placements.append(
            Tebik::Placement(angle1, angle2, angle3, {dz * s + dx * c, element.position[1] - gp[1], dz * c - dx * s},
                             false));
    }
    return placements;
}

Tebik::Point3d acousticReferencePoint(const SpeakerSystemData &systemData)
{
    // Placement k is taken to belong to component k, so the order in which placements are built
    // matters here.
    const QList<Tebik::Placement> placements = elementPlacements(systemData);
    // A setup that cannot be evaluated leaves fewer placements than components.
    const int n = std::min(systemData.componentCount(), static_cast<int>(placements.size()));
    Tebik::Point3d sum;
    int count = 0;
    for (int k = 0; k < n; ++k) {
        const SpeakerComponentDescription description = systemData.componentDescription(k);
        // Subwoofers and components without a description are left out of both sum and count:
        // reference points at x = 1 and x = 3 beside a subwoofer average to 2.
        if (description.id().isEmpty() || description.isSub())
            continue;
        const Tebik::Point3d p = placements.at(k).map(point(description.referencePoint()));
        sum.x += p.x;
        sum.y += p.y;
        sum.z += p.z;
        ++count;
    }
    // With nothing but subwoofers or undescribed parts there is no mean to form, and the default
    // point is returned instead of dividing by zero.
    if (count == 0)
        return {};
    return {sum.x / count, sum.y / count, sum.z / count};
}

} // namespace Tebil::Dad
