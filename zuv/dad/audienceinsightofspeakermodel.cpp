#include "zuv/dad/audienceinsightofspeakermodel.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/audience/planegeometry.h"

namespace Zuv {
namespace Dad {

AudienceInSightOfSpeakerModel::AudienceInSightOfSpeakerModel(Tebil::ListenerObjectsModel *listenerModel,
                                                             QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSourceModel(listenerModel);
}

void AudienceInSightOfSpeakerModel::setSpeaker(Tebil::LoudspeakerSystemObject *speaker)
{
    mSpeaker = speaker;
    invalidateFilter();
}

void AudienceInSightOfSpeakerModel::setInSightOnly(bool inSightOnly)
{
    if (inSightOnly == mInSightOnly)
        return;
    mInSightOnly = inSightOnly;
    invalidateFilter();
}

Tebil::ListenerAreaObject *AudienceInSightOfSpeakerModel::areaAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    return qobject_cast<Tebil::ListenerAreaObject *>(
        index.data(Tebil::ListenerObjectsModel::ListenerObjectRole).value<Tebil::ListenerObject *>());
}

bool AudienceInSightOfSpeakerModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!mSpeaker || sourceParent.isValid())
        return false;
    Tebil::ListenerAreaObject *area = areaAt(sourceModel()->index(sourceRow, 0, sourceParent));
    if (!area)
        return false;
    if (!mInSightOnly)
        return true;
    return Tebil::Dad::crossesOutline(mSpeaker->directionLine(AimLineLength), area->outline());
}

} // namespace Dad
} // namespace Zuv
