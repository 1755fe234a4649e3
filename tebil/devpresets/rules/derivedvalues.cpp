/*
 * Works out values that follow from other items, the amplifier or the device type, and writes them
 * into the preset. The level functions share one reference voltage and one voltage scale, which is
 * what makes reading and setting a level inverse to each other. Single edits pass through
 * writeDeveloperValue, which corrects dependent values before storing. updateDerivedPresetValues
 * instead treats a whole preset in numbered steps, mostly by writing values back through the
 * preset. Functions that use a TreeItem's setValue write to the tree item directly.
 */
#include "tebil/devpresets/rules/derivedvalues.h"

#include "tebil/devpresets/rules/dependentrules.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/outputlayout.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"

#include <climits>
#include <cmath>

namespace Tebil {

namespace {

const QString kDevice = QStringLiteral("device");
const QString kOutput = QStringLiteral("output");

constexpr double kReferenceVoltage = 0.7746;
// exp(level * kLn10Over20) equals 10^(level / 20), which undoes the 20 * log10 in maxOutputLevel.
constexpr double kLn10Over20 = 0.1151292546497023;

// maxv and the amplifier's voltages are scaled per device type; without an
// amplifier there is no scale to apply.
double voltageScale(const Tebik::DPreset &preset)
{
    const Tebik::AmplifierCharacteristic *amplifier = amplifierCharacteristic(preset);
    return amplifier ? amplifier->levelDivisor() : 1.0;
}

Tebik::TIBAList pattern(const char *text)
{
    return Tebik::TIBAList::fromString(QString::fromLatin1(text));
}

// The value stays the same; the write is made for the rules that DPreset::setValue runs for this
// address.
void reapply(Tebik::DPreset &preset, const Tebik::TIAddr &address)
{
    preset.setValue(address, preset.value(address), false);
}

} // namespace

bool singleSampleDelaySteps(const Tebik::DPreset &preset)
{
    switch (preset.configTypeId()) {
    case 4000:
    case 2100:
        return true;
    case 6500:
        // The masked bit converts to bool, so a nonzero result means true whatever the bit's
        // position.
        return requiredHwFeatures(preset) & hwFeatureFineDelayAndLargeFir;
    default:
        return false;
    }
}

int firTapCapacity(const Tebik::DPreset &preset)
{
    const int deviceType = deviceTypeId(preset);
    // Config type 4000 is decided before the device type matters. INT_MAX stands for no limit, so
    // adding to the result would overflow an int.
    if (preset.configTypeId() == 4000 || deviceType == 72)
        return INT_MAX;
    if (deviceType == 134)
        return 5200;
    if (deviceType == 65)
        return 5632;
    // The & binds tighter than ?:, so the feature bit chooses between 5632 and 2048.
    if (isHmxModuleDeviceType(deviceType))
        return requiredHwFeatures(preset) & hwFeatureFineDelayAndLargeFir ? 5632 : 2048;
    return 2048;
}

int maxFirTaps(const Tebik::DPreset &preset)
{
    const int configType = preset.configTypeId();
    if (configType == 2100)
        return 1025;
    const int deviceType = deviceTypeId(preset);
    // These cases need a limit per filter below the total: device type 65 holds 5632 taps, but one
    // filter gets at most 4096. Type 4000 must be caught here as well, since firTapCapacity would
    // answer INT_MAX for it.
    if (configType == 4000 || deviceType == 65
        || (isHmxModuleDeviceType(deviceType) && (requiredHwFeatures(preset) & hwFeatureFineDelayAndLargeFir)))
        return 4096;
    // One filter may use the whole capacity here, for example 5200 taps on device type 134.
    return firTapCapacity(preset);
}

void makeDelayEven(Tebik::DPreset &preset, const Tebik::TIAddr &address)
{
    Tebik::TreeItem *item = preset.item(address);
    const int value = item->value().toInt();
    // Comparing with 0 also catches negative odd values, for which % gives -1: 7 becomes 8 and -3
    // becomes -2.
    if (value % 2 != 0)
        item->setValue(value + 1);
}

void syncOutputDelay(Tebik::DPreset &preset, int i, double sampleRate)
{
    Tebik::TreeItem *output = preset.item(Tebik::deviceOutputAddr(i));
    const int total =
        output->childValue(QStringLiteral("pre-fir-delay")).toInt() + output->childValue(QStringLiteral("post-fir-delay")).toInt();
    // An output with a plain delay item stores the sum in samples and is done; sampleRate plays no
    // part then.
    if (Tebik::TreeItem *delay = output->findChild(QStringLiteral("delay"))) {
        delay->setValue(total);
        return;
    }
    // A rate within 1e-12 of zero selects the preset's own rate, which keeps the division below
    // away from a zero argument.
    const double rate = std::abs(sampleRate) <= 1e-12 ? presetSampleRate(preset) : sampleRate;
    Tebik::TreeItem *group = output->child(QStringLiteral("delay-with-unit"));
    group->child(QStringLiteral("delay-unit"))->setValue(0);
    // rate is a double, so the int total is not cut off by the division: 480 samples at 48000 give
    // 10 ms. Unit 0, set just before, belongs to this millisecond figure.
    group->child(QStringLiteral("delay-num"))->setValue(total / rate * 1000.0);
}

double maxOutputLevel(const Tebik::DPreset &preset, const Tebik::TIAddr &output)
{
    const Tebik::TIAddr maxv = output.child(QStringLiteral("maxv"));
    // With a scale of 1, a maxv of 77.46 is 100 times the reference and gives 40 dBu. A maxv of 0
    // gives minus infinity.
    if (preset.contains(maxv))
        return 20.0 * std::log10(preset.value(maxv).toDouble() * voltageScale(preset) / kReferenceVoltage);
    const Tebik::AmplifierCharacteristic *amplifier = amplifierCharacteristic(preset);
    // The amplifier counts its own channels, so the output address is first turned into a physical
    // index. With neither maxv nor amplifier the level is 0.
    return amplifier ? amplifier->maxOutputLevelDbu(OutputLayout(preset).physicalIndex(output)) : 0.0;
}

double outputLevelWithGain(const Tebik::DPreset &preset, const Tebik::TIAddr &output)
{
    const Tebik::AmplifierCharacteristic *amplifier = amplifierCharacteristic(preset);
    const double reference = amplifier ? Tebik::defaultDeviceTypeLevelDb(*amplifier)
                                       : preset.value(Tebik::contextAddr().child(QStringLiteral("adc-in-dbu"))).toDouble();
    // A maximum of 40 dBu with an extgain of 6 and a reference of 20 gives 26.
    return maxOutputLevel(preset, output) + preset.value(output.child(QStringLiteral("extgain"))).toDouble() - reference;
}

void setMaxOutputLevel(Tebik::DPreset &preset, const Tebik::TIAddr &output, double level)
{
    // Divides by the scale that maxOutputLevel multiplies by. At a scale of 1, level 40 gives 100
    // * 0.7746 = 77.46.
    preset.setValue(output.child(QStringLiteral("maxv")),
                    std::exp(level * kLn10Over20) * kReferenceVoltage / voltageScale(preset), false);
}

void applyAmplifierCharacteristic(Tebik::DPreset &preset)
{
    const Tebik::AmplifierCharacteristic *amplifier = amplifierCharacteristic(preset);
    if (!amplifier)
        return;
    const OutputLayout layout(preset);
    for (int i = 0; i < amplifier->outputCount(); ++i) {
        // Amplifier channels start after the leading virtual outputs: with two of those, channel 0
        // belongs to output[2]. The amplifier calls below keep using i, the channel number.
        Tebik::TreeItem *output = preset.item(Tebik::deviceOutputAddr(layout.virtualBefore() + i));
        double impedance = output->childValue(QStringLiteral("impedance")).toDouble();
        const double minimum = amplifier->minLoadImpedance(i);
        // The load limit comes first because the power below depends on the impedance. With a
        // minimum of 4, an impedance of 2 is raised to 4 and the local copy follows, so
        // powerAtLoad sees the stored value.
        if (impedance < minimum) {
            output->child(QStringLiteral("impedance"))->setValue(minimum);
            impedance = minimum;
        }
        if (Tebik::TreeItem *maxw = output->findChild(QStringLiteral("maxw")))
            maxw->setValue(amplifier->powerAtLoad(i, impedance));
        output->child(QStringLiteral("extgain"))->setValue(amplifier->externalGainDb(i));
        if (Tebik::TreeItem *maxv = output->findChild(QStringLiteral("maxv")))
            maxv->setValue(amplifier->maxOutputVoltage(i));
    }
}

void switchToCustomCrossover(Tebik::DPreset &preset)
{
    preset.setValues(pattern("/device/output[*]/crossover-fir/algorithm-id"), customFirAlgorithmId);
    preset.setValue(Tebik::TIAddr{kDevice, QStringLiteral("xover-type")}, 4, false);
}

bool writeDeveloperValue(const Tebik::PresetDescription &description, Tebik::DPreset &preset,
                         const Tebik::TIAddr &address, const QVariant &value)
{
    QVariant stored = value;
    if (!address.isEmpty()) {
        const QString &tag = address.last().tag;
        if (tag == QLatin1String("characteristic")) {
            // The order is fitted while the preset still holds the old characteristic, so the new
            // one is passed in as an argument.
            coupleOrderToCharacteristic(preset, address, enumValueOf(value));
        } else if (tag == QLatin1String("taps") && preset.configTypeId() != 2100) {
            bool ok = false;
            const int taps = value.toInt(&ok);
            // 511 taps are stored as 512. A value that does not convert to an int is passed on
            // unchanged.
            if (ok && taps % 2 != 0)
                stored = taps + 1;
        }
    }
    // The qualified name calls the base class version even if description overrides setValue; a
    // plain call would enter that override again.
    return description.Tebik::PresetDescription::setValue(&preset, address, stored);
}

bool writeDeveloperValues(const Tebik::PresetDescription &description, Tebik::DPreset &preset,
                          const Tebik::TIBAList &patterns, const QVariant &value)
{
    bool changed = false;
    // The addresses are collected before the first write, so the writes cannot change which ones
    // are visited.
    const QList<Tebik::TIAddr> addresses = preset.addresses(patterns);
    for (const Tebik::TIAddr &address : addresses)
        changed = writeDeveloperValue(description, preset, address, value) || changed;
    return changed;
}

void updateDerivedPresetValues(Tebik::DPreset &preset)
{
    // 1. Outputs listen only to inputs the device offers; the first offered
    //    one replaces any other. Without an offer every output keeps its type.
    const QList<int> allowed = availableInputs(preset);
    const QList<Tebik::TIAddr> typeAddresses = preset.addresses(pattern("/device/output[*]/inputtype"));
    for (const Tebik::TIAddr &address : typeAddresses) {
        const Tebik::TreeItem *item = preset.findItem(address);
        const int type = item ? item->description()->binaryValue(item->value()) : 0;
        // The write happens even if the type stays the same. With 3 and 4 on offer, type 4 is kept
        // and type 7 becomes 3.
        preset.setValue(address, allowed.isEmpty() || allowed.contains(type) ? type : allowed.first(), false);
    }

    // 2. to 6. Write back what recomputes other items.
    const Tebik::TIAddr device{kDevice};
    preset.setChildCount(device, kOutput, Tebik::deviceOutputCount(preset));
    const Tebik::TIAddr xoverType = device.child(QStringLiteral("xover-type"));
    if (preset.contains(xoverType))
        reapply(preset, xoverType);
    for (const Tebik::TIAddr &address : preset.addresses(lockPatterns))
        reapply(preset, address);
    const Tebik::TIAddr firLatency = Tebik::deviceOutputAddr(0).child(QStringLiteral("fir-latency"));
    if (preset.contains(firLatency))
        reapply(preset, firLatency);
    for (const Tebik::TIAddr &address : preset.addresses(pattern("/device/output[*]/is-special")))
        reapply(preset, address);

    // 7. The amplifier's voltages, from the first physical output on.
    const Tebik::AmplifierCharacteristic *amplifier = amplifierCharacteristic(preset);
    // The description is asked whether maxv is a valid address for this kind of preset, since the
    // loop below writes it without looking for an existing item.
    if (amplifier && !amplifier->hasNoOutputRouting()
        && preset.description()->isValidAddress(Tebik::deviceOutputAddr(0).child(QStringLiteral("maxv")))) {
        const int first = OutputLayout(preset).virtualBefore();
        const int count = Tebik::deviceOutputCount(preset);
        // With 8 outputs of which the first 2 are virtual, channels 0 to 5 go to output[2] to
        // output[7].
        for (int i = 0; i < count - first; ++i) {
            preset.setValue(Tebik::deviceOutputAddr(first + i).child(QStringLiteral("maxv")),
                            amplifier->maxOutputVoltage(i), false);
        }
    }

    // 8. Type 2100 has fixed filter types and fixed limiter times on its last output.
    if (preset.configTypeId() == 2100) {
        Tebik::setAllValuesUnder(preset, pattern("/device/output[*]/filter[0]/filtertype"), 1);
        Tebik::setAllValuesUnder(preset, pattern("/device/output[*]/filter[1]/filtertype"), 0);
        // Indices start at 0, so with 3 outputs this is the limiter of output[2].
        const Tebik::TIAddr limiter =
            Tebik::deviceOutputAddr(Tebik::deviceOutputCount(preset) - 1).child(QStringLiteral("band-rmslimiter"));
        Tebik::setPresetValueIfPresent(preset, limiter.child(QStringLiteral("attack-time")), 5000.0);
        Tebik::setPresetValueIfPresent(preset, limiter.child(QStringLiteral("release-time")), 10000.0);
    }
}

} // namespace Tebil
