#pragma once

#include "tebik/binpreset/infolists/poweramppresetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/device/requests/abstractrequest.h"
#include "tebik/device/presets/presetlistsyncer.h"

#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace Tebik {

class PresetUploadSchedulerBank0;
class PresetUploadSchedulerNonUser;
class RetrievePowerAmpPresetInfoListRequest;
class RetrieveXoverPresetInfoListRequest;

/*!
 * The syncer of the second amplifier family. Besides the user presets it
 * keeps the crossover and power-amplifier preset info lists and whether each
 * is in step with the device (0), being read (1) or out of date (2). A store
 * or delete outside the user area reads the list again at once while
 * automatic synchronisation is on, and only marks it out of date otherwise.
 */
class PresetListSyncerAmp2 : public PresetListSyncer
{
    Q_OBJECT

public:
    //! Only devices of type 177 have power-amplifier lists.
    PresetListSyncerAmp2(Device *device, bool hasPowerAmpLists);
    ~PresetListSyncerAmp2() override;

    const XoverPresetInfoList &xoverPresetInfoList() const { return mXoverList; }
    const PowerAmpPresetInfoList &powerAmpPresetInfoList() const { return mPowerAmpList; }
    //! Brand key to brand name, as it came with the crossover list.
    const QMap<QString, QString> &brandMap() const { return mBrandMap; }
    int xoverListState() const { return mXoverListState; }
    int powerAmpListState() const { return mPowerAmpListState; }
    bool hasPowerAmpLists() const { return mHasPowerAmpLists; }
    bool autoSyncInfoLists() const { return mAutoSyncInfoLists; }

    AbstractRequest *retrieveXoverList();
    //! Null for a device without power-amplifier lists.
    AbstractRequest *retrievePowerAmpList();
    //! Switching on reads the lists that are out of date.
    void setAutoSyncInfoLists(bool on);
    //! Calls onReady once the crossover list is in step, reading it first when needed.
    void withXoverList(std::function<void()> onReady,
                       std::function<void(Tebik::AbstractRequest::FailureReason)> onFailed);

    //! Crossover list, power-amplifier list (when the device has them), user-preset list.
    AbstractRequest *retrieveLists() override;
    //! {byte 26 of the first block, up flag set, bank 0}.
    PresetInfoList::Index indexFromDeviceData(const DeviceData &data) override;
    //! Kind 0: the library area; any other kind: a user preset.
    PresetInfoList::Index scheduleFreeIndex(quint8 kind) override;
    void watchDeleteRequest(SimpleCommandRequest *request, PresetInfoList::Index index, bool deferRefresh) override;
    void watchReorderRequest(SimpleCommandRequest *request) override;
    void watchSubmitRequest(AbstractRequest *request, int presetTypeId, bool deferRefresh) override;
    void onContentErased() override;

    //! The preset type id of crossover presets; any other id outside the user area is a power-amplifier preset.
    static constexpr int XoverPresetTypeId = 4000;

Q_SIGNALS:
    void xoverListSyncStateChanged();
    void powerAmpListSyncStateChanged();
    void retrievedXoverList();
    void retrievedPowerAmpList();

private:
    void setXoverListState(int state);
    void setPowerAmpListState(int state);
    void onXoverListRetrieved(RetrieveXoverPresetInfoListRequest *request);
    void onPowerAmpListRetrieved(RetrievePowerAmpPresetInfoListRequest *request);

    XoverPresetInfoList mXoverList;
    PowerAmpPresetInfoList mPowerAmpList;
    QMap<QString, QString> mBrandMap;
    QPointer<AbstractRequest> mXoverListRequest;
    QPointer<AbstractRequest> mPowerAmpListRequest;
    bool mHasPowerAmpLists;
    bool mAutoSyncInfoLists = false;
    int mXoverListState = 2;
    int mPowerAmpListState = 2;
    std::unique_ptr<PresetUploadSchedulerBank0> mBank0Scheduler;
    std::unique_ptr<PresetUploadSchedulerNonUser> mNonUserScheduler;
};

} // namespace Tebik
