#include "zuv/dad/beamsteeringareamodel.h"

#include "zuv/dad/audienceinsightofspeakermodel.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"

#include <utility>

namespace Zuv {
namespace Dad {

BeamsteeringAreaModel::BeamsteeringAreaModel(AudienceInSightOfSpeakerModel *inSightModel,
                                             Tebil::ListenerObjectsModel *listenerModel, QObject *parent)
    : QIdentityProxyModel(parent)
    , mInSightModel(inSightModel)
    , mListenerModel(listenerModel)
{
    setSourceModel(inSightModel);
}

void BeamsteeringAreaModel::setAreaRoles(AreaRoles roles)
{
    mRoles = std::move(roles);
    for (Tebil::ListenerAreaObject *area : areas()) {
        // emplace keeps a listed role as it is.
        mRoles.emplace(qint32(area->id()), Tebil::Mom::ExtendedAreaType{Tebil::Mom::AreaType::Ignore, 0.0});
    }
}

QList<Tebil::ListenerAreaObject *> BeamsteeringAreaModel::areas() const
{
    QList<Tebil::ListenerAreaObject *> list;
    for (int row = 0; row < rowCount(); ++row) {
        if (Tebil::ListenerAreaObject *area = mInSightModel->areaAt(mapToSource(index(row, 0))))
            list.append(area);
    }
    return list;
}

QList<QPair<Tebil::ListenerAreaObject *, double>> BeamsteeringAreaModel::soundAreas() const
{
    QList<QPair<Tebil::ListenerAreaObject *, double>> list;
    for (Tebil::ListenerAreaObject *area : areas()) {
        const auto role = mRoles.find(qint32(area->id()));
        if (role != mRoles.end() && role->second.type == Tebil::Mom::AreaType::Sound)
            list.append(qMakePair(area, role->second.adjust));
    }
    return list;
}

QList<Tebil::ListenerAreaObject *> BeamsteeringAreaModel::silenceAreas() const
{
    QList<Tebil::ListenerAreaObject *> list;
    for (Tebil::ListenerAreaObject *area : areas()) {
        const auto role = mRoles.find(qint32(area->id()));
        if (role != mRoles.end() && role->second.type == Tebil::Mom::AreaType::Silence)
            list.append(area);
    }
    return list;
}

} // namespace Dad
} // namespace Zuv
