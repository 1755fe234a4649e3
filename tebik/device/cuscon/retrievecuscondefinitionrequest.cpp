/*
 * Fetches one panel's definition block in a single command and keeps the raw bytes. createCommands
 * puts the stored id into the request, and handleResponse accepts the answer only with header
 * version 1 before finishing.
 */
#include "tebik/device/cuscon/retrievecuscondefinitionrequest.h"

#include "tebik/device/cuscon/cusconrequests_p.h"

#include <QDebug>

namespace Tebik {

RetrieveCusConDefinitionRequest::RetrieveCusConDefinitionRequest(const QByteArray &cusConId, Device *device)
    : DeviceRequest(device)
    , mCusConId(cusConId)
{
}

RetrieveCusConDefinitionRequest::~RetrieveCusConDefinitionRequest() = default;

QList<DeviceCommand> RetrieveCusConDefinitionRequest::createCommands(const AbstractDeviceCommandFactory *factory)
{
    return {factory->retrieveCusConDefinition(CusConRequests::name(mCusConId))};
}

void RetrieveCusConDefinitionRequest::handleResponse(AbstractHeaderPtr header, QByteArray blockData)
{
    // A null header counts as version -1, so it takes the same failure path as a wrong version and
    // mBlock stays empty.
    const int protocolNo = header ? header->protocolNo() : -1;
    if (protocolNo != 1) {
        qWarning() << "RetrieveControllerDefinition got unexpected header version" << protocolNo;
        fail(Error);
        return;
    }
    mBlock = blockData;
    finish();
}

} // namespace Tebik
