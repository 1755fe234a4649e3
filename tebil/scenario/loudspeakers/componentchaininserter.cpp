/*
 * Writes the line_array_component rows of a loudspeaker device and connects them to the virtual
 * matrix. A setup's elements are inserted as listed; an open setup or a free array goes on through
 * ComponentChainInserter, which looks up a successor for the current part until the depth limit is
 * reached. Depth doubles as the component index from which port names are built, so rows and
 * routes have to be produced in the same order. A system with its own DSP gets one system route
 * after its rows in place of component routes.
 */
#include "tebil/scenario/loudspeakers/componentchaininserter.h"

#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"
#include "tebil/scenario/file/scenariofile.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <QSqlQuery>

namespace Tebil {

namespace {

// Gain and filter setting start at 0. The statement stores no index, so callers have to insert in
// chain order, the order in which they also number the ports.
void insertComponentRow(const QSqlDatabase &db, int deviceId, const QString &componentType, double angle)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("\n\t\tINSERT INTO line_array_component(device_id, component_type, mount_angle, "
                                 "gain, filter_setting)\n\t\tVALUES (?, ?, ?, 0, 0);\n\t"));
    query.addBindValue(deviceId);
    query.addBindValue(componentType);
    query.addBindValue(angle);
    execOrThrow(query);
}

void addSystemRoute(RoutingModel *routing, int deviceId)
{
    if (routing)
        routing->insertRoute(virtualMatrixRowId, vmDirectPortId(), deviceId, systemPortId(), QStringLiteral("unknown"));
}

} // namespace

void addComponentRoutes(RoutingModel *routing, const SpeakerLibrary &library, int deviceId, int index,
                        const QString &componentType)
{
    // A component type the library does not know adds no route and is no error; its row, inserted
    // beforehand, stays.
    if (!routing || !library.hasComponent(componentType))
        return;
    const int inputs = int(library.component(componentType).inputs().size());
    const QStringList ports = componentPortIds(index, inputs);
    for (const QString &port : ports)
        routing->insertHighLevelRoute(virtualMatrixRowId, vmDirectPortId(), deviceId, port);
}

ComponentChainInserter::ComponentChainInserter(const SpeakerLibrary &library, RoutingModel *routing,
                                               const QSqlDatabase &db, const SpeakerSystemDescription &system,
                                               const ComponentHeader &frame, int deviceId, int depthLimit)
    : mLibrary(library)
    , mRouting(routing)
    , mDb(db)
    , mSystem(system)
    , mFrame(frame)
    , mDeviceId(deviceId)
    , mDepthLimit(depthLimit)
    , mAllowedIds(system.componentIds() + system.frameIds())
{
}

// The part is written before depth is compared with the limit, so a call adds at least one row and
// the part at the limit is included.
void ComponentChainInserter::insertChain(int depth, const SpeakerComponentInfo &info)
{
    // Iterative: a long default chain must not grow the stack.
    SpeakerComponentInfo part = info;
    for (;;) {
        insertComponentRow(mDb, mDeviceId, part.id, 0.0);
        if (!mSystem.hasOwnDsp())
            addComponentRoutes(mRouting, mLibrary, mDeviceId, depth, part.id);
        // Leaving before the lookup lets a chain end on a part that nothing may follow; nextPart
        // can only throw while another part is still due.
        if (depth >= mDepthLimit)
            return;
        part = nextPart(part);
        ++depth;
    }
}

SpeakerComponentInfo ComponentChainInserter::nextPart(const SpeakerComponentInfo &info) const
{
    // The order of compatibleParts decides between several candidates. Those outside the system's
    // own component and frame ids are skipped.
    const QStringList candidates = info.compatibleParts(mSystem, mFrame);
    for (const QString &candidate : candidates) {
        if (mAllowedIds.contains(candidate))
            return mLibrary.componentInfo(candidate);
    }
    throw ScenarioDataInconsistency(
        QStringLiteral("Geometry %1 has no allowed connection in %2").arg(info.id, mSystem.id()));
}

void insertSetupComponents(const SpeakerLibrary &library, RoutingModel *routing, const QSqlDatabase &db,
                           const SpeakerSystemDescription &system, const SpeakerSystemDescription::Setup &setup,
                           int deviceId)
{
    const int n = int(setup.elements.size());
    for (int i = 0; i < n; ++i) {
        const QString &id = setup.elements.at(i).componentId;
        insertComponentRow(db, deviceId, id, 0.0);
        if (!system.hasOwnDsp())
            addComponentRoutes(routing, library, deviceId, i, id);
    }
    if (setup.isOpen && n > 0) {
        const QString &last = setup.elements.last().componentId;
        if (!library.hasFrame(last))
            throw ScenarioDataInconsistency(QStringLiteral("Setup %1 (%2) is declared open but %3 is no valid frame.")
                                                .arg(setup.setupId, system.id(), last));
        const ComponentHeader frame = library.frameDescription(last);
        // The limit is the depth of the last extra part, hence the -1: two elements and three
        // extra parts give limit 4 and rows at depths 2, 3 and 4.
        ComponentChainInserter chain(library, routing, db, system, frame, deviceId,
                                     n + setup.nExtraComponentsDefault - 1);
        // The loop above has already written the frame as the last element, so the chain starts
        // with its successor.
        chain.insertChain(n, chain.nextPart(frame.info()));
    }
    if (system.hasOwnDsp())
        addSystemRoute(routing, deviceId);
}

void insertComponentChain(const SpeakerLibrary &library, RoutingModel *routing, const QSqlDatabase &db,
                          const SpeakerSystemDescription &system, const ComponentHeader &frame, int deviceId)
{
    // Depth 0 is the frame itself, so the default count needs no -1 here: a default of 8 gives
    // nine rows.
    ComponentChainInserter chain(library, routing, db, system, frame, deviceId, system.nDefaultComponents());
    chain.insertChain(0, frame.info());
    if (system.hasOwnDsp())
        addSystemRoute(routing, deviceId);
}

} // namespace Tebil
