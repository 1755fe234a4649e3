#pragma once

#include "tebik/binpreset/presetmapping.h"
#include "tebik/device/requests/devicerequest.h"

#include <QList>

namespace Tebik {

/*!
 * Reads the encoder preset mapping: entry k names the stored preset on
 * encoder slot k (assignPresetMappingSlots gives the slots' places). The
 * first answer finishes the request.
 */
class RetrievePresetMappingRequest : public DeviceRequest
{
    Q_OBJECT

public:
    //! Not started here.
    explicit RetrievePresetMappingRequest(Device *device);
    ~RetrievePresetMappingRequest() override;

    const QList<PresetMappingEntry> &entries() const { return mEntries; }

    QList<DeviceCommand> createCommands(const AbstractDeviceCommandFactory *factory) override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;

private:
    QList<PresetMappingEntry> mEntries;
};

} // namespace Tebik
