/*
 * Sends a set of panel values to a device, addressed by the panel's list record. createCommands
 * checks the converter and the record size and then encodes the values, returning the unbuildable
 * result at the first obstacle. Answers are counted until each sent command has one.
 */
#include "tebik/device/cuscon/submitcusconvaluerequest.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/device/cuscon/cusconrequests_p.h"
#include "tebik/device/device.h"

#include <QDebug>

#include <exception>

namespace Tebik {

// Record and values are kept as members because they are encoded later, in createCommands. The
// record's size is not checked until then, so a wrong one shows up as a failed request and not at
// construction.
SubmitCusConValueRequest::SubmitCusConValueRequest(Device *device, const QByteArray &listRecord,
                                                   const CusConValues &values)
    : DeviceRequest(device)
    , mListRecord(listRecord)
    , mValues(values)
{
}

SubmitCusConValueRequest::~SubmitCusConValueRequest() = default;

QList<DeviceCommand> SubmitCusConValueRequest::createCommands(const AbstractDeviceCommandFactory *factory)
{
    const BinaryConverter *converter = device()->binaryConverter();
    if (!converter) {
        qWarning() << "No binary converter to submit custom-control values with";
        return CusConRequests::unbuildable();
    }
    if (mListRecord.size() != CusConDefinition::ListRecordSize) {
        qWarning() << "CusCon list record of" << mListRecord.size() << "bytes instead of"
                   << CusConDefinition::ListRecordSize;
        return CusConRequests::unbuildable();
    }
    // Declared outside the try block so that the command is built only after the encoding
    // succeeded.
    QByteArray tlv;
    try {
        tlv = converter->cusConValuesToTlv(mValues);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Cannot encode custom-control values for" << device()->identityString() << ":"
                             << e.what();
        return CusConRequests::unbuildable();
    }
    return {factory->submitCusConValues(CusConRequests::record(mListRecord), tlv)};
}

void SubmitCusConValueRequest::handleResponse(AbstractHeaderPtr /*header*/, QByteArray /*blockData*/)
{
    ++mAnswerCount;
    if (mAnswerCount == sentCount())
        finish();
}

} // namespace Tebik
