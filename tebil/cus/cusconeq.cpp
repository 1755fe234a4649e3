/*
 * Works out what the installed custom controllers mean for the EQ of one device channel. A
 * question about a channel goes from the manager to the synchronisers of the device's controllers
 * and on to the EqParametric controls of their definitions, whose connections are matched against
 * the channel address. The bands and the filter come from the values held for the device, while
 * the band count comes from the definitions alone. The functions keep no state, so each call asks
 * the manager again.
 */
#include "tebil/cus/cusconeq.h"

#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/manager.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/device.h"
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/samplingmetadata.h"
#include "tebik/dsp/filters/serialfilter.h"

#include <QDebug>

#include <cmath>

namespace Tebil {
namespace Cus {

namespace {

constexpr double DefaultQuality = 0.7;
constexpr int InputChannels = 4;

//! Rounds to two significant digits, halves away from zero.
double twoSignificantDigits(double f)
{
    // Zero needs its own way out: log10(0) is minus infinity, which cannot be converted to int.
    if (f == 0.0)
        return 0.0;
    // The power of ten that leaves two digits before the point: 316.2 has a logarithm of 2.5,
    // rounded up to 3, so the exponent is -1, the scale 10, and 31.62 rounds to 32, giving 320. An
    // exact power such as 1000 becomes 100, which rounding leaves alone.
    const int exponent = 2 - int(std::ceil(std::log10(std::abs(f))));
    // Scaling down by a power of ten keeps the result an exact integer where it can be one.
    if (exponent < 0) {
        const double scale = std::pow(10.0, -exponent);
        return std::round(f / scale) * scale;
    }
    const double scale = std::pow(10.0, exponent);
    return std::round(f * scale) / scale;
}

Tebik::TIAddr channelAddr(const char *tag, int index)
{
    return Tebik::TIAddr{QStringLiteral("device"), QString::fromLatin1(tag), index};
}

int outputChannels(unsigned int deviceType)
{
    const int type = int(deviceType);
    // Decided before the Da check, so type 154 keeps its four outputs whatever that check answers
    // for it.
    if (type == 154)
        return 4;
    if (Tebil::isDaDeviceType(type))
        return 0;
    // The second-generation amplifier types are those of the amplifier modules.
    if (Tebil::isHmxModuleDeviceType(type))
        return 6;
    return 0;
}

//! The synchronisers of the device's controllers, in the order of its list.
QList<const DeviceSyncer *> syncersOf(const Manager &manager, const Tebik::Device *device)
{
    QList<const DeviceSyncer *> syncers;
    const QList<QByteArray> ids = manager.cusConIdsOf(device);
    for (const QByteArray &cusConId : ids) {
        if (const DeviceSyncer *syncer = manager.syncer(cusConId))
            syncers.append(syncer);
    }
    return syncers;
}

} // namespace

Tebik::CusConEqValue defaultEqValue(int nBands)
{
    auto bands = std::make_shared<Tebik::CusConEqValue::Bands>();
    for (int i = 0; i < nBands; ++i) {
        // A single band would divide zero by zero, so it takes the middle, t = 0.5 or 1000 Hz.
        // Five bands give t = 0, 0.25, 0.5, 0.75 and 1, thus 100, 320, 1000, 3200 and 10000 Hz.
        const double t = nBands == 1 ? 0.5 : double(i) / double(nBands - 1);
        Tebik::BiquadParam param;
        param.frequency = twoSignificantDigits(std::pow(10.0, 2.0 + 2.0 * t));
        param.eqtype = int(Tebik::BiquadType::Bell);
        param.quality = DefaultQuality;
        param.gain = 0.0;
        bands->emplace_back(param, true);
    }
    return Tebik::CusConEqValue(bands);
}

QList<Tebik::TIAddr> channelAddresses(const Tebik::Device *device, Tebik::CusConCtlType kind)
{
    Q_UNUSED(kind)
    QList<Tebik::TIAddr> channels;
    if (!device)
        return channels;
    for (int i = 0; i < InputChannels; ++i)
        channels.append(channelAddr("input", i));
    const int outputs = outputChannels(Tebik::rawDeviceTypeId(device));
    for (int i = 0; i < outputs; ++i)
        channels.append(channelAddr("output", i));
    return channels;
}

QList<Tebik::EqBand> eqBandsOnChannel(const Manager *manager, const Tebik::Device *device,
                                      const Tebik::TIAddr &channel)
{
    QList<Tebik::EqBand> result;
    if (!manager)
        return result;
    const QList<const DeviceSyncer *> syncers = syncersOf(*manager, device);
    for (const DeviceSyncer *syncer : syncers) {
        const Tebik::CusConValues values = syncer->valuesOnDevice(device);
        const Tebik::CusConDefinition &definition = syncer->definition();
        if (values.ctlValues.isEmpty()) {
            // Without every controller's values the channel's EQ is not known at all.
            qDebug().noquote() << "Values empty for" << definition.describe() << "returning {}";
            // Bands already gathered from earlier controllers are dropped too, since a partial
            // list would pass for the whole EQ.
            return {};
        }
        for (size_t i = 0; i < definition.controls.size(); ++i) {
            const Tebik::CusConCtlDefinition &control = definition.controls[i];
            if (control.type != Tebik::CusConCtlType::EqParametric)
                continue;
            const int matches = control.countAddressMatches(device, channel);
            // A value list shorter than the definition has nothing for the missing positions.
            if (matches == 0 || int(i) >= values.ctlValues.size())
                continue;
            // Values and controls are paired by position, so the index into the definition also
            // serves the value list.
            const Tebik::CusConValue &value = values.ctlValues.at(int(i));
            const Tebik::CusConEqValue eq = value.value.value<Tebik::CusConEqValue>();
            // A null EQ must be skipped because its band list is dereferenced below.
            if (eq.isNull())
                continue;
            const bool bypassed = values.isBypass || value.isBypass;
            for (int m = 0; m < matches; ++m) {
                // The band is copied, since the list belongs to the stored value and switching a
                // band off here must not reach it.
                for (Tebik::EqBand band : *eq.bands()) {
                    if (bypassed)
                        band.second = false;
                    result.append(band);
                }
            }
        }
    }
    return result;
}

std::unique_ptr<Tebik::SerialFilter> eqFilterOnChannel(const Manager *manager, const Tebik::Device *device,
                                                       const Tebik::TIAddr &channel)
{
    const QList<Tebik::EqBand> bands = eqBandsOnChannel(manager, device, channel);
    // Null means no bands at all; if there are bands but all are inactive, the result is a filter
    // without stages.
    if (bands.isEmpty())
        return nullptr;
    const Tebik::SamplingMetaData grid = Tebik::standardGrid();
    auto filter = std::make_unique<Tebik::SerialFilter>(grid);
    for (const Tebik::EqBand &band : bands) {
        if (band.second)
            filter->appendFilter(std::make_shared<Tebik::BiquadFilter>(band.first, grid));
    }
    return filter;
}

int usedEqBands(const Manager *manager, const Tebik::Device *device, const Tebik::TIAddr &channel)
{
    if (!manager)
        return 0;
    int used = 0;
    const QList<const DeviceSyncer *> syncers = syncersOf(*manager, device);
    // Goes by the definitions, so a controller without values for the device still books its
    // bands, where eqBandsOnChannel would return nothing.
    for (const DeviceSyncer *syncer : syncers)
        used += eqBandsInControls(syncer->definition().controls, device, channel);
    return used;
}

int eqBandsInControls(const std::vector<Tebik::CusConCtlDefinition> &controls, const Tebik::Device *device,
                      const Tebik::TIAddr &channel)
{
    int used = 0;
    for (const Tebik::CusConCtlDefinition &control : controls) {
        // Two matching connections on a control whose default EQ has five bands book ten.
        if (control.type == Tebik::CusConCtlType::EqParametric)
            used += control.countAddressMatches(device, channel) * control.defaultValueEq.nBands();
    }
    return used;
}

} // namespace Cus
} // namespace Tebil
