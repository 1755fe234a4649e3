/*
 * Passes on notices about audience areas and speaker definitions, picks the filter set of the
 * system and lists its DSP channels. The two change handlers only emit signals; the selected
 * filter set is the one piece of state held here, and it is announced when it changes. The channel
 * list is built anew from the component descriptions on each call.
 */
#include "tebil/scenario/beamloudspeakersystemobject.h"

#include "tebil/scenario/devicesmodel.h"
#include "tebil/scenario/loudspeakercomponentobject.h"
#include "tebil/scenario/riggingsnapshot.h"
#include "tebil/speakerdefs/speakercomponentdescription.h"

#include <algorithm>
#include <tuple>

namespace Tebil {

void BeamLoudspeakerSystemObject::onAudienceAreaChanged(ListenerAreaObject *area)
{
    Q_EMIT audienceAreaChanged(area);
}

void BeamLoudspeakerSystemObject::onDsdChanged(const DsdInfo::Entry &definition)
{
    // The first matching type ends the search, so a definition holding several parts of the system
    // is announced once.
    for (const QString &type : systemComponentTypes(this)) {
        if (definition.componentIds.contains(type) || definition.frameIds.contains(type)) {
            Q_EMIT definitionChanged(definition.dsdId);
            return;
        }
    }
}

void BeamLoudspeakerSystemObject::setFilterset(bool useFirstFilterset)
{
    const SpeakerSystemDescription system = systemDescription();
    QString selected = mFiltersetId;
    if (system.hasFiltersets()) {
        selected = system.systemCategory() == LineArrayWithDsp ? filtersetByRules(riggingSummaryOf(this))
                                                               : currentSetup().filterset;
    } else if (useFirstFilterset && !system.filtersetIds().isEmpty()) {
        // Without this fallback the earlier selection simply stays.
        selected = system.filtersetIds().first();
    }
    if (selected == mFiltersetId)
        return;
    // Stored before the signal, so a receiver asking filtersetId() gets the new selection.
    mFiltersetId = selected;
    Q_EMIT somethingChanged(QStringLiteral("calc.filterset"));
}

QList<BeamLoudspeakerSystemObject::ChannelRef> BeamLoudspeakerSystemObject::channelList(bool sorted)
{
    QList<ChannelRef> channels;
    // Runs on across components: two components with two DSPs each give 0, 1, 2 and 3.
    int dspIndex = 0;
    const QList<LoudspeakerComponentObject *> parts = components();
    for (int componentIndex = 0; componentIndex < parts.size(); ++componentIndex) {
        const SpeakerComponentDescription description = parts.at(componentIndex)->componentDescription();
        for (const DspDefinition &dsp : description.dsps()) {
            for (int i = 0; i < dsp.channels.size(); ++i)
                channels.append({dspIndex, i, componentIndex, dsp.channels.at(i).route});
            ++dspIndex;
        }
    }
    if (sorted) {
        // The stable sort keeps channels of the same component and element in DSP order.
        std::stable_sort(channels.begin(), channels.end(), [](const ChannelRef &a, const ChannelRef &b) {
            return std::tie(a.componentIndex, a.route) < std::tie(b.componentIndex, b.route);
        });
    }
    return channels;
}

} // namespace Tebil
