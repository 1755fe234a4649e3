/*
 * Reads and changes the mutes of a channel and of the outputs routed from it, which the preset
 * tree keeps as separate "mute" values. Both the snapshot and the bulk setter find the outputs
 * through channelOutputMap(), so they cover the same set. The tooltip text works from plain flags
 * its caller supplies and reads no preset.
 */
#include "tebik/binpreset/da/mutestates.h"

#include "tebik/binpreset/da/channelrouting.h"

#include <QCoreApplication>

#include <algorithm>

namespace Tebil {
namespace Amp2 {

namespace {
const QString muteTag = QStringLiteral("mute");
} // namespace

MuteStates MuteStates::fromPreset(const Tebik::DPreset &preset, const Tebik::TIAddr &channel)
{
    MuteStates states;
    const QMultiMap<int, Tebik::TIAddr> outputs = channelOutputMap(preset, channel);
    states.mIsChanExplicitlyMuted = preset.value(channel.child(muteTag)).toBool();
    for (auto it = outputs.cbegin(); it != outputs.cend(); ++it) {
        const bool outputMuted = preset.value(it.value().child(muteTag)).toBool();
        // The channel's own flag is repeated per output to keep both lists parallel: a muted
        // channel with two outputs, the second one muted, gives {true, true} and {false, true}.
        states.mChannelMutes.append(states.mIsChanExplicitlyMuted);
        states.mOutputMutes.append(outputMuted);
        states.mIsChanPartiallyMuted = states.mIsChanPartiallyMuted || outputMuted;
    }
    return states;
}

bool MuteStates::areAllOutputsMuted() const
{
    return std::all_of(mOutputMutes.cbegin(), mOutputMutes.cend(), [](bool m) { return m; });
}

bool MuteStates::areNoOutputsMuted() const
{
    return std::none_of(mOutputMutes.cbegin(), mOutputMutes.cend(), [](bool m) { return m; });
}

QString outputMuteToolTip(const QString &name, bool muted, bool silentWithChannel)
{
    const char *const context = "ZlineCon::OutputMeterGridWidget";
    // Tested first, because an output muted itself stays silent even after its channel is unmuted.
    if (muted)
        return QCoreApplication::translate(context, "%1 is muted. Click to unmute it.").arg(name);
    if (silentWithChannel)
        return QCoreApplication::translate(context, "%1 is silent while its channel is muted. Click to mute %1 itself.")
            .arg(name);
    return QCoreApplication::translate(context, "%1 plays. Click to mute it.").arg(name);
}

void setChannelOutputsMute(Tebik::DPreset &preset, const Tebik::TIAddr &channel, bool mute)
{
    const QMultiMap<int, Tebik::TIAddr> outputs = channelOutputMap(preset, channel);
    for (auto it = outputs.cbegin(); it != outputs.cend(); ++it)
        preset.setValue(it.value().child(muteTag), mute);
}

} // namespace Amp2
} // namespace Tebil
