#pragma once

#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>

class QAbstractItemModel;

namespace Tebil {

class PresetObject;

/*!
 * Row filters over the scenario's flat object models. Each decides from the
 * row's object alone and keeps the source order: none of them sorts.
 */

//! Loudspeaker systems with a dsp row of their own.
class FilterModelDspSpeakers : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit FilterModelDspSpeakers(QAbstractItemModel *source, QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};

//! Every loudspeaker system, beam-steered ones included.
class FilterModelLoudspeakerSystems : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit FilterModelLoudspeakerSystems(QAbstractItemModel *source, QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};

//! Every device but the virtual matrix, over any model that gives device objects for role 258.
class FilterModelNoVirtualMatrix : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit FilterModelNoVirtualMatrix(QAbstractItemModel *source, QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};

//! The audience areas of the listener objects.
class FilterModelListenerAreas : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit FilterModelListenerAreas(QAbstractItemModel *source, QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};

//! The single listening positions of the listener objects.
class FilterModelListenerPositions : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit FilterModelListenerPositions(QAbstractItemModel *source, QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};

/*!
 * The DSP channels of one beam-steered system, sorted by component and
 * element. The entries stay when the system is destroyed, reading "-",
 * until the next refresh.
 */
class BsaChannelListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using ChannelEntry = BeamLoudspeakerSystemObject::ChannelRef;

    explicit BsaChannelListModel(QObject *parent = nullptr);

    void setSystem(BeamLoudspeakerSystemObject *system);
    //! Reads the entries again, as a model reset; none once the system is gone.
    void refresh();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    //! "EL 1 (Cmpt 2 - Top)": element name, component index, component name; "-" without the system.
    QString channelText(const ChannelEntry &entry) const;

private:
    void loadEntries();

    QPointer<BeamLoudspeakerSystemObject> mSystem;
    QList<ChannelEntry> mEntries;
};

//! The role-258 object of (row, column 0); null outside the model or for a value that is no object.
QObject *objectAtRow(const QAbstractItemModel *model, int row);
//! The first row whose role-258 object is the object; -1 when none.
int rowOfObject(const QAbstractItemModel *model, const QObject *object);
//! The index's role-257 object as a preset; null when it is none.
PresetObject *presetObjectAt(const QModelIndex &index);

} // namespace Tebil
