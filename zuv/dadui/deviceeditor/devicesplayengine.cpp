/*
 * Gives the device actions their access to automatic splay, either through a registered engine or
 * through this class over an AutoSplayAlgorithm it owns. Availability, reset and computation for a
 * single system are handed to that algorithm, whose change signal is passed on. A device that is
 * not a loudspeaker system is reset here by writing its values directly.
 */
#include "zuv/dadui/deviceeditor/devicesplayengine.h"

#include "zuv/dadui/autosplay/autosplaydialog.h"

#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebik/widgets/prompt.h"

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
    , mAlgorithm(new AutoSplayAlgorithm(manager, this))
{
    connect(mAlgorithm, &AutoSplayAlgorithm::availabilityMayHaveChanged, this,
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
        // A factory that returns null does not leave the caller without an engine; the standard
        // one below is made instead.
        if (DeviceSplayEngine *engine = splayEngineFactory()(manager, parent))
            return engine;
    }
    return new DeviceSplayEngine(manager, parent);
}

bool DeviceSplayEngine::isAvailableFor(Tebil::LoudspeakerSystemObject *system)
{
    return mAlgorithm->isAvailable(system);
}

void DeviceSplayEngine::resetSplay(Tebil::RiggableDeviceObject *device)
{
    if (auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(device)) {
        mAlgorithm->resetSplay(system);
        return;
    }
    // A group answers the members' common values under its rigging prefix and writes every member.
    if (!device)
        return;
    device->setValue(device->riggingKeyPrefix() + QStringLiteral("ls.is_manual_pinpoint"), false);
    // Component indices start at 0: a device with three components has angles 0, 1 and 2 written.
    for (int i = 0; i < device->componentCount(); ++i)
        device->setMountAngle(0.0, i);
}

std::optional<QFuture<AutoSplayResult>> DeviceSplayEngine::askForSplay(Tebil::LoudspeakerSystemObject *system,
                                                                        bool developerView, QWidget *parent)
{
    // The manager is held weakly, so it can have gone since construction; the dialog needs it and
    // is not opened then.
    if (!system || !mManager)
        return std::nullopt;
    AutoSplayDialog dialog(mManager, system, mAlgorithm, developerView, parent);
    if (Tebik::Prompt::instance().execDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    // The dialog is local, so its choices are read here before it is destroyed. The caller gets a
    // future and not a finished result; an empty optional means no computation was begun.
    return mAlgorithm->run(system, dialog.selectedAreas(), dialog.algorithmIndex());
}

} // namespace Zuv::Dad
