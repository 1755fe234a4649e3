#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/device/requests/devicerequest.h"

namespace Tebik {

/*!
 * Reads which preset index is active, the stored preset it derives from
 * (its base) and whether it was changed since it was recalled.
 */
class ActivePresetIdRequest : public DeviceRequest
{
    Q_OBJECT

public:
    //! Not started here.
    explicit ActivePresetIdRequest(Device *device);
    ~ActivePresetIdRequest() override;

    PresetInfoList::Index index() const { return mIndex; }
    PresetInfoList::Index baseIndex() const { return mBaseIndex; }
    bool dirty() const { return mDirty; }

    QList<DeviceCommand> createCommands(const AbstractDeviceCommandFactory *factory) override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;

private:
    bool tooShort(const QByteArray &payload, int needed);
    void readV2(const QByteArray &payload);

    PresetInfoList::Index mIndex;
    PresetInfoList::Index mBaseIndex;
    bool mDirty = false;
};

} // namespace Tebik
