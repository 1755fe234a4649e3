#pragma once

#include "tebik/binpreset/infolists/poweramppresetinfolist.h"
#include "tebik/device/requests/devicerequest.h"

namespace Tebik {

/*!
 * Reads the power-amplifier preset info list of a device. The first answer
 * finishes the request; the caller moves the list out in its finished()
 * handler.
 */
class RetrievePowerAmpPresetInfoListRequest : public DeviceRequest
{
    Q_OBJECT

public:
    //! Not started here.
    explicit RetrievePowerAmpPresetInfoListRequest(Device *device);
    ~RetrievePowerAmpPresetInfoListRequest() override;

    const PowerAmpPresetInfoList &powerAmpPresetInfoList() const { return mPowerAmpPresetInfoList; }
    PowerAmpPresetInfoList &powerAmpPresetInfoList() { return mPowerAmpPresetInfoList; }

    QList<DeviceCommand> createCommands(const AbstractDeviceCommandFactory *factory) override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;

private:
    PowerAmpPresetInfoList mPowerAmpPresetInfoList;
};

} // namespace Tebik
