#pragma once

#include "tebil/speakerdefs/archive/componentheader.h"
#include "tebil/speakerdefs/components/speakercomponentinfo.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include <QSqlDatabase>
#include <QStringList>

namespace Tebil {

class RoutingModel;
class SpeakerLibrary;

/*!
 * Inserts the "line_array_component" rows of a chain that hangs from (or
 * stands on) a frame: each part is the first one the part above allows,
 * until the depth limit. Components get their direct routes from the
 * virtual matrix unless the system has a DSP of its own. Runs inside the
 * caller's transaction; statement failures throw Tebik::DbTransactionFailed
 * and a part that nothing may follow throws ScenarioDataInconsistency.
 */
class ComponentChainInserter
{
public:
    //! The routing model may be null: then no routes are written.
    ComponentChainInserter(const SpeakerLibrary &library, RoutingModel *routing, const QSqlDatabase &db,
                           const SpeakerSystemDescription &system, const ComponentHeader &frame, int deviceId,
                           int depthLimit);

    //! Inserts the part at depth and continues below it while depth is under the limit.
    void insertChain(int depth, const SpeakerComponentInfo &info);
    //! The rigging block of the first part allowed below info.
    SpeakerComponentInfo nextPart(const SpeakerComponentInfo &info) const;

private:
    const SpeakerLibrary &mLibrary;
    RoutingModel *mRouting;
    QSqlDatabase mDb;
    SpeakerSystemDescription mSystem;
    ComponentHeader mFrame;
    int mDeviceId;
    int mDepthLimit;
    QStringList mAllowedIds;
};

/*!
 * The component rows of a setup for an existing device row: one row per
 * element (mount angle NULL), the chain below an open setup, and the routes
 * (the component ports, or "system" for a system with its own DSP).
 */
void insertSetupComponents(const SpeakerLibrary &library, RoutingModel *routing, const QSqlDatabase &db,
                           const SpeakerSystemDescription &system, const SpeakerSystemDescription::Setup &setup,
                           int deviceId);

/*!
 * The component rows of a free array built on frame for an existing device
 * row: the frame, the system's default number of parts below it, and the
 * routes.
 */
void insertComponentChain(const SpeakerLibrary &library, RoutingModel *routing, const QSqlDatabase &db,
                          const SpeakerSystemDescription &system, const ComponentHeader &frame, int deviceId);

//! The direct route from the virtual matrix into every port of component index of the device.
void addComponentRoutes(RoutingModel *routing, const SpeakerLibrary &library, int deviceId, int index,
                        const QString &componentType);

} // namespace Tebil
