/*
 * Reads a panel's current values and decodes them with the device's binary converter. The result
 * is stored only after decoding succeeded; a missing converter, an exception or an empty result
 * fails the request instead.
 */
#include "tebik/device/cuscon/retrievecusconvaluesrequest.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/device/cuscon/cusconrequests_p.h"
#include "tebik/device/device.h"

#include <QDebug>

#include <exception>
#include <optional>

namespace Tebik {

RetrieveCusConValuesRequest::RetrieveCusConValuesRequest(const QByteArray &cusConId, Device *device)
    : DeviceRequest(device)
    , mCusConId(cusConId)
{
}

RetrieveCusConValuesRequest::~RetrieveCusConValuesRequest() = default;

QList<DeviceCommand> RetrieveCusConValuesRequest::createCommands(const AbstractDeviceCommandFactory *factory)
{
    return {factory->retrieveCusConValues(CusConRequests::name(mCusConId))};
}

void RetrieveCusConValuesRequest::handleResponse(AbstractHeaderPtr /*header*/, QByteArray blockData)
{
    // Looked up when the answer arrives, so a device or converter that is absent by then ends in a
    // failure rather than a null access.
    const BinaryConverter *converter = device() ? device()->binaryConverter() : nullptr;
    if (!converter) {
        qWarning() << "No binary converter to read custom-control values with";
        fail(Error);
        return;
    }
    std::optional<CusConValues> values;
    try {
        values = converter->cusConValuesFromTlv(blockData);
    } catch (const std::exception &e) {
        // Short entries and bad EQ bands make the whole list unreadable.
        qWarning() << "CusConTransfer block data invalid, size=" << blockData.size() << ":" << e.what();
        fail(Error);
        return;
    }
    // The converter reports unusable data in two ways, by throwing and by returning no value. Both
    // must be handled before the optional is dereferenced.
    if (!values) {
        qWarning() << "CusConTransfer block data invalid, size=" << blockData.size();
        fail(Error);
        return;
    }
    // mValues is untouched on each failure path, so values() then still returns the
    // default-constructed object.
    mValues = std::move(*values);
    finish();
}

} // namespace Tebik
