// The two preset info list requests: the same header word, then each its
// own list block.
#include "tebik/device/presets/retrievepoweramppresetinfolistrequest.h"
#include "tebik/device/presets/retrievexoverpresetinfolistrequest.h"

#include "tebik/binpreset/brandmap.h"
#include "tebik/device/device.h"
#include "tebik/preset/util/exception.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <QDebug>

namespace Tebik {

namespace {

constexpr int XoverSelector = 68;
constexpr int PowerAmpSelector = 16;
constexpr int HeaderWordSize = 4;
constexpr quint8 BrandMapBits = 0x60;

QString identityOf(const DeviceRequest &request)
{
    const Device *dev = request.device();
    return dev ? dev->identityString() : QStringLiteral("(device gone)");
}

} // namespace

RetrieveXoverPresetInfoListRequest::RetrieveXoverPresetInfoListRequest(Device *device)
    : DeviceRequest(device)
{
}

RetrieveXoverPresetInfoListRequest::~RetrieveXoverPresetInfoListRequest() = default;

QList<DeviceCommand> RetrieveXoverPresetInfoListRequest::createCommands(const AbstractDeviceCommandFactory *factory)
{
    return factory->retrieveList(XoverSelector);
}

void RetrieveXoverPresetInfoListRequest::handleResponse(AbstractHeaderPtr /*header*/, QByteArray blockData)
{
    if (blockData.size() < HeaderWordSize) {
        fail(Error);
        return;
    }
    const quint8 crtFlags = quint8(blockData.at(0));
    if (!checkCrtFlags(&crtFlags, {5, 6}))
        return;
    blockData.remove(0, HeaderWordSize);
    // A short brand map throws SplitOffParseFailed, which fails the request with Error.
    if ((crtFlags & BrandMapBits) == BrandMapBits && !decodeBrandMap(blockData, mBrandMap)) {
        fail(Error);
        return;
    }
    try {
        mXoverPresetInfoList = XoverPresetInfoList(blockData, mBrandMap);
    } catch (const Exception &e) {
        qWarning().noquote() << "Receviced broken XoverPresetInfoList from" << identityOf(*this) << ":"
                             << e.message();
        fail(Error);
        return;
    }
    finish();
}

RetrievePowerAmpPresetInfoListRequest::RetrievePowerAmpPresetInfoListRequest(Device *device)
    : DeviceRequest(device)
{
}

RetrievePowerAmpPresetInfoListRequest::~RetrievePowerAmpPresetInfoListRequest() = default;

QList<DeviceCommand> RetrievePowerAmpPresetInfoListRequest::createCommands(
    const AbstractDeviceCommandFactory *factory)
{
    return factory->retrieveList(PowerAmpSelector);
}

void RetrievePowerAmpPresetInfoListRequest::handleResponse(AbstractHeaderPtr /*header*/, QByteArray blockData)
{
    if (blockData.size() < HeaderWordSize) {
        fail(Error);
        return;
    }
    const quint8 crtFlags = quint8(blockData.at(0));
    if (!checkCrtFlags(&crtFlags, {}))
        return;
    blockData.remove(0, HeaderWordSize);
    try {
        mPowerAmpPresetInfoList = PowerAmpPresetInfoList(blockData);
    } catch (const Exception &e) {
        qWarning().noquote() << "Received broken PowerAmpPresetInfoList from" << identityOf(*this) << ":"
                             << e.message();
        fail(Error);
        return;
    }
    finish();
}

} // namespace Tebik
