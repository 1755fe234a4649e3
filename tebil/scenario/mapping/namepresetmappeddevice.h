#pragma once

#include "tebil/devices/abstractsyncmanager.h"
#include "tebil/scenario/mapping/abstractmappeddevice.h"

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

/*!
 * A mapped device whose sync items are the device's name (item 0) and its
 * live preset (item 1), held through the preset category. The families
 * differ only in how their sync manager takes a name and a preset and where
 * it keeps its live preset; a family that compares more items builds on the
 * abstract base instead.
 */
class NamePresetMappedDevice : public AbstractMappedDevice
{
    Q_OBJECT

public:
    enum SyncItem { NameItem = 0, PresetItem = 1 };

    NamePresetMappedDevice(DeviceObject *dbDevice, DeviceMapper *mapper);
    ~NamePresetMappedDevice() override;

    void syncUp() override;
    void onPhDevData() override;
    void phDevActivePresetChanged() override;
    void onLinkStateChanged() override;
    void onDbDevColumnChanged(const QString &column) override;
    void disableSync() override;
    int syncItemCount() const override { return 2; }
    bool isSyncItemInSync(int item) const override;
    bool enableSync(QObject *manager) override;
    void evaluateSync() override;

    /*!
     * Per item, true takes the device's value into the scenario and false
     * pushes the scenario's value to the device; items already in agreement
     * are left alone.
     */
    void syncItems(bool name, bool preset);

    bool isNameInSync() const { return isSyncItemInSync(NameItem); }
    bool isPresetInSync() const { return isSyncItemInSync(PresetItem); }
    bool isBusy() const { return mBusy; }

protected:
    //! The family's sync manager out of a generic one; null when it is of another family.
    virtual AbstractSyncManager *acceptManager(QObject *manager) const = 0;
    virtual void submitName(const QString &name) = 0;
    //! Sends the manager's live preset to the device as its active preset.
    virtual void submitLivePreset() = 0;
    //! The live preset of the attached manager; null without one.
    virtual Tebik::DPreset *livePreset() const = 0;
    //! How the log names the family's sync manager.
    virtual const char *syncerLabel() const = 0;
    //! Runs after the scenario preset took the device's preset over.
    virtual void afterPresetPulled() {}
    //! The manager this variant holds its categories on; null while none is attached.
    AbstractSyncManager *heldManager() const { return mHold.manager(); }
    //! What the link state says once the link is in sync: InSync when every item agrees.
    void applyItemsState();

private:
    void onDbPresetChanged();
    void connectDbPreset();

    SyncCategoryHold mHold;
    bool mBusy = false;
    QMetaObject::Connection mPresetValueConnection;
    QMetaObject::Connection mPresetChangeConnection;
};

} // namespace Tebil
