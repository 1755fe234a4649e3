#pragma once

#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/device/requests/devicerequest.h"

#include <QByteArray>

namespace Tebik {

//! Reads the current values of one custom control panel from a device.
class RetrieveCusConValuesRequest : public DeviceRequest
{
    Q_OBJECT

public:
    RetrieveCusConValuesRequest(const QByteArray &cusConId, Device *device);
    ~RetrieveCusConValuesRequest() override;

    const QByteArray &cusConId() const { return mCusConId; }
    //! Empty until the answer arrived.
    const CusConValues &values() const { return mValues; }

    QList<DeviceCommand> createCommands(const AbstractDeviceCommandFactory *factory) override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;

private:
    QByteArray mCusConId;
    CusConValues mValues;
};

} // namespace Tebik
