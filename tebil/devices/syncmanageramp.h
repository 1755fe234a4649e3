#pragma once

#include "tebik/config/userinputtype.h"
#include "tebik/device/requests/abstractrequest.h"
#include "tebil/devices/syncfail.h"
#include "tebil/devices/syncmanagerbase.h"

#include <QPointer>

#include <memory>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace Tebil {

class LiveSyncer;
class UserPresetContext;

/*!
 * The sync manager of the amplifier modules. Their running preset is either
 * a stored base preset or a user preset derived from one; the manager keeps
 * a user preset whose context holds that base preset, and rebuilds it from
 * the two presets read from the device. It also writes the settings kept in
 * the device data (name, master gain, input selection).
 */
class SyncManagerAmp : public SyncManagerBase
{
    Q_OBJECT

public:
    static constexpr int MasterGainWindowMs = 100;

    //! Neither the preset (a user preset) nor the device is owned.
    SyncManagerAmp(Tebik::DPreset *preset, Tebik::Device *device, QObject *parent);
    ~SyncManagerAmp() override;

    static bool isAmpDeviceType(int deviceTypeId);

    void resyncPreset(std::function<void()> onSuccess, std::function<void()> onFailure,
                      bool failOnPresetChange) override;
    const Tebik::PresetDescription *presetDescription() const override;
    QList<int> syncCategories() const override;
    QString newUserPresetName() const override;
    Tebik::AbstractRequest *storeUserPreset(QString name) override;
    Tebik::AbstractRequest *submitUserPreset(std::unique_ptr<Tebik::DPreset> preset) override;
    Tebik::AbstractRequest *submitBinaryPreset(QList<QByteArray> images, quint8 slotKind) override;
    Tebik::AbstractRequest *setInputSelection(InputSelection selection) override;
    bool supportsDeviceType(int deviceTypeId) const override;
    Tebik::AbstractRequest *recallPreset(Tebik::PresetInfoList::Index index) override;
    void resyncPresetList() override;
    void resyncDeviceData() override;
    void holdsChanged() override;

    //! Sent once per window with the newest values; masterGainChanged follows the device's acceptance.
    void setMasterGain(double gain, bool mute);
    //! Throws Tebik::IllegalDeviceName, before anything is sent, for a name the device cannot take.
    void setDeviceName(const QString &name);
    //! The manager's preset into the device's live slot.
    void submitLivePreset();

    double masterGain() const { return mMasterGain; }
    bool mute() const { return mMute; }
    Tebik::UserInputType userInput() const { return mUserInput; }
    LiveSyncer *liveSyncer() const { return mLiveSyncer; }
    //! The live preset the manager keeps in step with the device.
    Tebik::DPreset *preset() const { return mPreset; }
    const std::shared_ptr<UserPresetContext> &userPresetContext() const { return mUserPresetContext; }

    //! The master-gain record of the device description: tag 3, gain value and flags (bit 0 mute).
    static QByteArray masterGainRecord(quint16 gainValue, bool mute);
    //! The input-selection record: tag 1, the input type byte.
    static QByteArray inputSelectionRecord(Tebik::UserInputType input);

Q_SIGNALS:
    void userInputChanged(Tebik::UserInputType input);
    void masterGainChanged(double gain, bool mute);
    void syncFailed(Tebil::SyncFail errorCode, Tebik::AbstractRequest::FailureReason reason);

private:
    void onDeviceDataChanged();
    void checkDeviceDataIdle();
    void markDeviceDataWriting();
    void updateUserPresetDevice();
    void sendMasterGain();
    //! A running write of the device data: tracked, Syncing, its failure reported with code.
    void watchDeviceDataWrite(Tebik::AbstractRequest *request, SyncFail code, std::function<void()> onFinished);

    void startPresetSync();
    void endPresetSync(bool success);
    void updatePresetLinkState();
    void onActivePresetChanged();
    void onReferenceReadFailed();
    //! The live preset and its base read from the device, on the active reference known now.
    void resyncPresetOnReference(std::function<void()> onSuccess, std::function<void()> onFailure);
    //! Throws Tebik::ChildNotFoundError or Pup::UserPresetError; the base preset is then dropped.
    void applyLivePreset(std::unique_ptr<Tebik::DPreset> base, Tebik::DPreset *live,
                         Tebik::PresetInfoList::Index baseRef);
    void onBaseRead(Tebik::AbstractRequest *request, Tebik::DPreset *live, Ticket ticket,
                    const std::function<void()> &onSuccess, const std::function<void()> &onFailure);
    //! When no free slot is left: the list turns OutOfSync, busy ends, and the exception goes on.
    template<typename Submit>
    Tebik::AbstractRequest *submitToFreeSlot(Submit &&submit, bool endsPresetSync);

    Tebik::Device *mDeviceRef;
    Tebik::PresetListSyncer *mSyncer;
    Tebik::DPreset *mPreset;
    std::shared_ptr<UserPresetContext> mUserPresetContext;
    LiveSyncer *mLiveSyncer;
    QTimer *mMasterGainTimer;
    bool mPresetSyncBusy = false;
    bool mStoringUserPreset = false;
    double mMasterGain = 0.0;
    bool mMute = true;
    Tebik::UserInputType mUserInput = 0;
    QPointer<Tebik::AbstractRequest> mNameRequest;
    QPointer<Tebik::AbstractRequest> mInputRequest;
    QPointer<Tebik::AbstractRequest> mMasterGainRequest;
    QPointer<Tebik::AbstractRequest> mRecallFollowUpRequest;
    QPointer<Tebik::AbstractRequest> mPresetListRequest;
    QPointer<Tebik::AbstractRequest> mDeviceDataRequest;
};

} // namespace Tebil
