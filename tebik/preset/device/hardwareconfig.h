#pragma once

#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace Tebik {

struct JsonArrayJP;
struct JsonObjectJP;

//! Levels of one amplifier channel.
struct AmpChannelParams
{
    double extgainDb = 0.0;
    double dacOutDbu = 0.0;
};

//! Hardware parameters of one device type id.
struct HardwareParams
{
    double adcInDbu = 0.0;
    //! Channel lists by amplifier number.
    QHash<int, QList<AmpChannelParams>> amps;
};

//! The interval [min, max] that values at addresses matching the patterns may take.
struct PresetLimit
{
    TIBAList patterns;
    double min = 0.0;
    double max = 0.0;
};

//! The preset limits of one configuration type.
struct PresetLimitTable
{
    QHash<quint8, QList<PresetLimit>> byVendor;
    QHash<DeviceSpecMini, QList<PresetLimit>> byDeviceType;
};

/*!
 * The loaded hardware configuration file: device preset limits by
 * configuration type and hardware levels by device type id. Filled once at
 * start-up, read-only afterwards.
 */
class HardwareConfig
{
public:
    QHash<int, PresetLimitTable> limits;
    QHash<DeviceSpecMini, HardwareParams> hardware;

    //! The limit for a value at addr: the device-specific list first, then the
    //! vendor's list; the first matching interval wins.
    std::optional<std::pair<double, double>> presetLimit(int configTypeId, const DeviceSpecMini &id,
                                                         const TIAddr &addr) const;
    std::optional<double> adcInDbu(const DeviceSpecMini &id) const;
    std::optional<AmpChannelParams> ampChannel(const DeviceSpecMini &id, int amp, int channel) const;
};

/*!
 * Reads the hardware configuration file at path and merges it into config:
 * per configuration type and per device type id the file's entry replaces
 * the one held. Throws the ConfigurationError family or TreeItemAddressError;
 * on an error config is left unchanged.
 */
void readDeviceConfiguration(HardwareConfig &config, const QString &path);

QHash<int, PresetLimitTable> readPresetLimits(const JsonArrayJP &array);
QList<PresetLimit> readLimitIntervals(const JsonObjectJP &limits);
QHash<DeviceSpecMini, HardwareParams> readHardwareParams(const JsonArrayJP &array);
QHash<int, QList<AmpChannelParams>> readAmps(const JsonObjectJP &element);
QList<AmpChannelParams> readAmpChannels(const JsonArrayJP &array);

} // namespace Tebik
