/*
 * Adjusts preset items that must follow another item, and sorts changed addresses by the follow-up
 * work they cause. The classifiers look at nothing but the tags of an address, so they need no
 * preset and can be called before or after the change. The order rules and the special flags are
 * written through the preset, while rescaleDelays writes tree items directly and then has
 * syncOutputDelay rebuild the totals. coupleOrderToCharacteristic is called by writeDeveloperValue
 * before the new characteristic itself is stored.
 */
#include "tebil/devpresets/rules/dependentrules.h"

#include "tebil/devpresets/rules/derivedvalues.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <cmath>

namespace Tebil {

namespace {

const QString kOrder = QStringLiteral("order");
const QString kMaxOrder = QStringLiteral("max-order");
const QString kIsSpecial = QStringLiteral("is-special");
const QString kOutput = QStringLiteral("output");

// Just the two characteristics that restrict the order; other values leave
// coupleOrderToCharacteristic without a write.
enum Characteristic { Bessel = 1, LinkwitzRiley = 3 };

// Compares the last tag alone, so a listed tag higher up in the path does not match. The empty
// address is turned away first because last() needs an element.
bool lastTagIn(const Tebik::TIAddr &address, std::initializer_list<const char *> tags)
{
    if (address.isEmpty())
        return false;
    const QString &last = address.last().tag;
    for (const char *tag : tags) {
        if (last == QLatin1String(tag))
            return true;
    }
    return false;
}

bool isOutputMeasurement(const Tebik::TIAddr &address)
{
    return lastTagIn(address, {"measurement-id"}) && address.containsTag(kOutput);
}

} // namespace

void rescaleDelays(Tebik::DPreset &preset, double newRate, double oldRate)
{
    // oldRate is the divisor, and a NaN or infinite factor would reach the int conversion below,
    // which is undefined for such values.
    if (!std::isfinite(newRate) || !std::isfinite(oldRate) || oldRate == 0.0)
        return;
    const double factor = newRate / oldRate;
    Tebik::TIBAList delays = Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]/post-fir-delay"));
    const Tebik::TreeItem *autoPreDelay = preset.findItem(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("auto-pre-delay")});
    // Pre-FIR delays are scaled only when auto-pre-delay exists and is false; a preset without
    // that item keeps them unscaled.
    if (autoPreDelay && !autoPreDelay->value().toBool())
        delays += Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]/pre-fir-delay"));
    const QList<Tebik::TreeItem *> items = preset.items(delays);
    // Going from 96000 to 48000 gives a factor of 0.5, so a delay of 101 samples becomes
    // floor(50.5) = 50.
    for (Tebik::TreeItem *item : items)
        item->setValue(int(std::floor(item->value().toDouble() * factor)));
    // Has to follow the loop above, because syncOutputDelay adds up the pre-FIR and post-FIR
    // delays just written.
    const int outputs = Tebik::deviceOutputCount(preset);
    for (int i = 0; i < outputs; ++i)
        syncOutputDelay(preset, i, newRate);
}

void raiseMaxOrder(Tebik::DPreset &preset, const Tebik::TIAddr &filter, int order)
{
    if (filter.isEmpty())
        return;
    // A filter without is-special is treated like one whose flag is 0: its max-order stays.
    const Tebik::TreeItem *special = preset.findItem(filter.child(kIsSpecial));
    if (!special || special->value().value<quint8>() == 0)
        return;
    // Filters without a max-order (type 2000) have nothing to raise.
    const Tebik::TreeItem *maxOrder = preset.findItem(filter.child(kMaxOrder));
    if (!maxOrder || maxOrder->value().toInt() >= order)
        return;
    // Rounds an odd order up: 5 gives 6, and 6 stays 6. With a max-order of 4 and an order of 5, 6
    // is written if the description accepts it; otherwise 4 remains.
    const int candidate = order + order % 2;
    if (maxOrder->description()->isValidValue(candidate))
        preset.setValue(filter.child(kMaxOrder), candidate, false);
}

void limitOrder(Tebik::DPreset &preset, const Tebik::TIAddr &filter, int maxOrder)
{
    if (!preset.value(filter.child(kIsSpecial)).toBool())
        return;
    // An order equal to or below the limit is kept. With a new limit of 4, order 6 drops to 4 and
    // order 2 stays.
    if (maxOrder < preset.value(filter.child(kOrder)).toInt())
        preset.setValue(filter.child(kOrder), maxOrder, false);
}

void coupleOrderToCharacteristic(Tebik::DPreset &preset, const Tebik::TIAddr &characteristic, int value)
{
    if (characteristic.isEmpty() || (value != Bessel && value != LinkwitzRiley))
        return;
    // The index pairs the two siblings: characteristic[1] governs order[1] under the same parent.
    const Tebik::TIAddr orderAddress = characteristic.parent().child(kOrder, characteristic.last().index);
    const int order = preset.value(orderAddress).toInt();
    // Bessel turns order 12 into 10 and keeps 9, while Linkwitz-Riley turns 3 into 4. An order
    // that already fits causes no write.
    if (value == Bessel && order > 10)
        preset.setValue(orderAddress, 10, false);
    else if (value == LinkwitzRiley && order % 2 != 0)
        preset.setValue(orderAddress, order + 1, false);
}

void setOutputIirsSpecial(Tebik::DPreset &preset, int i, bool flag)
{
    const Tebik::TIAddr output = Tebik::deviceOutputAddr(i);
    // Both patterns carry the index of output i, so the wildcard runs over that output's filters
    // and not over other outputs.
    Tebik::TIBAList patterns{output, QStringLiteral("eq"), Tebik::TIBA::Wildcard(), kIsSpecial};
    patterns += Tebik::TIBAList{output, QStringLiteral("filter"), Tebik::TIBA::Wildcard(), kIsSpecial};
    Tebik::setAllValuesUnder(preset, patterns, flag);
}

bool affectsAllPreFirDelays(const Tebik::TIAddr &address)
{
    return lastTagIn(address, {"samplerate", "auto-pre-delay", "target-delay", "delay-locked", "xover-type"});
}

bool affectsOutputPreFirDelay(const Tebik::TIAddr &address)
{
    // An output's FIR state decides only whether its own delay is automatic:
    // refreshing the others would move a delay computed before a measurement
    // changed and make that output's designed FIR stale.
    return isOutputMeasurement(address)
        || (address.containsTag(QStringLiteral("crossover-fir"))
            && lastTagIn(address, {"taps", "active", "algorithm-id"}));
}

bool invalidatesAllFirs(const Tebik::TIAddr &address)
{
    // The four switches must be the last tag, whereas global-fir-target may stand anywhere in the
    // path, so a change to an item below it counts too.
    return lastTagIn(address, {"xover-type", "overlap-active", "overlap-ratio", "hf-phase-fixed"})
        || address.containsTag(QStringLiteral("global-fir-target"));
}

bool invalidatesOutputFir(const Tebik::TIAddr &address)
{
    // Items below crossover-fir count with the exception of algorithm-id. The remaining tags are
    // matched wherever they stand, apart from measurement-id, which must lie under an output.
    return (address.containsTag(QStringLiteral("crossover-fir")) && !lastTagIn(address, {"algorithm-id"}))
        || lastTagIn(address, {"pre-fir-delay"}) || isOutputMeasurement(address)
        || lastTagIn(address, {"extgain", "maxv", "is-eq-pre-fir"});
}

Tebik::TIBAList developerRangeDependents(const Tebik::TIAddr &changed)
{
    // The tests below are independent, apart from the else between the two delay tags, and their
    // patterns add up. No preset is consulted, so a returned pattern may match nothing in a given
    // preset.
    Tebik::TIBAList dependents;
    if (changed.isEmpty())
        return dependents;
    // Meaningful only together with underOutput; the branches that use the index test that flag
    // first.
    const int output = changed.tagIndex(kOutput);
    const bool underOutput = changed.containsTag(kOutput);
    const QString crossoverFir = QStringLiteral("crossover-fir");
    const QString targetDelay = QStringLiteral("target-delay");

    if (lastTagIn(changed, {"auto-pre-delay", "samplerate", "delay-locked"})) {
        dependents += Tebik::TIBAList{QStringLiteral("device"), kOutput, Tebik::TIBA::Wildcard(), crossoverFir,
                                      targetDelay};
    }
    if (underOutput && lastTagIn(changed, {"measurement-id", "equalize-measurement", "delay", "taps"}))
        dependents += Tebik::TIBAList{Tebik::deviceOutputAddr(output), crossoverFir, targetDelay};
    // The two delays name each other, so a change to one refreshes the range of the other.
    // /device/output[2]/pre-fir-delay yields /device/output[2]/post-fir-delay, the parent carrying
    // the index.
    if (lastTagIn(changed, {"pre-fir-delay"}))
        dependents += Tebik::TIBAList{changed.parent(), QStringLiteral("post-fir-delay")};
    else if (lastTagIn(changed, {"post-fir-delay"}))
        dependents += Tebik::TIBAList{changed.parent(), QStringLiteral("pre-fir-delay")};
    if (underOutput && lastTagIn(changed, {"impedance"})) {
        const QString thresholdVpk = QStringLiteral("threshold-vpk");
        dependents += Tebik::TIBAList{Tebik::deviceOutputAddr(output), QStringLiteral("band-peaklimiter"),
                                      Tebik::TIBA::Wildcard(), thresholdVpk};
        dependents += Tebik::TIBAList{Tebik::deviceOutputAddr(output), QStringLiteral("peaklimiter"), thresholdVpk};
    }
    return dependents;
}

} // namespace Tebil
