/*
 * Limits how far a user may raise an item, given the other values of the preset.
 * developerRecommendedRange starts from the description's base range, picks a rule by the last tag
 * of the address and changes only the maximum. For target delays it asks maxTargetDelay, once or
 * for each output.
 */
#include "tebil/devpresets/rules/recommendedranges.h"

#include "tebil/devpresets/rules/derivedvalues.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tebil {

namespace {

const QString kDevice = QStringLiteral("device");
const QString kOutput = QStringLiteral("output");
const QString kCrossoverFir = QStringLiteral("crossover-fir");

// 2 x 65535: the peak voltage of 65535 W into R is sqrt(R x 131070).
constexpr double kTwiceMaxPower = 131070.0;

// A preset without the switch counts as having it off.
bool deviceFlag(const Tebik::DPreset &preset, const char *tag)
{
    const Tebik::TreeItem *item = preset.findItem(Tebik::TIAddr{kDevice, QString::fromLatin1(tag)});
    return item && item->value().toBool();
}

} // namespace

double maxTargetDelay(const Tebik::DPreset &preset, int n)
{
    const Tebik::TIAddr output = Tebik::deviceOutputAddr(n);
    const Tebik::TIAddr fir = output.child(kCrossoverFir);
    const int measurement = preset.value(output.child(QStringLiteral("measurement-id"))).toInt();
    const int equalize = preset.value(fir.child(QStringLiteral("equalize-measurement"))).toInt();
    const bool active = preset.value(fir.child(QStringLiteral("active"))).toBool();
    // For any other output the largest double has no effect in the caller's std::min.
    if (!(measurement > 0 && equalize == 0 && active))
        return std::numeric_limits<double>::max();
    const double sampleRate = presetSampleRate(preset);
    // With the automatic delay on, the pre-FIR delay follows the target, so its present value is
    // no bound and the largest permitted one counts. With 4800 samples and 960 taps at 48000 Hz
    // the result is 120 ms.
    const double preDelay = deviceFlag(preset, "auto-pre-delay")
                                ? preset.description()->valueRange(QStringLiteral("pre-fir-delay")).second
                                : preset.value(output.child(QStringLiteral("pre-fir-delay"))).toInt();
    const double taps = preset.value(fir.child(QStringLiteral("taps"))).toDouble();
    return (preDelay + taps) / sampleRate * 1000.0;
}

std::pair<double, double> developerRecommendedRange(const Tebik::PresetDescription &description,
                                                    const Tebik::DPreset &preset, const Tebik::TIAddr &address)
{
    // The qualified name calls the base version even on a derived description, so an override of
    // recommendedRange can call this function without endless recursion.
    std::pair<double, double> range = description.Tebik::PresetDescription::recommendedRange(&preset, address);
    if (address.isEmpty())
        return range;
    const QString &tag = address.last().tag;
    const int output = address.tagIndex(kOutput);

    if (tag == QLatin1String("target-delay")) {
        if (output < 0)
            return range;
        // Locked target delays share one value, so every output bounds it.
        if (deviceFlag(preset, "delay-locked")) {
            const int outputs = Tebik::deviceOutputCount(preset);
            for (int n = 0; n < outputs; ++n)
                range.second = std::min(range.second, maxTargetDelay(preset, n));
        } else {
            range.second = std::min(range.second, maxTargetDelay(preset, output));
        }
    } else if (tag == QLatin1String("pre-fir-delay")) {
        // Both delays share one delay line: with a base maximum of 9600 and 100 samples after the
        // FIR, 9500 remain before it.
        range.second -= preset.value(address.parent().child(QStringLiteral("post-fir-delay"))).toInt();
    } else if (tag == QLatin1String("post-fir-delay")) {
        range.second -= preset.value(address.parent().child(QStringLiteral("pre-fir-delay"))).toInt();
    } else if (tag == QLatin1String("taps")) {
        const Tebik::TIAddr fir = address.parent();
        // This replaces the maximum instead of narrowing it; inactive and custom FIRs keep the
        // base range.
        if (preset.value(fir.child(QStringLiteral("active"))).toBool()
            && preset.value(fir.child(QStringLiteral("algorithm-id"))).toInt() != customFirAlgorithmId) {
            range.second = maxFirTaps(preset);
        }
    } else if (tag == QLatin1String("threshold-vpk")) {
        if (output < 0)
            return range;
        const double impedance = preset.value(Tebik::deviceOutputAddr(output).child(QStringLiteral("impedance"))).toDouble();
        // At 8 ohms the bound is sqrt(8 x 131070), about 1024 V.
        range.second = std::min(range.second, std::sqrt(impedance * kTwiceMaxPower));
    }
    return range;
}

} // namespace Tebil
