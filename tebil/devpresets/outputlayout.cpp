/*
 * Counts a preset's outputs once, in order, and derives names and positions from those counts by
 * index arithmetic. The arithmetic relies on the physical outputs forming one unbroken run.
 * Whether an output is physical is read from the preset at each naming call, while the counts stay
 * as constructed, so both agree only until the preset is edited. The free functions answer single
 * questions without a stored layout.
 */
#include "tebil/devpresets/outputlayout.h"

#include "tebil/devpresets/devpresetlayout.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"

namespace Tebil {

namespace {
const QString kOutput = QStringLiteral("output");
const QString kVirtual = QStringLiteral("virtual");
const QString kInputtype = QStringLiteral("inputtype");
} // namespace

OutputLayout::OutputLayout(const Tebik::DPreset &preset)
    : mPreset(&preset)
{
    bool physicalSeen = false;
    const QList<Tebik::TreeItem *> outputs = preset.deviceItem()->children(kOutput);
    for (const Tebik::TreeItem *output : outputs) {
        if (isPhysicalOutput(*output)) {
            ++mPhysicalCount;
            physicalSeen = true;
        } else if (physicalSeen) {
            // Any virtual output after the first physical one lands here. The order virtual,
            // virtual, physical, physical, physical, virtual gives counts of 2, 3 and 1.
            ++mVirtualAfter;
        } else {
            ++mVirtualBefore;
        }
    }
}

int OutputLayout::physicalIndex(const Tebik::TIAddr &output) const
{
    if (output.isEmpty())
        return -1;
    const int i = output.last().index;
    // With counts 2, 3 and 1, index 4 gives 2, while indexes 1 and 5 give -1.
    return i >= mVirtualBefore && i < mVirtualBefore + mPhysicalCount ? i - mVirtualBefore : -1;
}

QString OutputLayout::sideText(int index) const
{
    // Meant for virtual outputs only; callers rule out physical ones first. With counts 2, 3 and
    // 1, index 0 is "LF 2", index 1 is "LF 1" and index 5 is "HF 1".
    if (index < mVirtualBefore)
        return tr("LF %1").arg(mVirtualBefore - index);
    return tr("HF %1").arg(index - mPhysicalCount - mVirtualBefore + 1);
}

QString OutputLayout::outputName(const Tebik::TIAddr &output) const
{
    const Tebik::TreeItem *item = output.isEmpty() ? nullptr : mPreset->findItem(output);
    if (!item)
        return QString();
    const int i = output.last().index;
    if (isPhysicalOutput(*item))
        return tr("Out %1").arg(i - mVirtualBefore + 1);
    return tr("Virtual %1").arg(sideText(i));
}

QString OutputLayout::shortOutputName(const Tebik::TIAddr &output) const
{
    const int i = output.isEmpty() ? -1 : output.last().index;
    if (i < 0)
        return QStringLiteral("-?-");
    // Must precede the physical check below, which throws for an output the preset lacks.
    if (i >= Tebik::deviceOutputCount(*mPreset))
        return QStringLiteral("???");
    if (isPhysicalOutput(*mPreset, i))
        return QStringLiteral("%1").arg(i - mVirtualBefore + 1);
    return tr("Virt %1").arg(sideText(i));
}

QStringList OutputLayout::physicalOutputNames() const
{
    QStringList names;
    for (int i = mVirtualBefore; i < mVirtualBefore + mPhysicalCount; ++i)
        names.append(outputName(Tebik::deviceOutputAddr(i)));
    return names;
}

bool isPhysicalOutput(const Tebik::TreeItem &output)
{
    const Tebik::TreeItem *flag = output.findChild(kVirtual);
    return !flag || !flag->value().toBool();
}

bool isPhysicalOutput(const Tebik::DPreset &preset, int i)
{
    return isPhysicalOutput(*preset.item(Tebik::deviceOutputAddr(i)));
}

bool isOutputInputOff(const Tebik::DPreset &preset, int i)
{
    const Tebik::TIAddr address = Tebik::deviceOutputAddr(i).child(kInputtype);
    // An address unknown to the description, like an item missing from the preset, counts as not
    // off.
    if (!preset.description()->isValidAddress(address))
        return false;
    const Tebik::TreeItem *item = preset.findItem(address);
    return item && enumValueOf(item->value()) == int(E::Off);
}

QString devPresetInputName(const Tebik::DPreset &preset, int i)
{
    const Tebik::TIAddr address = Tebik::deviceInputAddr(i).child(kInputtype);
    if (preset.contains(address))
        return Tebik::inputSelectionNames.value(enumValueOf(preset.value(address)));
    return QCoreApplication::translate("Tebil::OutputLayout", "In %1").arg(i + 1);
}

QString channelName(const Tebik::DPreset &preset, const Tebik::TIAddr &channel)
{
    if (!channel.isEmpty() && channel.last().tag == QLatin1String("input"))
        return devPresetInputName(preset, channel.last().index);
    // Walks all outputs on each call, so keep one OutputLayout when naming many. An empty address
    // ends up here and gives an empty name.
    return OutputLayout(preset).outputName(channel);
}

} // namespace Tebil
