/*
 * Shows the presets that fit one device in a single flat table: first those of the facade's
 * library, then the scenario presets that pass the filter, and at times an insertion row for
 * naming a new preset. Filter rows are shifted by the library's count, so that count and the row
 * records must change together. Records are rebuilt whole whenever rows change, which keeps their
 * actions and references in step. The current device sets the filter, the library, the
 * compatibility texts and the active mark.
 */
#include "tebil/scenarioui/localuserpresetmodel.h"

#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/scenario/mapping/abstractmappeddevice.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/presets/devicespecrows.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenarioui/localuserpresetmimedata.h"
#include "tebil/scenarioui/scenariopresetdownload.h"
#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"

#include "tebik/preset/util/tableroles.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"

#include <QAction>
#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>

namespace Tebil {

namespace {

enum Column { NameColumn = 0, BasePresetColumn = 1, ActiveColumn = 2, MenuColumn = 3, ColumnCount = 4 };

// The invalid index, used as the parent in the row announcements of this flat model.
const QModelIndex root;

QList<QAction *> rawActions(const QList<SharedAction> &actions)
{
    QList<QAction *> raw;
    for (const SharedAction &action : actions)
        raw << action.get();
    return raw;
}

// Takes the colour getter as a member pointer so that the check for a missing style stands in one
// place. Without a style the colour is invalid.
QColor styleColour(QColor (Tebik::GlobalStyleParams::*colour)() const)
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? (style->*colour)() : QColor();
}

} // namespace

// --- the filter

LocalUserPresetModel::FilterModel::FilterModel(PresetsSystemModel *presets, QObject *parent)
    : QSortFilterProxyModel(parent)
    , mPresets(presets)
{
    setSourceModel(presets);
}

// Both values are set before the one invalidation, so rows are not judged by a new identity and an
// old type id.
void LocalUserPresetModel::FilterModel::setDeviceIdentity(const DeviceIdentity &identity,
                                                          const Tebik::DeviceSpecMini &typeId)
{
    mIdentity = identity;
    mTypeId = typeId;
    invalidateFilter();
}

void LocalUserPresetModel::FilterModel::setFilterByMounting(bool on)
{
    mFilterByMounting = on;
    invalidateFilter();
}

// Runs for each source row whenever the filter is invalidated. Rows without a preset or a device
// spec are dropped, and the mounting switch then chooses how strictly the spec is compared.
bool LocalUserPresetModel::FilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    PresetObject *preset = mPresets->presetObjectAt(sourceRow);
    if (!preset)
        return false;
    // An identity with neither a type id nor a system type names no device, so nothing can fit it.
    if (mIdentity.deviceTypeId == 0 && mIdentity.systemType.isEmpty())
        return false;
    // Row 1 is the scenario's virtual-matrix preset, which no device loads.
    if (preset->id() == 1)
        return false;
    const DeviceSpecObject *spec = preset->deviceSpecObject();
    if (!spec)
        return false;
    // The strict test compares the whole identity; the loose one compares the type id alone, so it
    // also admits presets whose identity differs in other respects.
    if (mFilterByMounting)
        return sameDeviceSpec(spec->identity(), mIdentity);
    return spec->deviceTypeId() == mTypeId;
}

// --- the model

LocalUserPresetModel::LocalUserPresetModel(PresetsSystemModel *presets, DeviceMapper *mapper,
                                           DsdPresetLibFacade *facade, QObject *parent)
    : QAbstractProxyModel(parent)
    , mPresets(presets)
    , mMapper(mapper)
    , mFilter(new FilterModel(presets, this))
    , mFacade(facade)
    , mDownload(new ScenarioPresetDownload(presets, "Tebil::LocalUserPresetModel",
                                           QT_TRANSLATE_NOOP("Tebil::LocalUserPresetModel", "Unexpected Error"), this))
{
    // The proxy base class does not pass on row signals. The constructor therefore connects them
    // by hand and adds the library offset on the way.
    QAbstractProxyModel::setSourceModel(mFilter);
    connect(mDownload, &ScenarioPresetDownload::started, this, &LocalUserPresetModel::downloadStarted);
    connect(mDownload, &ScenarioPresetDownload::finished, this, &LocalUserPresetModel::downloadFinished);
    connect(mDownload, &ScenarioPresetDownload::failed, this, &LocalUserPresetModel::downloadFailed);

    connect(mFilter, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first, int last) {
        const int n = libraryRowCount();
        // A single preset appended at the end may take over the insertion row instead of adding
        // one. With 2 library rows and 3 scenario rows, the insertion row is row 5; a filter
        // insert at 3 gives 3 + 2 = 5, so row 5 turns into the new preset and the count stays 6.
        // No insertion may be announced then.
        mInsertionTakesRow = mInsertion && first == last && first + n == mRows.size();
        if (mInsertionTakesRow)
            return;
        // In the other cases the insertion row is withdrawn first, since the rebuild after the
        // insert would drop it without telling the views.
        removeInsertionRow();
        beginInsertRows(root, first + n, last + n);
    });
    connect(mFilter, &QAbstractItemModel::rowsInserted, this, [this] {
        // Reads the flag and clears it in one step, so that it cannot affect the next insert.
        const bool tookInsertionRow = std::exchange(mInsertionTakesRow, false);
        rebuildRows();
        // The branch must mirror the one taken before the insert: endInsertRows() is due only
        // after a beginInsertRows().
        if (tookInsertionRow)
            Q_EMIT dataChanged(index(mRows.size() - 1, NameColumn), index(mRows.size() - 1, MenuColumn));
        else
            endInsertRows();
    });
    connect(mFilter, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        // The rebuild drops the insertion row: it goes first, announced on its own.
        removeInsertionRow();
        const int n = libraryRowCount();
        beginRemoveRows(root, first + n, last + n);
    });
    connect(mFilter, &QAbstractItemModel::rowsRemoved, this, [this] {
        rebuildRows();
        endRemoveRows();
    });
    connect(mFilter, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(mFilter, &QAbstractItemModel::modelReset, this, [this] {
        rebuildRows();
        endResetModel();
    });
    // Sorting is off, but a re-filter may still announce a layout change: treat it as a reset.
    connect(mFilter, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginResetModel(); });
    connect(mFilter, &QAbstractItemModel::layoutChanged, this, [this] {
        rebuildRows();
        endResetModel();
    });
    connect(mFilter, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles) {
                // Filter row 1 is row 3 here when the library has 2 presets. The change is widened
                // to all columns, as one preset feeds the whole row.
                const int n = libraryRowCount();
                Q_EMIT dataChanged(index(topLeft.row() + n, NameColumn), index(bottomRight.row() + n, MenuColumn),
                                   roles);
            });
    // Action texts contain the preset's name as a copy, so a rename has to renew them. Other
    // fields do not appear in those texts.
    connect(mPresets, &AbstractPersistentObjectsModel::objectChanged, this, [this](int row, const QString &field) {
        if (field != QLatin1String("name"))
            return;
        const PresetObject *preset = mPresets->presetObjectAt(row);
        for (Row &r : mRows) {
            if (r.ref.refersTo(preset)) {
                refreshRow(r);
                break;
            }
        }
    });
    if (mFacade) {
        connect(mFacade, &DsdPresetLibFacade::libChanged, this, [this] {
            // The library count and the records both change inside the reset, so views do not see
            // the new offset with the old rows.
            beginResetModel();
            lookUpLibrary();
            rebuildRows();
            endResetModel();
        });
    }
}

LocalUserPresetModel::~LocalUserPresetModel() = default;

// Swaps the device in a fixed order: old connections are cut, the filter and library are set for
// the new one, then the rows are rebuilt. The same device again is ignored.
void LocalUserPresetModel::setDevice(DeviceObject *device)
{
    if (device == mDevice.data())
        return;
    if (mDevice)
        disconnect(mDevice.data(), nullptr, this, nullptr);
    if (mMapped)
        disconnect(mMapped.data(), nullptr, this, nullptr);

    mDevice = device;
    mMapped = mMapper && device ? mMapper->mappedDeviceFor(device) : nullptr;
    if (device) {
        // The filter comes before the library lookup because it may send row signals at once, and
        // those are shifted by the library count that still matches the rows shown.
        mFilter->setDeviceIdentity(device->deviceIdentity(), device->typeId());
        lookUpLibrary();
        connect(device, &AbstractPersistentObject::somethingChanged, this,
                &LocalUserPresetModel::onDeviceColumnChanged);
    }
    if (mMapped) {
        // Both signals can change whether loading is allowed, which refreshRow() works out from
        // the mapped device.
        connect(mMapped.data(), &AbstractMappedDevice::deviceMappingChanged, this,
                &LocalUserPresetModel::refreshAllRows);
        connect(mMapped.data(), &AbstractMappedDevice::stateChanged, this, &LocalUserPresetModel::refreshAllRows);
    }
    // A rebuild is needed even if the filter lets the same presets through, because each record
    // holds a compatibility text made for one device.
    beginResetModel();
    rebuildRows();
    endResetModel();
    Q_EMIT activeRowChanged();
}

void LocalUserPresetModel::lookUpLibrary()
{
    // Asked anew each time: the facade may have released the library it gave before.
    mLibrary = mFacade && mDevice ? mFacade->preset(mDevice->typeId()) : nullptr;
}

int LocalUserPresetModel::libraryRowCount() const
{
    return mLibrary ? mLibrary->presetCount() : 0;
}

// The insertion row has no record, so it gives null here. The pointer holds until mRows is next
// changed.
const LocalUserPresetModel::Row *LocalUserPresetModel::rowAt(int row) const
{
    return row >= 0 && row < mRows.size() ? &mRows.at(row) : nullptr;
}

// Drops the insertion row without announcing it, so callers either withdraw it first, let a new
// preset take its place or run inside a reset. With 2 library presets and 3 filtered ones, rows 0
// to 1 are the library's and 2 to 4 the scenario's.
void LocalUserPresetModel::rebuildRows()
{
    mInsertion = false;
    mRows.clear();
    for (int position = 0; position < libraryRowCount(); ++position)
        mRows.append(makeRow(PresetRef(mLibrary, position)));
    for (int j = 0; j < mFilter->rowCount(); ++j) {
        auto *preset = qobject_cast<PresetObject *>(
            mFilter->index(j, 0).data(PresetObjectRole).value<QObject *>());
        mRows.append(makeRow(PresetRef(preset)));
    }
}

LocalUserPresetModel::Row LocalUserPresetModel::makeRow(const PresetRef &ref)
{
    Row row;
    row.ref = ref;
    const Tebik::DPreset *tree = ref.preset();
    // An empty text means that no objection is known, which is also the case without a device or a
    // preset tree.
    row.incompatibility = mDevice && tree ? mDevice->verifyPreset(tree) : QString();

    SharedAction load = makeRowAction(QStringLiteral("arrow-back-up"));
    // The reference is captured by value, so the action does not depend on the record's place in
    // mRows, which changes with each rebuild.
    connect(load.get(), &QAction::triggered, this, [this, ref] {
        if (!mDevice)
            return;
        // A refused preset is reported by signal; an exception must not leave a slot and pass
        // through Qt's event handling.
        try {
            mDevice->setPresetRef(ref);
        } catch (const PresetVerificationError &e) {
            Q_EMIT loadingPresetFailed(ref.name(), e.reason());
        }
    });
    // Loading has to stay the first action: refreshRow() and loadPreset() reach it through
    // first().
    row.actions << load;

    // Renaming, deleting and copying exist for scenario presets. Library rows keep null handles
    // here, which refreshRow() and menuOf() test for.
    if (PresetObject *local = ref.localPreset()) {
        const QPointer<PresetObject> preset = local;
        SharedAction rename = makeRowAction(QStringLiteral("edit"));
        rename->setText(tr("Rename this Preset"));
        connect(rename.get(), &QAction::triggered, this,
                [this, preset] { Q_EMIT presetRenameRequested(preset.data()); });
        row.actions << makeRowSeparator() << rename;

        row.deleteSeparator = makeRowSeparator();
        row.deleteAction = makeRowAction(QStringLiteral("trash"));
        connect(row.deleteAction.get(), &QAction::triggered, this,
                [this, preset] { Q_EMIT presetDeleteRequested(preset.data()); });

        row.copyAction = makeRowAction(QStringLiteral("copy"));
        row.copySeparator = makeRowSeparator();
        connect(row.copyAction.get(), &QAction::triggered, this, [preset] {
            // The clipboard takes ownership of the payload. A preset that has gone leaves the
            // clipboard as it was.
            if (preset)
                QGuiApplication::clipboard()->setMimeData(new LocalUserPresetMimeData({preset.data()}),
                                                          QClipboard::Clipboard);
        });
    }
    // Comes last because it sets the texts of actions that must exist by now.
    refreshRow(row);
    return row;
}

// Renews the action texts and, for rows outside the library, whether loading is enabled. The
// compatibility text is taken as makeRow() found it and not checked again.
void LocalUserPresetModel::refreshRow(Row &row)
{
    const QString name = row.ref.name();
    row.actions.first()->setText(tr("Load \"%1\" to Scenario").arg(name));
    if (row.deleteAction)
        row.deleteAction->setText(tr("Delete \"%1\"").arg(name));
    if (row.copyAction)
        row.copyAction->setText(tr("Copy \"%1\"").arg(name));
    if (row.ref.library())
        return;
    // A live device that is out of sync would be overwritten behind the user's back.
    const bool deviceAllows = !mMapped || !mMapped->isLive() || mMapped->syncState() == Dad::InSync;
    // A device that is unmapped or not live does not block loading; a live one has to be in sync.
    // The preset must also have passed the device's check.
    row.actions.first()->setEnabled(row.incompatibility.isEmpty() && deviceAllows);
}

void LocalUserPresetModel::refreshAllRows()
{
    for (Row &row : mRows)
        refreshRow(row);
}

// Sorts device changes by what they affect: the active mark, nothing in this table, or the
// identity that the filter works with.
void LocalUserPresetModel::onDeviceColumnChanged(const QString &column)
{
    if (column == QLatin1String("calc.is_preset_modified") || column == QLatin1String("dsp.local_preset_id")
        || column == QLatin1String("dsp.factory_preset_ref")) {
        // The preset reference or its modified state changed, so the set of rows stays and the
        // active column alone is repainted.
        if (!mRows.isEmpty())
            Q_EMIT dataChanged(index(0, ActiveColumn), index(mRows.size() - 1, ActiveColumn));
        Q_EMIT activeRowChanged();
        return;
    }
    // Changes to these two columns leave both the active mark and the filter as they are, so the
    // filter run is spared.
    if (column == QLatin1String("dsp.user_preset") || column == QLatin1String("calc.preset_audio"))
        return;
    // Columns not named above may be part of the identity, so the filter is given fresh values and
    // its own signals update the rows.
    if (mDevice)
        mFilter->setDeviceIdentity(mDevice->deviceIdentity(), mDevice->typeId());
}

// --- the Qt model

int LocalUserPresetModel::rowCount(const QModelIndex &parent) const
{
    // Flat: a row has no children, as the item views' contract wants.
    return parent.isValid() ? 0 : int(mRows.size()) + (mInsertion ? 1 : 0);
}

int LocalUserPresetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The bound is rowCount(), not the number of records, so that the insertion row gets a valid index
// too.
QModelIndex LocalUserPresetModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex LocalUserPresetModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

bool LocalUserPresetModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0;
}

// Library rows and the insertion row have no counterpart in the filter and map to an invalid
// index. With 2 library rows, row 3 maps to filter row 1.
QModelIndex LocalUserPresetModel::mapToSource(const QModelIndex &proxyIndex) const
{
    const int n = libraryRowCount();
    if (!proxyIndex.isValid() || proxyIndex.model() != this || proxyIndex.column() != NameColumn
        || proxyIndex.row() < n || proxyIndex.row() >= mRows.size())
        return QModelIndex();
    return mFilter->index(proxyIndex.row() - n, 1);
}

QModelIndex LocalUserPresetModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != mFilter)
        return QModelIndex();
    return index(sourceIndex.row() + libraryRowCount(), NameColumn);
}

// The proxy base would ask the source for the buddy, which fails for rows that have no source
// index.
QModelIndex LocalUserPresetModel::buddy(const QModelIndex &index) const
{
    return index;
}

// Goes past the proxy base, which maps a section through the source; the first row here may be a
// library row, which has no source.
QVariant LocalUserPresetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return QAbstractItemModel::headerData(section, orientation, role);
}

QMap<int, QVariant> LocalUserPresetModel::itemData(const QModelIndex &index) const
{
    return QAbstractItemModel::itemData(index);
}

// The device check here also covers rowData(), which uses mDevice without testing it.
QVariant LocalUserPresetModel::data(const QModelIndex &index, int role) const
{
    if (!mDevice || !index.isValid() || index.model() != this)
        return QVariant();
    // Tested before rowAt(), which knows no record for this row. It offers a default name to start
    // the edit with.
    if (isInsertionRow(index.row())) {
        if (index.column() != NameColumn)
            return QVariant();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return Pup::defaultPresetName();
        case Tebik::CellKind:
            return QByteArrayLiteral("insertion");
        default:
            return QVariant();
        }
    }
    const Row *row = rowAt(index.row());
    return row ? rowData(*row, index.column(), role) : QVariant();
}

QVariant LocalUserPresetModel::rowData(const Row &row, int column, int role) const
{
    PresetObject *local = row.ref.localPreset();
    const PresetRef active = mDevice->lpRef();
    // A device without a preset marks no row as active, whatever the comparison would give.
    const bool isActive = active.kind() != PresetRef::NoPreset && active == row.ref;
    switch (role) {
    case PresetRowIdRole:
    case IsUserPresetRole:
        return local != nullptr;
    case PresetObjectRole:
        return mDevice->isPresetModified() && active == row.ref;
    case PresetObjectPointerRole:
        return QVariant::fromValue(local);
    case IsFallbackPresetRole:
        return local && local->isFallback();
    case RowActionsRole:
        return QVariant::fromValue(rawActions(row.actions));
    default:
        break;
    }

    switch (column) {
    case NameColumn: {
        const QString name = row.ref.name();
        switch (role) {
        case Qt::DisplayRole:
            return local ? presetDisplayName(name, fallbackTextOf(local)) : name;
        case Qt::DecorationRole:
            if (local)
                return presetTableIcon(local->isFallback() ? QStringLiteral("shield") : QStringLiteral("user"));
            if (row.ref.library())
                return presetTableIcon(QStringLiteral("building-factory-2"));
            return QVariant();
        case Qt::EditRole:
            return name;
        case Qt::ToolTipRole: {
            // The reason why the preset does not fit takes precedence over the name and the
            // fallback text; the name is drawn in the alert colour for the same reason.
            if (!row.incompatibility.isEmpty())
                return row.incompatibility;
            const FallbackText fallback = fallbackTextOf(local);
            if (fallback.description.isEmpty())
                return name;
            return name + QLatin1Char('\n') + tr("Fallback for: %1").arg(fallback.description);
        }
        case Qt::ForegroundRole:
            return row.incompatibility.isEmpty() ? QVariant()
                                                 : QVariant(styleColour(&Tebik::GlobalStyleParams::alertFontColor));
        case Qt::SizeHintRole:
            return Tebik::itemViewTextSize(int(name.size()));
        case Tebik::CellKind:
            return QByteArrayLiteral("validated");
        default:
            return QVariant();
        }
    }
    case BasePresetColumn: {
        const QString base = local ? local->basePresetName() : QString();
        const QString display = base.isEmpty() ? QString() : QStringLiteral("(%1)").arg(base);
        switch (role) {
        case Qt::DisplayRole:
            return display;
        case Qt::ToolTipRole:
            return base.isEmpty() ? QString() : tr("based on %1").arg(base);
        case Qt::ForegroundRole:
            return styleColour(&Tebik::GlobalStyleParams::tableFontColourWeak);
        case Qt::SizeHintRole:
            // The width hint stops at 15 characters, so a long base name does not stretch the
            // column: a text of 9 asks for 9, one of 30 asks for 15. The full name is in the
            // tooltip.
            return Tebik::itemViewTextSize(qMin(int(display.size()), 15));
        default:
            return QVariant();
        }
    }
    case ActiveColumn: {
        const bool modified = mDevice->isPresetModified();
        switch (role) {
        case Qt::DisplayRole:
            // The star marks changes made since the preset was loaded or stored, as the device
            // reports them.
            return !isActive ? QString() : modified ? tr("active*") : tr("active");
        case Qt::ToolTipRole:
            return !isActive ? QString()
                   : modified ? tr("A modified version of the preset is currently active")
                              : tr("Preset is currently active");
        case Qt::TextAlignmentRole:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            return styleColour(&Tebik::GlobalStyleParams::tableFontColourWeak);
        case Qt::SizeHintRole:
            // Seven characters hold "active*". The hint is the same in all rows, so the column
            // keeps its width when the mark moves or vanishes.
            return Tebik::itemViewTextSize(7);
        default:
            return QVariant();
        }
    }
    case MenuColumn:
        return presetMenuCellData(role, [&] { return QVariant::fromValue(menuOf(row)); });
    default:
        return QVariant();
    }
}

// For a scenario preset the order is copy, load, rename and delete, with separators between them.
// A library preset has the load action alone.
QList<QAction *> LocalUserPresetModel::menuOf(const Row &row) const
{
    QList<QAction *> menu;
    if (row.copyAction)
        menu << row.copyAction.get() << row.copySeparator.get();
    menu << rawActions(row.actions);
    if (row.deleteAction)
        menu << row.deleteSeparator.get() << row.deleteAction.get();
    return menu;
}

Qt::ItemFlags LocalUserPresetModel::flags(const QModelIndex &index) const
{
    // Drops onto the empty space below the rows land on the root.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
    if (index.column() == NameColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool LocalUserPresetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    qDebug() << "setData" << index << value << role;
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // Finishing the edit in the insertion row stores the device's current preset under the typed
    // name rather than renaming anything.
    if (isInsertionRow(index.row())) {
        storeDevicePresetAs(value.toString());
        return true;
    }
    const Row *row = rowAt(index.row());
    if (!row)
        return false;
    // The new name goes to the preset object, and the rows follow through the model signals.
    // Library presets are not renamed.
    if (PresetObject *local = row->ref.localPreset())
        local->setValue(QStringLiteral("name"), value);
    return true;
}

// Stores the device's preset in the scenario and then points the device at the new entry. If the
// entry is appended as the last row, an open insertion row turns into it.
bool LocalUserPresetModel::storeDevicePresetAs(const QString &name)
{
    if (!mDevice)
        return false;
    const int id = mPresets->storeDevicePresetAs(mDevice, name);
    // A failed store must not leave the device referring to a preset that does not exist.
    if (id < 0)
        return false;
    // The device is tested again because it may have gone while the store ran. Setting this column
    // is one of the changes that onDeviceColumnChanged() treats as a move of the active mark.
    if (mDevice)
        mDevice->setValue(QStringLiteral("dsp.local_preset_id"), id);
    return true;
}

void LocalUserPresetModel::saveDeviceStateAs(const QString &name)
{
    storeDevicePresetAs(name);
}

// Library presets are left out, so a selection made up of them gives an empty payload. Several
// cells of one row follow each other and add their preset once.
QMimeData *LocalUserPresetModel::mimeData(const QModelIndexList &indexes) const
{
    QList<PresetObject *> presets;
    for (const QModelIndex &index : indexes) {
        const Row *row = index.model() == this ? rowAt(index.row()) : nullptr;
        PresetObject *local = row ? row->ref.localPreset() : nullptr;
        if (local && (presets.isEmpty() || presets.last() != local))
            presets << local;
    }
    return new LocalUserPresetMimeData(presets);
}

// The type id must equal that of the device, since the downloaded presets are stored under this
// device's identity.
bool LocalUserPresetModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                           const QModelIndex &) const
{
    const auto *presets = qobject_cast<const UserPresetMimeData *>(data);
    // A payload whose device has gone answers no syncer: nothing could be downloaded.
    return mDevice && presets && !presets->isLocal() && presets->presetListSyncer()
           && presets->deviceTypeId() == mDevice->typeId() && action == Qt::CopyAction;
}

bool LocalUserPresetModel::dropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &)
{
    const auto *presets = qobject_cast<const UserPresetMimeData *>(data);
    if (!presets || !mDevice)
        return false;
    mDownload->start(presets->presetListSyncer(), presets->presetIndices(), mDevice->deviceIdentity());
    return true;
}

// Library rows count as well. The result is -1 when the active preset is not in the table, for
// instance because the filter hides it.
int LocalUserPresetModel::activeRow() const
{
    if (!mDevice)
        return -1;
    const PresetRef active = mDevice->lpRef();
    for (int row = 0; row < mRows.size(); ++row) {
        if (mRows.at(row).ref == active)
            return row;
    }
    return -1;
}

// Runs the row's own load action, so a refused preset is reported in the same way as from the
// menu. A row without a record, such as the insertion row, is ignored.
void LocalUserPresetModel::loadPreset(int row)
{
    if (row >= 0 && row < mRows.size())
        mRows.at(row).actions.first()->activate(QAction::Trigger);
}

// Opens the insertion row if needed and gives its index for editing; a second call returns the
// same row. With 5 records it is row 5 and the row count is 6.
QModelIndex LocalUserPresetModel::insertionRow()
{
    if (!mInsertion) {
        beginInsertRows(root, mRows.size(), mRows.size());
        mInsertion = true;
        // The flag is switched between the two announcements because rowCount() counts the
        // insertion row by it.
        endInsertRows();
    }
    return index(mRows.size(), NameColumn);
}

void LocalUserPresetModel::removeInsertionRow()
{
    if (!mInsertion)
        return;
    // The row sits right behind the records, so its number is their count. It is announced apart
    // from other removals, as two row changes cannot share one begin and end pair.
    beginRemoveRows(root, mRows.size(), mRows.size());
    mInsertion = false;
    endRemoveRows();
}

int LocalUserPresetModel::rowOfPreset(const PresetObject *preset) const
{
    for (int row = 0; row < mRows.size(); ++row) {
        const PresetRef &ref = mRows.at(row).ref;
        // Library rows are passed over, as their references hold no scenario preset.
        if (ref.localPreset() && ref.refersTo(preset))
            return row;
    }
    return -1;
}

bool LocalUserPresetModel::filterByMounting() const
{
    return mFilter->filterByMounting();
}

void LocalUserPresetModel::setFilterByMounting(bool on)
{
    // Setting the same value again would run the filter over all presets and emit a change signal
    // for nothing.
    if (on == mFilter->filterByMounting())
        return;
    mFilter->setFilterByMounting(on);
    Q_EMIT filterByMountingChanged();
}

bool LocalUserPresetModel::isActivePresetModified() const
{
    return mDevice && mDevice->isPresetModified();
}

bool LocalUserPresetModel::hasPresetsWithFallbacks() const
{
    return mDevice && mPresets->hasFallbackPresetFor(mDevice->deviceIdentity());
}

void LocalUserPresetModel::overwriteActivePreset()
{
    if (mDevice)
        mDevice->storePresetInLocalPreset();
}

QList<PresetObject *> LocalUserPresetModel::scenarioPresets() const
{
    QList<PresetObject *> presets;
    for (const Row &row : mRows) {
        if (PresetObject *local = row.ref.localPreset())
            presets << local;
    }
    return presets;
}

void LocalUserPresetModel::deletePresets(const QList<int> &rows)
{
    // The presets are collected before the first one is removed, since each removal rebuilds mRows
    // and makes the remaining row numbers stale. Library rows are skipped.
    QList<QPointer<PresetObject>> presets;
    for (int row : rows) {
        const Row *r = rowAt(row);
        if (PresetObject *local = r ? r->ref.localPreset() : nullptr)
            presets << local;
    }
    for (const QPointer<PresetObject> &preset : presets) {
        if (preset)
            preset->remove();
    }
}

QString LocalUserPresetModel::libraryTitle() const
{
    return tr("Local Preset Library");
}

// A mixed selection can be deleted: one scenario preset is enough, and deletePresets() passes over
// the library rows.
bool LocalUserPresetModel::canDeletePresets(const QModelIndexList &selection) const
{
    for (const QModelIndex &index : selection) {
        const Row *row = index.model() == this ? rowAt(index.row()) : nullptr;
        if (row && row->ref.localPreset())
            return true;
    }
    return false;
}

} // namespace Tebil
