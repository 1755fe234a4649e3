#pragma once

#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include <QPointer>
#include <QSortFilterProxyModel>

namespace Tebil {
class ListenerAreaObject;
class ListenerObjectsModel;
} // namespace Tebil

namespace Zuv {
namespace Dad {

/*!
 * The listener areas of a scenario as one loudspeaker system sees them:
 * nothing until a system is set, then every listener area, or with the
 * in-sight filter only the areas its aim line crosses. Listener positions
 * are never admitted.
 */
class AudienceInSightOfSpeakerModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    //! How far the aim line reaches from the system's plan position.
    static constexpr double AimLineLength = 5000.0;

    explicit AudienceInSightOfSpeakerModel(Tebil::ListenerObjectsModel *listenerModel, QObject *parent = nullptr);

    void setSpeaker(Tebil::LoudspeakerSystemObject *speaker);
    Tebil::LoudspeakerSystemObject *speaker() const { return mSpeaker; }
    void setInSightOnly(bool inSightOnly);
    bool inSightOnly() const { return mInSightOnly; }

    //! The listener area of a row of this model; null for an invalid index.
    Tebil::ListenerAreaObject *areaAt(const QModelIndex &index) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QPointer<Tebil::LoudspeakerSystemObject> mSpeaker;
    bool mInSightOnly = false;
};

} // namespace Dad
} // namespace Zuv
