#pragma once

#include "tebil/cus/abstractcuscon.h"
#include "tebil/cus/cusvalueaddress.h"

#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/device/requests/abstractrequest.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>

class QTimer;

namespace Tebik {
class DeviceConfigRepo;
class DeviceRequest;
class DPreset;
class TIAddr;
} // namespace Tebik

namespace Tebil {

class AbstractSyncManager;
class DeviceManager;

namespace Cus {

/*!
 * Combines mute states of channels or devices: NoState entries are dropped;
 * nothing left gives NoState, any PartiallyMuted or a mix of NotMuted and
 * Muted gives PartiallyMuted, else the common state.
 */
Tebik::CusConMuteValue combineMuteStates(const QList<Tebik::CusConMuteValue> &states);

/*!
 * The custom controller that lives on real devices. Each device keeps the
 * controller's definition block (with only its own connections) and its
 * values; the syncer merges the blocks, reads the values while someone
 * subscribes, sends the user's changes to every device as live commands,
 * detects and resolves differences between devices, erases the controller
 * and reports overbooked device resources. Mute controls are not carried by
 * the controller's commands: their state is read from and written to the
 * live presets of second-generation amplifiers.
 *
 * Created by the custom-control manager when a device's list first names the
 * identifier; deletes itself (deleteLater) once no device carries it.
 */
class DeviceSyncer : public AbstractCusCon
{
    Q_OBJECT

public:
    //! Per control, the sync managers of the devices it overbooks, by unique id ascending.
    using OverflowLists = QList<QList<Tebil::AbstractSyncManager *>>;

    //! Changes are collected this long before they are sent.
    static constexpr int DefaultSendIntervalMs = 140;

    /*!
     * listRecord is the 64-byte entry of the device list that first named the
     * controller. Neither the device manager nor the repository is owned.
     */
    DeviceSyncer(const QByteArray &listRecord, DeviceManager *deviceManager, const Tebik::DeviceConfigRepo *configRepo,
                 QObject *parent = nullptr);
    ~DeviceSyncer() override;

    const Tebik::CusConDefinition &definition() const override { return mDefinition; }
    const Tebik::CusConValues &values() const override { return mOwnValues; }
    const QSet<Tebik::Device *> devices() const override { return mDevices; }
    void setValue(int pos, QVariant value) override;
    void setCtlBypass(int pos, bool isBypass) override;
    void setBypass(bool isBypass) override;
    DefinitionState state() const override { return mDefinitionState; }
    ValueState valueState() const override { return mValueState; }
    QSet<Tebik::Device *> resourceStateFor(int pos) const override;
    Tebik::Device *deviceForUniqueId(uint32_t uniqueId) const override;

    // Called by the custom-control manager.
    //! The device's list names the controller; its definition block is read (again).
    void deviceReportsCusCon(Tebik::Device *device);
    void deviceLostCusCon(Tebik::Device *device);

    // Called by windows, watchers and models.
    //! The first subscriber of an out-of-sync controller triggers a reload.
    void subscribeValues();
    void unsubscribeValues();
    void triggerValueReload();
    //! Makes srcDev's values the controller's and sends them to all other devices.
    void triggerInterDeviceSync(Tebik::Device *srcDev);
    //! Runs the action now when the values are settled, else once they are.
    void runWhenValuesReady(std::function<void()> action);
    //! True when the controller was removed at once because no device is online.
    bool eraseEverywhere();
    //! The running erase request, or null for an offline device.
    Tebik::AbstractRequest *eraseFromDevice(Tebik::Device *device);
    //! Erases the controller on every online device; the offline ones keep it. As eraseEverywhere.
    bool eraseFromDevices() { return eraseEverywhere(); }
    /*!
     * Drops a controller none of whose devices is online from the
     * application (Erased, then deleted); true when it did. While a device
     * is online, nothing happens.
     */
    bool exterminate() { return exterminationCheck(); }
    //! The last known values of the device, empty when none.
    Tebik::CusConValues valuesOnDevice(const Tebik::Device *device) const;
    ValueState valueStateOfDevice(const Tebik::Device *device) const;
    SyncLossReason syncLossReason() const;
    //! Positions found by the last conflict check (-1 bypass, -2 list length).
    QSet<int> conflictPositions() const { return mConflictPositions; }
    bool isBusy() const { return mBusy; }
    int onlineDeviceCount() const;
    QByteArray cusConId() const;
    /*!
     * Test operation: sends the first device a command for control 0 with a
     * fixed test pattern instead of the value, which leaves it out of sync.
     */
    void sabotage();

    const OverflowLists &overflowLists() const { return mOverflowLists; }

    //! The collecting time of changes from now on.
    void setSendInterval(int milliseconds);

Q_SIGNALS:
    //! true: the definition state changed; false: the combined value state changed.
    void stateChanged(bool hasDefinitionStateChanged);
    void valueStateChangedForDevice(const Tebik::Device *device);
    //! After a value read (ctlPos -1) or a confirmed command for one position.
    void valuesChangedOnDevice(Tebil::Cus::CusValueAddress addr, Tebik::Device *device);
    void busyStateChanged();
    //! A device reported the controller for the first time.
    void deviceDiscovered(Tebik::Device *device);
    void overflowListsChanged();

private:
    // Definition.
    void readDefinition(Tebik::Device *device);
    void onDefinitionAnswer(Tebik::DeviceRequest *request, Tebik::Device *device, const QByteArray &block);
    void onDefinitionFailed(Tebik::DeviceRequest *request, Tebik::AbstractRequest::FailureReason reason);
    DefinitionState deriveDefinitionState() const;
    void updateDefinitionState();
    void onDeviceOnlineStateChanged(Tebik::Device *device);

    // Values.
    void readValues(Tebik::Device *device);
    void onValueAnswer(Tebik::DeviceRequest *request, Tebik::Device *device, Tebik::CusConValues values);
    void onValueFailed(Tebik::DeviceRequest *request, Tebik::Device *device,
                       Tebik::AbstractRequest::FailureReason reason);
    void setDeviceValueState(Tebik::Device *device, ValueState state);
    ValueState deriveValueState();
    void updateValueState();
    bool checkConflicts();

    // Commands.
    void queueChange(int pos);
    void sendPending();
    void sendControlCommand(int pos, Tebik::Device *device);
    void onCommandSucceeded(Tebik::DeviceRequest *request, Tebik::Device *device, int pos,
                            const Tebik::CusConValue &sent, bool sentBypass);
    void onCommandFailed(Tebik::DeviceRequest *request, Tebik::Device *device,
                         Tebik::AbstractRequest::FailureReason reason);
    bool hasCommandInFlight(const Tebik::Device *device) const;
    void cancelAllCommands();
    void abortRequests(QList<Tebik::DeviceRequest *> &requests);

    // Lifetime.
    bool exterminationCheck();
    void forgetSyncItems(Tebik::Device *device);
    void onEraseSucceeded(Tebik::DeviceRequest *request, Tebik::Device *device);
    void onEraseFailed(Tebik::DeviceRequest *request, Tebik::Device *device, Tebik::AbstractRequest::FailureReason reason);
    void disconnectDevice(Tebik::Device *device);

    // Mute values from the device presets.
    Tebik::DPreset *presetOf(Tebik::Device *device) const;
    void connectPreset(Tebik::Device *device);
    void disconnectPreset(Tebik::Device *device);
    void updateMuteValuesOfDevice(Tebik::Device *device);
    //! Replaces the Mute values in values by the device's preset state; false without preset access.
    bool readMuteValues(Tebik::Device *device, Tebik::CusConValues &values) const;
    Tebik::CusConMuteValue muteStateOfChannel(const Tebik::DPreset &preset, const Tebik::TIAddr &channel) const;
    void recomputeMuteValues();
    void applyMuteValue(int pos, Tebik::CusConMuteValue state);

    // Overflow.
    void updateOverflowLists();

    // Helpers.
    Tebil::AbstractSyncManager *syncManagerOf(Tebik::Device *device) const;
    bool isFullyOnline(const Tebik::Device *device) const;
    //! Whether the device contributed a definition block.
    bool isDataSource(const Tebik::Device *device) const;
    void recomputeBusy();
    QByteArray itemKey() const { return cusConId(); }
    void removeRequest(QList<Tebik::DeviceRequest *> &requests, Tebik::DeviceRequest *request);

    int mValueSubscribers = 0;
    DeviceManager *mDeviceManager;
    const Tebik::DeviceConfigRepo *mConfigRepo;
    Tebik::CusConDefinition mDefinition;
    QSet<Tebik::Device *> mDevices;
    QSet<int> mConflictPositions;
    Tebik::CusConValues mOwnValues;
    DefinitionState mDefinitionState = DefinitionState::Empty;
    bool mBusy = false;
    QHash<Tebik::Device *, Tebik::CusConValues> mValuesOnDevice;
    QHash<Tebik::Device *, ValueState> mDeviceValueStates;
    QHash<Tebik::Device *, bool> mUnreadableValueAnswers;
    ValueState mValueState = ValueState::OutOfSync;
    QList<int> mPendingPositions;
    QList<Tebik::DeviceRequest *> mDefinitionRequests;
    QList<Tebik::DeviceRequest *> mValueRequests;
    QList<Tebik::DeviceRequest *> mCommandRequests;
    QList<Tebik::DeviceRequest *> mEraseRequests;
    QTimer *mSendTimer;
    QList<std::function<void()>> mDeferredActions;
    OverflowLists mOverflowLists;
    //! The presets whose signals reach this syncer, one per device.
    QHash<Tebik::Device *, QPointer<Tebik::DPreset>> mConnectedPresets;
};

//! The display name of the controller's definition.
QString definitionName(const AbstractCusCon *cusCon);

} // namespace Cus
} // namespace Tebil
