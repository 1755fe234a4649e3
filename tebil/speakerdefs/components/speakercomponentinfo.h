#pragma once

#include "tebik/preset/util/jsonjp.h"

#include <QList>
#include <QMap>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace Tebil {

class ComponentHeader;
class GeomJsonRenderer;
class SpeakerSystemDescription;
struct SpeakerComponentInfo;

namespace RiggingGeometry {

//! Which part may follow, and under which carrying frame (empty: any frame).
struct ConnectionKey
{
    QString to;
    QString restrict_to_configuration;

    bool operator<(const ConnectionKey &other) const
    {
        return to < other.to || (to == other.to && restrict_to_configuration < other.restrict_to_configuration);
    }
    bool operator==(const ConnectionKey &other) const
    {
        return to == other.to && restrict_to_configuration == other.restrict_to_configuration;
    }
};

//! How a part may follow another one; every field at its default means "not at all".
struct Connection
{
    //! Degrees.
    QList<double> allowed_angles;
    //! Empty, or one label per allowed angle.
    QStringList allowed_angle_names;
    Tebik::JsonVec3 shift{};
    //! Only limits above 0; the definition's 0 or negative values mean none.
    std::optional<double> load_limit;
    Tebik::JsonVec3 rear_anchor{};
};

/*!
 * Reads the rigging block of a component or frame from its definition entry.
 * Connections ("to", "restrict_to_configuration") that begin with "~." name a
 * part of the same definition and are stored with the definition id instead
 * of the tilde. The cabinet entry (and the picture, when named) is read from
 * the archive. Throws the Tebik::ConfigurationError family at the first
 * problem; nothing of a part that fails is returned.
 */
SpeakerComponentInfo parsePart(const Tebik::JsonObjectJP &json, const QString &dsdId, const QString &partId,
                               const QString &archivePath, bool defaultTurnedOnGround);
std::pair<ConnectionKey, Connection> parseConnection(const Tebik::JsonObjectJP &json, const QString &dsdId);

//! The connection from upper to lower; an entry for the frame wins over the general one.
Connection lookup(const SpeakerComponentInfo &upper, const SpeakerComponentInfo &lower, const ComponentHeader &frame);
//! The labels of the allowed angles; "7.5°" in the default locale when the definition gives none.
QStringList allowedAngleNames(const SpeakerComponentInfo &upper, const SpeakerComponentInfo &lower,
                              const ComponentHeader &frame);

} // namespace RiggingGeometry

/*!
 * The rigging block of a riggable part (cabinet or frame) of a speaker
 * definition. Written only while the definition loads; copies share the
 * connections map (copy on write) and the geometry, so blocks may then be
 * read from worker threads.
 */
struct SpeakerComponentInfo
{
    using Vec3 = Tebik::JsonVec3;

    QString id;
    QString name;
    double weight = 0.0;
    bool is_turned_on_ground = true;
    bool is_hidden_in_parts_list = false;
    //! Archive entry of the outline drawing.
    QString cabinet;
    //! Archive entry of a PNG picture; empty for none.
    QString picture;
    std::shared_ptr<const GeomJsonRenderer> geometry;
    //! An image, not a pixmap: system data is copied into pool threads.
    QImage pictureImage;
    QMap<RiggingGeometry::ConnectionKey, RiggingGeometry::Connection> connections;
    //! Offset from this part's pivot to the next part's pivot.
    Vec3 next_pivot{};
    Vec3 gravity_centre{};
    Vec3 ground_position{};
    Vec3 move{};
    //! x, y, z in degrees.
    Vec3 rotate{};

    //! Pivot of lower when it hangs below this part under frame.
    Vec3 pivotPosition(const SpeakerComponentInfo &lower, const ComponentHeader &frame) const;
    //! Ids of the system's parts that may follow this one under frame, in map order (repeats possible).
    QStringList compatibleParts(const SpeakerSystemDescription &system, const ComponentHeader &frame) const;
    //! Likewise over the given candidate ids.
    QStringList compatibleParts(const QStringList &candidateIds, const ComponentHeader &frame) const;
    //! Archive entries: the cabinet, then the picture when there is one.
    QStringList referencedFiles() const;
    //! Length of next_pivot, taken in single precision.
    double extent() const;
};

} // namespace Tebil
