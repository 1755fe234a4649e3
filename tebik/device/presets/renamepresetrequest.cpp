#include "tebik/device/presets/renamepresetrequest.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/device/presets/submitpresetrequest.h"
#include "tebik/preset/util/exception.h"

#include <QDebug>
#include <QMetaEnum>

namespace Tebik {

namespace {

constexpr quint8 SilentRecallFlag = 1;
//! Also recall the live changes on top of the stored preset.
constexpr quint8 KeepLiveChangesFlag = 8;

} // namespace

RenamePresetRequest::RenamePresetRequest(Device *device, const QString &newName, PresetInfoList::Index index)
    : mIndex(index)
    , mNewName(newName)
    , mDevice(device)
{
    auto *retrieval = new RetrievePresetRequest(device, index, quint8(0), true);
    addRequest(retrieval, 0.5);
    retrieval->start();
}

RenamePresetRequest::~RenamePresetRequest() = default;

void RenamePresetRequest::subRequestFinished(AbstractRequest *request)
{
    switch (mState) {
    case ReceivingPreset:
        sendPatched(request);
        return;
    case SendingPreset:
        if (mSilentRecall && mDevice && mDevice->presetListSyncer()) {
            mState = SilentRecalling;
            PresetListSyncer *syncer = mDevice->presetListSyncer();
            const quint8 flags = SilentRecallFlag | (syncer->activeDirty() ? KeepLiveChangesFlag : 0);
            addRequest(syncer->recallPreset(mIndex, flags), 0.02);
        } else {
            mState = Finished;
            finishNow();
        }
        return;
    case SilentRecalling:
        mState = Finished;
        finishNow();
        return;
    default:
        qWarning() << "Received unexpected response in state" << QMetaEnum::fromType<State>().valueToKey(mState);
        return;
    }
}

void RenamePresetRequest::sendPatched(AbstractRequest *request)
{
    auto *retrieval = qobject_cast<RetrievePresetRequest *>(request);
    BinaryConverter *converter = mDevice ? mDevice->binaryConverter() : nullptr;
    QByteArray patched;
    try {
        if (!retrieval || retrieval->rawImages().isEmpty())
            throw TreeImportFailure(QStringLiteral("no image received"));
        if (!converter)
            throw TreeImportFailure(QStringLiteral("the device has no binary converter"));
        patched = converter->patchPresetName(retrieval->rawImages().first(), mNewName);
    } catch (const TreeImportFailure &e) {
        qWarning().noquote() << "Failed to patch the name of the received preset:" << e.message();
        mState = Failed;
        failNow(Error);
        return;
    }
    mState = SendingPreset;
    PresetListSyncer *syncer = mDevice->presetListSyncer();
    const std::optional<PresetInfoList::Index> active = syncer ? syncer->activeIndex() : std::nullopt;
    mSilentRecall = active && *active == mIndex;
    auto *submission = new SubmitPresetRequest(mDevice, {patched}, mIndex);
    addRequest(submission, mSilentRecall ? 0.48 : 0.5);
    submission->start();
}

} // namespace Tebik
