#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/preset/util/exception.h"

#include <QSet>

#include <optional>

namespace Tebik {

class PresetListSyncer;
class PresetListSyncerAmp2;

//! No free Index was left for a store.
class SchedulePresetIdxFailed : public Exception
{
public:
    explicit SchedulePresetIdxFailed(const QString &schedulerName);
};

/*!
 * Chooses free Indexes for stores and keeps each one reserved until a list
 * read has shown what was stored there, so that stores started before the
 * next read never get the same Index.
 */
class PresetUploadScheduler
{
public:
    explicit PresetUploadScheduler(PresetListSyncer *syncer);
    virtual ~PresetUploadScheduler();
    PresetUploadScheduler(const PresetUploadScheduler &) = delete;
    PresetUploadScheduler &operator=(const PresetUploadScheduler &) = delete;

    //! A free Index, now reserved; throws SchedulePresetIdxFailed when none is left.
    PresetInfoList::Index schedule(quint8 arg);
    //! The store to a reserved Index ended; other Indexes are ignored.
    void confirm(PresetInfoList::Index index);
    //! A list read shows the confirmed stores: their reservations end.
    void dropConfirmed();

    const QSet<PresetInfoList::Index> &reserved() const { return mReserved; }
    const QSet<PresetInfoList::Index> &confirmed() const { return mConfirmed; }

protected:
    virtual PresetInfoList::Index findFreeIndex(quint8 arg) = 0;
    PresetListSyncer *syncer() const { return mSyncer; }

private:
    QSet<PresetInfoList::Index> mReserved;
    QSet<PresetInfoList::Index> mConfirmed;
    PresetListSyncer *mSyncer;
};

//! User or library positions 0 to 254 of bank 0, by the syncer's preset list.
class PresetUploadSchedulerBank0 : public PresetUploadScheduler
{
public:
    using PresetUploadScheduler::PresetUploadScheduler;

protected:
    //! \a arg is the up flag of the wanted Index.
    PresetInfoList::Index findFreeIndex(quint8 arg) override;
};

/*!
 * The library area outside the user presets, by the crossover and
 * power-amplifier info lists: every position of every bank, except the live
 * slot, which a store would overwrite while the device runs it.
 */
class PresetUploadSchedulerNonUser : public PresetUploadScheduler
{
public:
    explicit PresetUploadSchedulerNonUser(PresetListSyncerAmp2 *syncer);

protected:
    PresetInfoList::Index findFreeIndex(quint8 arg) override;

private:
    PresetListSyncerAmp2 *mAmp2Syncer;
};

/*!
 * The first Index outside the user area, position by position and bank by
 * bank, that is neither used nor reserved nor the live slot; empty when
 * there is none.
 */
std::optional<PresetInfoList::Index> firstFreeLibraryIndex(const QSet<PresetInfoList::Index> &used,
                                                           const QSet<PresetInfoList::Index> &reserved);

} // namespace Tebik
