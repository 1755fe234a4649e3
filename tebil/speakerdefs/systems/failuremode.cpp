/*
 * Turns the failure-mode and fallback-group entries of a setup definition into plain value
 * structs. A mode's mute map and its model id per DSP share one numbering of DSPs, which comes
 * from walking the setup's elements and asking the library for each component's DSPs. The mutes
 * are resolved first, the DSPs still working follow from them, and the listed model ids are then
 * dealt out to those. The setup's elements must therefore be filled in before a group is parsed.
 */
#include "tebil/speakerdefs/systems/failuremode.h"

#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include "tebik/preset/util/jsonjp.h"

#include <QLoggingCategory>

namespace Tebil {

namespace {

Q_LOGGING_CATEGORY(lcFailureModes, "tebil.speakerdefs.failuremodes")

//! Channel count of every DSP of the setup, in DSP order.
QList<int> dspChannelCounts(const SystemSetup &setup, const SpeakerLibrary *library)
{
    QList<int> counts;
    // Without a library no DSP is known: an "all" mute then throws, and a mode ends up with no
    // active DSPs and no ids per DSP.
    if (!library)
        return counts;
    for (const SystemElement &element : setup.elements) {
        const SpeakerComponentDescription component = library->component(element.componentId);
        for (const DspDefinition &dsp : component.dsps())
            counts.append(dsp.channels.size());
    }
    return counts;
}

} // namespace

QMap<int, QList<int>> parseMutedDspChannels(const Tebik::JsonObjectJP &entry, const SystemSetup &setup,
                                            const SpeakerLibrary *library)
{
    const Tebik::JsonObjectJP muted = entry.getObject(QStringLiteral("muted_dsp_channels"));
    const QList<int> channelCounts = dspChannelCounts(setup, library);
    QMap<int, QList<int>> result;
    for (const QString &key : muted.keys()) {
        const int dsp = key.toInt();
        const Tebik::JsonPath path = muted.path.child(key);
        const QJsonValue value = muted.object.value(key);
        if (value.isArray()) {
            result.insert(dsp, Tebik::JsonArrayJP{value.toArray(), path}.toIntList());
        } else if (value == QJsonValue(QStringLiteral("all"))) {
            // The index must exist in channelCounts before at() reads it below; an explicit array
            // does not consult the counts.
            if (dsp < 0 || dsp >= channelCounts.size())
                throw Tebik::ConfigurationErrorJP(
                    path, QStringLiteral("DSP index %1 out of range for this cluster setup").arg(dsp));
            // For a DSP with 4 channels "all" becomes 0, 1, 2, 3, a list as long as its channel
            // count, which FailureMode::fromJson takes as fully muted.
            QList<int> all;
            for (int channel = 0; channel < channelCounts.at(dsp); ++channel)
                all.append(channel);
            result.insert(dsp, all);
        } else {
            throw Tebik::ConfigurationErrorJP(
                path, QStringLiteral("Expected array or \"all\" string for muted_dsp_channels"));
        }
    }
    return result;
}

FailureMode FailureMode::fromJson(const Tebik::JsonObjectJP &entry, const SystemSetup &setup,
                                  const SpeakerLibrary *library)
{
    FailureMode mode;
    mode.id = entry.getString(QStringLiteral("id"));
    mode.description = entry.getString(QStringLiteral("description"));
    mode.shortName = entry.stringOr(QStringLiteral("short_name"), QString());
    // Keeps the low 16 bits of each id, so 65541 is stored as 5.
    for (const int modelId : entry.getArray(QStringLiteral("model_ids")).toIntList())
        mode.modelIds.append(static_cast<quint16>(modelId & 0xFFFF));
    mode.mutedDspChannels = parseMutedDspChannels(entry, setup, library);

    const QList<int> channelCounts = dspChannelCounts(setup, library);
    for (int dsp = 0; dsp < channelCounts.size(); ++dsp) {
        const auto muted = mode.mutedDspChannels.constFind(dsp);
        // A DSP works on if it has no mute entry or a list shorter than its channel count: of 4
        // channels, muting 0 and 1 leaves it active, muting 0 to 3 does not.
        if (muted == mode.mutedDspChannels.constEnd() || muted->size() < channelCounts.at(dsp))
            mode.activeDsps.append(dsp);
    }

    // A list shorter than the working DSPs is never read past its end: the
    // DSPs it leaves out run model id 0.
    if (mode.modelIds.size() < mode.activeDsps.size())
        qCWarning(lcFailureModes).noquote()
            << QStringLiteral("%1: model_ids lists %2 ids for %3 active DSPs; the rest read as 0")
                   .arg(entry.path.toString())
                   .arg(mode.modelIds.size())
                   .arg(mode.activeDsps.size());
    // Counts the ids handed out, apart from the DSP index. With ids 7 and 9 and DSP 1 of three
    // fully muted, activeDsps is 0, 2 and dspModelIds becomes 7, 0, 9.
    int next = 0;
    for (int dsp = 0; dsp < channelCounts.size(); ++dsp) {
        if (mode.activeDsps.contains(dsp)) {
            mode.dspModelIds.append(next < mode.modelIds.size() ? mode.modelIds.at(next) : quint16(0));
            ++next;
        } else {
            // The placeholder keeps the list position equal to the DSP index.
            mode.dspModelIds.append(0);
        }
    }
    return mode;
}

FallbackGroup FallbackGroup::fromJson(const Tebik::JsonObjectJP &entry, const SystemSetup &setup,
                                      const SpeakerLibrary *library)
{
    FallbackGroup group;
    group.id = entry.getString(QStringLiteral("id"));
    group.name = entry.getString(QStringLiteral("name"));
    group.description = entry.getString(QStringLiteral("description"));
    for (const Tebik::JsonObjectJP &mode : entry.getArray(QStringLiteral("failure_modes")).objects())
        group.failureModes.append(FailureMode::fromJson(mode, setup, library));
    return group;
}

QStringList FallbackGroup::failureModeIds() const
{
    QStringList ids;
    for (const FailureMode &mode : failureModes)
        ids.append(mode.id);
    return ids;
}

} // namespace Tebil
