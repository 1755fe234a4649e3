#pragma once

#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/device/requests/devicerequest.h"

#include <QMap>
#include <QString>

namespace Tebik {

/*!
 * Reads the crossover preset info list of a device, and the brand map that
 * may precede it and that the list needs. The first answer finishes the
 * request; the caller moves the results out in its finished() handler.
 */
class RetrieveXoverPresetInfoListRequest : public DeviceRequest
{
    Q_OBJECT

public:
    //! Not started here.
    explicit RetrieveXoverPresetInfoListRequest(Device *device);
    ~RetrieveXoverPresetInfoListRequest() override;

    const XoverPresetInfoList &xoverPresetInfoList() const { return mXoverPresetInfoList; }
    XoverPresetInfoList &xoverPresetInfoList() { return mXoverPresetInfoList; }
    //! Brand key to brand name.
    const QMap<QString, QString> &brandMap() const { return mBrandMap; }
    QMap<QString, QString> &brandMap() { return mBrandMap; }

    QList<DeviceCommand> createCommands(const AbstractDeviceCommandFactory *factory) override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;

private:
    XoverPresetInfoList mXoverPresetInfoList;
    QMap<QString, QString> mBrandMap;
};

} // namespace Tebik
