/*
 * Repairs a preset in place from a list of issues. repairPresetErrors sends each issue by its code
 * to one repair function, which picks an action from the tags of the addresses and returns whether
 * it acted. The first address usually selects the rule; where it is a context address, the second
 * names the item to change. Issues are handled in list order on the same tree, so a later repair
 * sees the values an earlier one wrote.
 */
#include "tebil/devpresets/validation/presetrepair.h"

#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/outputlayout.h"
#include "tebil/devpresets/rules/outputstructure.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Tebil {

namespace {

const QString kDevice = QStringLiteral("device");
const QString kOutput = QStringLiteral("output");

Tebik::TIAddr contextAddress(const char *tag)
{
    return Tebik::contextAddr().child(QString::fromLatin1(tag));
}

// An empty address gives an empty tag, so the comparisons of the callers simply fail and last() is
// not called on an empty address.
QString lastTag(const Tebik::TIAddr &address)
{
    return address.isEmpty() ? QString() : address.last().tag;
}

// The value itself stays the same, so whatever this mends comes from what the preset does on a
// write.
void reapply(Tebik::DPreset &preset, const Tebik::TIAddr &address)
{
    preset.setValue(address, preset.value(address), false);
}

bool repairProductLineId(Tebik::DPreset &preset, const Tebik::TIAddr &address)
{
    // An empty set means there is nothing to choose a brand from, and the id is left alone.
    const QSet<QString> allowed = allowedBrandIds(preset);
    if (allowed.isEmpty())
        return false;
    // Sorted because a QSet has no fixed order; otherwise the brand picked by first() could differ
    // from run to run.
    QStringList brands(allowed.cbegin(), allowed.cend());
    brands.removeOne(QString());
    std::sort(brands.begin(), brands.end());

    const QString id = preset.value(address).toString();
    // The last point separates brand and name, so a brand may contain points itself: "a.b.Sub"
    // splits into "a.b" and "Sub".
    const int point = int(id.lastIndexOf(QLatin1Char('.')));
    const QString brand = point < 0 ? id : id.left(point);
    const QString name = point < 0 ? id : id.mid(point + 1);

    // Without an empty entry in the set the id must carry a listed brand. With alpha and beta
    // allowed, "x.Sub" becomes "alpha.Sub". The list has at least one brand here, since the set is
    // not empty and lacks the empty entry, so first() is valid.
    if (!allowed.contains(QString())) {
        preset.setValue(address, joinProductLineId(brands.first(), name), false);
        return true;
    }
    if (!brand.isEmpty())
        return false;
    // The prefix comes from the context, else from the first brand in sorted order. The fixed text
    // is used when the set holds nothing but the empty entry.
    QString prefix = preset.value(contextAddress("vendor-prefix")).toString();
    if (prefix.isEmpty())
        prefix = brands.isEmpty() ? QStringLiteral("dummy") : brands.first();
    preset.setValue(address, joinProductLineId(prefix, name), false);
    return true;
}

bool repairOutputDelay(Tebik::DPreset &preset, const Tebik::TIAddr &address)
{
    const Tebik::TIAddr output = address.parent();
    if (lastTag(output) != kOutput) {
        makeDelayEven(preset, address);
        return false;
    }
    // Which part of the delay sits ahead of the FIR depends on whether there is one.
    const int delay = preset.value(address).toInt();
    Tebik::TreeItem *item = preset.item(output);
    const bool firActive = item->child(QStringLiteral("crossover-fir"))->childValue(QStringLiteral("active")).toBool();
    // The whole delay goes to one side and the other is cleared, so the two parts still add up to
    // it: a delay of 96 gives 96 and 0 with the FIR active, 0 and 96 without.
    item->setChildValue(QStringLiteral("pre-fir-delay"), firActive ? delay : 0);
    item->setChildValue(QStringLiteral("post-fir-delay"), firActive ? 0 : delay);
    return true;
}

bool convertPowerThreshold(Tebik::DPreset &preset, const Tebik::TIAddr &address)
{
    const Tebik::TIAddr limiterAddress = address.parent();
    const QString limiterTag = lastTag(limiterAddress);
    if (limiterTag != QLatin1String("band-peaklimiter") && limiterTag != QLatin1String("peaklimiter"))
        return false;
    Tebik::TreeItem *limiter = preset.findItem(limiterAddress);
    Tebik::TreeItem *power = limiter ? limiter->findChild(QStringLiteral("powerthreshold")) : nullptr;
    const Tebik::TreeItem *output = limiter ? limiter->parentItem() : nullptr;
    const Tebik::TreeItem *impedance = output ? output->findChild(QStringLiteral("impedance")) : nullptr;
    // The conversion needs both the old power value and the impedance of the item that holds the
    // limiter. Without either of them nothing has been changed yet, and the issue stays open.
    if (!power || !impedance)
        return false;
    Tebik::TreeItem *threshold = limiter->findChild(QStringLiteral("threshold-vpk"));
    if (!threshold)
        threshold = limiter->addChild(QStringLiteral("threshold-vpk"));
    // The peak voltage for a power P into an impedance Z is sqrt(2 * P * Z): 100 W into 8 ohms
    // gives 40 V. This has to come before removeChild, because the power item is still read here.
    // A threshold-vpk that already exists is overwritten.
    threshold->setValue(std::sqrt(2.0 * power->value().toDouble() * impedance->value().toDouble()));
    limiter->removeChild(power);
    return true;
}

} // namespace

QString joinProductLineId(const QString &brand, const QString &name)
{
    return brand + QLatin1Char('.') + name;
}

// Moves the value to the nearer bound, so 15 with a maximum of 12 becomes 12. The range is looked
// up by the last tag alone. A value within its range is left as it is and the result is false.
bool repairInvalidValue(Tebik::DPreset &preset, const Tebik::TIAddr &address)
{
    const Tebik::TreeItemDescription *description = preset.itemDescription(lastTag(address));
    if (!description)
        return false;
    const double value = preset.value(address).toDouble();
    if (value > description->maximum) {
        qWarning() << "Value" << address.toString() << "to high:" << value << ", max =" << description->maximum
                   << ". Repairing.";
        preset.setValue(address, description->maximum, false);
        return true;
    }
    if (value < description->minimum) {
        qWarning() << "Value" << address.toString() << "to low:" << value << ", min =" << description->minimum
                   << ". Repairing.";
        preset.setValue(address, description->minimum, false);
        return true;
    }
    qWarning() << "Despite error report," << address.toString() << "=" << value << "is in proper range";
    return false;
}

// The order of the tests matters. xover-type is accepted at any position in the list and goes
// first, then come the rules whose first address lies in the context, and after them the rules
// chosen by the tag of the first address. The first branch that returns ends the repair, so one
// issue gets one remedy.
bool repairRuleViolation(Tebik::DPreset &preset, const QList<Tebik::TIAddr> &addresses)
{
    if (addresses.isEmpty())
        return false;
    const Tebik::TIAddr &a0 = addresses.first();
    const QString t = lastTag(a0);

    const Tebik::TIAddr xoverType{kDevice, QStringLiteral("xover-type")};
    if (addresses.contains(xoverType)) {
        const Tebik::TreeItemDescription *description = preset.itemDescription(QStringLiteral("xover-type"));
        if (!description)
            return false;
        preset.setValue(xoverType, description->defaultValue(), false);
        return true;
    }
    if (a0 == contextAddress("amplifier-characteristic"))
        return addresses.size() > 1 && repairAmplifierValue(preset, addresses.at(1));
    if (a0 == contextAddress("available-inputs")) {
        if (addresses.size() < 2)
            return false;
        const Tebik::TIAddr &a1 = addresses.at(1);
        const QList<int> allowed = availableInputs(preset);
        const Tebik::TreeItem *item = preset.findItem(a1);
        // The type is compared in its binary form, as the list of available inputs holds integers.
        // An item that is not found counts as 0.
        const int current = item ? item->description()->binaryValue(item->value()) : 0;
        if (allowed.contains(current)) {
            qWarning() << "Seemingly false positive for" << a1.toString() << ":" << current;
            return false;
        }
        // An empty list gets past the test above, so it must be caught before first() is called.
        // With 1 and 2 available, a current type of 5 is replaced by 1.
        if (allowed.isEmpty()) {
            qWarning() << "Cannot retrieve list of available inputs for" << a1.toString();
            return false;
        }
        preset.setValue(a1, allowed.first(), false);
        return true;
    }
    if (t == QLatin1String("product-line-id"))
        return repairProductLineId(preset, a0);
    if (t == QLatin1String("delay") && repairOutputDelay(preset, a0))
        return true;
    if (t == QLatin1String("post-fir-delay") || t == QLatin1String("pre-fir-delay")) {
        makeDelayEven(preset, a0);
        if (lastTag(a0.parent()) == kOutput)
            syncOutputDelay(preset, a0.parent().last().index, 0.0);
    }
    // Here the tag leads to new input types for the outputs; the same tag in an AmplifierMismatch
    // issue leads repairAmplifierMismatch to set the number of outputs instead.
    if (t == QLatin1String("xover-lock")) {
        refreshOutputInputTypes(preset);
        return true;
    }
    // Looks through all addresses, as the lock need not be the first one. Only the first match is
    // switched off.
    for (const Tebik::TIAddr &address : addresses) {
        if (lockPatterns.matches(address)) {
            preset.setValue(address, false, false);
            return true;
        }
    }
    if (t == QLatin1String("is-special") && lastTag(a0.parent()) == kOutput) {
        reapply(preset, a0);
        return true;
    }
    if (t == QLatin1String("limiter-type")) {
        reapply(preset, a0);
        return true;
    }
    // Applies to configuration type 2100 alone. The new value follows from the index of the
    // parent: index 1 gets 0 and any other index gets 1.
    if (preset.configTypeId() == 2100 && t == QLatin1String("filtertype")) {
        preset.setValue(a0, a0.parent().last().index == 1 ? 0 : 1, false);
        return true;
    }
    if (t == QLatin1String("powerthreshold"))
        return convertPowerThreshold(preset, a0);
    return false;
}

// The counterpart of the value checks in amplifierIssues: it writes the amplifier's own figure
// into the item that differed. Values go to the item directly, so the address must lead to an
// existing item of a physical output, except for hardware outputs, which are handled as a whole.
bool repairAmplifierValue(Tebik::DPreset &preset, const Tebik::TIAddr &address)
{
    const Tebik::AmplifierCharacteristic *amplifier = amplifierCharacteristic(preset);
    if (!amplifier)
        return false;
    const QString t = lastTag(address);
    // Handled before the channel is worked out, because a hardware output does not lie below an
    // output. All of them are set again, whichever one was reported.
    if (t == QLatin1String("hardwareoutput")) {
        applyAmplifierHardwareOutputs(preset);
        return true;
    }
    // Turns the tree index into an amplifier channel. With 2 virtual outputs in front, output 3 is
    // channel 1, while output 1 gives -1 and is refused, as the amplifier has no values for it.
    const int channel = address.tagIndex(kOutput) - OutputLayout(preset).virtualBefore();
    Tebik::TreeItem *item = preset.findItem(address);
    if (!item || channel < 0)
        return false;
    if (t == QLatin1String("impedance")) {
        const double value = item->value().toDouble();
        const double minimum = amplifier->minLoadImpedance(channel);
        // Raises the impedance to the minimum and never lowers it. An earlier repair may already
        // have done so, in which case nothing is written.
        if (value < minimum) {
            item->setValue(minimum);
            return true;
        }
        qWarning() << "Got an error report about" << address.toString() << ", but it seems to be fine:" << value << ">"
                   << minimum;
        return false;
    }
    if (t == QLatin1String("maxw")) {
        // Uses the impedance stored now, including one raised by an earlier repair in the same
        // run.
        const double load = item->parentItem()->childValue(QStringLiteral("impedance")).toDouble();
        item->setValue(amplifier->powerAtLoad(channel, load));
        return true;
    }
    if (t == QLatin1String("extgain")) {
        item->setValue(amplifier->externalGainDb(channel));
        return true;
    }
    if (t == QLatin1String("maxv")) {
        item->setValue(amplifier->maxOutputVoltage(channel));
        return true;
    }
    return false;
}

bool repairAmplifierMismatch(Tebik::DPreset &preset, const QList<Tebik::TIAddr> &addresses)
{
    // The lock can stand anywhere in the list, so this test comes before the one that relies on
    // the order of the addresses.
    if (addresses.contains(Tebik::TIAddr{kDevice, QStringLiteral("xover-lock")})) {
        preset.setChildCount(Tebik::TIAddr{kDevice}, kOutput, Tebik::deviceOutputCount(preset));
        return true;
    }
    if (addresses.size() > 1 && addresses.first() == contextAddress("amplifier-characteristic"))
        return repairAmplifierStructure(preset, addresses.at(1));
    return false;
}

// Brings the number of items in line with the amplifier, where repairAmplifierValue corrects
// single values. Only the last tag counts, so a report on output 0 resizes the whole set of
// physical outputs.
bool repairAmplifierStructure(Tebik::DPreset &preset, const Tebik::TIAddr &address)
{
    const Tebik::AmplifierCharacteristic *amplifier = amplifierCharacteristic(preset);
    if (!amplifier)
        return false;
    const QString t = lastTag(address);
    if (t == kOutput) {
        // The count has to be set first, so that the amplifier's values also reach outputs this
        // step adds. They are skipped under the same condition under which amplifierIssues does
        // not compare the impedance, maxw and extgain.
        setPhysicalOutputCount(preset, amplifier->outputCount());
        if (!amplifier->isFirstRouteEmpty())
            applyAmplifierCharacteristic(preset);
        return true;
    }
    if (t == QLatin1String("hardwareoutput")) {
        applyAmplifierHardwareOutputs(preset);
        return true;
    }
    return false;
}

bool repairMissingReference(Tebik::DPreset &preset, const QList<Tebik::TIAddr> &addresses)
{
    // Only the first measurement-id in the list is reset; 0 is the entry the warning calls Flat.
    for (const Tebik::TIAddr &address : addresses) {
        if (lastTag(address) == QLatin1String("measurement-id")) {
            qWarning() << "Preset pointed to non-existing measurement. Setting to Flat.";
            preset.setValue(address, 0, false);
            return true;
        }
    }
    return false;
}

// Returns the issues a repair acted on, in their original order. This does not show that the
// preset is valid now, since nothing is checked again here; a caller that needs to know must run
// the checks once more.
QList<Tebik::PresetIssue> repairPresetErrors(Tebik::DPreset &preset, const QList<Tebik::PresetIssue> &issues)
{
    QList<Tebik::PresetIssue> repaired;
    for (const Tebik::PresetIssue &issue : issues) {
        // The cases below and the warning in the handler call first(), which needs at least one
        // address.
        if (issue.addresses.isEmpty())
            continue;
        bool acted = false;
        try {
            switch (issue.code) {
            case Tebik::PresetIssue::InvalidValue:
                acted = repairInvalidValue(preset, issue.addresses.first());
                break;
            case Tebik::PresetIssue::RuleViolation:
                acted = repairRuleViolation(preset, issue.addresses);
                break;
            case Tebik::PresetIssue::AmplifierMismatch:
                acted = repairAmplifierMismatch(preset, issue.addresses);
                break;
            case Tebik::PresetIssue::MissingReference:
                acted = repairMissingReference(preset, issue.addresses);
                break;
            default:
                break;
            }
        } catch (const Tebik::Exception &e) {
            // One repair that the tree refuses must not keep the others from running.
            qWarning() << "Repair of" << issue.addresses.first().toString() << "failed:" << e.what();
            acted = false;
        }
        if (acted)
            repaired.append(issue);
    }
    return repaired;
}

} // namespace Tebil
