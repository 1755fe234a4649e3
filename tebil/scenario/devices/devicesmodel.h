#pragma once

#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/speakerdefs/libraries/dsdfilesmodel.h"
#include "tebil/speakerdefs/systems/scenarioobjectinterfaces.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include "tebik/binpreset/infolists/presetinfolist.h"

#include <QList>
#include <QString>

namespace Tebik {
class DeviceConfigRepo;
} // namespace Tebik

namespace Tebil {

class AmplifierObject;
class Amplifier2Object;
class BeamLoudspeakerSystemObject;
class ComponentHeader;
class DabCusConCtlModel;
class DeviceObject;
class DspLibrary;
class ListenerAreaObject;
class ListenerObjectsModel;
class LoudspeakerSystemObject;
class PresetObject;
class PresetsSystemModel;
class RoutingModel;
class ScenarioDbManager;
class SpeakerComponentDescription;
class SpeakerGroupObject;
class SpeakerLibrary;
class VirtualMatrixObject;

namespace Dad {
//! Whether installing a speaker definition would break the scenario.
enum DsdScenarioConflict { NoConflict = 0, Fixable = 1, Unfixable = 2 };
} // namespace Dad

/*!
 * Every device of the scenario, one object per row of table "device", of the
 * class its category names. Devices are added and cloned here, each in one
 * transaction with its dsp row, dependent rows and default routes. The model
 * answers whether the stored devices can be used (missing definitions,
 * inconsistent rows, incompatible presets) and which installed definitions
 * they use, and relays changes of audience areas, custom controls and speaker
 * definitions to the devices that depend on them.
 */
class DevicesModel : public AbstractPersistentObjectsModel, public DeviceTypeUsageInterface, public DefinitionUsage
{
    Q_OBJECT

public:
    //! The row's object as a DeviceObject pointer.
    static constexpr int DeviceObjectRole = Qt::UserRole + 2;

    //! The manager is the parent; the libraries and the presets model are its.
    explicit DevicesModel(ScenarioDbManager *manager);
    ~DevicesModel() override;

    //! Called once by the manager after all its models exist; wires the relays.
    void setModels(RoutingModel *routing, ListenerObjectsModel *listenerObjects, DabCusConCtlModel *cusConCtls);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QString tableName() const override;
    QStringList columnList() const override;

    ScenarioDbManager *manager() const { return mManager; }
    const Tebik::DeviceConfigRepo *configurationRepository() const { return mConfigRepo; }
    DspLibrary *dspLibrary() const { return mDspLibrary; }
    SpeakerLibrary *speakerLibrary() const { return mSpeakerLibrary; }
    PresetsSystemModel *presetsModel() const { return mPresetsModel; }
    RoutingModel *routingModel() const { return mRoutingModel; }
    ListenerObjectsModel *listenerObjectsModel() const { return mListenerObjectsModel; }
    DabCusConCtlModel *cusConCtlModel() const { return mCusConCtlModel; }

    DeviceObject *deviceObjectAt(int row) const;
    //! Device 1; null when it is missing or no virtual matrix.
    VirtualMatrixObject *virtualMatrix() const;
    QList<DeviceObject *> deviceObjects() const;
    QList<AmplifierObject *> amplifierObjects() const;
    QList<Amplifier2Object *> amplifier2Objects() const;
    //! Beam-steered systems included.
    QList<LoudspeakerSystemObject *> loudspeakerSystems() const;
    QList<BeamLoudspeakerSystemObject *> beamLoudspeakerSystems() const;
    QList<SpeakerGroupObject *> speakerGroups() const;
    QList<DeviceObject *> devicesWithDsp() const;
    //! First-generation amplifiers only.
    int amplifierCount() const;
    //! Beam-steered systems included.
    int loudspeakerSystemCount() const;

    /*!
     * A first-generation amplifier with a default preset of its family, fed
     * from the virtual matrix on every physical input; the base preset of the
     * index becomes its active base preset. The new device id, -1 on failure.
     */
    int addAmplifier(int deviceTypeId, int uniqueId, ushort modelId, uchar vendorId, const QString &name,
                     const Tebik::PresetInfoList::Index &presetIndex);
    //! A second-generation amplifier with the default preset of its type.
    int addAmplifier2(int deviceTypeId, int uniqueId, ushort modelId, uchar vendorId, const QString &name,
                      const Tebik::PresetInfoList::Index &presetIndex);
    /*!
     * A copy named "Clone of "<name>"" with the default direct routes: no
     * unique id, no routes or group memberships of the source, no DAB place
     * of the source.
     */
    int cloneDevice(DeviceObject *source);
    //! A speaker system of the library with its first setup and no unique id.
    int addSpeakerSystem(const QString &systemId, const QString &name);
    /*!
     * A speaker system of the library, its automatic EQ, its dsp row when it
     * has its own DSP (uniqueId 0: none), its parts, the setup's local
     * parameters (an empty setupId: the first setup) and the default routes,
     * in one transaction. The new device id, -1 when nothing was inserted.
     */
    int addSpeakerSystem(const QString &systemId, const QString &setupId, const QString &name, int uniqueId);
    /*!
     * The setup's parts for an existing device, inside the caller's
     * transaction: its elements, the chain of an open setup and, with own
     * DSP, the "system" route. Throws Tebik::DbTransactionFailed and
     * ScenarioDataInconsistency.
     */
    void insertSetupComponents(const SpeakerSystemDescription &system, const SpeakerSystemDescription::Setup &setup,
                               int deviceId);
    //! The frame and the default number of parts after it, likewise.
    void insertComponentChain(const SpeakerSystemDescription &system, const ComponentHeader &frame, int deviceId);
    //! The first speaker group, inserted as "Selection" when there is none; null when that fails.
    SpeakerGroupObject *selectionGroup();
    void dropSelection();

    // What decides the state of an opened file.
    bool hasMissingDspDefinitions() const;
    bool hasMissingSpeakerDefinitions() const;
    bool isConsistent() const;
    bool amplifierPresetsValid() const;

    // Which installed definitions the scenario uses.
    bool isSpeakerSystemInUse(const QString &systemId) const;
    bool isComponentInUse(const QString &componentType) const;
    bool isDspDefinitionInUse(const QString &definitionId) const;
    bool isDsdPresetInUse(const QString &dsdId) const;
    //! A Dad::DsdScenarioConflict: Unfixable when the new definition drops an id a system uses.
    int checkDsdUpdate(const DsdInfo::Entry &newDefinition) const;

    // DeviceTypeUsageInterface and DefinitionUsage, for the DSP and speaker definition lists.
    bool hasDeviceWithTypeIdText(const QString &typeIdText) const override { return isDspDefinitionInUse(typeIdText); }
    bool usesDsdPresets(const QString &dsdId) const override { return isDsdPresetInUse(dsdId); }
    bool usesSystem(const QString &systemId) const override { return isSpeakerSystemInUse(systemId); }
    bool usesComponent(const QString &componentId) const override { return isComponentInUse(componentId); }
    const QAbstractItemModel *usageSignals() const override { return this; }

    // Routes on behalf of loudspeaker systems that change their components; they do not reload.
    void addDirectRoute(int deviceId, const QString &inPortId);
    //! The direct routes into every input of the component at that index; none for an unknown component.
    void addComponentRoutes(int deviceId, int componentIndex, const SpeakerComponentDescription &component);
    void removeComponentRoutes(DeviceObject *device, int componentIndex);
    void removeRoutesInto(DeviceObject *device);
    void reloadRouting();

    //! Every beam-steered system learns of the changed definition.
    void onDsdChanged(const QString &dsdId);
    //! Every beam-steered system learns that the audience area changed.
    void notifyAreaChanged(ListenerAreaObject *area);
    //! Every device with a dsp row forgets the preset as its local preset.
    void forgetLocalPreset(PresetObject *preset);

Q_SIGNALS:
    void hasDabChangedOnDevice(int row);
    void freeEqsChangedOnDevice(int row);

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override;
    //! Speaker groups re-read their members once every device exists.
    void objectsLoaded() override;

private:
    //! One "unknown" route from the virtual matrix per physical input of the device type.
    void addAmplifierRoutes(int deviceId, int deviceTypeId);
    void addSystemRoute(int deviceId);
    //! The dsp row's id.
    static int insertDspRow(QSqlQuery &query, int deviceTypeId, int activePresetId, int uniqueId, int modelId,
                            int vendorId, const QByteArray &userPreset, const QVariant &filterState);
    //! The rows of a speaker system; the device id.
    int insertSpeakerSystemRows(QSqlQuery &query, const SpeakerSystemDescription &system, const QString &setupId,
                                const QString &name, int uniqueId);
    //! The device_loudspeaker_system row.
    static void insertSystemRow(QSqlQuery &query, int deviceId, const QString &systemId, double posZ,
                                const QVariant &clusterSetup, const QVariant &manualPinpoint, int autoEqId);
    //! Inserts the dsp and device rows of an amplifier; the device id.
    int insertAmplifierRows(QSqlQuery &query, int category, int deviceTypeId, int uniqueId, ushort modelId,
                            uchar vendorId, const QString &name, const Tebik::PresetInfoList::Index &presetIndex,
                            const QByteArray &userPreset);
    //! The new device id.
    int insertCloneRows(DeviceObject *source);
    //! Every second-generation amplifier recomputes its free EQ bands.
    void updateAllFreeEqs();
    //! The row of the object with that id when a signal arrives; -1 once it is gone.
    void relayByRow(int id, const std::function<void(int)> &emitter);

    ScenarioDbManager *const mManager;
    const Tebik::DeviceConfigRepo *mConfigRepo = nullptr;
    DspLibrary *mDspLibrary = nullptr;
    SpeakerLibrary *mSpeakerLibrary = nullptr;
    PresetsSystemModel *mPresetsModel = nullptr;
    ListenerObjectsModel *mListenerObjectsModel = nullptr;
    RoutingModel *mRoutingModel = nullptr;
    DabCusConCtlModel *mCusConCtlModel = nullptr;
};

//! The component and frame ids of the system's parts, in part order.
QStringList systemComponentTypes(LoudspeakerSystemObject *system);

//! The stored form of a preset index: the position, plus 65536 unless it is an up preset.
int encodeActivePresetIndex(const Tebik::PresetInfoList::Index &index);

} // namespace Tebil
