/*
 * Writes device data by asking each of the device's command factories for commands and sending the
 * combined list. The constructor used decides whether the block goes out with the extra bytes or
 * the extra bytes go alone. start() builds the whole list before sending, and handleResponse()
 * finishes the request once as many answers as commands have arrived.
 */
#include "tebik/device/submitdevicedatarequest.h"

#include "tebik/device/device.h"
#include "tebik/device/retrievedevicedatarequest.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <QDebug>

namespace Tebik {

SubmitDeviceDataRequest::SubmitDeviceDataRequest(Device *device, const DeviceData &data,
                                                 const QByteArray &extraBytes, quint8 component)
    : BasicRequest(device ? device->communicator() : nullptr)
    , mDevice(device)
    , mExtraBytes(extraBytes)
    , mPayloadOnly(false)
    , mComponent(component)
{
    // Data without a block leave mBlock at its initial zeros.
    if (const DeviceData::Block *first = data.constBlock())
        mBlock = *first;
}

SubmitDeviceDataRequest::SubmitDeviceDataRequest(Device *device, const QByteArray &extraBytes, quint8 component)
    : BasicRequest(device ? device->communicator() : nullptr)
    , mDevice(device)
    , mExtraBytes(extraBytes)
    , mPayloadOnly(true)
    , mComponent(component)
{
}

SubmitDeviceDataRequest::~SubmitDeviceDataRequest() = default;

RetrieveDeviceDataRequest *SubmitDeviceDataRequest::readBackRequest() const
{
    return mReadBackRequest.data();
}

void SubmitDeviceDataRequest::setReadBackRequest(RetrieveDeviceDataRequest *request)
{
    mReadBackRequest = request;
}

void SubmitDeviceDataRequest::start()
{
    mExpectedAnswers = 0;
    // mDevice is a QPointer, so it turns null if the device is deleted between construction and
    // start().
    if (!mDevice) {
        qWarning() << "Device gone before its device data could be written";
        failLater(Error);
        return;
    }
    const QList<AbstractDeviceCommandFactory *> factories = mDevice->commandFactories();
    QList<DeviceCommand> commands;
    for (int i = 0; i < factories.size(); ++i) {
        // Prepared afresh from the unchanged mBlock for each factory index, so what is filled in
        // for one factory does not reach the next.
        const DeviceData::Block prepared = mDevice->deviceDataBlockForSubmit(mBlock, i);
        commands += factories.at(i)->submitDeviceData(prepared, mExtraBytes, mPayloadOnly, mComponent);
    }
    // Checked over the whole list, so no command has left yet when the build turns out to have
    // failed.
    if (!allBuilt(commands)) {
        qWarning().noquote() << mDevice->identityString() << ": the device data write cannot be built";
        failLater(Error);
        return;
    }
    mExpectedAnswers = commands.size();
    for (const DeviceCommand &cmd : qAsConst(commands))
        sendCommand(cmd);
}

void SubmitDeviceDataRequest::handleResponse(AbstractHeaderPtr /*header*/, QByteArray /*blockData*/)
{
    // Answers are counted without looking at their contents.
    ++mAnswerCount;
    if (mAnswerCount == mExpectedAnswers)
        finish();
}

} // namespace Tebik
