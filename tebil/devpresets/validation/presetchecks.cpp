/*
 * Compares a developer preset with what its device and amplifier allow and returns the differences
 * as issues, without changing the preset. inputTypeIssues relates the input types to the output
 * types, and amplifierIssues relates the hardware outputs and physical outputs to the amplifier in
 * the context. An issue found against the context lists the context address first and the preset
 * address second; the repair functions choose their action from the first and apply it to the
 * second, so this order must stay.
 */
#include "tebil/devpresets/validation/presetchecks.h"

#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/rules/inputrouting.h"
#include "tebil/devpresets/outputlayout.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/devicefamily.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>

namespace Tebil {

namespace {

const QString kDevice = QStringLiteral("device");
const QString kHardwareOutput = QStringLiteral("hardwareoutput");

Tebik::PresetIssue issue(int code, const QList<Tebik::TIAddr> &addresses)
{
    return Tebik::PresetIssue{code, addresses};
}

Tebik::TIBAList typesOf(const char *channel)
{
    return Tebik::TIBAList{kDevice, QString::fromLatin1(channel), Tebik::TIBA::Wildcard(), QStringLiteral("inputtype")};
}

Tebik::TIAddr typeAddress(const char *channel, int index)
{
    return Tebik::TIAddr{kDevice, QString::fromLatin1(channel), index, QStringLiteral("inputtype")};
}

// Whether the item holds value at the resolution the device stores it with.
bool holds(const Tebik::TreeItem &item, double value)
{
    // A value the item rejects as illegal counts as not held, so the caller reports an issue and
    // the remaining checks still run.
    try {
        return item.hasValue(value);
    } catch (const Tebik::IllegalItemData &) {
        return false;
    }
}

} // namespace

QSet<int> memberInputTypesOf(const QList<int> &types)
{
    QSet<int> result;
    for (int type : types)
        result.unite(memberInputTypes(type));
    return result;
}

QList<Tebik::PresetIssue> inputTypeIssues(const Tebik::DPreset &preset)
{
    QList<Tebik::PresetIssue> issues;
    const QList<int> inTypes = childEnumValues(preset, typesOf("input"));
    const QList<int> outTypes = childEnumValues(preset, typesOf("output"));
    const QList<int> available = availableInputs(preset);
    const Tebik::TIAddr availableAddress = Tebik::contextAddr().child(QStringLiteral("available-inputs"));

    // Output types are compared as they stand here, while the checks further down split them into
    // their member types.
    for (int j = 0; j < outTypes.size(); ++j) {
        if (!available.contains(outTypes.at(j)))
            issues.append(issue(Tebik::PresetIssue::RuleViolation, {availableAddress, typeAddress("output", j)}));
    }
    // Only the later copies are reported: for the types 1, 2, 1 the issue names input 2, and input
    // 0 passes.
    for (int k = 0; k < inTypes.size(); ++k) {
        if (inTypes.mid(0, k).contains(inTypes.at(k)))
            issues.append(
                issue(Tebik::PresetIssue::RuleViolation, {Tebik::TIAddr{kDevice, QStringLiteral("input"), k}}));
    }

    // As sets, a type declared twice but needed by no output gives one issue, at its first input.
    // A QSet has no fixed order, so the order of the issues from the next two loops can vary.
    const QSet<int> used = memberInputTypesOf(outTypes);
    const QSet<int> declared(inTypes.cbegin(), inTypes.cend());
    for (int type : declared) {
        if (!used.contains(type))
            issues.append(issue(Tebik::PresetIssue::RuleViolation, {typeAddress("input", int(inTypes.indexOf(type)))}));
    }
    for (int type : used) {
        if (declared.contains(type))
            continue;
        // A missing input has no address of its own, so the issue is pinned to an output. j ends
        // up at 0 or more, because each used type came from the members of some output and the
        // second search finds that output at the latest.
        const QSet<int> compatible = compatibleInputTypes(type);
        int j = -1;
        for (int i = 0; i < outTypes.size() && j < 0; ++i) {
            if (compatible.contains(outTypes.at(i)))
                j = i;
        }
        // The combined types of four channels are compatible with none of
        // their members; name the first output that needs the type instead.
        for (int i = 0; i < outTypes.size() && j < 0; ++i) {
            if (memberInputTypes(outTypes.at(i)).contains(type))
                j = i;
        }
        issues.append(issue(Tebik::PresetIssue::RuleViolation, {typeAddress("output", j)}));
    }
    return issues;
}

QList<Tebik::PresetIssue> amplifierIssues(const Tebik::DPreset &preset)
{
    const Tebik::AmplifierCharacteristic *amplifier = amplifierCharacteristic(preset);
    if (!amplifier)
        return {};
    const Tebik::TIAddr k = Tebik::contextAddr().child(QStringLiteral("amplifier-characteristic"));
    // A wrong configuration type ends the check here, with one issue in place of a list of
    // follow-up differences. The repair acts on output and hardwareoutput addresses, so this
    // issue, which names the device, stays unrepaired.
    if (preset.configTypeId() != configTypeForDeviceType(amplifier->deviceType()))
        return {issue(Tebik::PresetIssue::AmplifierMismatch, {k, Tebik::TIAddr{kDevice}})};

    QList<Tebik::PresetIssue> issues;
    const QList<Tebik::HardwareOutputRoute> routing = amplifier->outputRouting();
    const Tebik::TIAddr hardwareAddress{kDevice, kHardwareOutput};
    const QList<Tebik::TreeItem *> hardware = preset.deviceItem()->children(kHardwareOutput);
    if (!routing.isEmpty()) {
        // Routes and hardware outputs are paired by index, so both the order and the inversion
        // must agree. With unequal counts the pairs would not line up, and a single mismatch
        // stands for the whole list.
        if (hardware.size() == routing.size()) {
            for (int i = 0; i < routing.size(); ++i) {
                const Tebik::TreeItem *item = hardware.at(i);
                if (item->childValue(QStringLiteral("output-map")).toInt() != routing.at(i).output
                    || item->childValue(QStringLiteral("phase-inversion")).toBool() != routing.at(i).inverted)
                    issues.append(issue(Tebik::PresetIssue::RuleViolation, {k, hardwareAddress.withLastIndex(i)}));
            }
        } else {
            issues.append(issue(Tebik::PresetIssue::AmplifierMismatch, {k, hardwareAddress}));
        }
    } else if (preset.description()->isValidAddress(hardwareAddress)) {
        // Without a routing only the count is checked: a channel limit of 4 and room for 8
        // hardware outputs in the description expect 4.
        const int expected =
            std::min(amplifier->channelLimit(), preset.description()->maxChildren(kDevice, kHardwareOutput));
        if (hardware.size() != expected)
            issues.append(issue(Tebik::PresetIssue::AmplifierMismatch, {k, hardwareAddress}));
    }

    const OutputLayout layout(preset);
    const int c = layout.physicalCount();
    // The count must equal the amplifier's outputs unless it has a single power table, and it may
    // not exceed the channel limit in either case. With 4 outputs and a limit of 4, a preset with
    // 3 passes only with a single power table. Output 0 merely marks the issue as one about
    // outputs.
    if ((!amplifier->hasSinglePowerTable() && c != amplifier->outputCount()) || amplifier->channelLimit() < c)
        issues.append(issue(Tebik::PresetIssue::AmplifierMismatch, {k, Tebik::deviceOutputAddr(0)}));

    for (int i = 0; i < c; ++i) {
        // Two numberings meet here: i counts amplifier channels, while the tree also counts the
        // virtual outputs ahead of them. With 2 virtual outputs in front, channel 0 is output 2.
        const Tebik::TIAddr p = Tebik::deviceOutputAddr(layout.virtualBefore() + i);
        const Tebik::TreeItem *output = preset.item(p);
        if (!amplifier->isFirstRouteEmpty()) {
            const double impedance = output->childValue(QStringLiteral("impedance")).toDouble();
            // The impedance has only a lower bound, whereas maxw, extgain and maxv must match the
            // amplifier's value. This issue goes ahead of the one for maxw because repairs run in
            // list order and the maxw repair reads the impedance.
            if (impedance < amplifier->minLoadImpedance(i))
                issues.append(issue(Tebik::PresetIssue::RuleViolation, {k, p.child(QStringLiteral("impedance"))}));
            const Tebik::TreeItem *maxw = output->findChild(QStringLiteral("maxw"));
            if (maxw && !holds(*maxw, amplifier->powerAtLoad(i, impedance)))
                issues.append(issue(Tebik::PresetIssue::RuleViolation, {k, p.child(QStringLiteral("maxw"))}));
            if (!holds(*output->child(QStringLiteral("extgain")), amplifier->externalGainDb(i)))
                issues.append(issue(Tebik::PresetIssue::RuleViolation, {k, p.child(QStringLiteral("extgain"))}));
        }
        // Checked outside the block above since it hangs on a different property of the amplifier.
        // An output without a maxv passes.
        const Tebik::TreeItem *maxv = output->findChild(QStringLiteral("maxv"));
        if (!amplifier->hasNoOutputRouting() && maxv && !holds(*maxv, amplifier->maxOutputVoltage(i)))
            issues.append(issue(Tebik::PresetIssue::RuleViolation, {k, p.child(QStringLiteral("maxv"))}));
    }
    return issues;
}

} // namespace Tebil
