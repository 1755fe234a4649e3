#include "tebik/config/globalpresetcontext.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/preset/device/hardwareconfig.h"

namespace Tebil {

using Tebik::AmplifierCharacteristic;
using Tebik::TIAddr;

namespace {

AmplifierCharacteristic modelOf(const Tebik::DeviceSpecMini &id)
{
    return AmplifierCharacteristic(int(id.deviceTypeId), Tebik::AmplifierRouting());
}

} // namespace

GlobalPresetContext::GlobalPresetContext(const Tebik::HardwareConfig *hardwareConfig)
    : mHardwareConfig(hardwareConfig)
{
}

GlobalPresetContext::~GlobalPresetContext() = default;

TIAddr GlobalPresetContext::deviceTypeIdAddr()
{
    return TIAddr{QStringLiteral("context"), QStringLiteral("device-type-id")};
}

TIAddr GlobalPresetContext::adcInDbuAddr()
{
    return TIAddr{QStringLiteral("context"), QStringLiteral("adc-in-dbu")};
}

void GlobalPresetContext::setDeviceTypeId(const Tebik::DeviceSpecMini &id)
{
    const Tebik::DeviceSpecMini old = mDeviceTypeId;
    mDeviceTypeId = id;
    if (old.deviceTypeId != id.deviceTypeId)
        Q_EMIT valueChanged(deviceTypeIdAddr());
    if (old != id)
        Q_EMIT valueChanged(adcInDbuAddr());
}

QVariant GlobalPresetContext::value(const TIAddr &address) const
{
    if (address == deviceTypeIdAddr())
        return int(mDeviceTypeId.deviceTypeId);

    if (address == adcInDbuAddr()) {
        if (mHardwareConfig) {
            if (const std::optional<double> level = mHardwareConfig->adcInDbu(mDeviceTypeId))
                return *level;
        }
        return Tebik::defaultDeviceTypeLevelDb(modelOf(mDeviceTypeId));
    }

    if (address.isEmpty())
        return QVariant();
    const QString tag = address.last().tag;
    const bool extgain = tag == QLatin1String("extgain");
    if (!extgain && tag != QLatin1String("dac-out-dbu"))
        return QVariant();

    std::optional<Tebik::AmpChannelParams> params;
    if (mHardwareConfig) {
        params = mHardwareConfig->ampChannel(mDeviceTypeId, address.tagIndex(QStringLiteral("amp-ref")),
                                             address.tagIndex(QStringLiteral("amp-channel")));
    }
    if (params)
        return extgain ? params->extgainDb : params->dacOutDbu;
    const AmplifierCharacteristic model = modelOf(mDeviceTypeId);
    return extgain ? model.externalGainDb(0) : model.maxOutputLevelDbu(0);
}

bool GlobalPresetContext::hasValue(const TIAddr &address) const
{
    return address == deviceTypeIdAddr() || address == adcInDbuAddr();
}

Tebik::DeviceSpecMini GlobalPresetContext::deviceTypeId() const
{
    return mDeviceTypeId;
}

} // namespace Tebil
