/*
 * Reads the rigging data of a part from its JSON block and the archive, and answers how two parts
 * connect under a given frame. parsePart fills the part and stores each connection under the id of
 * the other part plus an optional configuration restriction. lookup searches these keys with the
 * upper part as the owner, and allowedAngleNames and pivotPosition build on its result. References
 * are expanded to full ids while parsing, so later comparisons are plain string matches.
 */
#include "tebil/speakerdefs/components/speakercomponentinfo.h"

#include "tebil/speakerdefs/archive/componentheader.h"
#include "tebil/speakerdefs/archive/definitionarchive.h"
#include "tebil/speakerdefs/rigging/geomjsonrenderer.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include "tebik/preset/util/exception.h"

#include <QLocale>

#include <cmath>

namespace Tebil {

namespace {

const Tebik::JsonVec3 zero{};

// "~.rest" names a part of the definition that holds the reference.
QString expandLocalReference(const QString &reference, const QString &dsdId)
{
    // Only the tilde is dropped and the dot is kept: "~.top" in the definition "abc" becomes
    // "abc.top".
    if (reference.startsWith(QLatin1String("~.")))
        return dsdId + reference.mid(1);
    return reference;
}

// The shared accessors take a mistyped optional member for a missing one; in a
// rigging block a present value that is not an array is a fault of the definition.
void requireArrayWhenPresent(const Tebik::JsonObjectJP &json, const QString &key)
{
    // A missing key passes, so only a value that is present with the wrong type raises the error.
    if (json.contains(key) && !json.object.value(key).isArray())
        throw Tebik::ConfigurationErrorJP(json.path.child(key), QStringLiteral("Expected an array."));
}

Tebik::JsonVec3 optionalVec3(const Tebik::JsonObjectJP &json, const QString &key)
{
    requireArrayWhenPresent(json, key);
    return json.vec3Or(key, zero);
}

} // namespace

namespace RiggingGeometry {

std::pair<ConnectionKey, Connection> parseConnection(const Tebik::JsonObjectJP &json, const QString &dsdId)
{
    Connection c;
    const double limit = json.doubleOr(QStringLiteral("load_limit"), -1.0);
    // A missing, zero or negative limit leaves the field as a new Connection has it.
    if (limit > 0.0)
        c.load_limit = limit;
    c.allowed_angles = json.getDoubleList(QStringLiteral("allowed_angles"));
    const QString namesKey = QStringLiteral("allowed_angle_names");
    if (json.contains(namesKey)) {
        c.allowed_angle_names = json.getStringList(namesKey);
        // Names and angles are paired by index, so three allowed angles need exactly three names.
        if (c.allowed_angle_names.size() != c.allowed_angles.size())
            throw Tebik::ConfigurationError(namesKey, QStringLiteral("Size needs to match allowed_angles"));
    }
    c.shift = optionalVec3(json, QStringLiteral("shift"));
    c.rear_anchor = optionalVec3(json, QStringLiteral("rear_anchor"));
    ConnectionKey key;
    key.to = expandLocalReference(json.getString(QStringLiteral("to")), dsdId);
    // Without a restriction the key holds an empty string, which is what lookup() searches for in
    // its second step.
    key.restrict_to_configuration
        = expandLocalReference(json.stringOr(QStringLiteral("restrict_to_configuration"), QString()), dsdId);
    return {key, c};
}

// Fills the part from its block and loads the cabinet geometry and the optional picture from the
// archive. The caller chooses the ground default, which applies only when the block does not set
// "is_turned_on_ground".
SpeakerComponentInfo parsePart(const Tebik::JsonObjectJP &json, const QString &dsdId, const QString &partId,
                               const QString &archivePath, bool defaultTurnedOnGround)
{
    SpeakerComponentInfo info;
    info.id = partId;
    info.name = json.getString(QStringLiteral("name"));
    info.weight = json.getDouble(QStringLiteral("weight"));
    info.is_turned_on_ground = json.boolOr(QStringLiteral("is_turned_on_ground"), defaultTurnedOnGround);
    info.is_hidden_in_parts_list = json.boolOr(QStringLiteral("is_hidden_in_parts_list"), false);
    info.cabinet = json.getString(QStringLiteral("cabinet"));
    info.picture = json.stringOr(QStringLiteral("picture"), QString());

    const QByteArray cabinet = readZipEntry(archivePath, info.cabinet);
    // The renderer is held as a shared pointer to const, so copies of the part use the same
    // geometry object.
    info.geometry = std::make_shared<const GeomJsonRenderer>(Tebik::parseJsonObject(cabinet, info.cabinet));
    if (!info.picture.isEmpty()) {
        const QByteArray picture = readZipEntry(archivePath, info.picture);
        // A picture that does not decode only leaves the parts list without an image.
        if (!info.pictureImage.loadFromData(picture, "png"))
            info.pictureImage = QImage();
    }

    info.next_pivot = json.getVec3(QStringLiteral("next_pivot"));
    info.gravity_centre = optionalVec3(json, QStringLiteral("gravity_centre"));
    info.ground_position = optionalVec3(json, QStringLiteral("ground_position"));
    info.move = optionalVec3(json, QStringLiteral("move"));
    const QString connectionsKey = QStringLiteral("connections");
    requireArrayWhenPresent(json, connectionsKey);
    for (const Tebik::JsonObjectJP &entry : json.arrayOrEmpty(connectionsKey).objects()) {
        auto parsed = parseConnection(entry, dsdId);
        info.connections.insert(parsed.first, parsed.second);
    }
    info.rotate = optionalVec3(json, QStringLiteral("rotate"));
    return info;
}

// A connection restricted to this frame wins over an unrestricted one to the same lower part. When
// neither exists the result is a default Connection, so callers cannot tell a missing connection
// from an empty one.
Connection lookup(const SpeakerComponentInfo &upper, const SpeakerComponentInfo &lower, const ComponentHeader &frame)
{
    const auto &map = upper.connections;
    auto it = map.constFind(ConnectionKey{lower.id, frame.info().id});
    if (it != map.constEnd())
        return it.value();
    it = map.constFind(ConnectionKey{lower.id, QString()});
    if (it != map.constEnd())
        return it.value();
    return Connection();
}

QStringList allowedAngleNames(const SpeakerComponentInfo &upper, const SpeakerComponentInfo &lower,
                              const ComponentHeader &frame)
{
    const Connection c = lookup(upper, lower, frame);
    // Names given in the definition win. Otherwise each angle is written with one decimal in the
    // default locale, so 2.5 becomes "2.5°" in English and "2,5°" in German.
    if (!c.allowed_angle_names.isEmpty())
        return c.allowed_angle_names;
    const QLocale locale;
    QStringList names;
    names.reserve(c.allowed_angles.size());
    for (double angle : c.allowed_angles)
        names << locale.toString(angle, 'f', 1) + QChar(0x00B0);
    return names;
}

} // namespace RiggingGeometry

// Adds the connection's shift to this part's pivot, then changes signs for a frame whose
// kindWord() is 1. For such a frame {0.1, 0, -0.3} becomes {0.1, 0, 0.3} when the part is turned
// on the ground and {-0.1, 0, 0.3} when it is not.
SpeakerComponentInfo::Vec3 SpeakerComponentInfo::pivotPosition(const SpeakerComponentInfo &lower,
                                                               const ComponentHeader &frame) const
{
    // This part must be passed as the upper one, since lookup() searches only the connections of
    // its first argument.
    const RiggingGeometry::Connection c = RiggingGeometry::lookup(*this, lower, frame);
    Vec3 p{next_pivot[0] + c.shift[0], next_pivot[1] + c.shift[1], next_pivot[2] + c.shift[2]};
    if (frame.kindWord() == 1) {
        if (!is_turned_on_ground)
            p[0] = -p[0];
        p[1] = -p[1];
        p[2] = -p[2];
    }
    return p;
}

QStringList SpeakerComponentInfo::compatibleParts(const SpeakerSystemDescription &system,
                                                  const ComponentHeader &frame) const
{
    // Frames are candidates too, because a connection may lead to a frame as well as to a
    // component.
    return compatibleParts(system.componentIds() + system.frameIds(), frame);
}

QStringList SpeakerComponentInfo::compatibleParts(const QStringList &candidateIds, const ComponentHeader &frame) const
{
    QStringList parts;
    for (auto it = connections.constBegin(); it != connections.constEnd(); ++it) {
        const QString &restriction = it.key().restrict_to_configuration;
        // Connections restricted to another configuration are skipped. An unrestricted and a
        // matching restricted connection to the same part both pass, and the part is then listed
        // once for each.
        if (!restriction.isEmpty() && restriction != frame.info().id)
            continue;
        if (candidateIds.contains(it.key().to))
            parts << it.key().to;
    }
    return parts;
}

QStringList SpeakerComponentInfo::referencedFiles() const
{
    QStringList files{cabinet};
    if (!picture.isEmpty())
        files << picture;
    return files;
}

// Length of the pivot vector without any connection shift: {0.3, 0, 0.4} gives about 0.5. It is
// computed in single precision and then widened, so compare it with a tolerance.
double SpeakerComponentInfo::extent() const
{
    return static_cast<double>(std::hypot(static_cast<float>(next_pivot[0]), static_cast<float>(next_pivot[1]),
                                          static_cast<float>(next_pivot[2])));
}

} // namespace Tebil
