/*
 * Writes the component rows of a placed system one after another, letting the part just written
 * decide which one may follow. insertChain stores a row, adds direct routes where the system has
 * no DSP of its own, and asks nextPart for a successor until the last index is reached. A failed
 * statement or a part without successor leaves as an exception, so undoing the rows already
 * written is up to the caller's transaction.
 */
#include "tebil/scenario/loudspeakers/linearraycomponentinserter.h"

#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

namespace Tebil {

LineArrayComponentInserter::LineArrayComponentInserter(DevicesModel *model, const SpeakerSystemDescription &system,
                                                       const ComponentHeader &frame, int deviceId, int lastIndex)
    : model(model)
    , system(system)
    , frame(frame)
    , deviceId(deviceId)
    , query(model->database())
    , lastIndex(lastIndex)
    , candidateIds(system.componentIds() + system.frameIds())
{
}

void LineArrayComponentInserter::insertChain(int depth, const SpeakerComponentInfo &part)
{
    const SpeakerLibrary *library = model->speakerLibrary();
    SpeakerComponentInfo current = part;
    for (int index = depth;; ++index) {
        insertComponentRow(query, deviceId, current.id, 0.0);
        if (!system.hasOwnDsp() && library && library->hasComponent(current.id))
            model->addComponentRoutes(deviceId, index, library->component(current.id));
        // Tested after the insert, so the part at depth is written even when depth already lies at
        // or beyond lastIndex. With depth 1 and lastIndex 3 the loop writes indexes 1, 2 and 3 and
        // calls nextPart twice.
        if (index >= lastIndex)
            return;
        current = nextPart(current);
    }
}

SpeakerComponentInfo LineArrayComponentInserter::nextPart(const SpeakerComponentInfo &part) const
{
    for (const QString &id : part.compatibleParts(system, frame)) {
        if (candidateIds.contains(id)) {
            const SpeakerLibrary *library = model->speakerLibrary();
            return library ? library->componentInfo(id) : SpeakerComponentInfo();
        }
    }
    throw ScenarioDataInconsistency(
        QStringLiteral("Geometry %1 has no allowed connection in %2").arg(part.id, system.id()));
}

void LineArrayComponentInserter::insertComponentRow(QSqlQuery &query, int deviceId, const QString &componentType,
                                                    double mountAngle)
{
    query.prepare(QStringLiteral("INSERT INTO line_array_component(device_id, component_type, mount_angle, gain, "
                                 "filter_setting)\nVALUES (?, ?, ?, 0, 0);"));
    query.addBindValue(deviceId);
    query.addBindValue(componentType);
    query.addBindValue(mountAngle);
    execOrThrow(query);
}

} // namespace Tebil
