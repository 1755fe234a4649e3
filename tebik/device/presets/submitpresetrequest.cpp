#include "tebik/device/presets/submitpresetrequest.h"

#include "tebik/device/device.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <QDebug>

#include <utility>

namespace Tebik {

SubmitPresetRequest::SubmitPresetRequest(Device *device, QList<QByteArray> images, PresetInfoList::Index index)
    : BasicRequest(device ? device->communicator() : nullptr)
    , mDevice(device)
    , mIndex(index)
    , mImages(std::move(images))
{
}

SubmitPresetRequest::~SubmitPresetRequest() = default;

void SubmitPresetRequest::start()
{
    if (mImages.isEmpty()) {
        qWarning() << "No preset images to submit to" << mIndex;
        failLater(Error);
        return;
    }
    if (!sendPart())
        failLater(Error);
}

bool SubmitPresetRequest::sendPart()
{
    if (!mDevice) {
        qWarning() << "Device gone while submitting a preset to" << mIndex;
        return false;
    }
    const QList<AbstractDeviceCommandFactory *> factories = mDevice->commandFactories();
    QList<DeviceCommand> commands;
    for (const AbstractDeviceCommandFactory *factory : factories)
        commands.append(factory->submitPreset(mIndex, mImages.at(mPartsDone), mFlagByte, quint8(mPartsDone)));
    if (!allBuilt(commands)) {
        qWarning().noquote() << mDevice->identityString() << ": the preset write cannot be built";
        return false;
    }
    mMembersLeft = commands.size();
    for (const DeviceCommand &cmd : qAsConst(commands))
        sendCommand(cmd);
    return true;
}

void SubmitPresetRequest::handleResponse(AbstractHeaderPtr /*header*/, QByteArray /*blockData*/)
{
    --mMembersLeft;
    if (mMembersLeft > 0) {
        qDebug() << mMembersLeft << "members left to answer...";
        return;
    }
    ++mPartsDone;
    if (mPartsDone < mImages.size()) {
        if (!sendPart())
            fail(Error);
        return;
    }
    finish();
}

double SubmitPresetRequest::mapProgress(double progress) const
{
    return mImages.isEmpty() ? progress : (mPartsDone + progress) / mImages.size();
}

} // namespace Tebik
