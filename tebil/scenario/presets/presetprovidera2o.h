#pragma once

#include "tebil/devices/presetprovider.h"

#include <QObject>
#include <QPointer>

namespace Tebil {

class DeviceObject;

/*!
 * The preset of a scenario device for the array designer's device editors.
 * When the device was in sync with its mapped physical device as the edit
 * began, the edited preset is sent up again.
 */
class PresetProviderA2o : public PresetProvider
{
public:
    //! The sync states of a mapped device this provider acts on.
    enum MappedSyncState { ReadyToSync = 4, InSync = 6 };

    /*!
     * mappedDevice, null for an unmapped device, offers the property
     * "syncState" and the invokable syncPresetUp().
     */
    PresetProviderA2o(DeviceObject *owner, QObject *mappedDevice);

    //! The owner's current preset; null once the owner is gone.
    Tebik::DPreset *preset() override;
    //! Sends the preset up when the device was in sync and is ready to sync again.
    void pushPreset() override;
    //! PresetUnavailable without an owner, else PresetInSync.
    int syncState() override;
    //! Runs onSuccess at once; a scenario preset has nothing to reload.
    void reloadPreset(std::function<void()> onSuccess, std::function<void()> onFailure) override;
    QList<int> inputChoices() override;

private:
    static int syncStateOf(const QObject *mappedDevice);

    QPointer<DeviceObject> mOwner;
    QPointer<QObject> mMappedDevice;
    bool mWasInSync = false;
};

} // namespace Tebil
