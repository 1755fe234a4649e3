#pragma once

#include "tebik/device/requests/abstractrequest.h"
#include "tebil/devices/syncmanagerbase.h"

#include <QElapsedTimer>
#include <QMap>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Tebik {
class HardwareConfig;
class PresetListSyncerAmp2;
class XoverPresetInfoList;
} // namespace Tebik

namespace Tebil {

class GlobalPresetContext;
class LiveSyncer;

/*!
 * The current and total runtime in seconds from a component description
 * entry: the last tag-9 record that fits, of which a short one leaves the
 * rest 0. None without a fitting tag-9 record.
 */
std::optional<std::pair<quint32, quint32>> runtimeCounters(const QByteArray &entry);

/*!
 * The sync manager of the second amplifier family (device types 176 and
 * 177). The device runs one complete preset in its live slot; the manager
 * holds a copy that the live syncer streams from once it was read. It also
 * keeps the family's crossover and power-amplifier preset lists, writes the
 * device name and reports the device's runtime counters.
 */
class SyncManagerAmp2 : public SyncManagerBase
{
    Q_OBJECT

public:
    //! Neither the preset nor the device is owned; hardwareConfig may be null (built-in levels).
    SyncManagerAmp2(Tebik::DPreset *preset, Tebik::Device *device, const Tebik::HardwareConfig *hardwareConfig,
                    QObject *parent);
    ~SyncManagerAmp2() override;

    static bool isAmp2DeviceType(int deviceTypeId);

    void resyncPreset(std::function<void()> onSuccess, std::function<void()> onFailure,
                      bool failOnPresetChange) override;
    const Tebik::PresetDescription *presetDescription() const override;
    QList<int> syncCategories() const override;
    QString newUserPresetName() const override;
    Tebik::AbstractRequest *storeUserPreset(QString name) override;
    Tebik::AbstractRequest *submitUserPreset(std::unique_ptr<Tebik::DPreset> preset) override;
    Tebik::AbstractRequest *submitBinaryPreset(QList<QByteArray> images, quint8 slotKind) override;
    //! Not offered by this family; returns null.
    Tebik::AbstractRequest *setInputSelection(InputSelection selection) override;
    bool supportsDeviceType(int deviceTypeId) const override;
    Tebik::AbstractRequest *recallPreset(Tebik::PresetInfoList::Index index) override;
    void holdsChanged() override;
    void resyncPresetList() override;
    void resyncDeviceData() override;
    void resyncXoverPresetList() override;
    void resyncPowerAmpPresetList() override;

    void submitName(const QString &name);
    //! Stores the preset as a user preset and recalls it, which resyncs the preset.
    void submitUserPresetAndRecall(std::unique_ptr<Tebik::DPreset> preset);
    //! One of the callbacks is called: onSuccess once the crossover list was read after the last deletion.
    void eraseXoverPresets(const QList<Tebik::PresetInfoList::Index> &indexes, std::function<void()> onSuccess,
                           std::function<void()> onFailure);
    //! {current, total} in seconds; they stand still while the device is offline.
    std::pair<quint64, quint64> runtimes() const;
    const Tebik::XoverPresetInfoList &xoverPresetInfoList() const;
    const QMap<QString, QString> &brandMap() const;
    std::shared_ptr<GlobalPresetContext> presetContext() const { return mPresetContext; }
    using AbstractSyncManager::trackRequest;

    //! The manager's preset into the live slot; flags 0 make the device report a new active preset.
    Tebik::AbstractRequest *presetSubmit(quint8 flags);
    //! Writes the preset back over the stored preset it came from; nothing (null) without a known one.
    Tebik::AbstractRequest *saveActivePreset();

    Tebik::DPreset *preset() const { return mPreset; }
    LiveSyncer *liveSyncer() const { return mLiveSyncer; }
    Tebik::PresetListSyncerAmp2 *syncer() const { return mSyncer; }

Q_SIGNALS:
    void xoverPresetInfoListChanged();
    void powerAmpPresetInfoListChanged();

private:
    void onOnlineStateChanged();
    void onDeviceDataChanged();
    void readRuntimes();
    void checkOwnDeviceType();

    void setPresetState(LinkState state);
    void updatePresetLinkState();
    void startPresetSync();
    void endPresetSync(bool success, bool unreadable = false);
    void abortPresetRequests();
    void armSubmitRecall(Tebik::AbstractRequest *request);
    void onLiveStateChanged(int state, int reason);
    void onActivePresetChanged();
    //! When no free slot is left: the list turns OutOfSync, busy ends, and the exception goes on.
    Tebik::AbstractRequest *submitToFreeSlot(const std::function<Tebik::AbstractRequest *()> &submit,
                                             int listCategory, bool endsPresetSync);

    Tebik::Device *mDeviceRef;
    Tebik::PresetListSyncerAmp2 *mSyncer;
    Tebik::DPreset *mPreset;
    LiveSyncer *mLiveSyncer;
    std::shared_ptr<GlobalPresetContext> mPresetContext;
    QPointer<Tebik::AbstractRequest> mNameRequest;
    QPointer<Tebik::AbstractRequest> mDeviceDataRequest;
    QPointer<Tebik::AbstractRequest> mPresetSubmitRequest;
    QPointer<Tebik::AbstractRequest> mPresetResyncRequest;
    QList<QPointer<Tebik::AbstractRequest>> mEraseRequests;
    QPointer<Tebik::AbstractRequest> mRecallFollowUpRequest;
    QPointer<Tebik::AbstractRequest> mPresetListRequest;
    quint64 mCurrentRuntime = 0;
    quint64 mTotalRuntime = 0;
    QElapsedTimer mRuntimeTimer;
    QElapsedTimer mOfflineTimer;
    bool mPresetSyncBusy = false;
    bool mPresetUnreadable = false;
    bool mSubmitRecallArmed = false;
};

} // namespace Tebil
