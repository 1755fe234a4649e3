#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/device/requests/sequentialrequest.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>

namespace Tebik {
class Device;
class DPreset;
} // namespace Tebik

namespace Tebil {

/*!
 * Replaces a device's user preset library in one request: resets the user
 * settings, stores the regular and then the fallback presets at their slots,
 * writes the fallback mapping of each component and reads the preset list
 * again. Like PresetLibUploadRequest it starts every child at construction,
 * fails with the first failing child and finishes once every child has ended.
 * A failure undoes nothing: the device may keep a partly written library.
 */
class UserPresetLibSyncRequest : public Tebik::SequentialRequest
{
    Q_OBJECT

public:
    enum SyncPhase {
        ResettingLibrary = 0,
        UploadingRegularPresets = 1,
        UploadingFallbackPresets = 2,
        ConfiguringFallbackMappings = 3,
        RefreshingList = 4,
        Done = 5,
    };
    Q_ENUM(SyncPhase)

    using PresetSlot = QPair<const Tebik::DPreset *, Tebik::PresetInfoList::Index>;

    //! The presets must live until the request has ended. Starts at once; connect right after construction.
    UserPresetLibSyncRequest(Tebik::Device *device, const QList<PresetSlot> &regularPresets,
                             const QList<PresetSlot> &fallbackPresets, const QMap<quint8, QByteArray> &mappings);
    ~UserPresetLibSyncRequest() override;

    //! A SyncPhase: the step of the first child still unfinished.
    int syncPhase() const;

Q_SIGNALS:
    void syncPhaseChanged();

protected:
    void subRequestFinished(Tebik::AbstractRequest *request) override;

private:
    QPointer<Tebik::AbstractRequest> resetRequest;
    QList<QPointer<Tebik::AbstractRequest>> regularRequests;
    QList<QPointer<Tebik::AbstractRequest>> fallbackRequests;
    QList<QPointer<Tebik::AbstractRequest>> mappingRequests;
    QPointer<Tebik::AbstractRequest> listRefreshRequest;
};

} // namespace Tebil
