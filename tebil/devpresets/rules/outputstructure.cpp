/*
 * Adds, removes and converts outputs and points the hardware outputs at them. An output's number
 * is only its place among the device's output items, and the physical ones are treated as one
 * block with virtual ones on either side, so edits find their position from an OutputLayout of the
 * current tree. New physical outputs go in through insertOutputBefore, removals through
 * removeOutput, and a change of kind through setVirtual. resetHardwareOutputMap and
 * rebuildOutputMap work from the output count of the moment, so they belong after such edits.
 */
#include "tebil/devpresets/rules/outputstructure.h"

#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/outputlayout.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"

#include <algorithm>

namespace Tebil {

namespace {

const QString kDevice = QStringLiteral("device");
const QString kOutput = QStringLiteral("output");
const QString kHardwareOutput = QStringLiteral("hardwareoutput");
const QString kVirtual = QStringLiteral("virtual");

// A default output in front of before (null: at the end); refuses to grow
// beyond the description's limit as the other resizes do.
void insertOutputBefore(Tebik::DPreset &preset, Tebik::TreeItem *before)
{
    Tebik::TreeItem *device = preset.deviceItem();
    const Tebik::TreeItemDescription *description = device->description()->childDescription(kOutput);
    // A device whose description knows no outputs and a device that is full both end in the
    // exception, which carries the count asked for: 9 when 8 exist.
    if (!description || !device->canAddChild(description)) {
        const Tebik::TreeItemDescription::ChildSpec spec = device->description()->childSpec(kOutput);
        throw Tebik::IllegalChildArraySizeError(device->childCount(kOutput) + 1, kDevice, kOutput, spec.minElements,
                                                spec.maxElements);
    }
    device->insertChild(new Tebik::TreeItem(description, true, nullptr), before);
}

void setVirtual(Tebik::DPreset &preset, int i, bool on)
{
    preset.setValue(Tebik::deviceOutputAddr(i).child(kVirtual), on, false);
}

} // namespace

void appendPhysicalOutput(Tebik::DPreset &preset)
{
    const OutputLayout layout(preset);
    Tebik::TreeItem *before = nullptr;
    // For the outputs V P P V the first virtual one behind the block is child 1 + 2 = 3. Without a
    // physical output there is no block to extend.
    if (layout.physicalCount() > 0 && layout.virtualAfter() > 0)
        before = preset.deviceItem()->child(kOutput, layout.virtualBefore() + layout.physicalCount());
    insertOutputBefore(preset, before);
}

void insertPhysicalOutput(Tebik::DPreset &preset, int n)
{
    const OutputLayout layout(preset);
    Tebik::TreeItem *device = preset.deviceItem();
    const int firstPhysical = layout.virtualBefore();
    // With one virtual output in front of three physical ones, n = -1 gives position 1, n = 0
    // gives 2, and n = 2 or more gives 4, just behind the block. That can equal the output count,
    // and then no output stands there to insert before.
    int position;
    if (n < 0)
        position = firstPhysical;
    else if (n + 1 <= layout.physicalCount())
        position = firstPhysical + n + 1;
    else
        position = firstPhysical + layout.physicalCount();
    insertOutputBefore(preset, device->findChild(kOutput, position));
}

void appendVirtualOutput(Tebik::DPreset &preset)
{
    const int count = Tebik::deviceOutputCount(preset);
    preset.setChildCount(Tebik::TIAddr{kDevice}, kOutput, count + 1);
    setVirtual(preset, count, true);
}

void prependVirtualOutput(Tebik::DPreset &preset)
{
    insertOutputBefore(preset, preset.deviceItem()->findChild(kOutput, 0));
    // The insertion raised every older output number by one, so number 0 is the new output.
    setVirtual(preset, 0, true);
}

namespace {

void removeOutput(Tebik::DPreset &preset, int n)
{
    Tebik::TreeItem *device = preset.deviceItem();
    device->removeChild(device->child(kOutput, n));
    refreshOutputInputTypes(preset);
}

} // namespace

void removeLastOutput(Tebik::DPreset &preset)
{
    removeOutput(preset, preset.deviceItem()->childCount(kOutput) - 1);
}

void removeFirstOutput(Tebik::DPreset &preset)
{
    removeOutput(preset, 0);
}

void refreshOutputInputTypes(Tebik::DPreset &preset)
{
    const Tebik::TIAddr firstType = Tebik::deviceOutputAddr(0).child(QStringLiteral("inputtype"));
    // The value written is the one already stored; the write matters for the rules it sets off.
    // With no outputs there is no type to write, so the unchanged count is set instead.
    if (preset.contains(firstType))
        preset.setValue(firstType, preset.value(firstType), false);
    else
        preset.setChildCount(Tebik::TIAddr{kDevice}, kOutput, Tebik::deviceOutputCount(preset));
}

void setPhysicalOutputCount(Tebik::DPreset &preset, int target)
{
    const OutputLayout start(preset);
    int p = start.physicalCount();
    // Negative when shrinking, so the conversion loop is skipped and start still describes the
    // outputs for the loop that makes them virtual.
    const int conversions = std::min(target - p, start.virtualBefore() + start.virtualAfter());
    for (int k = 0; k < conversions; ++k) {
        // A conversion on the low side moves the start of the block, so the layout is read again.
        // For V V P P V and target 5, outputs 1 and 0 turn physical first; the block then fills 0
        // to 3, and p = 4 is the virtual output behind it.
        const OutputLayout layout(preset);
        if (layout.virtualBefore() >= 1)
            setVirtual(preset, layout.virtualBefore() - 1, false);
        else
            setVirtual(preset, p, false);
        ++p;
    }
    while (p > target) {
        setVirtual(preset, start.virtualBefore() + p - 1, true);
        --p;
    }
    if (p < target) {
        for (; p < target; ++p)
            appendPhysicalOutput(preset);
        updateDerivedPresetValues(preset);
    }
}

void resetHardwareOutputMap(Tebik::DPreset &preset)
{
    const int outputs = Tebik::deviceOutputCount(preset);
    const QList<Tebik::TreeItem *> hardware = preset.deviceItem()->children(kHardwareOutput);
    const int h = hardware.size();
    // Surplus hardware outputs come first and get -1: 4 outputs on 2 hardware outputs give 2 and
    // 3, while 1 output on 3 gives -1, -1 and 0.
    for (int i = 0; i < h; ++i) {
        preset.setValue(Tebik::TIAddr{kDevice, kHardwareOutput, i, QStringLiteral("output-map")},
                        std::max(outputs - h + i, -1), false);
    }
}

void applyHardwareRouting(Tebik::DPreset &preset, const QList<Tebik::HardwareOutputRoute> &routing)
{
    preset.setChildCount(Tebik::TIAddr{kDevice}, kHardwareOutput, routing.size());
    for (int j = 0; j < routing.size(); ++j) {
        const Tebik::TIAddr hardware{kDevice, kHardwareOutput, j};
        preset.setValue(hardware.child(QStringLiteral("output-map")), routing.at(j).output, false);
        preset.setValue(hardware.child(QStringLiteral("phase-inversion")), routing.at(j).inverted, false);
    }
}

void applyAmplifierHardwareOutputs(Tebik::DPreset &preset)
{
    const Tebik::AmplifierCharacteristic *amplifier = amplifierCharacteristic(preset);
    if (!amplifier)
        return;
    // A routing settles count, maps and inversion together. Without one only the count is set
    // below, and this function writes no map.
    const QList<Tebik::HardwareOutputRoute> routing = amplifier->outputRouting();
    if (!routing.isEmpty()) {
        applyHardwareRouting(preset, routing);
        return;
    }
    const Tebik::PresetDescription *description = preset.description();
    if (!description->isValidAddress(Tebik::TIAddr{kDevice, kHardwareOutput}))
        return;
    preset.setChildCount(Tebik::TIAddr{kDevice}, kHardwareOutput,
                         std::min(amplifier->channelLimit(), description->maxChildren(kDevice, kHardwareOutput)));
}

void rebuildOutputMap(Tebik::DPreset &preset)
{
    const Tebik::TIAddr device{kDevice};
    const QString tag = QStringLiteral("output-map");
    const int maps = preset.childCount(device, tag);
    const int outputs = preset.childCount(device, kOutput);
    for (int i = 0; i < maps; ++i)
        preset.setValue(device.child(tag, i), std::max(-1, outputs - maps + i), false);
}

int maxOutputCount(const Tebik::PresetDescription &description, const Tebik::AmplifierCharacteristic *amplifier)
{
    const int limit = description.maxChildren(kDevice, kOutput);
    return amplifier ? std::min(limit, amplifier->channelLimit()) : limit;
}

int maxOutputCount(const Tebik::DPreset &preset)
{
    return maxOutputCount(*preset.description(), amplifierCharacteristic(preset));
}

} // namespace Tebil
