/*
 * Decides whether a preset change can go to the device as live commands and builds those commands.
 * A value change passes canStreamValueChange and then liveCommandsForValue, which adds derived
 * commands for HMX user presets; an added or removed EQ band passes canStreamStructureChange and
 * then liveCommandsForEqStructureChange. The builders do not repeat the checks, so the caller has
 * to ask first. The preset must already hold the new value or band, because the commands are read
 * from it.
 */
#include "tebil/devconfig/livecommands.h"

#include "tebil/devpresets/userpresets/pup.h"

#include "tebik/config/devicefamily.h"
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/signal/biquadparam.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemhelpers.h"
#include "tebik/preset/tree/treevocabularies.h"

#include <QLoggingCategory>

namespace Tebil {

namespace {

const QString kEq = QStringLiteral("eq");
const QString kFilter = QStringLiteral("filter");
const QString kActive = QStringLiteral("active");
const QString kEqType = QStringLiteral("eqtype");
const QString kFrequency = QStringLiteral("frequency");
const QString kQuality = QStringLiteral("quality");
const QString kGain = QStringLiteral("gain");
const QString kDelay = QStringLiteral("delay");
const QString kOutput = QStringLiteral("output");

constexpr int kDaGlobalConfigType = 4001;
constexpr int kHmxUserConfigType = 6501;
constexpr double kCrossoverRate = 48000.0;

bool tagsAfterFirstIn(const Tebik::TIAddr &address, const QSet<QString> &tags)
{
    // The first element is left out of the test, so an address of one element passes with whatever
    // tag it has. An empty address passes too, which is why canStreamValueChange rejects it
    // beforehand.
    for (int i = 1; i < address.size(); ++i) {
        if (!tags.contains(address.at(i).tag))
            return false;
    }
    return true;
}

//! The binary form of value for items of the tag in the preset's description.
qint32 binaryFor(const Tebik::DPreset &preset, const QString &tag, const QVariant &value)
{
    return preset.description()->itemDescription(tag)->binaryValue(value);
}

const Tebik::DPreset *basePreset(const Tebik::DPreset &preset)
{
    return preset.value(Tebik::TIAddr{QStringLiteral("context"), QStringLiteral("base-preset")})
        .value<Tebik::DPreset *>();
}

// Writes the filter's sections over the EQ bands it occupies: section 0 goes to the first slot,
// section 1 to the second, and so on. With four slots and two sections, the first two bands get
// their parameters and active 1, the last two only active 0. Without slots nothing is appended.
void appendFilterCommands(const Tebik::TIAddr &filter, const Tebik::DPreset &preset, QList<Tebik::LiveCmd> &commands)
{
    const Tebik::TIAddr channel = filter.parent();
    const QList<int> slots = xoverEqSlots(preset, filter);
    // An inactive filter has to switch off every band it occupies, or the device would go on
    // playing the old sections. Their parameters need not be sent.
    if (!preset.value(filter.child(kActive)).toBool()) {
        for (int slot : slots)
            commands.append(Tebik::LiveCmdGroup::liveCmdWithValue(channel.child(kEq, slot).child(kActive), 0, false));
        return;
    }
    const std::unique_ptr<Tebik::IirFilter> iir = Tebik::crossoverIirFromItem(preset.item(filter), kCrossoverRate);
    const int sections = int(iir->sections().size());
    for (int i = 0; i < slots.size(); ++i) {
        const Tebik::TIAddr band = channel.child(kEq, slots.at(i));
        if (i < sections) {
            const Tebik::BiquadParam &s = iir->sections().at(size_t(i))->param();
            commands.append(Tebik::LiveCmdGroup::liveCmdWithValue(band.child(kEqType), s.eqtype, true));
            commands.append(Tebik::LiveCmdGroup::liveCmdWithValue(band.child(kFrequency),
                                                                  binaryFor(preset, kFrequency, s.frequency), true));
            // Types 0 and 2 have no quality.
            if (s.eqtype != 0 && s.eqtype != 2)
                commands.append(Tebik::LiveCmdGroup::liveCmdWithValue(
                    band.child(kQuality), binaryFor(preset, kQuality, s.quality), true));
        }
        // The active command closes each band, after its parameters, so a band is not switched on
        // with values of an earlier filter. It is also the one sent with false as last argument,
        // where the parameters have true.
        commands.append(
            Tebik::LiveCmdGroup::liveCmdWithValue(band.child(kActive), binaryFor(preset, kActive, i < sections), false));
    }
}

void prependTotalDelay(const Tebik::TIAddr &address, const Tebik::DPreset &preset, QList<Tebik::LiveCmd> &commands)
{
    // A negative index means that the address has no output; the test below then stops before the
    // base preset is searched with it.
    const int o = address.tagIndex(kOutput);
    const Tebik::TIAddr pre = Tebik::TIAddr{QStringLiteral("device"), kOutput, o}.child(QStringLiteral("pre-fir-delay"));
    const Tebik::DPreset *base = basePreset(preset);
    // Without the base's pre-FIR delay the total is unknown; the device keeps its own.
    if (o < 0 || !base || !base->contains(pre)) {
        qWarning() << "No base preset pre-fir-delay for" << address.toString() << "- total delay not sent";
        return;
    }
    // The device's delay covers both parts: a base pre-FIR delay of 120 and a post-FIR delay of 30
    // give 150. Sending the post-FIR value alone would drop the base's share.
    const double total = base->value(pre).toDouble() + preset.value(address).toDouble();
    const Tebik::TIAddr delay = address.parent().child(kDelay);
    // The list already holds the command for the post-FIR delay itself, so prepending is what puts
    // the total ahead of it.
    commands.prepend(Tebik::LiveCmdGroup::liveCmdWithValue(delay, binaryFor(preset, kDelay, total), false));
}

} // namespace

bool canStreamValueChange(const Tebik::TIAddr &address, const Tebik::DeviceData &data)
{
    if (address.isEmpty())
        return false;
    // Devices of this type are judged by their own tag set alone; the stereo-link test further
    // down does not apply to them.
    if (userPresetConfigTypeForDeviceType(data.deviceTypeId()) == kDaGlobalConfigType)
        return tagsAfterFirstIn(address, Tebik::liveSyncTagsDaGlobal);
    if (!tagsAfterFirstIn(address, Tebik::liveSyncTags))
        return false;
    // Reached only when the tags are all allowed; stereo-link is the one tag that depends on the
    // device as well.
    return supportsStereoLink(data) || address.last().tag != QLatin1String("stereo-link");
}

bool canStreamStructureChange(const Tebik::TIAddr &parent, Tebik::ChangeType changeType,
                              const Tebik::TIAddr &relAddr, const Tebik::DeviceData &data)
{
    return !parent.isEmpty() && userPresetConfigTypeForDeviceType(data.deviceTypeId()) == kDaGlobalConfigType
           && (changeType == Tebik::Add || changeType == Tebik::Remove) && !relAddr.isEmpty()
           && relAddr.last().tag == kEq;
}

LiveCommandList liveCommandsForValue(const Tebik::TIAddr &address, const Tebik::DPreset &preset, bool continued)
{
    LiveCommandList list;
    const Tebik::LiveCmd command = Tebik::LiveCmdGroup::liveCmdForItem(address, preset, continued ? 1 : 0);
    list.commands.append(command);
    if (preset.configTypeId() == kHmxUserConfigType)
        appendDerivedLiveCommands(address, preset, list.commands);
    // This has to follow the derived commands, since they decide the count: a post-FIR delay with
    // a known base gives two commands and so a group, while a single number goes out ungrouped.
    list.grouped = list.commands.size() > 1 || command.first.hasString();
    return list;
}

QList<Tebik::LiveCmd> liveCommandsForEqStructureChange(const Tebik::TIAddr &parent, Tebik::ChangeType changeType,
                                                       const Tebik::TIAddr &relAddr, const Tebik::DPreset &preset)
{
    const Tebik::TIAddr band = parent + relAddr;
    // A removed band is addressed without a look into the preset, which may no longer contain it.
    // For an added one the item has to be in the preset already, as it is read below.
    if (changeType != Tebik::Add)
        return {Tebik::LiveCmdGroup::liveCmdWithValue(band, 0, false)};
    const Tebik::EqBand eq = Tebik::eqBandFromItem(*preset.item(band));
    const Tebik::BiquadParam &p = eq.first;
    // The band itself comes first with 1, then its parameters, and the active state last, so that
    // the band starts to work with complete values. Unlike the crossover sections, quality is sent
    // for each type here.
    return {
        Tebik::LiveCmdGroup::liveCmdWithValue(band, 1, true),
        Tebik::LiveCmdGroup::liveCmdWithValue(band.child(kEqType), p.eqtype, true),
        Tebik::LiveCmdGroup::liveCmdWithValue(band.child(kFrequency), binaryFor(preset, kFrequency, p.frequency), true),
        Tebik::LiveCmdGroup::liveCmdWithValue(band.child(kQuality), binaryFor(preset, kQuality, p.quality), true),
        Tebik::LiveCmdGroup::liveCmdWithValue(band.child(kGain), binaryFor(preset, kGain, p.gain), true),
        Tebik::LiveCmdGroup::liveCmdWithValue(band.child(kActive), binaryFor(preset, kActive, eq.second), false),
    };
}

void appendDerivedLiveCommands(const Tebik::TIAddr &address, const Tebik::DPreset &preset,
                               QList<Tebik::LiveCmd> &commands)
{
    if (address.containsTag(kFilter)) {
        // The parent is taken as the filter, so address has to name a direct child of it, such as
        // its order or active value. Whichever child changed, all bands of the filter are sent
        // anew.
        appendFilterCommands(address.parent(), preset, commands);
        return;
    }
    if (!address.isEmpty() && address.last().tag == QLatin1String("post-fir-delay"))
        prependTotalDelay(address, preset, commands);
}

QList<int> xoverEqSlots(const Tebik::DPreset &preset, const Tebik::TIAddr &filter)
{
    return Pup::userFilterBiquadIndices(preset, filter);
}

} // namespace Tebil
