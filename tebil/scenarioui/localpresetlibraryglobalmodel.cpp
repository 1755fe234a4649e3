/*
 * Answers the preset tables from two sources kept in step: the scenario's presets model and a list
 * of row records that hold a weak preset pointer and the menu actions. Row signals of the presets
 * model are repeated one to one, so a row number means the same preset on both sides. Renames and
 * removals go to the preset object, and the change returns through those signals. A drop from a
 * device goes another way: its type is turned into a device identity, which the downloader needs
 * before it can start.
 */
#include "tebil/scenarioui/localpresetlibraryglobalmodel.h"

#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenarioui/localuserpresetmimedata.h"
#include "tebil/scenarioui/scenariopresetdownload.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/util/tableroles.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"

#include <QAction>

#include <optional>

namespace Tebil {

namespace {

enum Column { NameColumn = 0, TypeColumn = 1, MenuColumn = 2, ColumnCount = 3 };

// Gives an invalid colour when no style instance exists.
QColor weakColour()
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? style->tableFontColourWeak() : QColor();
}

// The pointers carry no ownership: the SharedAction handles in the row record keep the actions
// alive.
QList<QAction *> rawActions(const QList<SharedAction> &actions)
{
    QList<QAction *> raw;
    for (const SharedAction &action : actions)
        raw << action.get();
    return raw;
}

} // namespace

LocalPresetLibraryGlobalModel::LocalPresetLibraryGlobalModel(ScenarioDbManager *manager, DeviceMapper *mapper,
                                                             QObject *parent)
    : QAbstractTableModel(parent)
    , mManager(manager)
    , mMapper(mapper)
    , mPresets(manager->presetsModel())
    , mDownload(new ScenarioPresetDownload(mPresets, "Tebil::LocalPresetLibraryGlobalModel",
                                           QT_TRANSLATE_NOOP("Tebil::LocalPresetLibraryGlobalModel",
                                                             "Unexpected error"),
                                           this))
{
    connect(mDownload, &ScenarioPresetDownload::started, this, &LocalPresetLibraryGlobalModel::downloadStarted);
    connect(mDownload, &ScenarioPresetDownload::finished, this, &LocalPresetLibraryGlobalModel::downloadFinished);
    connect(mDownload, &ScenarioPresetDownload::failed, this, &LocalPresetLibraryGlobalModel::downloadFailed);

    // beginInsertRows must run before the row count changes. The count comes from mRows, which
    // grows in the rowsInserted handler, so the two signals are forwarded separately.
    connect(mPresets, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(mPresets, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        // Ascending order puts each record at its final index. With rows 2 to 3 inserted, record 2
        // goes in first and record 3 lands behind it; the other way round, record 3 would be
        // pushed to index 4.
        for (int row = first; row <= last; ++row)
            mRows.insert(row, makeRow(row));
        endInsertRows();
    });
    connect(mPresets, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(mPresets, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        // The last row is inclusive but the end of an erase range is not, hence the added 1: first
        // 1 and last 2 erase the two records at 1 and 2.
        mRows.erase(mRows.begin() + first, mRows.begin() + last + 1);
        endRemoveRows();
    });
    connect(mPresets, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(mPresets, &QAbstractItemModel::modelReset, this, [this] {
        rebuildRows();
        endResetModel();
    });
    // One preset feeds all three cells of its row, so a change in whatever source column is
    // widened to the full width here.
    connect(mPresets, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles) {
                Q_EMIT dataChanged(index(topLeft.row(), NameColumn), index(bottomRight.row(), MenuColumn), roles);
            });
    // Presets that were there before the connections were made have sent no signal to this model,
    // so they are read once here.
    rebuildRows();
}

LocalPresetLibraryGlobalModel::~LocalPresetLibraryGlobalModel() = default;

// Reads the preset through the presets model's role, so the source row must already exist there
// when this is called. The record is returned complete, with the delete action kept apart from the
// others because data() rewrites its text.
LocalPresetLibraryGlobalModel::Row LocalPresetLibraryGlobalModel::makeRow(int presetsRow)
{
    Row row;
    row.preset = qobject_cast<PresetObject *>(
        mPresets->data(mPresets->index(presetsRow, 0), PresetObjectRole).value<QObject *>());
    // The lambdas capture a weak pointer. If the preset goes before its action is triggered, the
    // request signals carry null, which receivers must expect.
    const QPointer<PresetObject> preset = row.preset;

    SharedAction rename = makeRowAction(QStringLiteral("edit"));
    rename->setText(tr("Rename this Preset"));
    connect(rename.get(), &QAction::triggered, this, [this, preset] { Q_EMIT presetRenameRequested(preset.data()); });
    row.actions << rename;
    row.separator = makeRowSeparator();
    row.deleteAction = makeRowAction(QStringLiteral("trash"));
    connect(row.deleteAction.get(), &QAction::triggered, this,
            [this, preset] { Q_EMIT presetDeleteRequested(preset.data()); });
    return row;
}

// Announces nothing itself: once views are attached it has to run between beginResetModel and
// endResetModel.
void LocalPresetLibraryGlobalModel::rebuildRows()
{
    mRows.clear();
    const int count = mPresets->rowCount();
    for (int row = 0; row < count; ++row)
        mRows.append(makeRow(row));
}

// Null has two meanings here: the row is out of range, or the record is still there but its preset
// object is gone. Callers treat both alike.
PresetObject *LocalPresetLibraryGlobalModel::presetAt(int row) const
{
    return row >= 0 && row < mRows.size() ? mRows.at(row).preset.data() : nullptr;
}

int LocalPresetLibraryGlobalModel::rowCount(const QModelIndex &parent) const
{
    // Flat: a row has no children, as the item views' contract wants.
    return parent.isValid() ? 0 : int(mRows.size());
}

int LocalPresetLibraryGlobalModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LocalPresetLibraryGlobalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NameColumn:
        return tr("Name");
    case TypeColumn:
        return tr("Type");
    default:
        return QString();
    }
}

// Roles that do not depend on the column are answered first, then the column decides. A row whose
// preset has gone gives an invalid value for all roles.
QVariant LocalPresetLibraryGlobalModel::data(const QModelIndex &index, int role) const
{
    PresetObject *preset = index.isValid() ? presetAt(index.row()) : nullptr;
    if (!preset)
        return QVariant();
    const Row &row = mRows.at(index.row());
    switch (role) {
    case PresetObjectRole:
        return QVariant::fromValue<QObject *>(preset);
    case RowActionsRole:
        return QVariant::fromValue(rawActions(row.actions));
    case IsUserPresetRole:
        return true;
    default:
        break;
    }

    switch (index.column()) {
    case NameColumn: {
        switch (role) {
        case Qt::DisplayRole:
            return presetDisplayName(preset->name(), fallbackTextOf(preset));
        case Qt::DecorationRole:
            return preset->isFallback() ? QVariant(presetTableIcon(QStringLiteral("shield"))) : QVariant();
        case Qt::EditRole:
            return preset->name();
        case Qt::ToolTipRole: {
            const FallbackText fallback = fallbackTextOf(preset);
            if (!fallback.description.isEmpty())
                return tr("Fallback preset for: %1").arg(fallback.description);
            return preset->name();
        }
        case Qt::ForegroundRole: {
            const DeviceSpecObject *spec = preset->deviceSpecObject();
            // An invalid value leaves the view its own text colour. Presets without a device spec,
            // or with one that is not in use, are drawn weak.
            return spec && spec->isUsed() ? QVariant() : QVariant(weakColour());
        }
        case Qt::SizeHintRole:
            return Tebik::itemViewTextSize(int(preset->name().size()));
        case Tebik::CellKind:
            return QStringLiteral("validated");
        default:
            return QVariant();
        }
    }
    case TypeColumn: {
        const DeviceSpecObject *spec = preset->deviceSpecObject();
        if (!spec)
            return QVariant();
        switch (role) {
        case Qt::DisplayRole:
            return spec->shortDescription();
        case Qt::ToolTipRole:
            return spec->description();
        case Qt::TextAlignmentRole:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            return weakColour();
        default:
            return QVariant();
        }
    }
    case MenuColumn:
        // The delete text is set when the menu list is built, so it carries the name of that
        // moment and a rename needs no extra refresh. The list is a copy of the row's actions with
        // the separator and delete appended; the stored list stays as it was.
        return presetMenuCellData(role, [&] {
            row.deleteAction->setText(tr("Delete \"%1\"").arg(preset->name()));
            return QVariant::fromValue(rawActions(QList<SharedAction>(row.actions) << row.separator
                                                  << row.deleteAction));
        });
    default:
        return QVariant();
    }
}

Qt::ItemFlags LocalPresetLibraryGlobalModel::flags(const QModelIndex &index) const
{
    // Drops onto the empty space below the rows land on the root.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
    if (index.column() == NameColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Writes to the preset object and emits nothing itself. Views are refreshed when the presets model
// reports the change and the constructor's connection passes it on.
bool LocalPresetLibraryGlobalModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole)
        return false;
    if (PresetObject *preset = presetAt(index.row()))
        preset->setValue(QStringLiteral("name"), value);
    return true;
}

// The caller takes ownership of the returned payload, as Qt's drag code expects.
QMimeData *LocalPresetLibraryGlobalModel::mimeData(const QModelIndexList &indexes) const
{
    // A selection comes row by row and column by column within a row: dropping
    // neighbouring repeats carries each dragged preset once.
    QList<PresetObject *> presets;
    for (PresetObject *preset : presetsAt(indexes)) {
        if (presets.isEmpty() || presets.last() != preset)
            presets << preset;
    }
    // presetsAt() keeps a null entry for a row whose preset has gone; the payload must not carry
    // those.
    presets.removeAll(nullptr);
    return new LocalUserPresetMimeData(presets);
}

QList<PresetObject *> LocalPresetLibraryGlobalModel::presetsAt(const QModelIndexList &indexes) const
{
    QList<PresetObject *> presets;
    presets.reserve(indexes.size());
    for (const QModelIndex &index : indexes)
        presets << presetAt(index.row());
    return presets;
}

// The drop position plays no part. Local payloads are refused, since their presets are in this
// library already.
bool LocalPresetLibraryGlobalModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                                    const QModelIndex &) const
{
    const auto *presets = qobject_cast<const UserPresetMimeData *>(data);
    if (!presets || presets->isLocal() || action != Qt::CopyAction)
        return false;
    const Tebik::DeviceSpecMini typeId = presets->deviceTypeId();
    if (typeId.modelIds.isEmpty())
        return false;
    const DspLibrary *dsps = mManager->dspLibrary();
    // An amplifier is looked up with exactly one model id. A type with, say, two model ids skips
    // this test and is judged by the speaker library alone.
    if (typeId.modelIds.size() == 1 && dsps && dsps->hasDefinitionFor(typeId))
        return true;
    const SpeakerLibrary *speakers = mManager->speakerLibrary();
    return speakers && speakers->hasSystemForDeviceType(typeId.vendorId, quint32(typeId.deviceTypeId));
}

// True says that the payload was taken on. The download may still fail, or not start at all, and
// that is told by signals.
bool LocalPresetLibraryGlobalModel::dropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                                                 const QModelIndex &)
{
    const auto *presets = qobject_cast<const UserPresetMimeData *>(data);
    if (!presets)
        return false;
    startDownload(presets);
    return true;
}

// Finds the identity under which the presets will be kept, trying the most exact source first: the
// scenario device mapped to the sending device, then the amplifier definition, then the speaker
// library.
void LocalPresetLibraryGlobalModel::startDownload(const UserPresetMimeData *data)
{
    Tebik::PresetListSyncer *syncer = data->presetListSyncer();
    std::optional<DeviceIdentity> identity;
    // Without a mapper or a syncer there is no device to look up, and the cast of null falls
    // through to the type id.
    if (auto *mapped = qobject_cast<DeviceObject *>(
            mMapper && syncer ? mMapper->databaseDeviceFor(syncer->device()) : nullptr)) {
        identity = mapped->deviceIdentity();
    } else {
        const Tebik::DeviceSpecMini typeId = data->deviceTypeId();
        const DspLibrary *dsps = mManager->dspLibrary();
        if (typeId.modelIds.size() == 1 && dsps && dsps->hasDefinitionFor(typeId)) {
            DeviceIdentity plain;
            plain.category = DeviceIdentity::Amplifier;
            plain.vendorId = typeId.vendorId;
            plain.deviceTypeId = int(typeId.deviceTypeId);
            plain.modelId = typeId.modelIds.first();
            identity = plain;
        } else if (const SpeakerLibrary *speakers = mManager->speakerLibrary()) {
            const QList<DeviceIdentity> candidates = speakers->deviceIdentitiesFor(typeId);
            // The identity must be unambiguous. With two candidates the presets could belong to
            // either, so the result stays empty and the user is told. A drop that
            // canDropMimeData() accepted can therefore still end here.
            if (candidates.size() == 1)
                identity = candidates.first();
        }
    }
    if (!identity) {
        Q_EMIT presetSourceIdentificationFailed();
        return;
    }
    mDownload->start(syncer, data->presetIndices(), *identity);
}

void LocalPresetLibraryGlobalModel::removePresets(const QList<int> &rows)
{
    // Rows are turned into objects before the first removal, because removing shifts the rows
    // behind it: with rows 1 and 2 given, the preset of row 2 would sit at row 1 after the first
    // step. The pointers are weak in case one removal takes another preset with it.
    QList<QPointer<PresetObject>> presets;
    for (int row : rows) {
        if (PresetObject *preset = presetAt(row))
            presets << preset;
    }
    for (const QPointer<PresetObject> &preset : presets) {
        if (preset)
            preset->remove();
    }
}

int LocalPresetLibraryGlobalModel::rowOfPreset(const QObject *preset) const
{
    // Records of deleted presets hold null, so a null argument would otherwise match the first of
    // them.
    if (!preset)
        return -1;
    for (int row = 0; row < mRows.size(); ++row) {
        if (mRows.at(row).preset.data() == preset)
            return row;
    }
    return -1;
}

QString LocalPresetLibraryGlobalModel::libraryTitle() const
{
    return tr("Local Preset Library");
}

// One live preset in the selection is enough, since removePresets() skips the rest.
bool LocalPresetLibraryGlobalModel::canDeletePresets(const QModelIndexList &selection) const
{
    for (const QModelIndex &index : selection) {
        if (presetAt(index.row()))
            return true;
    }
    return false;
}

} // namespace Tebil
