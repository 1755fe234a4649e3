#pragma once

#include "tebil/db/models/abstractextrarowproxymodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebik/dsp/geometry/planeprojection.h"

#include <QLineF>
#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>

namespace Tebil {
class ListenerAreaObject;
class ListenerObjectsModel;
} // namespace Tebil

namespace Zuv {
namespace Dad {

/*!
 * The listener areas of a scenario as one loudspeaker system sees them,
 * nearest first: nothing until a system is set, then the areas its aim line
 * crosses in the plan, or every area with the in-sight filter off. Listener
 * positions and averaging groups are never admitted. It also counts the
 * areas out of sight, so a window can say how many it cannot serve.
 */
class AudienceInSightOfSpeakerModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit AudienceInSightOfSpeakerModel(Tebil::ListenerObjectsModel *listenerModel, QObject *parent = nullptr);

    void setSpeaker(Tebil::LoudspeakerSystemObject *speaker);
    Tebil::LoudspeakerSystemObject *speaker() const { return mSpeaker; }
    //! A system is set and still exists.
    bool hasSpeaker() const { return !mSpeaker.isNull(); }

    //! Two-dimensional arrays serve every area: their owners switch the filter off.
    void setInSightFilterEnabled(bool enabled);
    bool isInSightFilterEnabled() const { return mInSightFilterEnabled; }

    //! Areas of the scenario the aim line misses; 0 without a speaker or with the filter off.
    int nAreasOutOfSight() const { return mNAreasOutOfSight; }

    //! The areas of the rows, in row order.
    QList<Tebil::ListenerAreaObject *> areas() const;
    //! The speaker's aim line in the plan (Tebil::AimLineLength long); a null line without a speaker.
    QLineF aimLine() const;
    //! The vertical plane through the aim: horizontal axis along the aim, vertical axis up. Needs a speaker.
    Tebik::PlaneProjection speakerPlaneProjection() const;

Q_SIGNALS:
    void nAreasOutOfSightChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool isInSight(Tebil::ListenerAreaObject *area) const;
    void onSpeakerChanged(const QString &column);
    void updateAreasOutOfSight();

    Tebil::ListenerObjectsModel *mListenerModel;
    QPointer<Tebil::LoudspeakerSystemObject> mSpeaker;
    bool mInSightFilterEnabled = true;
    int mNAreasOutOfSight = 0;
};

/*!
 * The areas in sight behind one leading row "All Areas" (italic), which
 * holds no object: choosers read it as every area at once.
 */
class AreasInSightPlusExtraRowProxyModel : public Tebik::AbstractExtraRowProxyModel
{
    Q_OBJECT

public:
    explicit AreasInSightPlusExtraRowProxyModel(QAbstractItemModel *source, QObject *parent = nullptr);

protected:
    QVariant extraRowData(const QModelIndex &index, int role) const override;
};

} // namespace Dad
} // namespace Zuv
