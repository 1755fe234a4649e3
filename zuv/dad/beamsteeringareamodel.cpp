/*
 * Shows the audience areas of the source model as a table in which each area has a role, a level
 * adjustment and a resulting target level range. Rows match those of the source, but the added
 * columns are answered from settings stored by area id, so a setting follows its area when rows
 * move. Edits, a new settings map, another system or level decay and a placement change of the
 * system all end in updateTargets, which works out the ranges of the Sound areas again and
 * announces the target column.
 */
#include "zuv/dad/beamsteeringareamodel.h"

#include "zuv/dad/audienceinsightofspeakermodel.h"

#include "tebil/beamsteering/beamprojection.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"

#include "tebik/preset/util/tableroles.h"

#include <QLocale>
#include <QStringList>
#include <QVariantList>

#include <utility>

namespace Zuv {
namespace Dad {

namespace {

using Tebil::Mom::AreaType;
using Tebil::Mom::ExtendedAreaType;

QString dbText(double value)
{
    return QLocale().toString(value, 'f', 1);
}

} // namespace

BeamsteeringAreaModel::BeamsteeringAreaModel(AudienceInSightOfSpeakerModel *source,
                                             Tebil::ListenerObjectsModel *listenerModel, QObject *parent)
    : QIdentityProxyModel(parent)
    , mListenerModel(listenerModel)
{
    Tebil::Mom::registerAreaTypeMetaType();
    setSourceModel(source);
}

QModelIndex BeamsteeringAreaModel::index(int row, int column, const QModelIndex &parent) const
{
    // The base would build the index through the source, where only column 2 leads back here. Row
    // and column are all an index carries, so lookups by area start from areaIdAt.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex BeamsteeringAreaModel::sibling(int row, int column, const QModelIndex &index) const
{
    // The base would go through the source's sibling, whose other columns map to nothing here.
    return index.isValid() ? this->index(row, column, index.parent()) : QModelIndex();
}

int BeamsteeringAreaModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return ColumnCount;
}

QModelIndex BeamsteeringAreaModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !proxyIndex.model() || !sourceModel())
        return QModelIndex();
    // Every column maps to the same source cell, so the way back through mapFromSource ends in
    // NameColumn whichever column it started from.
    return sourceModel()->index(proxyIndex.row(), 2);
}

QModelIndex BeamsteeringAreaModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.column() != 2)
        return QModelIndex();
    return index(sourceIndex.row(), NameColumn);
}

int BeamsteeringAreaModel::areaIdAt(int row) const
{
    if (!sourceModel() || row < 0 || row >= rowCount())
        return -1;
    // The id sits in column 0 of the source, which no index of this model maps to, so the source
    // is asked directly.
    return sourceModel()->index(row, 0).data(Qt::UserRole).toInt();
}

Tebil::Mom::ExtendedAreaType BeamsteeringAreaModel::settingOf(int id) const
{
    const auto stored = mSettings.find(qint32(id));
    // An area without a stored entry counts as Sound at 0 dB. This covers rows that appear after
    // setAreaSettings, which gives Ignore to the unlisted rows present at that moment.
    return stored == mSettings.end() ? ExtendedAreaType{AreaType::Sound, 0.0} : stored->second;
}

Tebil::Mom::AreaType BeamsteeringAreaModel::roleOfId(int id) const
{
    return settingOf(id).type;
}

Tebil::Mom::AreaType BeamsteeringAreaModel::roleOf(Tebil::AbstractPersistentObject *object) const
{
    return object ? roleOfId(object->id()) : AreaType::Sound;
}

QVariant BeamsteeringAreaModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Answered ahead of the columns, so the frame runs over the whole row.
    if (role == Tebik::Framed)
        return areaIdAt(index.row()) == mHighlightedAreaId;

    switch (index.column()) {
    case RoleColumn: {
        const AreaType type = roleOfId(areaIdAt(index.row()));
        switch (role) {
        case Qt::DisplayRole:
            switch (type) {
            case AreaType::Sound:
                return tr("Sound");
            case AreaType::Silence:
                return tr("Silence");
            case AreaType::Ignore:
                return tr("Ignored");
            }
            return QStringLiteral("?");
        case Qt::EditRole:
            return QVariant::fromValue(type);
        case Tebil::ListenerObjectsModel::ListenerObjectRole:
            return data(this->index(index.row(), NameColumn), role);
        case Tebik::CellKind:
            return QStringLiteral("valuelist");
        case Tebik::Items:
            return QStringList{tr("Sound"), tr("Silence"), tr("Ignored")};
        case Tebik::ItemValues:
            return QVariantList{QVariant::fromValue(AreaType::Sound), QVariant::fromValue(AreaType::Silence),
                                QVariant::fromValue(AreaType::Ignore)};
        default:
            return QVariant();
        }
    }
    case AdjustColumn: {
        const ExtendedAreaType setting = settingOf(areaIdAt(index.row()));
        switch (role) {
        case Qt::DisplayRole:
            if (setting.type == AreaType::Sound)
                return QStringLiteral("%1 dB").arg(dbText(setting.adjust), 4);
            if (setting.type == AreaType::Silence)
                return QStringLiteral("-\u221e dB");
            return QVariant();
        // Given for any role: a role change in setData leaves the adjustment alone, so an area put
        // back to Sound has its old value.
        case Qt::EditRole:
            return setting.adjust;
        case Tebik::CellKind:
            return QStringLiteral("scalar");
        case Tebik::Minimum:
            return MinimumAdjust;
        case Tebik::Maximum:
            return MaximumAdjust;
        case Tebik::Resolution:
            return AdjustResolution;
        case Tebik::Suffix:
            return QStringLiteral(" dB");
        default:
            return QVariant();
        }
    }
    case TargetColumn: {
        if (role != Qt::DisplayRole)
            return QVariant();
        const AreaType type = roleOfId(areaIdAt(index.row()));
        if (type == AreaType::Silence)
            return QStringLiteral("-\u221e dB");
        if (type != AreaType::Sound)
            return QVariant();
        // mTargets holds entries for Sound areas only, in row order, so the number of Sound rows
        // above is the position. With the roles Sound, Silence, Sound, the last row has one above
        // it and reads mTargets.at(1).
        int soundRowsAbove = 0;
        for (int row = 0; row < index.row(); ++row) {
            if (roleOfId(areaIdAt(row)) == AreaType::Sound)
                ++soundRowsAbove;
        }
        // Happens for the Sound rows of a beam system in mode 1, for which updateTargets clears
        // the list.
        if (soundRowsAbove >= mTargets.size())
            return QStringLiteral("?");
        const QPair<double, double> &range = mTargets.at(soundRowsAbove);
        return QStringLiteral("%1 ... %2 dB").arg(dbText(range.first), dbText(range.second));
    }
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

bool BeamsteeringAreaModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid()
        || (index.column() != RoleColumn && index.column() != AdjustColumn))
        return false;
    AreaType type = AreaType::Sound;
    if (index.column() == RoleColumn) {
        // Editors hand over roles or plain numbers; a text that is no number would otherwise become Sound.
        bool isNumber = value.userType() == qMetaTypeId<AreaType>();
        type = isNumber ? value.value<AreaType>() : AreaType(value.toInt(&isNumber));
        if (!isNumber)
            return false;
    }
    // emplace inserts the default only if the id has no entry and returns the entry either way, so
    // adjusting an untouched row stores it as Sound with that adjustment.
    ExtendedAreaType &setting =
        mSettings.emplace(qint32(areaIdAt(index.row())), ExtendedAreaType{AreaType::Sound, 0.0}).first->second;
    if (index.column() == AdjustColumn) {
        setting.adjust = value.toDouble();
        Q_EMIT dataChanged(index, index);
    } else {
        setting.type = type;
        // The adjustment cell is announced too, as its text and its flags depend on the role.
        Q_EMIT dataChanged(this->index(index.row(), RoleColumn), this->index(index.row(), AdjustColumn));
    }
    // Comes after the setting is stored, because soundAreas reads it back from mSettings.
    updateTargets();
    return true;
}

QVariant BeamsteeringAreaModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NameColumn:
        return tr("Area Name");
    case RoleColumn:
        return tr("Role");
    case AdjustColumn:
        return tr("Adjust");
    case TargetColumn:
        return tr("Target");
    default:
        return QVariant();
    }
}

Qt::ItemFlags BeamsteeringAreaModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return QIdentityProxyModel::flags(index);
    switch (index.column()) {
    case RoleColumn:
        return Qt::ItemIsEditable | Qt::ItemIsEnabled;
    case AdjustColumn:
        // The adjustment enters the targets through soundAreas, so it is open for editing on Sound
        // rows only.
        if (roleOfId(areaIdAt(index.row())) == AreaType::Sound)
            return Qt::ItemIsEditable | Qt::ItemIsEnabled;
        return Qt::NoItemFlags;
    case TargetColumn:
        return Qt::ItemIsEnabled;
    default:
        return QIdentityProxyModel::flags(index);
    }
}

QModelIndex BeamsteeringAreaModel::buddy(const QModelIndex &index) const
{
    // The base asks the source for the buddy and maps the answer back, which would send an edit of
    // these cells to the name column.
    if (index.column() == RoleColumn || index.column() == AdjustColumn)
        return index;
    return QIdentityProxyModel::buddy(index);
}

Tebil::ListenerAreaObject *BeamsteeringAreaModel::areaOfId(int id) const
{
    // The cast gives null for a listener object that is not an area; the list builders leave such
    // rows out.
    return qobject_cast<Tebil::ListenerAreaObject *>(mListenerModel->listenerObjectAt(mListenerModel->rowOfId(id)));
}

BeamsteeringAreaModel::AreaSettings BeamsteeringAreaModel::areaSettings() const
{
    AreaSettings settings;
    for (int row = 0; row < rowCount(); ++row) {
        const int id = areaIdAt(row);
        // Writes out the default too: an id missing from the map would become Ignore when handed
        // to setAreaSettings. Stored settings of areas without a row are left out.
        settings[qint32(id)] = settingOf(id);
    }
    return settings;
}

void BeamsteeringAreaModel::setAreaSettings(AreaSettings settings)
{
    // The old settings are dropped, not merged. If the new map lists area 7 as Silence and the
    // rows show areas 7 and 9, area 7 stays Silence and area 9 becomes Ignore at 0 dB.
    mSettings = std::move(settings);
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        // emplace keeps a listed setting as it is.
        mSettings.emplace(qint32(areaIdAt(row)), ExtendedAreaType{AreaType::Ignore, 0.0});
    }
    if (rows > 0)
        Q_EMIT dataChanged(index(0, RoleColumn), index(rows - 1, RoleColumn));
    updateTargets();
}

QList<Tebil::ListenerAreaObject *> BeamsteeringAreaModel::allAreas() const
{
    QList<Tebil::ListenerAreaObject *> list;
    for (int row = 0; row < rowCount(); ++row) {
        if (Tebil::ListenerAreaObject *area = areaOfId(areaIdAt(row)))
            list.append(area);
    }
    return list;
}

// The order has to be that of the rows, as the target column finds its range by counting Sound
// rows.
QList<QPair<Tebil::ListenerAreaObject *, double>> BeamsteeringAreaModel::soundAreas() const
{
    QList<QPair<Tebil::ListenerAreaObject *, double>> list;
    for (int row = 0; row < rowCount(); ++row) {
        const int id = areaIdAt(row);
        const ExtendedAreaType setting = settingOf(id);
        if (setting.type != AreaType::Sound)
            continue;
        if (Tebil::ListenerAreaObject *area = areaOfId(id))
            list.append(qMakePair(area, setting.adjust));
    }
    return list;
}

QList<Tebil::ListenerAreaObject *> BeamsteeringAreaModel::silenceAreas() const
{
    QList<Tebil::ListenerAreaObject *> list;
    for (int row = 0; row < rowCount(); ++row) {
        const int id = areaIdAt(row);
        const auto stored = mSettings.find(qint32(id));
        if (stored == mSettings.end() || stored->second.type != AreaType::Silence)
            continue;
        if (Tebil::ListenerAreaObject *area = areaOfId(id))
            list.append(area);
    }
    return list;
}

void BeamsteeringAreaModel::setLevelDecay(int code)
{
    if (code == mLevelDecay)
        return;
    mLevelDecay = code;
    updateTargets();
}

void BeamsteeringAreaModel::setHighlightedArea(int id)
{
    if (id == mHighlightedAreaId)
        return;
    mHighlightedAreaId = id;
    const int rows = rowCount();
    // Both the row losing the frame and the one gaining it change, so all rows are announced, with
    // the role limited to Framed to spare views the rest.
    if (rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, ColumnCount - 1), {Tebik::Framed});
}

void BeamsteeringAreaModel::setSystem(Tebil::LoudspeakerSystemObject *system)
{
    if (system == mSystem)
        return;
    // Otherwise placement changes of the old system would go on triggering updateTargets.
    if (mSystem)
        disconnect(mSystem, nullptr, this, nullptr);
    mSystem = system;
    updateTargets();
    if (mSystem)
        connect(mSystem, &Tebil::AbstractPersistentObject::somethingChanged, this,
                &BeamsteeringAreaModel::onSystemChanged);
}

void BeamsteeringAreaModel::onSystemChanged(const QString &column)
{
    // Other changes leave the ranges as they are, which spares recomputing them.
    if (Tebil::LoudspeakerSystemObject::isPlacementKey(column))
        updateTargets();
}

void BeamsteeringAreaModel::updateTargets()
{
    // A two-dimensional array has no aim line to read levels along.
    auto *beam = qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(mSystem.data());
    if (beam && beam->beamsteeringMode() == 1)
        mTargets.clear();
    else
        mTargets = Tebil::targetLevelRanges(mSystem, soundAreas(), mLevelDecay);
    const int rows = rowCount();
    // All rows are announced because one role change shifts the position in mTargets for the Sound
    // rows below it. The list is already replaced by then, since views may read data as soon as
    // the signal arrives.
    if (rows > 0)
        Q_EMIT dataChanged(index(0, TargetColumn), index(rows - 1, TargetColumn));
}

} // namespace Dad
} // namespace Zuv
