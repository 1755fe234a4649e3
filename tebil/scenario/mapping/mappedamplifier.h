#pragma once

#include "tebil/devices/abstractsyncmanager.h"
#include "tebil/scenario/mapping/abstractmappeddevice.h"

#include "tebik/preset/tree/tiaddr.h"

#include <QMetaObject>
#include <QPointer>

#include <optional>

namespace Tebil {

class AmplifierObject;
class SyncManagerAmp;

/*!
 * Copies the values under the address from one preset of a mapped device to
 * the other; a preset that lacks the address is left as it is, with a
 * warning naming who asked.
 */
void copyValuesUnderAddress(const Tebik::DPreset &source, Tebik::DPreset &target, const Tebik::TIAddr &address,
                            const QString &who);

/*!
 * A first-generation scenario amplifier linked to its device. Four items are
 * kept in step: the name, the preset, the user input selection and the
 * master gain. The scenario preset is a user preset over one of the device's
 * base presets: the device is made to run that base preset, and the user's
 * synchronised items go into the device's live preset. While the pair is
 * Syncing or InSync, edits flow at once in both directions; the busy and
 * applying flags keep a change made by one side from coming back from the
 * other.
 */
class MappedAmplifier : public AbstractMappedDevice
{
    Q_OBJECT

public:
    enum SyncItem { NameItem = 0, PresetItem = 1, UserInputItem = 2, MasterGainItem = 3 };

    //! Gains closer than this count as equal; the device stores them coarser anyway.
    static constexpr double MasterGainTolerance = 0.001;

    MappedAmplifier(AmplifierObject *dbDevice, DeviceMapper *mapper);
    ~MappedAmplifier() override;

    bool isLive() const override { return false; }
    //! Recalls the base preset and pushes the preset only; a link not yet in sync keeps the push pending.
    void syncUp() override;
    void onPhDevData() override;
    void phDevActivePresetChanged() override;
    void onLinkStateChanged() override;
    void onDbDevColumnChanged(const QString &column) override;
    void disableSync() override;
    int syncItemCount() const override { return 4; }
    bool isSyncItemInSync(int item) const override;
    bool enableSync(QObject *manager) override;
    //! checkConsistency.
    void evaluateSync() override;

    /*!
     * Per item, true takes the device's value into the scenario and false
     * pushes the scenario's value to the device; items already in agreement
     * are left alone. The device mapper takes everything from the device.
     */
    void syncItems(bool name, bool preset, bool userInput = true, bool masterGain = true);

    //! Makes the device run the base preset the scenario preset names, when it is in the device's list.
    void recallBasePreset();
    //! Merges the scenario's synchronised items into the live preset and submits it when that changed it.
    void submitPresetIfChanged();
    //! Inconsistent when the live preset does not fit its base preset, else InSync or ReadyToSync by the items.
    void checkConsistency();

    void pullName();
    void pushName();
    void pullUserInput();
    void pushUserInput();
    void pullMasterGain();
    void pushMasterGain();

    AmplifierObject *databaseAmp() const;
    SyncManagerAmp *ampSyncManager() const;
    bool isBusy() const { return mBusy; }
    bool isPresetPushPending() const { return mPresetPushPending; }

    //! /device/base/preset-idx: the base preset a user preset is built on.
    static Tebik::TIAddr basePresetIndexAddr();

private:
    void onDbPresetValueChanged(const Tebik::TIAddr &address);
    void onDbPresetChanged();
    void onDevicePresetValueChanged(const Tebik::TIAddr &address);
    bool isSyncingOrInSync() const;
    bool isLinkInSync() const;
    //! The device's master gain; none without device or preset to read it with.
    std::optional<double> deviceMasterGain() const;

    QPointer<AmplifierObject> mDbAmp;
    QPointer<SyncManagerAmp> mManager;
    SyncCategoryHold mHold;
    bool mBusy = false;
    bool mPresetPushPending = false;
    bool mApplyingDeviceChange = false;
    QMetaObject::Connection mLivePresetConnection;
};

} // namespace Tebil
