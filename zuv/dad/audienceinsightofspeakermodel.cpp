#include "zuv/dad/audienceinsightofspeakermodel.h"

#include "tebil/beamsteering/beamprojection.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/audience/planegeometry.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include <QFont>
#include <QVector3D>

namespace Zuv {
namespace Dad {

AudienceInSightOfSpeakerModel::AudienceInSightOfSpeakerModel(Tebil::ListenerObjectsModel *listenerModel,
                                                             QObject *parent)
    : QSortFilterProxyModel(parent)
    , mListenerModel(listenerModel)
{
    setSourceModel(listenerModel);
    connect(listenerModel, &QAbstractItemModel::modelReset, this,
            &AudienceInSightOfSpeakerModel::updateAreasOutOfSight);
    connect(listenerModel, &QAbstractItemModel::rowsInserted, this,
            &AudienceInSightOfSpeakerModel::updateAreasOutOfSight);
    connect(listenerModel, &QAbstractItemModel::rowsRemoved, this,
            &AudienceInSightOfSpeakerModel::updateAreasOutOfSight);
    connect(listenerModel, &Tebil::AbstractPersistentObjectsModel::objectChanged, this,
            &AudienceInSightOfSpeakerModel::updateAreasOutOfSight);
}

void AudienceInSightOfSpeakerModel::setSpeaker(Tebil::LoudspeakerSystemObject *speaker)
{
    if (speaker == mSpeaker)
        return;
    if (mSpeaker)
        disconnect(mSpeaker, nullptr, this, nullptr);
    mSpeaker = speaker;
    invalidateFilter();
    if (mInSightFilterEnabled)
        updateAreasOutOfSight();
    sort(0, Qt::AscendingOrder);
    if (mSpeaker)
        connect(mSpeaker, &Tebil::AbstractPersistentObject::somethingChanged, this,
                &AudienceInSightOfSpeakerModel::onSpeakerChanged);
}

void AudienceInSightOfSpeakerModel::setInSightFilterEnabled(bool enabled)
{
    if (enabled == mInSightFilterEnabled)
        return;
    mInSightFilterEnabled = enabled;
    invalidateFilter();
    updateAreasOutOfSight();
}

QList<Tebil::ListenerAreaObject *> AudienceInSightOfSpeakerModel::areas() const
{
    QList<Tebil::ListenerAreaObject *> list;
    for (int row = 0; row < rowCount(); ++row) {
        QObject *object = index(row, 0).data(Qt::UserRole + 1).value<Tebil::AbstractPersistentObject *>();
        if (auto *area = qobject_cast<Tebil::ListenerAreaObject *>(object))
            list.append(area);
    }
    return list;
}

QLineF AudienceInSightOfSpeakerModel::aimLine() const
{
    return mSpeaker ? mSpeaker->directionLine(Tebil::AimLineLength) : QLineF();
}

Tebik::PlaneProjection AudienceInSightOfSpeakerModel::speakerPlaneProjection() const
{
    // Without a speaker the degenerate projection maps everything to the origin.
    if (!mSpeaker)
        return Tebik::PlaneProjection();
    const QLineF direction = mSpeaker->directionLine(1.0);
    return Tebik::PlaneProjection(QVector3D(float(direction.dx()), float(direction.dy()), 0.0f),
                                  QVector3D(0.0f, 0.0f, 1.0f));
}

bool AudienceInSightOfSpeakerModel::isInSight(Tebil::ListenerAreaObject *area) const
{
    return Tebil::Dad::crossesOutline(aimLine(), area->outline());
}

bool AudienceInSightOfSpeakerModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!mSpeaker || sourceParent.isValid())
        return false;
    auto *area = qobject_cast<Tebil::ListenerAreaObject *>(mListenerModel->objectAt(sourceRow));
    if (!area)
        return false;
    return !mInSightFilterEnabled || isInSight(area);
}

bool AudienceInSightOfSpeakerModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!mSpeaker)
        return false;
    auto *leftObject = left.data(Tebil::ListenerObjectsModel::ListenerObjectRole).value<Tebil::ListenerObject *>();
    auto *rightObject = right.data(Tebil::ListenerObjectsModel::ListenerObjectRole).value<Tebil::ListenerObject *>();
    if (!leftObject || !rightObject)
        return false;
    const QVector3D origin = mSpeaker->position();
    return (leftObject->position() - origin).lengthSquared() < (rightObject->position() - origin).lengthSquared();
}

void AudienceInSightOfSpeakerModel::onSpeakerChanged(const QString &column)
{
    // Height does not change what the plan's aim line crosses, nor the order much enough to matter.
    if (!Tebil::LoudspeakerSystemObject::isPlacementKey(column) || column == QLatin1String("ls.pos_z"))
        return;
    invalidate();
    updateAreasOutOfSight();
}

void AudienceInSightOfSpeakerModel::updateAreasOutOfSight()
{
    int count = 0;
    if (mSpeaker && mInSightFilterEnabled) {
        for (Tebil::ListenerAreaObject *area : mListenerModel->listenerAreas()) {
            if (!isInSight(area))
                ++count;
        }
    }
    if (count == mNAreasOutOfSight)
        return;
    mNAreasOutOfSight = count;
    Q_EMIT nAreasOutOfSightChanged();
}

AreasInSightPlusExtraRowProxyModel::AreasInSightPlusExtraRowProxyModel(QAbstractItemModel *source, QObject *parent)
    : Tebik::AbstractExtraRowProxyModel(source, 1, parent)
{
}

QVariant AreasInSightPlusExtraRowProxyModel::extraRowData(const QModelIndex &index, int role) const
{
    Q_UNUSED(index)
    switch (role) {
    case Qt::DisplayRole:
        return tr("All Areas");
    case Qt::FontRole: {
        QFont font;
        font.setItalic(true);
        return font;
    }
    default:
        return QVariant();
    }
}

} // namespace Dad
} // namespace Zuv
