#include "tebik/device/firmware/presetbackup.h"

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"

#include <QDebug>

namespace Tebik {

namespace {

//! Component byte by which the list of the first component is meant.
constexpr quint8 FirstListComponent = 254;

int listCount(const PresetInfoList &list, quint8 component)
{
    const int listNo = component == FirstListComponent ? 0 : component;
    return listNo < list.componentCount() ? list.count(listNo) : 0;
}

} // namespace

PresetBackup::PresetBackup(QObject *parent)
    : QObject(parent)
{
}

PresetBackup::~PresetBackup() = default;

void PresetBackup::reportProgress(double requestProgress)
{
    if (mTotal > 0)
        Q_EMIT operationProgressed((mTotal - mRemaining + requestProgress) / mTotal);
}

DPreset *PresetBackup::takePreset(AbstractRequest *request)
{
    auto *retrieval = qobject_cast<RetrievePresetRequest *>(request);
    DPreset *preset = retrieval ? retrieval->preset() : nullptr;
    if (preset)
        preset->setParent(this); // the request deletes its children as it ends
    return preset;
}

void PresetBackup::download(PresetListSyncer *syncer, quint8 component)
{
    mSyncer = syncer;
    mComponent = component;
    const PresetInfoList list = syncer->presetInfoList();
    mTotal = mRemaining = listCount(list, component) + 1;

    AbstractRequest *request = syncer->retrieveActivePreset(component);
    connect(request, &AbstractRequest::progressed, this, &PresetBackup::reportProgress);
    connect(request, &AbstractRequest::failed, this, [this] { Q_EMIT downloadFailed(); });
    connect(request, &AbstractRequest::finished, this, [this, request] {
        mActivePreset = takePreset(request);
        if (!mActivePreset) {
            qWarning() << "The preset in the live slot could not be read back";
            Q_EMIT downloadFailed();
            return;
        }
        --mRemaining;
        downloadNext();
    });
}

void PresetBackup::downloadNext()
{
    if (mRemaining == 0) {
        Q_EMIT downloadFinished();
        return;
    }
    if (!mSyncer) {
        Q_EMIT downloadFailed();
        return;
    }
    AbstractRequest *request = mSyncer->retrievePresetAt(mPresets.size(), mComponent);
    connect(request, &AbstractRequest::progressed, this, &PresetBackup::reportProgress);
    connect(request, &AbstractRequest::failed, this, [this] { Q_EMIT downloadFailed(); });
    connect(request, &AbstractRequest::finished, this, [this, request] {
        DPreset *preset = takePreset(request);
        if (!preset) {
            qWarning() << "A listed preset could not be read back";
            Q_EMIT downloadFailed();
            return;
        }
        mPresets.append(preset);
        --mRemaining;
        downloadNext();
    });
}

void PresetBackup::watchRestoreRequest(AbstractRequest *request)
{
    mRunningRequests.append(request);
    connect(request, &AbstractRequest::finished, this, &PresetBackup::onRestoreFinished);
    connect(request, &AbstractRequest::failed, this,
            [this](AbstractRequest::FailureReason reason) { onRestoreFailed(int(reason)); });
    connect(request, &AbstractRequest::progressed, this, &PresetBackup::reportProgress);
}

void PresetBackup::restore(PresetListSyncer *syncer)
{
    mSyncer = syncer;
    mTotal = mPresets.size() + (mActivePreset ? 1 : 0);
    mRemaining = mTotal;
    mRunningRequests.clear();
    if (mTotal == 0) {
        QMetaObject::invokeMethod(this, &PresetBackup::restoreFinished, Qt::QueuedConnection);
        return;
    }

    try {
        if (mActivePreset)
            watchRestoreRequest(syncer->submitActivePreset(mActivePreset, false, 0));

        const PresetInfoList list = syncer->presetInfoList();
        const int listed = list.componentCount() > 0 ? list.count(0) : -1;
        qDebug() << "Before restore:" << listed << "Presets in device library.";
        // The list of a user-preset device holds user presets only, so the
        // presets beyond it go back into user slots too.
        const quint8 kind = qobject_cast<PresetListSyncerUserBase *>(syncer) ? 1 : 0;
        for (int i = 0; i < mPresets.size(); ++i) {
            if (i < listed)
                watchRestoreRequest(syncer->overwritePresetAt(i, mPresets.at(i)));
            else
                watchRestoreRequest(syncer->submitPresetToFreeSlot(mPresets.at(i), kind, false));
        }
    } catch (const Exception &e) {
        // No free slot left, or a preset the device cannot take: what was asked so far is withdrawn.
        qWarning().noquote() << "Preset restore could not be scheduled:" << e.message();
        failRestore();
    }
}

void PresetBackup::onRestoreFinished()
{
    mRunningRequests.removeAll(qobject_cast<AbstractRequest *>(sender()));
    if (mRemaining < 0) {
        qDebug() << "One preset has been restored, but another operation had already failed.";
        return;
    }
    --mRemaining;
    if (mRemaining == 0)
        Q_EMIT restoreFinished();
}

void PresetBackup::onRestoreFailed(int reason)
{
    qDebug() << "Preset upload failed. Reason" << reason << ", tasks left" << mRemaining;
    if (mRemaining < 0)
        return;
    failRestore();
}

void PresetBackup::failRestore()
{
    mRemaining = -1;
    const QList<QPointer<AbstractRequest>> running = mRunningRequests;
    mRunningRequests.clear();
    for (const QPointer<AbstractRequest> &request : running) {
        if (request)
            request->abort();
    }
    Q_EMIT restoreFailed();
}

} // namespace Tebik
