/*
 * Turns changes in the scenario's devices, routing, presets and settings into one signal,
 * audioRelevantChange, whose AudioChangeInfo tells the receiver what kind of change it was. Model
 * signals arrive in the slots, which drop what cannot be heard. Most then pass through
 * emitGuarded, which holds a change back while models reload or a transition is open and keeps
 * just the flag mPending; onTransitionFinished later sends one general change for it. The virtual
 * matrix is watched through its own connections, renewed when the presets model resets or the
 * models reload.
 */
#include "tebil/simulation/scenariosignalfilter.h"

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/speakerdefs/systems/dadenums.h"

namespace Tebil {

namespace {

// Registered during static initialisation, so the type is known to Qt's meta-type system under
// this name before a filter exists; queued connections need that to copy the argument.
const int audioChangeInfoTypeId = qRegisterMetaType<AudioChangeInfo>("Tebil::AudioChangeInfo");

//! Fields that change no sound: labels, bookkeeping and the beam filter state the simulation reads itself.
bool isSilentField(const QString &field)
{
    // Built once on the first call; names must match in full, so a field such as "dsp.name" would
    // still count as audible.
    static const QStringList fields{QStringLiteral("name"),
                                    QStringLiteral("dsp.unique_id"),
                                    QStringLiteral("calc.warnings"),
                                    QStringLiteral("dsp.user_preset"),
                                    QStringLiteral("calc.filter_state_eff"),
                                    QStringLiteral("dsp.filter_state")};
    return fields.contains(field);
}

} // namespace

bool operator==(const AudioChangeInfo &a, const AudioChangeInfo &b)
{
    return a.inputSignal == b.inputSignal && a.environment == b.environment
        && a.forceInputSignal == b.forceInputSignal && a.system == b.system;
}

ScenarioSignalFilter::ScenarioSignalFilter(ScenarioDbManager *manager)
    : QObject(manager)
    , mManager(manager)
{
    Q_UNUSED(audioChangeInfoTypeId)
    RoutingModel *routing = manager->routingModel();
    connect(manager->devicesModel(), &AbstractPersistentObjectsModel::objectChanged, this,
            &ScenarioSignalFilter::onDeviceChanged);
    connect(routing, &QAbstractItemModel::modelReset, this, &ScenarioSignalFilter::notifyGeneralChange);
    connect(routing, &QAbstractItemModel::rowsInserted, this, &ScenarioSignalFilter::notifyGeneralChange);
    connect(routing, &QAbstractItemModel::rowsRemoved, this, &ScenarioSignalFilter::notifyGeneralChange);
    connect(routing, &AbstractPersistentObjectsModel::objectChanged, this, &ScenarioSignalFilter::notifyGeneralChange);
    connect(manager, &ScenarioDbContext::transitionFinished, this, &ScenarioSignalFilter::onTransitionFinished);
    connect(manager, &ScenarioDbManager::modelsReloaded, this, &ScenarioSignalFilter::onModelsReloaded);
    if (SpeakerLibraryModel *library = manager->speakerLibraryModel())
        connect(library, &QAbstractItemModel::modelReset, this, &ScenarioSignalFilter::notifyGeneralChange);
    connect(manager->scenario(), &Tebik::SqlSingeltonTable::somethingChanged, this,
            &ScenarioSignalFilter::onScenarioValueChanged);
    if (PresetsSystemModel *presets = manager->presetsModel())
        connect(presets, &QAbstractItemModel::modelReset, this, &ScenarioSignalFilter::watchVirtualMatrix);
    // The preset model may already be filled, in which case no reset would come to trigger the
    // first watch.
    watchVirtualMatrix();
}

ScenarioSignalFilter::~ScenarioSignalFilter() = default;

void ScenarioSignalFilter::onDeviceChanged(int row, const QString &field)
{
    DeviceObject *device = mManager->devicesModel()->deviceObjectAt(row);
    if (!device)
        return;
    if (device->value(QStringLiteral("category")).toInt() == Dad::SpeakerGroup || isSilentField(field))
        return;
    AudioChangeInfo info;
    // Null when the device is not a loudspeaker system, so an amplifier's change is sent without
    // naming a system.
    info.system = qobject_cast<LoudspeakerSystemObject *>(device);
    emitGuarded(info);
}

void ScenarioSignalFilter::onScenarioValueChanged(const QString &column)
{
    if (column == QLatin1String("coherent_threshold")) {
        emitGuarded(AudioChangeInfo());
    } else if (column == QLatin1String("excitation_spectrum") || column == QLatin1String("system_input_voltage")) {
        AudioChangeInfo info;
        info.inputSignal = true;
        // Emitted directly, so it goes out even within an open transition, keeps its inputSignal
        // flag and leaves mPending as it was.
        Q_EMIT audioRelevantChange(info);
    } else if (column == QLatin1String("temperature") || column == QLatin1String("humidity")
               || column == QLatin1String("air_absorption")) {
        AudioChangeInfo info;
        info.environment = true;
        Q_EMIT audioRelevantChange(info);
    }
}

void ScenarioSignalFilter::onTransitionFinished()
{
    // If another transition is still open, emitGuarded sets mPending again and the change waits
    // for the next finish.
    if (mPending)
        emitGuarded(AudioChangeInfo());
}

void ScenarioSignalFilter::watchVirtualMatrix()
{
    // Without dropping the old connections, a second call on the same matrix would connect it
    // twice and announce each edit twice.
    for (const QMetaObject::Connection &connection : std::as_const(mMatrixConnections))
        disconnect(connection);
    mMatrixConnections.clear();
    Tebik::DPreset *matrix = mManager->presetsModel() ? virtualMatrixPresetOf(mManager->presetsModel()) : nullptr;
    if (!matrix)
        return;
    // The automatic EQs write their bands into the matrix's outputs; nothing else tells the simulation.
    mMatrixConnections << connect(matrix, &Tebik::DPreset::presetChanged, this,
                                  &ScenarioSignalFilter::notifyGeneralChange);
    mMatrixConnections << connect(matrix, &Tebik::DPreset::structureChanged, this,
                                  &ScenarioSignalFilter::notifyGeneralChange);
    mMatrixConnections << connect(matrix, &Tebik::DPreset::valueChanged, this, [this](const Tebik::TIAddr &address) {
        // The last address element names the value that changed; an empty address gives an empty
        // tag, which passes the test below and counts as audible.
        const QString tag = address.isEmpty() ? QString() : address.last().tag;
        if (tag != QLatin1String("name") && tag != QLatin1String("colour"))
            notifyGeneralChange();
    });
}

void ScenarioSignalFilter::onModelsReloaded()
{
    // Renewed first, so receivers of the signal below already find the current matrix being
    // watched.
    watchVirtualMatrix();
    AudioChangeInfo info;
    info.inputSignal = true;
    info.environment = true;
    info.forceInputSignal = true;
    emitGuarded(info);
}

void ScenarioSignalFilter::notifyGeneralChange()
{
    emitGuarded(AudioChangeInfo());
}

void ScenarioSignalFilter::emitGuarded(const AudioChangeInfo &info)
{
    if (mManager->isReloadingModels() || mManager->transitionDepth() > 0) {
        // What changed is not stored: ten device edits in one transition end as a single general
        // change.
        mPending = true;
        return;
    }
    // Cleared before emitting, so a change held back by a receiver during the signal is not wiped
    // out afterwards.
    mPending = false;
    Q_EMIT audioRelevantChange(info);
}

} // namespace Tebil
