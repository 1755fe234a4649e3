#include "tebik/config/sharedpresetfunctions.h"

#include "tebik/config/presetcipher.h"
#include "tebik/preset/signal/biquadparam.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/tiaddr.h"

#include <cmath>

namespace Tebil {

namespace {

QHash<int, QString> &deviceTypeNameTable()
{
    static QHash<int, QString> table;
    return table;
}

const char *const kEqTypeNames[] = {"LP6 ", "LP12", "HP6 ", "HP12", "Bell", "LS6 ",
                                    "LS12", "HS6 ", "HS12", "AP6 ", "AP12"};

} // namespace

double DelayValue::toUnit(int unit) const
{
    const double c = Tebik::speedOfSound(temperature);
    switch (unit) {
    case DelaySeconds:
        return seconds;
    case DelayMilliseconds:
        return seconds * 1000.0;
    case DelayMetres:
        return seconds * c;
    case DelayFeet:
        return seconds * c / 0.3048;
    case DelaySamples:
        return seconds * sampleRate;
    case DelayMillimetres:
        return seconds * c * 1000.0;
    default:
        return 0.0;
    }
}

double speedOfSoundAt20C()
{
    return Tebik::speedOfSound(20.0);
}

namespace {

bool isPlainPresetXml(const QByteArray &payload)
{
    return payload.startsWith("<?xml version=\"1.0\"");
}

} // namespace

QByteArray presetXmlFromPayload(const QByteArray &payload)
{
    return isPlainPresetXml(payload) ? payload : Tebik::PresetCipher::decrypt(payload);
}

QByteArray presetXmlFromPayload(const QByteArray &payload, const QByteArray &keyMaterial)
{
    return isPlainPresetXml(payload) ? payload : Tebik::PresetCipher::decrypt(payload, keyMaterial);
}

QString deviceTypeNameLookup(int deviceType)
{
    return deviceTypeNameTable().value(deviceType);
}

void setDeviceTypeNames(const QHash<int, QString> &names)
{
    deviceTypeNameTable() = names;
}

QHash<int, QString> deviceTypeNames()
{
    return deviceTypeNameTable();
}

QHash<int, QString> knownDeviceTypeNames()
{
    QHash<int, QString> names;
    const auto add = [&names](const char *family, int type) {
        names.insert(type, QStringLiteral("%1 %2").arg(QLatin1String(family)).arg(type));
    };
    add("HMX", 64);
    add("HMX", 65);
    for (int t = 128; t <= 157; ++t) {
        if (t != 134 && t != 137)
            add("HMX", t);
    }
    add("Controller", 72);
    add("VX4", 134);
    add("DA", 176);
    add("DA", 177);
    add("XW", 257);
    add("XW", 1025);
    add("TKRO", 273);
    return names;
}

double presetSampleRate(const Tebik::DPreset &preset)
{
    return Tebik::sampleRateOf(&preset);
}

DelayValue delayToSeconds(double value, int unit, double temperature, double sampleRate)
{
    const double c = Tebik::speedOfSound(temperature);
    DelayValue result;
    result.temperature = temperature;
    result.sampleRate = sampleRate;
    switch (unit) {
    case DelaySeconds:
        result.seconds = value;
        break;
    case DelayMilliseconds:
        result.seconds = value / 1000.0;
        break;
    case DelayMetres:
        result.seconds = value / c;
        break;
    case DelayFeet:
        result.seconds = value * 0.3048 / c;
        break;
    case DelaySamples:
        result.seconds = value / sampleRate;
        break;
    case DelayMillimetres:
        result.seconds = value / (1000.0 * c);
        break;
    default:
        result.seconds = 0.0;
        break;
    }
    return result;
}

DelayValue delayValueInSeconds(const Tebik::DPreset &preset, const Tebik::TIAddr &address, int unit)
{
    return delayToSeconds(preset.value(address).toDouble(), unit, 20.0, presetSampleRate(preset));
}

QString eqBandSummary(const Tebik::EqBand &band)
{
    const Tebik::BiquadParam &p = band.first;
    QString text;
    if (p.eqtype >= 0 && p.eqtype < int(std::size(kEqTypeNames)))
        text = QLatin1String(kEqTypeNames[p.eqtype]);
    text += band.second ? QLatin1String("  (on): ") : QLatin1String(" (off): ");
    text += QStringLiteral("f=%1Hz, g=%2dB, q=%3")
                .arg(p.frequency, 0, 'f', 1)
                .arg(p.gain, 0, 'f', 1)
                .arg(p.quality, 0, 'f', 2);
    return text;
}

QString filterShortName(const Tebik::EqBand &band)
{
    return eqBandSummary(band);
}

int defaultModelIdForVendor(int vendorId)
{
    const int low = vendorId & 0xFF;
    return (low == 0xFF || low == 1) ? 0xFFFF : 1;
}

} // namespace Tebil
