#include "tebik/device/presets/presetuploadscheduler.h"

#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/presets/presetlistsynceramp2.h"

namespace Tebik {

SchedulePresetIdxFailed::SchedulePresetIdxFailed(const QString &schedulerName)
    : Exception(QStringLiteral("%1 failed to find free PresetIndex").arg(schedulerName))
{
}

PresetUploadScheduler::PresetUploadScheduler(PresetListSyncer *syncer)
    : mSyncer(syncer)
{
}

PresetUploadScheduler::~PresetUploadScheduler() = default;

PresetInfoList::Index PresetUploadScheduler::schedule(quint8 arg)
{
    const PresetInfoList::Index index = findFreeIndex(arg);
    mReserved.insert(index);
    return index;
}

void PresetUploadScheduler::confirm(PresetInfoList::Index index)
{
    if (mReserved.contains(index))
        mConfirmed.insert(index);
}

void PresetUploadScheduler::dropConfirmed()
{
    for (const PresetInfoList::Index &index : qAsConst(mConfirmed))
        mReserved.remove(index);
    mConfirmed.clear();
}

PresetInfoList::Index PresetUploadSchedulerBank0::findFreeIndex(quint8 arg)
{
    const bool up = arg != 0;
    QSet<int> used;
    for (const PresetInfoList::Entry &entry : syncer()->presetInfoList().entries()) {
        if (entry.index.up == up && entry.index.bank == 0)
            used.insert(entry.index.position);
    }
    // Position 255 is the live slot and never handed out.
    for (int p = 0; p < 255; ++p) {
        const PresetInfoList::Index candidate(quint8(p), up, 0);
        if (!used.contains(p) && !reserved().contains(candidate))
            return candidate;
    }
    throw SchedulePresetIdxFailed(QStringLiteral("PresetUploadSchedulerBank0"));
}

PresetUploadSchedulerNonUser::PresetUploadSchedulerNonUser(PresetListSyncerAmp2 *syncer)
    : PresetUploadScheduler(syncer)
    , mAmp2Syncer(syncer)
{
}

PresetInfoList::Index PresetUploadSchedulerNonUser::findFreeIndex(quint8 /*arg*/)
{
    QSet<PresetInfoList::Index> used = mAmp2Syncer->xoverPresetInfoList().occupiedIndices();
    used.unite(mAmp2Syncer->powerAmpPresetInfoList().usedIndexes());
    const std::optional<PresetInfoList::Index> free = firstFreeLibraryIndex(used, reserved());
    if (!free)
        throw SchedulePresetIdxFailed(QStringLiteral("PresetUploadSchedulerNonUser"));
    return *free;
}

std::optional<PresetInfoList::Index> firstFreeLibraryIndex(const QSet<PresetInfoList::Index> &used,
                                                           const QSet<PresetInfoList::Index> &reserved)
{
    PresetInfoList::Index candidate(0, false, 0);
    while (candidate == PresetListSyncer::liveSlot() || used.contains(candidate) || reserved.contains(candidate)) {
        if (candidate.position < 255) {
            ++candidate.position;
        } else if (candidate.bank < 255) {
            ++candidate.bank;
            candidate.position = 0;
        } else {
            return std::nullopt;
        }
    }
    return candidate;
}

} // namespace Tebik
