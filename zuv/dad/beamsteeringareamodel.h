#pragma once

#include "tebil/scenario/beam/beamblob.h"

#include <QIdentityProxyModel>
#include <QList>
#include <QPair>
#include <QPointer>

#include <map>

namespace Tebil {
class AbstractPersistentObject;
class ListenerAreaObject;
class ListenerObjectsModel;
class LoudspeakerSystemObject;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class AudienceInSightOfSpeakerModel;

/*!
 * The area table of beam steering over the areas a system sees: per area its
 * name, its role for the optimiser (sound, silence, ignored), the level
 * adjustment of a sound area and the range of levels a sound area is to
 * receive. Settings are kept by listener-area id, so an area that leaves the
 * view keeps its setting for when it comes back; an area without a setting
 * counts as sound without adjustment.
 */
class BeamsteeringAreaModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using AreaSettings = std::map<qint32, Tebil::Mom::ExtendedAreaType>;

    enum Column { NameColumn = 0, RoleColumn = 1, AdjustColumn = 2, TargetColumn = 3, ColumnCount = 4 };

    //! Bounds and smallest step of an adjustment, dB.
    static constexpr double MinimumAdjust = -20.0;
    static constexpr double MaximumAdjust = 10.0;
    static constexpr double AdjustResolution = 0.1;

    BeamsteeringAreaModel(AudienceInSightOfSpeakerModel *source, Tebil::ListenerObjectsModel *listenerModel,
                          QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QModelIndex buddy(const QModelIndex &index) const override;
    //! Every column of a row stands for the source's name column.
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

    int areaIdAt(int row) const;
    Tebil::Mom::AreaType roleOfId(int id) const;
    Tebil::Mom::AreaType roleOf(Tebil::AbstractPersistentObject *object) const;
    Tebil::Mom::ExtendedAreaType settingOf(int id) const;

    //! One entry per row: its stored setting or sound without adjustment.
    AreaSettings areaSettings() const;
    //! Takes the settings over; listed areas they lack become ignored until the user gives them a role.
    void setAreaSettings(AreaSettings settings);

    QList<Tebil::ListenerAreaObject *> allAreas() const;
    //! The sound areas among the rows, in row order, each with its adjustment in dB.
    QList<QPair<Tebil::ListenerAreaObject *, double>> soundAreas() const;
    //! The areas whose stored role is silence, in row order.
    QList<Tebil::ListenerAreaObject *> silenceAreas() const;

    int levelDecay() const { return mLevelDecay; }
    void setLevelDecay(int code);
    int highlightedAreaId() const { return mHighlightedAreaId; }
    void setHighlightedArea(int id);
    Tebil::LoudspeakerSystemObject *system() const { return mSystem; }
    void setSystem(Tebil::LoudspeakerSystemObject *system);
    //! The expected (lowest, highest) level of each sound row, dB relative to the loudest.
    const QList<QPair<double, double>> &targets() const { return mTargets; }

private:
    Tebil::ListenerAreaObject *areaOfId(int id) const;
    void onSystemChanged(const QString &column);
    void updateTargets();

    Tebil::ListenerObjectsModel *mListenerModel;
    AreaSettings mSettings;
    QPointer<Tebil::LoudspeakerSystemObject> mSystem;
    int mLevelDecay = 1;
    QList<QPair<double, double>> mTargets;
    int mHighlightedAreaId = -1;
};

} // namespace Dad
} // namespace Zuv
