#include "zuv/dadui/deviceeditor/devicesplayengine.h"

#include "zuv/dad/audienceinsightofspeakermodel.h"

#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

namespace Zuv::Dad {

namespace {

DeviceSplayEngine::Factory &splayEngineFactory()
{
    static DeviceSplayEngine::Factory factory;
    return factory;
}

} // namespace

DeviceSplayEngine::DeviceSplayEngine(Tebil::ScenarioDbManager *manager, QObject *parent)
    : QObject(parent)
    , mManager(manager)
{
    Tebil::ListenerObjectsModel *listeners = manager ? manager->listenerObjectsModel() : nullptr;
    if (!listeners)
        return;
    mInSight = new AudienceInSightOfSpeakerModel(listeners, this);
    connect(listeners, &QAbstractItemModel::rowsInserted, this, &DeviceSplayEngine::availabilityMayHaveChanged);
    connect(listeners, &QAbstractItemModel::rowsRemoved, this, &DeviceSplayEngine::availabilityMayHaveChanged);
    connect(listeners, &QAbstractItemModel::modelReset, this, &DeviceSplayEngine::availabilityMayHaveChanged);
    connect(listeners, &Tebil::AbstractPersistentObjectsModel::objectChanged, this,
            &DeviceSplayEngine::availabilityMayHaveChanged);
}

DeviceSplayEngine::~DeviceSplayEngine() = default;

void DeviceSplayEngine::registerFactory(Factory factory)
{
    splayEngineFactory() = std::move(factory);
}

DeviceSplayEngine *DeviceSplayEngine::create(Tebil::ScenarioDbManager *manager, QObject *parent)
{
    if (splayEngineFactory()) {
        if (DeviceSplayEngine *engine = splayEngineFactory()(manager, parent))
            return engine;
    }
    return new DeviceSplayEngine(manager, parent);
}

bool DeviceSplayEngine::isAvailableFor(Tebil::LoudspeakerSystemObject *system)
{
    if (!mInSight || !system)
        return false;
    mInSight->setSpeaker(system);
    const bool available = mInSight->rowCount() > 0;
    mInSight->setSpeaker(nullptr);
    return available;
}

void DeviceSplayEngine::resetSplay(Tebil::RiggableDeviceObject *device)
{
    if (!device)
        return;
    device->setValue(device->riggingKeyPrefix() + QStringLiteral("ls.is_manual_pinpoint"), false);
    for (int i = 0; i < device->componentCount(); ++i)
        device->setMountAngle(0.0, i);
}

std::optional<QFuture<Tebil::RiggingSummary>> DeviceSplayEngine::askForSplay(Tebil::LoudspeakerSystemObject *,
                                                                              bool, QWidget *)
{
    return std::nullopt;
}

} // namespace Zuv::Dad
