/*
 * Downloads a batch of presets from a device and adds each to the scenario under one identity. One
 * request is queued per index, and each comes back as finished or failed and leaves the shared
 * pending list. The first real failure aborts what is still pending and is the one that gets
 * reported.
 */
#include "tebil/scenarioui/scenariopresetdownload.h"

#include "tebil/scenario/presets/presetssystemmodel.h"

#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/protocol/v2/deviceerrorcode.h"

#include <QCoreApplication>

namespace Tebil {

ScenarioPresetDownload::ScenarioPresetDownload(PresetsSystemModel *presets, const char *translationContext,
                                               const char *unexpectedErrorText, QObject *parent)
    : QObject(parent)
    , mPresets(presets)
    , mContext(translationContext)
    , mUnexpectedErrorText(unexpectedErrorText)
{
}

ScenarioPresetDownload::~ScenarioPresetDownload() = default;

QString ScenarioPresetDownload::translated(const char *text) const
{
    return QCoreApplication::translate(mContext, text);
}

void ScenarioPresetDownload::start(Tebik::PresetListSyncer *syncer,
                                   const QList<Tebik::PresetInfoList::Index> &indices,
                                   const DeviceIdentity &identity)
{
    mFailed = false;
    if (syncer) {
        // Guarded because the device may be gone by the time a request fails; the explanation then
        // carries an empty name.
        const QPointer<Tebik::Device> device = syncer->device();
        for (const Tebik::PresetInfoList::Index &index : indices) {
            Tebik::AbstractRequest *request = syncer->retrievePreset(index);
            // The identity is captured by value, since the caller's reference need not outlive
            // this call. With this object as context, the connection ends when it is destroyed.
            connect(request, &Tebik::AbstractRequest::finished, this,
                    [this, request, identity] { onFinished(request, identity); });
            connect(request, &Tebik::AbstractRequest::failed, this,
                    [this, request, device](Tebik::AbstractRequest::FailureReason reason) {
                        onFailed(request, reason, device);
                    });
            mPending.append(request);
        }
    }
    Q_EMIT started(translated("Downloading presets..."));
}

void ScenarioPresetDownload::onFinished(Tebik::AbstractRequest *request, const DeviceIdentity &identity)
{
    // Taken off first, so that the emptiness test below counts only requests still outstanding.
    mPending.removeAll(request);
    auto *retrieve = qobject_cast<Tebik::RetrievePresetRequest *>(request);
    Tebik::DPreset *preset = retrieve ? retrieve->preset() : nullptr;
    // The id stays -1 when the request is of another type, brings no preset or there is no presets
    // model; a negative result of the insertion is treated alike.
    const int id = preset && mPresets ? mPresets->addOrReusePreset(preset, identity) : -1;
    if (id < 0) {
        abortPending();
        if (!mFailed) {
            mFailed = true;
            Q_EMIT failed(explanation(translated("inserting preset into scenario lib"), Tebik::AbstractRequest::Error,
                                      Tebik::DeviceErrorCode(), nullptr));
        }
        return;
    }
    // With three requests pending, the list shrinks to 2, 1 and 0, and only the third success
    // reports the end. After a failure, a late success stays silent.
    if (mPending.isEmpty() && !mFailed)
        Q_EMIT finished();
}

void ScenarioPresetDownload::onFailed(Tebik::AbstractRequest *request, Tebik::AbstractRequest::FailureReason reason,
                                      const QPointer<Tebik::Device> &device)
{
    mPending.removeAll(request);
    abortPending();
    // An abort ends the batch without a message, which also keeps the requests aborted after a
    // failure from each reporting one. The flag limits a batch to a single failure report.
    if (reason == Tebik::AbstractRequest::Aborted || mFailed)
        return;
    mFailed = true;
    Q_EMIT failed(explanation(translated("downloading presets"), reason, request->errorCode(), device.data()));
}

void ScenarioPresetDownload::abortPending()
{
    // Aborted requests fail at once and come back through onFailed while this loop runs.
    const QList<QPointer<Tebik::AbstractRequest>> pending = std::exchange(mPending, {});
    // The loop walks a local list while the member is already empty, so the nested calls cannot
    // change what is being iterated. The guarded pointers skip requests deleted in the meantime.
    for (const QPointer<Tebik::AbstractRequest> &request : pending) {
        if (request)
            request->abort();
    }
}

QString ScenarioPresetDownload::explanation(const QString &what, int reason, const Tebik::DeviceErrorCode &code,
                                            const Tebik::Device *device) const
{
    // Device names come from the devices themselves: they must not become markup.
    const QString deviceName = (device ? device->name() : QString()).toHtmlEscaped();
    QString reasonText;
    switch (reason) {
    case Tebik::AbstractRequest::Aborted:
        reasonText = translated("Aborted");
        break;
    case Tebik::AbstractRequest::Rejected:
        reasonText = translated("Our request was rejected by \"%1\" (error code %2)").arg(deviceName).arg(uint(code.code()));
        break;
    case Tebik::AbstractRequest::TimedOut:
        reasonText = translated("Our request to \"%1\" timed out").arg(deviceName);
        break;
    case Tebik::AbstractRequest::Error:
        // This text was handed in at construction and is translated only here, in the context
        // given with it.
        reasonText = translated(mUnexpectedErrorText);
        break;
    default:
        break;
    }
    // For "downloading presets" the heading reads "Failed downloading presets:". A reason not
    // handled above leaves the paragraph empty.
    return QStringLiteral("<h3>") + translated("Failed %1:").arg(what) + QStringLiteral("</h3><p>") + reasonText
           + QStringLiteral("</p>");
}

} // namespace Tebil
