#pragma once

#include "tebil/devices/abstractsyncmanager.h"
// Complete types for the pointer properties: Qt 6's meta-object needs them.
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/scenario/mapping/abstractmappeddevice.h"
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/speakerdefs/systems/dadenums.h"

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace Tebil {

class DabCusConModel;
class DabCusConObject;
class PresetLibUploadRequest;
class ScenarioConfiguration;

namespace Cus {
class DeviceWatcher;
class Manager;
} // namespace Cus

/*!
 * A second-generation scenario amplifier linked to its device. Five items are
 * compared: the name, the preset, the preset library installed on the device,
 * and the definitions and values of the custom controls assigned to the
 * amplifier. In live mode, scenario edits go to the device at once and device
 * edits come back into the scenario; device edits that arrive while the
 * preset is still being read wait for the next link change. Outside live
 * mode every change on either side only decides the state again.
 *
 * The properties that views bind to are plain properties with change
 * signals; diagnosticMsgs is computed when read.
 */
class MappedAmplifier2 : public AbstractMappedDevice
{
    Q_OBJECT
    Q_PROPERTY(Tebil::Amplifier2Object *databaseAmp READ databaseAmp CONSTANT)
    Q_PROPERTY(Tebil::SyncManagerAmp2 *physicalAmp READ physicalAmp NOTIFY physicalAmpChanged)
    Q_PROPERTY(bool isLive READ isLive WRITE setIsLive NOTIFY isLiveChanged)
    Q_PROPERTY(QStringList diagnosticMsgs READ diagnosticMsgs NOTIFY diagnosticMsgsChanged)
    Q_PROPERTY(Tebil::Dad::PresetLibState presetLibState READ presetLibState NOTIFY presetLibStateChanged)
    Q_PROPERTY(QVariantMap miniSpecQML READ miniSpecQML CONSTANT)

public:
    enum SyncItem {
        NameItem = 0,
        PresetItem = 1,
        PresetLibItem = 2,
        CusConDefinitionsItem = 3,
        CusConValuesItem = 4,
    };

    //! Weight of a preset-library upload in the sync manager's progress.
    static constexpr double PresetLibUploadWeight = 10.0;
    //! Weight of a custom-control submission in the sync manager's progress.
    static constexpr double CusConSubmissionWeight = 1.0;

    /*!
     * The configuration gives the preset-library facade, firmware repository,
     * speaker library and finder factory; the custom-control model and
     * manager may be null. None is owned.
     */
    MappedAmplifier2(Amplifier2Object *dbDevice, DeviceMapper *mapper, ScenarioConfiguration *configuration,
                     DabCusConModel *cusConModel, Cus::Manager *cusConManager);
    ~MappedAmplifier2() override;

    bool isLive() const override { return mLive; }
    //! A new value drops the device changes not yet taken into the scenario.
    void setIsLive(bool live);

    //! pushPreset, with the busy flag set.
    void syncUp() override;
    void onPhDevData() override;
    void phDevActivePresetChanged() override {}
    void onLinkStateChanged() override;
    void onDbDevColumnChanged(const QString &column) override;
    void disableSync() override;
    int syncItemCount() const override { return 5; }
    bool isSyncItemInSync(int item) const override;
    bool enableSync(QObject *manager) override;
    //! InSync when all items agree, else ReadyToSync.
    void evaluateSync() override;

    /*!
     * Per item, true takes the device's side into the scenario and false
     * pushes the scenario's side to the device. An outdated preset library
     * is uploaded on the way; custom controls stay as they are.
     */
    void syncItems(bool name, bool preset);

    //! Decides the state from the sync manager's link state.
    void updateState();
    void updatePresetLibState();
    //! Starts the upload of the application's preset library when the device's is older or missing.
    bool startPresetLibUpload();
    bool cusConDefinitionsInSync() const;
    bool cusConValuesInSync() const;
    //! Whether the custom controls the scenario assigns to the amplifier differ from those on its device.
    bool cusConsDiffer() const;
    /*!
     * Brings the custom controls the scenario assigns to the amplifier onto
     * its device, which no sync does: where the device carries other
     * controllers, they are erased and every assigned one is installed with
     * its values; where it carries the same ones, only their values are sent.
     * The sync manager tracks the submission; the state is decided again when
     * it ends. False when nothing was started: see cusConSubmissionBlocker().
     */
    bool submitCusCons();
    bool isCusConSubmissionRunning() const;
    //! Why submitCusCons() would start nothing now, in words for the user; empty when it would start.
    QString cusConSubmissionBlocker() const;
    //! Whether a submission now would begin by erasing every custom controller on the device.
    bool cusConSubmissionErases() const;

    void pullName();
    void pushName();
    void pullPreset();
    void pushPreset();

    Amplifier2Object *databaseAmp() const;
    SyncManagerAmp2 *physicalAmp() const;
    //! The sync manager's messages, then the text of presetLibState when it has one.
    QStringList diagnosticMsgs() const;
    Dad::PresetLibState presetLibState() const { return mPresetLibState; }
    QVariantMap miniSpecQML() const;

    //! The manager's live preset; null without manager.
    Tebik::DPreset *physicalPreset() const;
    //! 1 until the live preset is read, then 0 when the speaker library has every preset it refers to, else 2.
    int speakerPresetRefState() const;
    QString appPresetLibVersionText() const;
    QString devicePresetLibVersionText() const;
    //! The text shown for a preset-library state; empty for states that need no notice.
    static QString presetLibStateText(Dad::PresetLibState state);

    bool isBusy() const { return mBusy; }
    //! The running preset-library upload; null when none runs.
    PresetLibUploadRequest *presetLibUpload() const;
    ScenarioConfiguration *configuration() const { return mConfiguration; }
    DabCusConModel *cusConModel() const;
    Cus::Manager *cusConManager() const;

Q_SIGNALS:
    void isLiveChanged();
    void receivedMonitoringData(Tebik::MonitoringData monitoringData, int componentId);
    void physicalAmpChanged();
    void diagnosticMsgsChanged();
    void presetLibStateChanged();
    //! A custom-control submission ended; false when a step of it failed, and failure says why.
    void cusConSubmissionEnded(bool succeeded, const QString &failure);

private:
    void onDbPresetValueChanged(const Tebik::TIAddr &address);
    void onDbPresetChanged();
    void onDevicePresetValueChanged(const Tebik::TIAddr &address);
    void onDevicePresetChanged();
    void onCusConControlChanged(int row, int ctlPos, const QString &column);
    void applyPendingDeviceChanges();
    void clearPendingDeviceChanges();
    void setPhysicalAmp(SyncManagerAmp2 *manager);
    bool isSyncingOrInSync() const;
    bool isPresetLibUploadRunning() const;
    //! The scenario's custom controllers with a control connected to this amplifier.
    QList<DabCusConObject *> connectedCusCons() const;

    QPointer<Amplifier2Object> mDbAmp;
    QPointer<SyncManagerAmp2> mManager;
    ScenarioConfiguration *mConfiguration;
    QPointer<DabCusConModel> mCusConModel;
    QPointer<Cus::Manager> mCusConManager;
    QPointer<PresetLibUploadRequest> mPresetLibUpload;
    QPointer<Tebik::AbstractRequest> mCusConSubmission;
    std::unique_ptr<Cus::DeviceWatcher> mWatcher;
    SyncCategoryHold mHold;
    QList<QMetaObject::Connection> mManagerConnections;
    Dad::PresetLibState mPresetLibState = Dad::NoPhysicalDevice;
    QSet<Tebik::TIAddr> mPendingDeviceChanges;
    bool mPendingWholePreset = false;
    bool mBusy = false;
    bool mApplyingDeviceChanges = false;
    bool mPushingScenarioChange = false;
    bool mLive = false;
};

} // namespace Tebil
