/*
 * Encodes a panel definition for one particular device and sends it together with its list record.
 * All encoding happens in createCommands, before a command exists, so an error there leads to the
 * unbuildable result instead of a partial transfer. The answers are only counted, and the request
 * finishes when their number reaches the number of commands sent.
 */
#include "tebik/device/cuscon/submitcuscondefinitionrequest.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/device/cuscon/cusconrequests_p.h"
#include "tebik/device/device.h"

#include <QDebug>

#include <exception>
#include <utility>

namespace Tebik {

SubmitCusConDefinitionRequest::SubmitCusConDefinitionRequest(Device *device,
                                                             std::shared_ptr<CusConDefinition> definition)
    : DeviceRequest(device)
    , mDefinition(std::move(definition))
{
}

SubmitCusConDefinitionRequest::~SubmitCusConDefinitionRequest() = default;

QList<DeviceCommand> SubmitCusConDefinitionRequest::createCommands(const AbstractDeviceCommandFactory *factory)
{
    const BinaryConverter *converter = device()->binaryConverter();
    if (!mDefinition || !converter) {
        qWarning() << "No CusCon definition or no binary converter to submit with";
        return CusConRequests::unbuildable();
    }
    QByteArray block;
    try {
        // The device's unique id goes into the encoding, so the block is made for this device and
        // has to be built anew for another one.
        block = mDefinition->toDeviceBlock(device()->uniqueId(), *converter);
    } catch (const std::exception &e) {
        // Sending part of a definition would install a corrupt one.
        qWarning().noquote() << "Cannot encode CusCon definition" << mDefinition->describe() << "for"
                             << device()->identityString() << ":" << e.what();
        return CusConRequests::unbuildable();
    }
    return {factory->submitCusConDefinition(0, CusConRequests::record(mDefinition->toListRecord()), block)};
}

void SubmitCusConDefinitionRequest::handleResponse(AbstractHeaderPtr /*header*/, QByteArray /*blockData*/)
{
    // Header and data of the answer are not examined; its arrival alone counts as one
    // confirmation.
    ++mAnswerCount;
    if (mAnswerCount == sentCount())
        finish();
}

} // namespace Tebik
