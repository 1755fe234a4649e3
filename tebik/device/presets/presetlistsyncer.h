#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/device/requests/abstractrequest.h"
#include "tebik/device/device.h"
#include "tebik/preset/device/devicedata.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace Tebik {

class AbstractRequest;
class DPreset;
class RetrievePresetListRequest;
class SimpleCommandRequest;

/*!
 * The application's copy of what a device stores about presets: the
 * stored-preset list, the fallback mapping entries, the preset library
 * version and the reference to the active preset. It is the only maker of
 * recall, store, delete, reorder and list-read requests for stored presets,
 * and after each of its own changes it reads again what the change touched.
 * It never polls. The family-specific parts (free positions, which lists are
 * read again) belong to the subclasses.
 *
 * Every request handed out is started and deletes itself as it ends; a
 * re-read it triggered is its followUpRequest where it has one.
 */
class PresetListSyncer : public QObject
{
    Q_OBJECT

public:
    //! A QObject child of the device.
    explicit PresetListSyncer(Device *device);
    ~PresetListSyncer() override;

    const PresetInfoList &presetInfoList() const { return mPresetInfoList; }
    const QList<PresetInfoList::Entry> &fallbackEntries() const { return mFallbackEntries; }
    std::optional<PresetInfoList::Index> activeIndex() const { return mActiveIndex; }
    std::optional<PresetInfoList::Index> baseIndex() const { return mBaseIndex; }
    bool activeDirty() const { return mActiveDirty; }
    //! Position of the active preset in the first component's list; -1 when unknown.
    int activePresetPosition() const;
    int basePresetPosition() const;
    //! Empty: the device reports no library version; 255: its library is missing or incomplete.
    std::optional<quint8> presetLibVersion() const { return mLibVersion; }
    DeviceData deviceData() const;
    QString deviceName() const;
    //! "PLS::" and the device's identity.
    QString logPrefix() const;
    //! The latest active-preset read while it runs.
    AbstractRequest *pendingActivePresetRequest() const { return mActivePresetRequest.data(); }
    Device *device() const { return mDevice; }

    RetrievePresetListRequest *retrievePresetList();
    AbstractRequest *refreshActivePresetReference();
    //! The live slot, every component.
    AbstractRequest *retrieveActivePreset();
    AbstractRequest *retrieveActivePreset(quint8 component);
    AbstractRequest *retrievePreset(PresetInfoList::Index index);
    AbstractRequest *retrievePreset(PresetInfoList::Index index, quint8 component);
    /*!
     * Component 254: the entry at the position of the first component's list,
     * else of that component's list. A position the list does not hold gives
     * a request that fails with Error.
     */
    AbstractRequest *retrievePresetAt(int position, quint8 component);

    //! Flag bit 0 makes the recall silent: no activePresetChanged.
    SimpleCommandRequest *recallPreset(PresetInfoList::Index index, quint8 flags);
    //! A position outside the list recalls the live slot.
    SimpleCommandRequest *recallPresetAt(int position, quint8 flags);
    //! The device runs the preset its encoder selects and drops live changes.
    SimpleCommandRequest *returnToEncoderSetting();
    //! Into the live slot; flags 0 re-read the reference afterwards, others mark it dirty.
    AbstractRequest *submitActivePreset(const DPreset *preset, bool upFlag, quint8 flags);
    AbstractRequest *submitPreset(const DPreset *preset, PresetInfoList::Index index, bool deferRefresh);
    AbstractRequest *submitBinary(const QList<QByteArray> &images, PresetInfoList::Index index, bool deferRefresh);
    //! Throws SchedulePresetIdxFailed, before any request exists, when no Index is free.
    AbstractRequest *submitPresetToFreeSlot(const DPreset *preset, quint8 kind, bool deferRefresh);
    AbstractRequest *submitBinaryToFreeSlot(const QList<QByteArray> &images, quint8 kind);
    //! A position the list does not hold gives a request that fails with Error.
    AbstractRequest *overwritePresetAt(int position, const DPreset *preset);
    //! Deletes the stored preset; component 255 addresses all.
    SimpleCommandRequest *createPresetSlotRequest(PresetInfoList::Index index, bool deferRefresh, quint8 component);
    //! The new order of list positions, one byte each.
    SimpleCommandRequest *reorderPresets(const QList<int> &positions, bool variant);

    //! For simulated devices.
    void setActivePresetReference(PresetInfoList::Index index, PresetInfoList::Index baseIndex, bool dirty);
    //! Live changes arrived or were acknowledged.
    void markActivePresetDirty();

    //! The lists this family keeps; the user-preset list here.
    virtual AbstractRequest *retrieveLists();
    virtual PresetInfoList::Index indexFromDeviceData(const DeviceData &data) = 0;
    virtual PresetInfoList::Index scheduleFreeIndex(quint8 kind) = 0;
    virtual void watchDeleteRequest(SimpleCommandRequest *request, PresetInfoList::Index index,
                                    bool deferRefresh) = 0;
    virtual void watchReorderRequest(SimpleCommandRequest *request) = 0;
    virtual void watchSubmitRequest(AbstractRequest *request, int presetTypeId, bool deferRefresh) = 0;
    //! Stored content other than the live preset was erased.
    virtual void onContentErased() = 0;
    //! The live preset was erased or replaced.
    virtual void refreshActivePreset();

    //! The live slot: position 255, up flag clear, bank 0.
    static constexpr PresetInfoList::Index liveSlot() { return PresetInfoList::Index(255, false, 0); }
    //! The preset type id in an image's header; -1 for an image too short to hold one.
    static int presetTypeIdOfImage(const QByteArray &image);

Q_SIGNALS:
    void presetListRetrievalFailed();
    void retrievedPresetList(Tebik::Device *dev);
    void activePresetReferenceChanged(int pos, bool dirty);
    //! The preset in the live slot may have changed.
    void activePresetChanged();

private:
    void onPresetListRetrieved(RetrievePresetListRequest *request);
    //! False when the triple is what we hold already.
    bool updateReference(PresetInfoList::Index index, PresetInfoList::Index baseIndex, bool dirty);
    void onRecallNotification(PresetInfoList::Index index, PresetInfoList::Index baseIndex, bool dirty);
    //! A request that fails with Error on the next pass of the event loop.
    SimpleCommandRequest *failingRequest(const QString &why);
    int positionOf(const std::optional<PresetInfoList::Index> &index) const;

    Device *mDevice;
    PresetInfoList mPresetInfoList;
    QList<PresetInfoList::Entry> mFallbackEntries;
    std::optional<PresetInfoList::Index> mActiveIndex;
    std::optional<PresetInfoList::Index> mBaseIndex;
    std::optional<quint8> mLibVersion;
    bool mActiveDirty = false;
    QPointer<AbstractRequest> mActivePresetRequest;
};

//! deviceTypeIdOf the syncer's device; the empty id for a null syncer.
DeviceSpecMini deviceTypeIdOfSyncer(const PresetListSyncer *syncer);

} // namespace Tebik
