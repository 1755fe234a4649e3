/*
 * Writes a loudspeaker system and the listener areas with a role into one byte string and digests
 * it, so that two scenarios can be compared by a short text. The system comes first, then the
 * areas in the ascending id order of the map, so equal content gives equal bytes. The order, the
 * integer widths and the marks are all part of the result: changing one of them makes hashes
 * stored earlier stop matching.
 */
#include "tebil/scenario/file/scenariohash.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>

#include <cmath>

namespace Tebil {

namespace {

// Starts each record of the description, so that a component and an area never read alike.
constexpr quint8 RecordMark = 10;
// An adjustment this small is the same as none: a hash must not depend on rounding noise.
constexpr double NegligibleAdjust = 1e-12;

void writePoint(QDataStream &out, const QVector3D &p)
{
    out << double(p.x()) << double(p.y()) << double(p.z());
}

ListenerAreaObject *areaWithId(const ListenerObjectsModel &model, int id)
{
    // A negative row and an object that is no area both give null, so the caller handles them
    // alike.
    const int row = model.rowOfId(id);
    return row < 0 ? nullptr : qobject_cast<ListenerAreaObject *>(model.listenerObjectAt(row));
}

} // namespace

QByteArray scenarioHash(LoudspeakerSystemObject &system, const std::map<qint32, Mom::ExtendedAreaType> &areas,
                        const ListenerObjectsModel &listenerModel)
{
    QByteArray description;
    QBuffer buffer(&description);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    // Stored hashes must match whichever Qt built the program.
    out.setVersion(QDataStream::Qt_5_15);
    out.setByteOrder(QDataStream::BigEndian);

    writePoint(out, system.position());
    out << system.dirPhi();

    for (LoudspeakerComponentObject *component : system.components())
        out << RecordMark << component->mountAngle() << component->componentType();

    for (const auto &[id, role] : areas) {
        // Skipped before the lookup, so an ignored area hashes like one the map does not name,
        // even if the model has lost it.
        if (role.type == Mom::AreaType::Ignore)
            continue;
        ListenerAreaObject *area = areaWithId(listenerModel, id);
        if (!area) {
            out << "\nFAIL" << id;
            continue;
        }
        const QList<QVector3D> vertices = area->geometryVertices();
        out << RecordMark << qint32(role.type) << qint32(area->objectType());
        writePoint(out, area->position());
        // The count keeps the vertices apart from the adjustment or record that may follow them.
        out << qint32(vertices.size());
        for (const QVector3D &vertex : vertices)
            writePoint(out, vertex);
        if (role.type == Mom::AreaType::Sound && std::abs(role.adjust) > NegligibleAdjust)
            out << role.adjust;
    }
    buffer.close();

    // The digest's 16 bytes make 24 Base64 characters, two of them padding, hence 22.
    return QCryptographicHash::hash(description, QCryptographicHash::Md5).toBase64(QByteArray::OmitTrailingEquals);
}

QByteArray scenarioHash(LoudspeakerSystemObject &system, const Mom::BeamBlob &blob,
                        const ListenerObjectsModel &listenerModel)
{
    return scenarioHash(system, blob.areas, listenerModel);
}

} // namespace Tebil
