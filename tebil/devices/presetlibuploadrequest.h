#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/device/requests/sequentialrequest.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>

namespace Tebik {
class Device;
class DPreset;
} // namespace Tebik

namespace Tebil {

/*!
 * Installs a preset library on a device in one request: erases the factory
 * libraries, deletes the given slots, stores every preset at its slot, writes
 * the library information and reads the preset list again. All children are
 * started at construction, so the device receives their commands in that
 * order. The request fails with the first failing child and finishes once
 * the list retrieval and every other child have ended.
 */
class PresetLibUploadRequest : public Tebik::SequentialRequest
{
    Q_OBJECT

public:
    enum UploadPhase {
        Erasing = 0,
        DeletingPresets = 1,
        UploadingPresets = 2,
        WritingLibraryInfo = 3,
        RefreshingList = 4,
        Done = 5,
    };
    Q_ENUM(UploadPhase)

    using PresetSlot = QPair<const Tebik::DPreset *, Tebik::PresetInfoList::Index>;

    /*!
     * The presets must live until the request has ended. The library-version
     * word is sent as prefix of the library information unless its first byte
     * is 0. Starts at once; connect right after construction.
     */
    PresetLibUploadRequest(const QList<PresetSlot> &presets, const QList<Tebik::PresetInfoList::Index> &slotsToDelete,
                           const QByteArray &libraryInfo,
                           const Tebik::AbstractDeviceCommandFactory::ListPrefix &libraryVersion,
                           Tebik::Device *device);
    ~PresetLibUploadRequest() override;

    //! An UploadPhase: the step of the first child still unfinished.
    int uploadPhase() const;

Q_SIGNALS:
    void uploadPhaseChanged();

protected:
    void subRequestFinished(Tebik::AbstractRequest *request) override;

private:
    QPointer<Tebik::AbstractRequest> eraseRequest;
    QList<QPointer<Tebik::AbstractRequest>> deleteRequests;
    QList<QPointer<Tebik::AbstractRequest>> presetRequests;
    QPointer<Tebik::AbstractRequest> libraryInfoRequest;
    QPointer<Tebik::AbstractRequest> listRefreshRequest;
};

} // namespace Tebil
