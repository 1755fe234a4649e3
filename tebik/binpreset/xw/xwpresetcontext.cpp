#include "tebik/binpreset/xw/xwpresetcontext.h"

#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/tree/dpreset.h"

#include <memory>
#include <utility>

namespace XwBin {

namespace {

Tebik::TIAddr contextAddr(const char *tag)
{
    return Tebik::TIAddr{QStringLiteral("context"), QString::fromLatin1(tag)};
}

} // namespace

PresetContext::PresetContext(int deviceTypeId)
    : mAmplifierCharacteristic(deviceTypeId, Tebik::AmplifierRouting())
{
    qRegisterMetaType<const Tebik::AmplifierCharacteristic *>("const Tebik::AmplifierCharacteristic*");
    mAmplifierCharacteristic.refreshOutputRouting();
}

PresetContext::~PresetContext() = default;

Tebik::TIAddr PresetContext::amplifierCharacteristicAddr()
{
    return contextAddr("amplifier-characteristic");
}

Tebik::TIAddr PresetContext::deviceTypeIdAddr()
{
    return contextAddr("device-type-id");
}

Tebik::TIAddr PresetContext::outDivisionAddr()
{
    return contextAddr("out-division");
}

Tebik::TIAddr PresetContext::adcInDbuAddr()
{
    return contextAddr("adc-in-dbu");
}

QVariant PresetContext::value(const Tebik::TIAddr &address) const
{
    if (address == amplifierCharacteristicAddr())
        return QVariant::fromValue(static_cast<const Tebik::AmplifierCharacteristic *>(&mAmplifierCharacteristic));
    if (address == deviceTypeIdAddr())
        return deviceType();
    if (address == outDivisionAddr())
        return QVariant::fromValue(mOutDivision);
    if (address == adcInDbuAddr())
        return adcInDbu();
    return QVariant();
}

bool PresetContext::hasValue(const Tebik::TIAddr &address) const
{
    return address == amplifierCharacteristicAddr() || address == deviceTypeIdAddr() || address == outDivisionAddr()
           || address == adcInDbuAddr();
}

Tebik::DeviceSpecMini PresetContext::deviceTypeId() const
{
    return Tebik::DeviceSpecMini();
}

void PresetContext::setOutDivision(const QList<int> &division)
{
    if (division == mOutDivision)
        return;
    mOutDivision = division;
    Q_EMIT valueChanged(outDivisionAddr());
}

void PresetContext::setAdcInDbuOverride(std::optional<double> level)
{
    const double before = adcInDbu();
    mOverrideSet = level.has_value();
    mAdcInDbuOverride = level.value_or(0.0);
    if (adcInDbu() != before)
        Q_EMIT valueChanged(adcInDbuAddr());
}

double PresetContext::adcInDbu() const
{
    return mOverrideSet ? mAdcInDbuOverride : Tebik::defaultDeviceTypeLevelDb(mAmplifierCharacteristic);
}

void attachSystemContext(Tebik::DPreset &preset, QList<int> division, const Tebik::DeviceData &deviceData)
{
    auto context = std::make_shared<PresetContext>(int(deviceData.deviceTypeId()));
    context->setOutDivision(std::move(division));
    preset.setContext(std::move(context));
}

} // namespace XwBin
