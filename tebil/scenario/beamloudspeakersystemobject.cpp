#include "tebil/scenario/beamloudspeakersystemobject.h"

#include "tebil/scenario/devicesmodel.h"
#include "tebil/scenario/riggingsnapshot.h"

namespace Tebil {

void BeamLoudspeakerSystemObject::onAudienceAreaChanged(ListenerAreaObject *area)
{
    Q_EMIT audienceAreaChanged(area);
}

void BeamLoudspeakerSystemObject::onDsdChanged(const DsdInfo::Entry &definition)
{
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
        selected = system.filtersetIds().first();
    }
    if (selected == mFiltersetId)
        return;
    mFiltersetId = selected;
    Q_EMIT somethingChanged(QStringLiteral("calc.filterset"));
}

} // namespace Tebil
