#pragma once

#include "tebil/speakerdefs/systems/deviceidentity.h"

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/device/requests/abstractrequest.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Tebik {
class Device;
class DeviceErrorCode;
class PresetListSyncer;
} // namespace Tebik

namespace Tebil {

class PresetsSystemModel;

/*!
 * Fetches user presets from a physical device and stores them in the
 * scenario's preset table under one device identity. Every drop starts its
 * requests at once; they join one pending list, and the download ends with
 * finished() once the last is stored or with one failed() explanation, after
 * which the other requests are aborted.
 *
 * A request that could not be aborted may still finish after the failure:
 * its preset is stored, but the download that failed does not also report
 * success. The next start() begins a new download.
 *
 * The texts are translated in the context of the model that owns the
 * download; the reason "error" reads as that model words it.
 */
class ScenarioPresetDownload : public QObject
{
    Q_OBJECT

public:
    ScenarioPresetDownload(PresetsSystemModel *presets, const char *translationContext,
                           const char *unexpectedErrorText, QObject *parent = nullptr);
    ~ScenarioPresetDownload() override;

    //! Requests the presets at indices of the syncer's device; started() even for none.
    void start(Tebik::PresetListSyncer *syncer, const QList<Tebik::PresetInfoList::Index> &indices,
               const DeviceIdentity &identity);
    int pendingCount() const { return int(mPending.size()); }

    //! The HTML explanation of a failure; the device name is escaped.
    QString explanation(const QString &what, int reason, const Tebik::DeviceErrorCode &code,
                        const Tebik::Device *device) const;

Q_SIGNALS:
    void started(const QString &what);
    void finished();
    void failed(const QString &explanation);

private:
    void onFinished(Tebik::AbstractRequest *request, const DeviceIdentity &identity);
    void onFailed(Tebik::AbstractRequest *request, Tebik::AbstractRequest::FailureReason reason,
                  const QPointer<Tebik::Device> &device);
    void abortPending();
    QString translated(const char *text) const;

    QPointer<PresetsSystemModel> mPresets;
    const char *const mContext;
    const char *const mUnexpectedErrorText;
    QList<QPointer<Tebik::AbstractRequest>> mPending;
    bool mFailed = false;
};

} // namespace Tebil
