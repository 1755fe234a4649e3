/*
 * Mirrors the scenario's presets model row for row by repeating its insert, remove, reset and
 * change signals as its own. Row numbers are passed on unchanged, so mRows must hold exactly one
 * entry per source row, in the same order. Each entry points weakly to its preset, and readers
 * have to cope with a null one. Selected rows leave through presetsAt() and mimeData() as a
 * payload of preset objects.
 */
#include "tebil/scenario/localpresetlibraryglobalmodel.h"

#include "tebil/scenario/localuserpresetmimedata.h"
#include "tebil/scenario/presetobject.h"
#include "tebil/scenario/presetssystemmodel.h"
#include "tebil/scenario/scenariodbmanager.h"

namespace Tebil {

namespace {

enum Column { NameColumn = 0, TypeColumn = 1, MenuColumn = 2, ColumnCount = 3 };

} // namespace

LocalPresetLibraryGlobalModel::LocalPresetLibraryGlobalModel(ScenarioDbManager *manager, DeviceMapper *mapper,
                                                             QObject *parent)
    : QAbstractTableModel(parent)
    , mManager(manager)
    , mMapper(mapper)
    , mPresetsModel(manager ? manager->presetsModel() : nullptr)
{
    // Without a manager there is nothing to follow, and the model stays empty.
    if (mPresetsModel) {
        PresetsSystemModel *presets = mPresetsModel;
        // The begin call is made while mRows still has its old size; the matching end call follows
        // in the handler below, after mRows has changed. Views rely on this bracket, so the two
        // connections belong together.
        connect(presets, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex &, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
        connect(presets, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            // Going upwards puts each entry at its final place: for first 2 and last 3, row 2 is
            // inserted, then row 3 right behind it.
            for (int row = first; row <= last; ++row)
                mRows.insert(row, makeRow(row));
            endInsertRows();
        });
        connect(presets, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex &, int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
        connect(presets, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
            // The signal's last row is inclusive while erase() stops before its end, hence the +
            // 1: first 2 and last 4 remove three entries.
            mRows.erase(mRows.begin() + first, mRows.begin() + last + 1);
            endRemoveRows();
        });
        connect(presets, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(presets, &QAbstractItemModel::modelReset, this, [this] {
            // Refilled between begin and end of the reset, so that views see only the new rows.
            rebuildRows();
            endResetModel();
        });
        connect(presets, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles) {
                    // The source's columns do not correspond to the ones here, so a change is
                    // widened to the full width of the rows.
                    Q_EMIT dataChanged(index(topLeft.row(), NameColumn), index(bottomRight.row(), MenuColumn), roles);
                });
    }
    rebuildRows();
}

LocalPresetLibraryGlobalModel::~LocalPresetLibraryGlobalModel() = default;

LocalPresetLibraryGlobalModel::Row LocalPresetLibraryGlobalModel::makeRow(int presetsModelRow) const
{
    Row row;
    // Needs a live presets model; the callers are that model's own signals and rebuildRows(),
    // which makes no call without one.
    row.preset = mPresetsModel->presetObjectAt(presetsModelRow);
    return row;
}

void LocalPresetLibraryGlobalModel::rebuildRows()
{
    mRows.clear();
    const int count = mPresetsModel ? mPresetsModel->rowCount() : 0;
    for (int row = 0; row < count; ++row)
        mRows.append(makeRow(row));
}

// A table has no rows below its cells: views that ask a cell for children must not recurse.
int LocalPresetLibraryGlobalModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mRows.size();
}

int LocalPresetLibraryGlobalModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LocalPresetLibraryGlobalModel::data(const QModelIndex &index, int role) const
{
    // An index kept from before a removal or reset may point past the end.
    if (!index.isValid() || index.row() >= mRows.size())
        return QVariant();
    PresetObject *preset = mRows.at(index.row()).preset;
    if (!preset)
        return QVariant();
    switch (role) {
    case PresetObjectRole:
        return QVariant::fromValue<QObject *>(preset);
    case IsScenarioPresetRole:
        return true;
    case Qt::DisplayRole:
    case Qt::EditRole:
        return index.column() == NameColumn ? QVariant(preset->name()) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags LocalPresetLibraryGlobalModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the space outside the rows, which takes drops too.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
    return index.column() == NameColumn ? flags | Qt::ItemIsEditable : flags;
}

QList<PresetObject *> LocalPresetLibraryGlobalModel::presetsAt(const QModelIndexList &indexes) const
{
    QList<PresetObject *> presets;
    presets.reserve(indexes.size());
    for (const QModelIndex &index : indexes) {
        const int row = index.row();
        // A null holds the place of a bad row, so entry i still belongs to index i.
        presets.append(row >= 0 && row < mRows.size() ? mRows.at(row).preset.data() : nullptr);
    }
    return presets;
}

QMimeData *LocalPresetLibraryGlobalModel::mimeData(const QModelIndexList &indexes) const
{
    const QList<PresetObject *> presets = presetsAt(indexes);
    QList<PresetObject *> carried;
    for (int i = 0; i < presets.size(); ++i) {
        // A selected row arrives as one index per cell. If these stand together, A, A, A, B
        // becomes A, B; only neighbours are compared, so A, B, A stays as it is.
        if (i > 0 && presets.at(i) == presets.at(i - 1))
            continue;
        carried.append(presets.at(i));
    }
    // The payload leaves out entries whose preset is gone.
    return new LocalUserPresetMimeData(carried);
}

} // namespace Tebil
