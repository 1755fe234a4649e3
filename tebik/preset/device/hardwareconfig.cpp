/*
 * Loads preset limits and hardware parameters from JSON files into the two tables of a
 * HardwareConfig and answers lookups in them. readDeviceConfiguration() drives the loading:
 * readPresetLimits() and readHardwareParams() build complete local tables, which are then merged
 * key by key. The lookups return nullopt when no entry fits, which keeps a missing entry apart
 * from a stored 0.
 */
#include "tebik/preset/device/hardwareconfig.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

namespace Tebik {

namespace {

const QString kLimits = QStringLiteral("limits");

// The key holds exactly one model id and the hash lookup compares the whole list, so an id with no
// model or several finds no entry made here.
DeviceSpecMini deviceKey(const JsonObjectJP &element)
{
    const int vid = element.getVendorId(QStringLiteral("vid"));
    const int dti = element.getDeviceTypeId(QStringLiteral("dti"));
    const int mid = element.getUInt16(QStringLiteral("mid"));
    return DeviceSpecMini(quint8(vid), DeviceTypeId(dti), {quint16(mid)});
}

// The first hit wins, and readLimitIntervals() fills the list in ascending key order, so that
// order decides between overlapping patterns.
std::optional<std::pair<double, double>> firstMatch(const QList<PresetLimit> &list, const TIAddr &addr)
{
    for (const PresetLimit &limit : list) {
        if (limit.patterns.matches(addr))
            return std::make_pair(limit.min, limit.max);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::pair<double, double>> HardwareConfig::presetLimit(int configTypeId, const DeviceSpecMini &id,
                                                                     const TIAddr &addr) const
{
    const auto table = limits.constFind(configTypeId);
    if (table == limits.cend())
        return std::nullopt;
    const auto specific = table->byDeviceType.constFind(id);
    if (specific != table->byDeviceType.cend()) {
        // An entry for the device need not cover the address; a miss falls through to the limits
        // of the vendor.
        if (const auto hit = firstMatch(*specific, addr))
            return hit;
    }
    const auto vendor = table->byVendor.constFind(id.vendorId);
    if (vendor != table->byVendor.cend())
        return firstMatch(*vendor, addr);
    return std::nullopt;
}

std::optional<double> HardwareConfig::adcInDbu(const DeviceSpecMini &id) const
{
    const auto it = hardware.constFind(id);
    if (it == hardware.cend())
        return std::nullopt;
    return it->adcInDbu;
}

std::optional<AmpChannelParams> HardwareConfig::ampChannel(const DeviceSpecMini &id, int amp, int channel) const
{
    const auto it = hardware.constFind(id);
    if (it == hardware.cend())
        return std::nullopt;
    // amp is the number from a "#n" key, channel a zero-based index into the array under it.
    const auto channels = it->amps.constFind(amp);
    if (channels == it->amps.cend() || channel < 0 || channel >= channels->size())
        return std::nullopt;
    return channels->at(channel);
}

void readDeviceConfiguration(HardwareConfig &config, const QString &path)
{
    const JsonObjectJP root = readJsonFile(path);
    // Both tables are read before anything is merged, so that a broken file
    // leaves the configuration as it was.
    const QHash<int, PresetLimitTable> table = readPresetLimits(root.getArray(QStringLiteral("preset_limits")));
    const QHash<DeviceSpecMini, HardwareParams> hw =
        readHardwareParams(root.getArray(QStringLiteral("hardware_params")));
    // Replaces the whole table of a config type: with type 5 in two files, the second drops both
    // the device and the vendor limits of the first.
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        config.limits.insert(it.key(), it.value());
    for (auto it = hw.cbegin(); it != hw.cend(); ++it)
        config.hardware.insert(it.key(), it.value());
}

QHash<int, PresetLimitTable> readPresetLimits(const JsonArrayJP &array)
{
    QHash<int, PresetLimitTable> table;
    const QList<JsonObjectJP> elements = array.objects();
    for (const JsonObjectJP &element : elements) {
        const int pti = element.getInt(QStringLiteral("pti"));
        const int vid = element.getVendorId(QStringLiteral("vid"));
        const QList<PresetLimit> intervals = readLimitIntervals(element.getObject(kLimits));
        // Either key is enough, so an element with only one of them is not taken for a limit of
        // the whole vendor.
        if (element.contains(QStringLiteral("dti")) || element.contains(QStringLiteral("mid"))) {
            const int dti = element.getDeviceTypeId(QStringLiteral("dti"));
            const int mid = element.getUInt16(QStringLiteral("mid"));
            // table[pti] creates the table at first use. A repeated device key replaces the
            // earlier intervals and does not add to them.
            table[pti].byDeviceType.insert(DeviceSpecMini(quint8(vid), DeviceTypeId(dti), {quint16(mid)}), intervals);
        } else {
            table[pti].byVendor.insert(quint8(vid), intervals);
        }
    }
    return table;
}

QList<PresetLimit> readLimitIntervals(const JsonObjectJP &limits)
{
    QList<PresetLimit> result;
    const QStringList keys = limits.object.keys(); // ascending
    for (const QString &key : keys) {
        PresetLimit limit;
        limit.patterns = TIBAList::fromString(key);
        const QJsonArray interval = limits.object.value(key).toArray();
        // A value that is not an array arrives here as an empty one and is refused too.
        if (interval.size() != 2)
            throw ConfigurationError(kLimits, QStringLiteral("Expecting an interval"));
        limit.min = interval.at(0).toDouble(0.0);
        limit.max = interval.at(1).toDouble(0.0);
        // Also refuses NaN, which no JSON number gives but a careless writer might.
        if (!(limit.min <= limit.max))
            throw ConfigurationError(kLimits, QStringLiteral("Must be in ascending order"));
        // Equal ends pass: [3, 3] gets here, while [5, -10] has thrown above.
        result.append(limit);
    }
    return result;
}

QHash<DeviceSpecMini, HardwareParams> readHardwareParams(const JsonArrayJP &array)
{
    QHash<DeviceSpecMini, HardwareParams> result;
    const QList<JsonObjectJP> elements = array.objects();
    for (const JsonObjectJP &element : elements) {
        const DeviceSpecMini key = deviceKey(element);
        HardwareParams params;
        params.adcInDbu = element.getDouble(QStringLiteral("adc_in_dbu"));
        params.amps = readAmps(element);
        // The last element wins when a device occurs twice.
        result.insert(key, params);
    }
    return result;
}

QHash<int, QList<AmpChannelParams>> readAmps(const JsonObjectJP &element)
{
    QHash<int, QList<AmpChannelParams>> result;
    // An element without "amps" is allowed; ampChannel() then returns nullopt for it.
    if (!element.contains(QStringLiteral("amps")))
        return result;
    const JsonObjectJP amps = element.getObject(QStringLiteral("amps"));
    const QStringList keys = amps.object.keys(); // ascending
    for (const QString &key : keys) {
        if (!key.startsWith(QLatin1Char('#')))
            continue;
        bool ok = false;
        // "#2" gives 2, while "#" and "#x" throw. "#01" and "#1" both give 1; "#1" sorts later and
        // replaces the other.
        const int n = key.mid(1).toInt(&ok);
        if (!ok)
            throw ConfigurationErrorJP(amps.path, QStringLiteral("Keys must be numeric if starting with '#'"));
        result.insert(n, readAmpChannels(amps.getArray(key)));
    }
    return result;
}

// The position in the array becomes the channel number that ampChannel() takes, so the order of
// the elements matters.
QList<AmpChannelParams> readAmpChannels(const JsonArrayJP &array)
{
    QList<AmpChannelParams> result;
    const QList<JsonObjectJP> channels = array.objects();
    result.reserve(channels.size());
    for (const JsonObjectJP &channel : channels)
        result.append(AmpChannelParams{channel.getDouble(QStringLiteral("extgain_db")),
                                       channel.getDouble(QStringLiteral("dac_out_dbu"))});
    return result;
}

} // namespace Tebik
