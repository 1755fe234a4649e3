/*
 * Narrows a model of scenario objects to the rows a view wants, and lists the channels of a beam
 * loudspeaker system. The filters fetch the object behind a source row through a data role and
 * judge it by class, category or type, so a source model has to supply a QObject pointer under
 * that role. The channel list works on entries copied when a system is set or refresh() is called;
 * between those calls it does not pick up changes of the system's channels.
 */
#include "tebil/scenario/scenariofiltermodels.h"

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"
#include "tebil/speakerdefs/components/speakercomponentdescription.h"

#include <QCoreApplication>
#include <QLocale>

#include <stdexcept>

namespace Tebil {

namespace {

// Both numbers must match the roles the source models answer. BsaChannelListModel uses
// Qt::UserRole + 1 for the channel index instead, so presetObjectAt() finds no object in its
// indexes.
constexpr int PersistentObjectRole = Qt::UserRole + 1;
constexpr int TypedObjectRole = Qt::UserRole + 2;

QObject *sourceObject(const QSortFilterProxyModel *filter, int sourceRow)
{
    return objectAtRow(filter->sourceModel(), sourceRow);
}

//! Field 1 of the device row (its category); -1 for a row without a device.
int categoryOf(DeviceObject *device)
{
    if (!device)
        return -1;
    const QVariant category = device->valueAt(1);
    // A null value would convert to 0, so it is caught first to keep a missing category apart from
    // a stored 0.
    return category.isNull() ? -1 : category.toInt();
}

} // namespace

QObject *objectAtRow(const QAbstractItemModel *model, int row)
{
    if (!model || row < 0 || row >= model->rowCount())
        return nullptr;
    // A variant that holds no QObject pointer converts to null, so callers see the same result as
    // for a row out of range.
    return model->data(model->index(row, 0), TypedObjectRole).value<QObject *>();
}

int rowOfObject(const QAbstractItemModel *model, const QObject *object)
{
    // A null object is turned away early; otherwise it would match the first row that has no
    // object. The search below is linear and compares pointers.
    if (!model || !object)
        return -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (objectAtRow(model, row) == object)
            return row;
    }
    return -1;
}

PresetObject *presetObjectAt(const QModelIndex &index)
{
    // An invalid index yields an empty variant and thus null, as does an object of another class.
    return qobject_cast<PresetObject *>(index.data(PersistentObjectRole).value<QObject *>());
}

FilterModelDspSpeakers::FilterModelDspSpeakers(QAbstractItemModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSourceModel(source);
}

bool FilterModelDspSpeakers::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    Q_UNUSED(sourceParent)
    auto *device = qobject_cast<DeviceObject *>(sourceObject(this, sourceRow));
    // The category test also guards the pointer: a row without a device has category -1, so
    // dspId() is not reached as long as SpeakerSystem is a different number. A DSP id of 0 is
    // accepted, -1 is not.
    return categoryOf(device) == DeviceIdentity::SpeakerSystem && device->dspId() >= 0;
}

FilterModelLoudspeakerSystems::FilterModelLoudspeakerSystems(QAbstractItemModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSourceModel(source);
}

bool FilterModelLoudspeakerSystems::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    Q_UNUSED(sourceParent)
    return categoryOf(qobject_cast<DeviceObject *>(sourceObject(this, sourceRow))) == DeviceIdentity::SpeakerSystem;
}

FilterModelNoVirtualMatrix::FilterModelNoVirtualMatrix(QAbstractItemModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSourceModel(source);
}

// This filter excludes instead of selecting: rows without a device or category have -1 and pass
// too, provided VirtualMatrix is another number.
bool FilterModelNoVirtualMatrix::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    Q_UNUSED(sourceParent)
    return categoryOf(qobject_cast<DeviceObject *>(sourceObject(this, sourceRow))) != DeviceIdentity::VirtualMatrix;
}

FilterModelListenerAreas::FilterModelListenerAreas(QAbstractItemModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSourceModel(source);
}

bool FilterModelListenerAreas::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    Q_UNUSED(sourceParent)
    return qobject_cast<ListenerAreaObject *>(sourceObject(this, sourceRow)) != nullptr;
}

FilterModelListenerPositions::FilterModelListenerPositions(QAbstractItemModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSourceModel(source);
}

bool FilterModelListenerPositions::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    Q_UNUSED(sourceParent)
    auto *listener = qobject_cast<ListenerObject *>(sourceObject(this, sourceRow));
    // Both a row with another kind of object and a listener of a type other than 0 are dropped.
    return listener && listener->objectType() == 0;
}

BsaChannelListModel::BsaChannelListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void BsaChannelListModel::setSystem(BeamLoudspeakerSystemObject *system)
{
    // System and entries change within one reset, so views do not combine the old row count with
    // the new entries.
    beginResetModel();
    mSystem = system;
    loadEntries();
    endResetModel();
}

void BsaChannelListModel::refresh()
{
    // Announced as a reset: the number of rows may change, and views must not keep stale rows.
    beginResetModel();
    loadEntries();
    endResetModel();
}

void BsaChannelListModel::loadEntries()
{
    // Without a system the list becomes empty, so rowCount() is 0 and no entry of the former
    // system remains.
    mEntries = mSystem ? mSystem->channelList(true) : QList<ChannelEntry>();
}

int BsaChannelListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mEntries.size());
}

QVariant BsaChannelListModel::data(const QModelIndex &index, int role) const
{
    // With three entries, row 2 is the last one answered and row 3 gives an empty variant.
    if (!index.isValid() || index.row() >= mEntries.size())
        return {};
    const ChannelEntry &entry = mEntries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return channelText(entry);
    case Qt::UserRole:
        return entry.dspIndex;
    case Qt::UserRole + 1:
        return entry.channelIndex;
    default:
        return {};
    }
}

QString BsaChannelListModel::channelText(const ChannelEntry &entry) const
{
    if (!mSystem)
        return QStringLiteral("-");
    LoudspeakerComponentObject *component = nullptr;
    try {
        // The component index dates from the last load, so the component is looked up anew for
        // each text instead of keeping a pointer that could dangle. Exceptions other than
        // std::out_of_range pass through to the caller.
        component = mSystem->component(entry.componentIndex);
    } catch (const std::out_of_range &) {
        // The system lost components since the last refresh.
        return QStringLiteral("-");
    }
    const SpeakerComponentDescription description = component->componentDescription();
    // All three texts go into one arg() call, so a "%2" inside an element name is not replaced in
    // turn. Element "HF", index 2 and component "A" give "HF (Cmpt 2 - A)"; the index is shown as
    // stored, without adding one. The context and source text form the translation key, so
    // changing either loses existing translations.
    return QCoreApplication::translate("Tebil::BsaChannelListModel", "%1 (Cmpt %2 - %3)")
        .arg(description.elementName(entry.route), QLocale().toString(entry.componentIndex),
             component->componentInfo().name);
}

} // namespace Tebil
