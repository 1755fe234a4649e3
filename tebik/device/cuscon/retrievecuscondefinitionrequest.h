#pragma once

#include "tebik/device/requests/devicerequest.h"

#include <QByteArray>

namespace Tebik {

/*!
 * Reads a device's definition block of one custom control panel; the caller
 * merges it into its definition (CusConDefinition::mergeDeviceBlock).
 */
class RetrieveCusConDefinitionRequest : public DeviceRequest
{
    Q_OBJECT

public:
    RetrieveCusConDefinitionRequest(const QByteArray &cusConId, Device *device);
    ~RetrieveCusConDefinitionRequest() override;

    const QByteArray &cusConId() const { return mCusConId; }
    //! Empty until the answer arrived; may stay empty.
    const QByteArray &block() const { return mBlock; }

    QList<DeviceCommand> createCommands(const AbstractDeviceCommandFactory *factory) override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;

private:
    QByteArray mCusConId;
    QByteArray mBlock;
};

} // namespace Tebik
