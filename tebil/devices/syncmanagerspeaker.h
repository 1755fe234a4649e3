#pragma once

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebil/devices/syncmanagerbase.h"

#include <QPointer>

#include <functional>

namespace Tebil {

/*!
 * The sync manager of the powered loudspeakers. Nothing is streamed live:
 * the speaker's preset is read as a whole, checked against the components
 * actually present and written back as a whole.
 */
class SyncManagerSpeaker : public SyncManagerBase
{
    Q_OBJECT

public:
    //! Neither the preset nor the device is owned.
    SyncManagerSpeaker(Tebik::DPreset *preset, Tebik::Device *device, QObject *parent);
    ~SyncManagerSpeaker() override;

    //! With failOnPresetChange an active-preset change answers the waiting callbacks with failure.
    void resyncPreset(std::function<void()> onSuccess, std::function<void()> onFailure,
                      bool failOnPresetChange) override;
    const Tebik::PresetDescription *presetDescription() const override;
    QList<int> syncCategories() const override;
    QString newUserPresetName() const override;
    Tebik::AbstractRequest *storeUserPreset(QString name) override;
    Tebik::AbstractRequest *submitUserPreset(std::unique_ptr<Tebik::DPreset> preset) override;
    Tebik::AbstractRequest *submitBinaryPreset(QList<QByteArray> images, quint8 slotKind) override;
    //! Takes the speaker alternative: the input records as one write, the optional values as a second.
    Tebik::AbstractRequest *setInputSelection(InputSelection selection) override;
    bool supportsDeviceType(int deviceTypeId) const override;
    Tebik::AbstractRequest *recallPreset(Tebik::PresetInfoList::Index index) override;
    void resyncPresetList() override;
    void resyncDeviceData() override;

    Tebik::AbstractRequest *setName(const QString &name);
    //! The manager's preset into the live slot.
    Tebik::AbstractRequest *submitPreset(quint8 flags);

    Tebik::DeviceSpecMini componentSpec() const { return mComponentSpec; }
    //! The live preset the manager keeps in step with the device.
    Tebik::DPreset *preset() const { return mPreset; }

    static Tebik::TIAddr nameAddr();
    static Tebik::TIAddr componentSpecAddr();

private:
    void onPresetValueChanged(const Tebik::TIAddr &address);
    void onDeviceDataChanged();
    void updateDeviceDataState();
    void onActivePresetChanged();
    void startPresetRetrieve();
    void onPresetRetrieved(Tebik::AbstractRequest *request);
    void onPresetRetrieveFailed(Tebik::AbstractRequest *request, Tebik::AbstractRequest::FailureReason reason);
    void cancelPresetRequests(bool runFailure);
    void runCallbacks(bool success);
    Tebik::AbstractRequest *submitToFreeSlot(const std::function<Tebik::AbstractRequest *()> &submit);
    //! The slot kind a user preset of this device is stored under.
    quint8 userSlotKind() const;

    Tebik::Device *mDeviceRef;
    Tebik::PresetListSyncer *mPresetListSyncer;
    Tebik::DPreset *mPreset;
    Tebik::DeviceSpecMini mComponentSpec;
    QPointer<Tebik::AbstractRequest> mNameRequest;
    QPointer<Tebik::AbstractRequest> mDeviceDataRequest;
    QPointer<Tebik::AbstractRequest> mInputRequest;
    QPointer<Tebik::AbstractRequest> mPresetSubmitRequest;
    QPointer<Tebik::AbstractRequest> mPresetRetrieveRequest;
    QPointer<Tebik::AbstractRequest> mPresetListRequest;
    QList<std::function<void()>> mSuccessCallbacks;
    QList<std::function<void()>> mFailureCallbacks;
    bool mStoringUserPreset = false;
    bool mFailOnPresetChange = false;
};

} // namespace Tebil
