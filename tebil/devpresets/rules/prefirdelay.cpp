/*
 * Derives three things from the outputs: their automatic pre-FIR delays, the device's list of
 * inputs, and the crossover locks. autoPreFirDelay works in milliseconds and returns seconds with
 * a sample rate; updateAutoPreFirDelay turns that into samples, rounds, caps and stores it. The
 * algorithm id resets, the input types and the lock maps are written straight into tree items,
 * whereas the delay and the child counts go through the preset.
 */
#include "tebil/devpresets/rules/prefirdelay.h"

#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/rules/inputrouting.h"

#include "tebik/preset/tree/addresspatterns.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace Tebil {

namespace {

const QString kCrossoverFir = QStringLiteral("crossover-fir");
const QString kAlgorithmId = QStringLiteral("algorithm-id");
const QString kDevice = QStringLiteral("device");

// The ids for which updateAutoPreFirDelay writes a delay; any other id leaves pre-fir-delay as it
// stands.
enum FirAlgorithm { NotGenerated = 0, CurrentAlgorithm = 4, ToRecompute = 253 };

const Tebik::TIBAList &outputTypesPattern()
{
    static const Tebik::TIBAList pattern = Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]/inputtype"));
    return pattern;
}

const Tebik::TIBAList &algorithmIdsPattern()
{
    static const Tebik::TIBAList pattern =
        Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]/crossover-fir/algorithm-id"));
    return pattern;
}

} // namespace

// Example: a target of 15 ms, a measured delay of 5 ms of which 2.9 ms is microphone distance, and
// 480 taps at 48000 Hz give 15 - 2.1 - 5 = 7.9 ms. That is 379.2 samples, which
// updateAutoPreFirDelay stores as 380, or as 379 in type 4000.
DelayValue autoPreFirDelay(const Tebik::DPreset &preset, int output)
{
    const Tebik::TIAddr o = Tebik::deviceOutputAddr(output);
    const Tebik::TIAddr fir = o.child(kCrossoverFir);
    const bool active = preset.value(fir.child(QStringLiteral("active"))).toBool();
    const int measurement = preset.value(o.child(QStringLiteral("measurement-id"))).toInt();
    const int equalize = preset.value(fir.child(QStringLiteral("equalize-measurement"))).toInt();
    const int taps = preset.value(fir.child(QStringLiteral("taps"))).toInt();
    const double target = preset.value(fir.child(QStringLiteral("target-delay"))).toDouble();
    const int sampleRate = preset.value(Tebik::TIAddr{kDevice, QStringLiteral("samplerate")}).toInt();
    const double distance =
        preset.value(Tebik::contextAddr().child(QStringLiteral("measurement-mic-distance"))).toDouble();

    DelayValue result;
    result.temperature = 20.0;
    // The sound's travel time to the microphone belongs to the measuring set-up and not to the
    // output, so it is taken out of the measured delay.
    const double micDelayMs = distance / speedOfSoundAt20C() * 1000.0;
    // Only a measurement whose phase is equalised brings its own delay.
    double correction = 0.0;
    // The measurement id doubles as the index of its measurement-delay item; id 0 selects no
    // measurement and gets no correction.
    if (equalize == 0 && measurement != 0) {
        correction =
            preset.value(Tebik::contextAddr().child(QStringLiteral("measurement-delay"), measurement)).toDouble()
            - micDelayMs;
    }
    const double halfFir = active ? taps * 1000.0 / (2.0 * sampleRate) : 0.0;
    double delayMs = target - correction - halfFir;
    // The negated test also turns a NaN into 0, as 0 taps at a sample rate of 0 would produce.
    if (!(delayMs > 0.0))
        delayMs = 0.0;
    result.seconds = delayMs / 1000.0;
    result.sampleRate = sampleRate;
    return result;
}

void updateAutoPreFirDelay(Tebik::DPreset &preset, int output)
{
    const Tebik::TIAddr fir = Tebik::deviceOutputAddr(output).child(kCrossoverFir);
    if (!preset.value(fir.child(QStringLiteral("active"))).toBool())
        return;
    const int algorithm = preset.value(fir.child(kAlgorithmId)).toInt();
    if (algorithm != NotGenerated && algorithm != CurrentAlgorithm && algorithm != ToRecompute)
        return;
    const DelayValue delay = autoPreFirDelay(preset, output);
    const Tebik::TIAddr address = Tebik::deviceOutputAddr(output).child(QStringLiteral("pre-fir-delay"));
    const int configType = preset.configTypeId();
    int samples = roundedPreFirDelay(configType, delay.seconds * delay.sampleRate);
    // A long target at a high sample rate asks for more than the output's
    // delay line holds (pre- and post-FIR delay share it); the value rules
    // would refuse such a write, so the delay stops at the limit.
    const int limit = int(std::floor(preset.recommendedRange(address).second));
    if (samples > limit) {
        // Lowering an odd limit by one, as 1001 to 1000, keeps the even step that the rounding has
        // just made.
        const int stepLimit = configType == 4000 ? limit : limit - limit % 2;
        qWarning().noquote() << "Automatic pre-FIR delay of output" << output << "needs" << samples
                             << "samples; limited to" << stepLimit;
        samples = std::max(stepLimit, 0);
    }
    preset.setValue(address, samples, false);
}

// Halving before rounding gives the even step: 6.9 becomes 3.45, then 3, then 6, while 7 becomes
// 3.5, then 4, then 8.
int roundedPreFirDelay(int configType, double samples)
{
    // Only the speaker crossover steps single samples here; the others need even delays.
    return int(configType == 4000 ? std::round(samples) : 2.0 * std::round(samples / 2.0));
}

// Without force, ids such as 253 and 254 survive; only force clears a custom FIR.
void resetFirAlgorithm(Tebik::DPreset &preset, int output, bool force)
{
    Tebik::TreeItem *item = preset.item(Tebik::deviceOutputAddr(output).child(kCrossoverFir).child(kAlgorithmId));
    if (force || item->value().toInt() == CurrentAlgorithm)
        item->setValue(int(NotGenerated));
}

void resetAllFirAlgorithms(Tebik::DPreset &preset)
{
    const QList<Tebik::TreeItem *> items = preset.items(algorithmIdsPattern());
    for (Tebik::TreeItem *item : items) {
        if (item->value().toInt() == CurrentAlgorithm)
            item->setValue(int(NotGenerated));
    }
}

void rebuildInputs(Tebik::DPreset &preset, const Tebik::TIAddr &changed, int newType)
{
    // A set, so that a member shared by several outputs becomes one input.
    QSet<int> members;
    const QList<Tebik::TIAddr> addresses = preset.addresses(outputTypesPattern());
    for (const Tebik::TIAddr &address : addresses) {
        // The changed output counts with newType whatever the tree holds for it, so the result is
        // the same before and after the new type is stored.
        const int type = address == changed ? newType : enumValueOf(preset.value(address));
        members.unite(memberInputTypes(type));
    }
    // A preset needs at least one input; outputs that are all Off name none.
    if (members.isEmpty())
        return;
    // QSet has no defined order; sorting keeps the input numbering the same from run to run.
    QList<int> types = members.values();
    std::sort(types.begin(), types.end());
    preset.setChildCount(Tebik::TIAddr{kDevice}, QStringLiteral("input"), types.size());
    // Fetched after the resize, so that the list covers the inputs just added.
    const QList<Tebik::TreeItem *> inputTypes = preset.items(Tebik::inputTypePattern);
    for (int k = 0; k < types.size() && k < inputTypes.size(); ++k)
        inputTypes.at(k)->setBinaryValue(types.at(k));
}

void rebuildXoverLocksForInputType(Tebik::DPreset &preset, const Tebik::TIAddr &changed, int newType)
{
    QList<int> types = childEnumValues(preset, outputTypesPattern());
    // An address under no output gives a negative index, and the stored types are then used
    // unchanged.
    const int output = changed.tagIndex(QStringLiteral("output"));
    if (output >= 0 && output < types.size())
        types[output] = newType;
    rebuildXoverLocks(preset, types);
}

void rebuildXoverLocks(Tebik::DPreset &preset, const QList<int> &outputTypes)
{
    QHash<int, int> counts;
    for (int type : outputTypes) {
        if (type != E::Off)
            ++counts[type];
    }
    // A type used by n outputs needs n - 1 locks to chain them. Types 1, 2, 1, 1 make 2 + 0 = 2
    // locks: outputs 0 and 2, then 2 and 3.
    int lockCount = 0;
    for (int count : qAsConst(counts))
        lockCount += count - 1;

    const Tebik::TIAddr device{kDevice};
    preset.setChildCount(device, QStringLiteral("xover-lock"), lockCount);
    int next = 0;
    for (int k = 0; k < lockCount; ++k) {
        // Each lock ties the next output that has a partner to that partner.
        int low = -1;
        int high = -1;
        // next carries over from lock to lock, so an output is the low end of at most one lock. An
        // output without a later partner, such as output 1 above, is passed over.
        while (next < outputTypes.size() && high < 0) {
            low = next++;
            const int type = outputTypes.at(low);
            if (type != E::Off)
                high = outputTypes.indexOf(type, next);
        }
        Tebik::TreeItem *lock = preset.item(device.child(QStringLiteral("xover-lock"), k));
        lock->child(QStringLiteral("output-map"), 0)->setValue(low);
        lock->child(QStringLiteral("output-map"), 1)->setValue(high);
    }
}

} // namespace Tebil
