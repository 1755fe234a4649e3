#include "tebik/device/presets/activepresetidrequest.h"

#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <QDebug>

namespace Tebik {

namespace {

constexpr quint8 DirtyBit = 0x01;
constexpr quint8 UpBit = 0x02;
constexpr quint8 BaseGivenBit = 0x04;
constexpr quint8 BanksGivenBit = 0x08;

} // namespace

ActivePresetIdRequest::ActivePresetIdRequest(Device *device)
    : DeviceRequest(device)
{
}

ActivePresetIdRequest::~ActivePresetIdRequest() = default;

QList<DeviceCommand> ActivePresetIdRequest::createCommands(const AbstractDeviceCommandFactory *factory)
{
    return {factory->retrieveActivePreset()};
}

bool ActivePresetIdRequest::tooShort(const QByteArray &payload, int needed)
{
    if (payload.size() >= needed)
        return false;
    qWarning() << "Size of received msg too small" << payload.size();
    fail(Error);
    return true;
}

void ActivePresetIdRequest::handleResponse(AbstractHeaderPtr header, QByteArray /*blockData*/)
{
    if (!header) {
        fail(Error);
        return;
    }
    const QByteArray payload = header->payload();
    if (header->protocolNo() == 1) {
        readV2(payload);
        return;
    }
    // The older answer is the position and a dirty byte.
    if (tooShort(payload, 2))
        return;
    mIndex = PresetInfoList::Index(quint8(payload.at(0)), false, 0);
    mDirty = (quint8(payload.at(1)) & DirtyBit) != 0;
    finish();
}

void ActivePresetIdRequest::readV2(const QByteArray &payload)
{
    if (tooShort(payload, 4))
        return;
    const quint8 flags = quint8(payload.at(1));
    mIndex = PresetInfoList::Index(quint8(payload.at(2)), (flags & UpBit) != 0, 0);
    mBaseIndex = PresetInfoList::Index(quint8(payload.at(3)), false, 0);
    mDirty = (flags & DirtyBit) != 0;
    if (flags & BanksGivenBit) {
        if (tooShort(payload, 6))
            return;
        mIndex.bank = quint8(payload.at(4));
        mBaseIndex.bank = quint8(payload.at(5));
    }
    if (!(flags & BaseGivenBit))
        mBaseIndex = mIndex;
    finish();
}

} // namespace Tebik
