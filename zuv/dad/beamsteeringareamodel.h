#pragma once

#include "tebil/scenario/beam/beamblob.h"

#include <QIdentityProxyModel>
#include <QList>
#include <QPair>

#include <map>

namespace Tebil {
class ListenerAreaObject;
class ListenerObjectsModel;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class AudienceInSightOfSpeakerModel;

/*!
 * The beam-steering roles of the listener areas a system sees: each area of
 * the source model is a sound area (with a level adjustment), a silence area
 * or ignored. Roles are kept by listener-area id, so an area that leaves the
 * view keeps its role for when it comes back.
 */
class BeamsteeringAreaModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using AreaRoles = std::map<qint32, Tebil::Mom::ExtendedAreaType>;

    BeamsteeringAreaModel(AudienceInSightOfSpeakerModel *inSightModel, Tebil::ListenerObjectsModel *listenerModel,
                          QObject *parent = nullptr);

    //! Takes the roles over; every area of the source that they lack is added as ignored, without adjustment.
    void setAreaRoles(AreaRoles roles);
    const AreaRoles &areaRoles() const { return mRoles; }

    //! The sound areas among this model's rows, in row order, each with its adjustment in dB.
    QList<QPair<Tebil::ListenerAreaObject *, double>> soundAreas() const;
    //! The silence areas among this model's rows, in row order.
    QList<Tebil::ListenerAreaObject *> silenceAreas() const;

private:
    //! The rows' areas, in row order.
    QList<Tebil::ListenerAreaObject *> areas() const;

    AudienceInSightOfSpeakerModel *mInSightModel;
    Tebil::ListenerObjectsModel *mListenerModel;
    AreaRoles mRoles;
};

} // namespace Dad
} // namespace Zuv
