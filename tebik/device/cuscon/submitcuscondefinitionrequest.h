#pragma once

#include "tebik/device/requests/devicerequest.h"

#include <memory>

namespace Tebik {

class CusConDefinition;

/*!
 * Installs a custom control panel on a device: its list record and the
 * definition block with the device's own connections. A definition that
 * cannot be encoded fails the request with Error.
 */
class SubmitCusConDefinitionRequest : public DeviceRequest
{
    Q_OBJECT

public:
    SubmitCusConDefinitionRequest(Device *device, std::shared_ptr<CusConDefinition> definition);
    ~SubmitCusConDefinitionRequest() override;

    const std::shared_ptr<CusConDefinition> &definition() const { return mDefinition; }
    int answerCount() const { return mAnswerCount; }

    QList<DeviceCommand> createCommands(const AbstractDeviceCommandFactory *factory) override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;

private:
    std::shared_ptr<CusConDefinition> mDefinition;
    int mAnswerCount = 0;
};

} // namespace Tebik
