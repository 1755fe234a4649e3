#pragma once

#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/device/requests/devicerequest.h"

#include <QByteArray>

namespace Tebik {

/*!
 * Writes the values of one custom control panel to a device. Values that
 * cannot be encoded, or a list record that is not 32 bytes, fail the request
 * with Error.
 */
class SubmitCusConValueRequest : public DeviceRequest
{
    Q_OBJECT

public:
    //! listRecord: the panel's 32-byte list record (CusConDefinition::toListRecord).
    SubmitCusConValueRequest(Device *device, const QByteArray &listRecord, const CusConValues &values);
    ~SubmitCusConValueRequest() override;

    const QByteArray &listRecord() const { return mListRecord; }
    const CusConValues &values() const { return mValues; }
    int answerCount() const { return mAnswerCount; }

    QList<DeviceCommand> createCommands(const AbstractDeviceCommandFactory *factory) override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;

private:
    QByteArray mListRecord;
    CusConValues mValues;
    int mAnswerCount = 0;
};

} // namespace Tebik
