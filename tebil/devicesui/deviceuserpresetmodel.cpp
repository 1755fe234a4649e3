/*
 * Presents the user presets stored on one device as a four-column table: name, base preset, status
 * and a menu cell. The syncer's preset list is the source of truth: refresh() compares it with the
 * rows, and edits, deletions and drops only send requests, whose effect shows once a later list
 * arrives; swapping two neighbours is the exception and moves the rows at once. Progress goes out
 * as startedSending, then finishedSending or failedSending. Presets copied from elsewhere run
 * through pendingTransfers, which holds both reads and writes until the last write ends the
 * operation.
 */
#include "tebil/devicesui/deviceuserpresetmodel.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/binpreset/presetlookups.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/uniquename.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/presets/renamepresetrequest.h"
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/device/requests/simplesequentialrequest.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/tables/tableroles.h"
#include "tebil/db/matchingblocks.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/devpresets/lists/deviceuserpresetmimedata.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QMetaEnum>

#include <memory>

namespace Tebil {

using Index = Tebik::PresetInfoList::Index;

namespace {

// The delegate asks for data by the Tebik role numbers while data() answers by the model's own. If
// the two drifted apart the code would still build, but the delegate would get empty values.
static_assert(int(DeviceUserPresetModel::CellKindRole) == int(Tebik::CellKind), "the delegate's cell kind");
static_assert(int(DeviceUserPresetModel::MenuActionsRole) == int(Tebik::Items), "the delegate's menu actions");

constexpr int ColumnCount = 4;
constexpr int NameColumn = 0;
constexpr int BaseColumn = 1;
constexpr int StatusColumn = 2;
constexpr int MenuColumn = 3;
constexpr quint8 AllComponents = 255;
// The value of slotStateAcrossComponents() that data(), flags() and the row actions treat as
// unusable here: such a preset can't be recalled or renamed, but can still be deleted.
constexpr int IncompatibleState = 2;
const QChar FallbackSign(0x2295);

//! The Index as one number, for comparing key lists.
int keyOf(const Index &idx)
{
    return int(idx.position) | (idx.up ? 0x100 : 0) | (int(idx.bank) << 16);
}

QList<int> keysOf(const QList<Index> &indexes)
{
    QList<int> keys;
    keys.reserve(indexes.size());
    for (const Index &idx : indexes)
        keys.append(keyOf(idx));
    return keys;
}

QIcon styleIcon(const char *name)
{
    return Tebik::GlobalStyleParams::instance()->icon(QString::fromLatin1(name), 1);
}

// One installer shared by all models, kept in a function-local static so that it exists whenever
// it is first asked for. It is empty until setCrossoverInstaller() runs, so test it before
// calling.
DeviceUserPresetModel::CrossoverInstaller &crossoverInstaller()
{
    static DeviceUserPresetModel::CrossoverInstaller installer;
    return installer;
}

} // namespace

// The manager, its syncer and the config repo are used without checks throughout, so they must
// outlive the model.
DeviceUserPresetModel::DeviceUserPresetModel(SyncManagerBase *manager, const Tebik::DeviceConfigRepo *configRepo,
                                             PresetFinderFactory *finderFactory, QObject *parent)
    : QAbstractTableModel(parent)
    , syncer(manager->presetListSyncer())
    , manager(manager)
    , configRepo(configRepo)
    , finderFactory(finderFactory)
{
    connect(syncer, &Tebik::PresetListSyncer::retrievedPresetList, this, &DeviceUserPresetModel::refresh);
    // A change of the active preset alters only the status text, so repainting that column is
    // enough. Without the check an empty table would announce a range ending at row -1.
    connect(syncer, &Tebik::PresetListSyncer::activePresetReferenceChanged, this, [this] {
        if (!rows.isEmpty())
            Q_EMIT dataChanged(index(0, StatusColumn), index(rows.size() - 1, StatusColumn), {});
    });
    // The syncer may already hold a list, for which no further signal would come.
    refresh();
}

DeviceUserPresetModel::~DeviceUserPresetModel() = default;

void DeviceUserPresetModel::setCrossoverInstaller(CrossoverInstaller installer)
{
    crossoverInstaller() = std::move(installer);
}

// --- rows

int DeviceUserPresetModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so any valid parent has zero rows.
    if (parent.isValid())
        return 0;
    // The pending row, where the user types the name of a new preset, is counted here but has no
    // entry in rows. Code that indexes rows must therefore check against rows.size(), not
    // rowCount().
    return rows.size() + (mPendingRowState != NoPendingRow ? 1 : 0);
}

int DeviceUserPresetModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return ColumnCount;
}

// The pending row always sits directly after the stored ones: with three stored presets it is row
// 3.
bool DeviceUserPresetModel::isPendingRow(int row) const
{
    return mPendingRowState != NoPendingRow && row == rows.size();
}

// Returns rows.size(), not -1, when the preset has no row; callers must test for that before using
// the result.
int DeviceUserPresetModel::rowOf(Index idx) const
{
    for (int r = 0; r < rows.size(); ++r) {
        if (rows.at(r).index == idx)
            return r;
    }
    return rows.size();
}

int DeviceUserPresetModel::countFallbacks(Index idx) const
{
    int count = 0;
    for (const Tebik::PresetInfoList::Entry &entry : syncer->fallbackEntries()) {
        if (entry.index == idx)
            ++count;
    }
    return count;
}

bool DeviceUserPresetModel::deviceSupportsFeature() const
{
    return !hasLegacyHmxFirmware(syncer->deviceData());
}

bool DeviceUserPresetModel::isSingleChannelDevice() const
{
    return configRepo->componentCount(syncer->deviceData()) == 1;
}

// Counts the fallbacks whose preset is missing from the list. countFallbacks() can't attribute
// these to any listed preset.
int DeviceUserPresetModel::orphanedFallbackCount() const
{
    int count = 0;
    for (const Tebik::PresetInfoList::Entry &entry : syncer->fallbackEntries()) {
        if (syncer->presetInfoList().indexOf(entry.index) == -1)
            ++count;
    }
    return count;
}

// Builds a complete row, actions included. A preset that is not in the list still gets a row, with
// an empty name. The base name is left empty on devices that don't report one, which matches what
// refresh() compares against.
DeviceUserPresetModel::PresetRow DeviceUserPresetModel::makeRow(Index idx, bool withBaseName)
{
    const Tebik::PresetInfoList &list = syncer->presetInfoList();
    const int place = list.indexOf(idx);
    PresetRow row;
    row.index = idx;
    if (place >= 0) {
        row.name = list.nameAt(place);
        if (withBaseName)
            row.baseName = list.baseNameAt(place);
        row.state = list.slotStateAcrossComponents(place);
    }
    row.fallbackCount = countFallbacks(idx);
    createActions(row);
    return row;
}

// Brings the rows in line with the syncer's list in three steps: settle a submitted pending row,
// remove and insert rows by key, then compare the contents of each row. Rows that stay keep their
// QAction objects, and views are told only of cells that changed.
void DeviceUserPresetModel::refresh()
{
    const Tebik::DeviceData deviceData = syncer->deviceData();
    const int kind = userPresetKind(deviceData);
    const bool withBaseName = reportsUserPresetBase(deviceData);
    const Tebik::PresetInfoList &list = syncer->presetInfoList();

    QList<Index> newKeys;
    // A list without components has no component 0 to ask for. The new keys then stay empty and
    // every stored row is removed.
    if (list.componentCount() > 0) {
        for (const Tebik::PresetInfoList::Entry &entry : list.componentList(0)) {
            if (entry.index.isOfKind(kind))
                newKeys.append(entry.index);
        }
    }

    if (mPendingRowState == PendingRowSubmitted && !newKeys.isEmpty()) {
        // The stored preset takes the pending row's place; the blocks below correct a wrong guess.
        mPendingRowState = NoPendingRow;
        // No insert signal is needed because the row count stays the same. With two stored presets
        // and the pending row there are three rows before, and three stored rows with no pending
        // one after.
        rows.append(makeRow(newKeys.last(), withBaseName));
        const int r = rows.size() - 1;
        Q_EMIT dataChanged(index(r, NameColumn), index(r, MenuColumn));
    }

    QList<Index> oldKeys;
    oldKeys.reserve(rows.size());
    for (const PresetRow &row : qAsConst(rows))
        oldKeys.append(row.index);
    // Must come before the loop below, which relies on the final row numbers for the first and
    // last row and for its dataChanged ranges.
    applyMatchingBlocks(oldKeys, newKeys, withBaseName);

    const bool reorder = supportsUserPresetReordering(deviceData);
    const bool rename = isSingleChannelDevice();
    for (int r = 0; r < rows.size(); ++r) {
        PresetRow &row = rows[r];
        // Done for every row, even one whose preset is unchanged, because a neighbour's removal or
        // arrival can make it the first or last.
        updateActionStates(row, r == 0, r == rows.size() - 1, reorder, rename);
        const int place = list.indexOf(row.index);
        if (place < 0)
            continue; // only the pending row's guess can be missing, and only until the next list
        // An empty range to start with: first lies beyond the last column and last before the
        // first. A changed name and state widen it to columns 0 to 2, so one signal covers both
        // and the base column between them.
        int firstChanged = ColumnCount;
        int lastChanged = -1;
        const auto changed = [&](int column) {
            firstChanged = qMin(firstChanged, column);
            lastChanged = qMax(lastChanged, column);
        };
        const QString name = list.nameAt(place);
        if (name != row.name) {
            row.name = name;
            // The recall, delete and copy texts contain the name, so they have to be renewed
            // whenever it changes.
            renewActionTexts(row);
            changed(NameColumn);
        }
        const QString baseName = withBaseName ? list.baseNameAt(place) : QString();
        if (baseName != row.baseName) {
            row.baseName = baseName;
            changed(BaseColumn);
        }
        const int state = list.slotStateAcrossComponents(place);
        if (state != row.state) {
            row.state = state;
            changed(StatusColumn);
        }
        const int fallbacks = countFallbacks(row.index);
        if (fallbacks != row.fallbackCount) {
            row.fallbackCount = fallbacks;
            // The fallback count is displayed within the name cell, so that is the column to
            // repaint.
            changed(NameColumn);
        }
        if (lastChanged >= 0)
            Q_EMIT dataChanged(index(r, firstChanged), index(r, lastChanged), {});
    }
}

// Turns the difference between two key lists into the row signals a view needs to keep its
// selection and scroll position. Going from A B C to A C D removes B and inserts D, while the rows
// of A and C stay as they are.
void DeviceUserPresetModel::applyMatchingBlocks(const QList<Index> &oldKeys, const QList<Index> &newKeys,
                                                bool withBaseName)
{
    walkMatchingGaps(
        keysOf(oldKeys), keysOf(newKeys),
        [this](int r, int count) {
            beginRemoveRows(QModelIndex(), r, r + count - 1);
            // Removes at the same place each time, since the following rows move up by one after
            // every removal.
            for (int i = 0; i < count; ++i)
                rows.removeAt(r);
            endRemoveRows();
        },
        [this, &newKeys, withBaseName](int r, int first, int count) {
            // The rows are made before beginInsertRows(), so that only the insertion itself
            // happens between the begin and end calls.
            QList<PresetRow> made;
            for (int j = first; j < first + count; ++j)
                made.append(makeRow(newKeys.at(j), withBaseName));
            beginInsertRows(QModelIndex(), r, r + count - 1);
            for (int i = 0; i < count; ++i)
                rows.insert(r + i, made.at(i));
            endInsertRows();
            return count;
        });
}

// --- item data

QVariant DeviceUserPresetModel::data(const QModelIndex &index, int role) const
{
    // Checked against rowCount(), which includes the pending row; that row is dealt with next, so
    // rows.at() below stays within its range.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    // The pending row offers just the manager's suggested name, which also fills the editor when
    // it opens. It has no actions, no menu and is not deletable.
    if (isPendingRow(index.row())) {
        if (index.column() == NameColumn && (role == Qt::DisplayRole || role == Qt::EditRole))
            return manager->newUserPresetName();
        return QVariant();
    }
    const PresetRow &row = rows.at(index.row());
    // The row actions and the deletable mark belong to the whole row and are answered the same in
    // every column.
    if (role == RowActionsRole)
        return QVariant::fromValue(rowActionList(row));
    if (role == DeletableRole)
        return true;

    switch (index.column()) {
    case NameColumn: {
        // A preset named Lead with two fallbacks is displayed as Lead, the sign and 2. The edit
        // role returns the bare name, otherwise the sign and count would end up in the name on a
        // rename.
        const QString display = row.fallbackCount < 1
                                    ? row.name
                                    : QStringLiteral("%1 %2%3").arg(row.name).arg(FallbackSign).arg(row.fallbackCount);
        switch (role) {
        case Qt::DisplayRole:
            return display;
        case Qt::EditRole:
            return row.name;
        case Qt::ToolTipRole:
            return row.fallbackCount < 1 ? row.name
                                         : tr("%1 (+%n fallback preset(s))", nullptr, row.fallbackCount).arg(row.name);
        case Qt::SizeHintRole:
            return Tebik::itemViewTextSize(display.size());
        case CellKindRole:
            return QStringLiteral("validated");
        default:
            return QVariant();
        }
    }
    case BaseColumn: {
        const QString display = row.baseName.isEmpty() ? QString() : QStringLiteral("(%1)").arg(row.baseName);
        switch (role) {
        case Qt::DisplayRole:
            return display;
        case Qt::ToolTipRole:
            return row.baseName.isEmpty() ? QString() : tr("based on %1").arg(row.baseName);
        case Qt::ForegroundRole:
            return Tebik::GlobalStyleParams::instance()->tableFontColourWeak();
        case Qt::SizeHintRole:
            // Long base names don't widen the column beyond 15 characters; the tooltip carries the
            // name in full.
            return Tebik::itemViewTextSize(qMin(display.size(), 15));
        default:
            return QVariant();
        }
    }
    case StatusColumn: {
        const std::optional<Index> active = syncer->activeIndex();
        const bool isActive = active && *active == row.index;
        switch (role) {
        case Qt::DisplayRole:
            // Incompatibility is tested first, in both the text and the tooltip, so it hides the
            // active mark when both apply. The star marks an active preset that has been modified.
            if (row.state == IncompatibleState)
                return tr("incompatible");
            if (isActive)
                return syncer->activeDirty() ? tr("active*") : tr("active");
            return QString();
        case Qt::ToolTipRole:
            if (row.state == IncompatibleState)
                return tr("The preset is incompatiblie to the current device configuration");
            if (isActive)
                return syncer->activeDirty() ? tr("A modified version of the preset is currently active")
                                             : tr("Preset is currently active");
            return QString();
        case Qt::TextAlignmentRole:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            return Tebik::GlobalStyleParams::instance()->tableFontColourWeak();
        case Qt::SizeHintRole:
            return Tebik::itemViewTextSize(12);
        default:
            return QVariant();
        }
    }
    case MenuColumn:
        switch (role) {
        case Qt::DecorationRole:
            return styleIcon("menu");
        case Qt::SizeHintRole:
            return Tebik::itemViewTextSize(5);
        case CellKindRole:
            return QStringLiteral("menu");
        case MenuActionsRole:
            return QVariant::fromValue(menuList(row));
        default:
            return QVariant();
        }
    default:
        return QVariant();
    }
}

Qt::ItemFlags DeviceUserPresetModel::flags(const QModelIndex &index) const
{
    // Drops between or below the rows land on the root, which is nothing else.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    const bool pending = isPendingRow(index.row());
    // An incompatible preset has its cells disabled except for the menu cell, which stays usable
    // so that the preset can still be copied or deleted.
    if (pending || index.column() == MenuColumn
        || (index.row() < rows.size() && rows.at(index.row()).state != IncompatibleState))
        result |= Qt::ItemIsEnabled;
    if (deviceSupportsFeature())
        result |= Qt::ItemIsDragEnabled;
    // A new preset can be named on any device, but a stored one can be renamed in place only where
    // the device has a single component.
    if (index.column() == NameColumn && (pending || isSingleChannelDevice()))
        result |= Qt::ItemIsEditable;
    return result;
}

// --- editing

bool DeviceUserPresetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // The row numbers and the Index values behind them are reliable only while the preset list is
    // in sync, so edits are refused otherwise.
    if (manager->linkState(SyncCategory::PresetList) != AbstractSyncManager::InSync)
        return false;

    const QString name = value.toString();
    if (isPendingRow(index.row())) {
        // Set before anything is sent. From here on revert() leaves the row alone, and the next
        // refresh() that finds presets replaces it with a stored one.
        mPendingRowState = PendingRowSubmitted;
        announce(tr("Submitting new preset..."));
        if (manager->linkState(SyncCategory::Preset) != AbstractSyncManager::InSync) {
            // These handlers are plain functions with no receiver object, so nothing disconnects
            // them when the model is destroyed. The guarded pointer makes a late call do nothing.
            QPointer<DeviceUserPresetModel> self(this);
            manager->resyncPreset(
                [self, name] {
                    if (self)
                        self->storeNewPreset(name);
                },
                [self] {
                    if (self)
                        self->reportFailure(tr("syncing device state"), Tebik::AbstractRequest::Error,
                                            Tebik::DeviceErrorCode(), nullptr);
                },
                true);
        } else {
            storeNewPreset(name);
        }
        return true;
    }
    if (index.row() >= rows.size())
        return false;

    auto *request = new Tebik::RenamePresetRequest(syncer->device(), name, rows.at(index.row()).index);
    connect(request, &Tebik::AbstractRequest::finished, this, [this] {
        // The list is read again because the rename is not entered into the rows here; refresh()
        // picks up the new name from the answer.
        syncer->retrievePresetList();
        finishOperation();
    });
    connect(request, &Tebik::AbstractRequest::failed, this, [this, request](Tebik::AbstractRequest::FailureReason r) {
        reportFailure(tr("renaming preset"), r, request->errorCode(), nullptr);
    });
    announce(tr("Renaming preset..."));
    return true;
}

void DeviceUserPresetModel::storeNewPreset(const QString &name)
{
    try {
        followRequest(manager->storeUserPreset(name), tr("submitting new preset"));
    } catch (const Tebik::Exception &e) {
        // No free slot: thrown before any request exists, and never out of an edit or a resync handler.
        qWarning() << "Storing a new preset failed:" << e.what();
        reportFailure(tr("submitting new preset"), Tebik::AbstractRequest::Error, Tebik::DeviceErrorCode(), nullptr);
    }
}

// Opens the row for a new preset and returns its name cell, ready for editing. A second call while
// the row exists adds nothing and returns the same cell.
QModelIndex DeviceUserPresetModel::addPendingRow()
{
    if (mPendingRowState == NoPendingRow) {
        // The begin call must precede the change of state, as rowCount() already counts the row
        // once the state is set.
        beginInsertRows(QModelIndex(), rows.size(), rows.size());
        mPendingRowState = PendingRowEditing;
        endInsertRows();
    }
    return index(rows.size(), NameColumn);
}

// Qt's views call this when an edit is cancelled, for instance with Escape. Only a row still being
// edited is dropped; a submitted one waits for the device's list.
void DeviceUserPresetModel::revert()
{
    if (mPendingRowState != PendingRowEditing)
        return;
    beginRemoveRows(QModelIndex(), rows.size(), rows.size());
    mPendingRowState = NoPendingRow;
    endRemoveRows();
}

// --- announcements and the failure report

void DeviceUserPresetModel::announce(const QString &what)
{
    // The text is stored before the signal goes out, so that a slot reading the status sees the
    // new operation. finishOperation() and reportFailure() clear it in the same order.
    mStatusText = what;
    Q_EMIT startedSending(what);
}

void DeviceUserPresetModel::finishOperation()
{
    mStatusText.clear();
    Q_EMIT finishedSending();
}

// Ties a request to the finished and failed signals, so that callers only have to announce it. A
// null request is reported as a failure at once.
void DeviceUserPresetModel::followRequest(Tebik::AbstractRequest *request, const QString &what)
{
    if (!request) {
        reportFailure(what, Tebik::AbstractRequest::Error, Tebik::DeviceErrorCode(), nullptr);
        return;
    }
    connect(request, &Tebik::AbstractRequest::finished, this, &DeviceUserPresetModel::finishOperation);
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, request, what](Tebik::AbstractRequest::FailureReason r) {
                reportFailure(what, r, request->errorCode(), nullptr);
            });
}

// Builds the message as HTML and ends the current operation. Without a device given, the one
// behind this model is named; copying passes the source device when a read from it failed.
void DeviceUserPresetModel::reportFailure(const QString &what, int reason, const Tebik::DeviceErrorCode &code,
                                          Tebik::Device *device)
{
    if (!device)
        device = syncer->device();
    // Preset and device names come from devices: they must not become markup.
    const QString deviceName = (device ? device->name() : QString()).toHtmlEscaped();
    QString reasonText;
    switch (reason) {
    case Tebik::AbstractRequest::Aborted:
        reasonText = tr("Aborted");
        break;
    case Tebik::AbstractRequest::Rejected:
        // Only the low 16 bits of the error code are displayed, in decimal: 0x10005 appears as 5.
        reasonText = tr("Our request was rejected by \"%1\" (error code %2)").arg(deviceName).arg(code.value() & 0xFFFF);
        break;
    case Tebik::AbstractRequest::TimedOut:
        reasonText = tr("Our request to \"%1\" timed out").arg(deviceName);
        break;
    case Tebik::AbstractRequest::Error:
        reasonText = tr("Unexpected error");
        break;
    default:
        break;
    }
    // The operation text may quote a preset name, so it is escaped just like the device name
    // above.
    const QString explanation = QStringLiteral("<h3>") + tr("Failed %1:").arg(what.toHtmlEscaped())
                                + QStringLiteral("</h3><p>") + reasonText + QStringLiteral("</p>");
    mStatusText.clear();
    Q_EMIT failedSending(explanation);
}

// --- the position order

bool DeviceUserPresetModel::positionOrder(QList<int> &order, bool &upFlag)
{
    upFlag = userPresetKind(syncer->deviceData()) != 0;
    order.clear();
    for (const PresetRow &row : qAsConst(rows)) {
        if (row.index.up != upFlag) {
            qWarning().nospace() << "Unexpected preset category on " << qPrintable(syncer->logPrefix()) << ": "
                                 << row.index << ". Ignoring swap request";
            reportFailure(tr("reordering presets"), Tebik::AbstractRequest::Error, Tebik::DeviceErrorCode(), nullptr);
            return false;
        }
        order.append(int(row.index.position));
    }
    return true;
}

Tebik::AbstractRequest *DeviceUserPresetModel::sendOrder(const QList<int> &order, bool upFlag)
{
    Tebik::AbstractRequest *request = syncer->reorderPresets(order, upFlag);
    followRequest(request, tr("reordering presets"));
    return request;
}

// --- row actions

void DeviceUserPresetModel::createActions(PresetRow &row)
{
    const Index idx = row.index;
    // A menu that triggered one of these may still be open when its row goes.
    const auto rowAction = [](const char *icon) {
        return ActionPtr(icon ? new QAction(styleIcon(icon), QString()) : new QAction(), &QObject::deleteLater);
    };
    row.rowActions = {rowAction("arrow-back-up"), rowAction(nullptr), rowAction("arrow-up"), rowAction("arrow-down"),
                      rowAction("edit")};
    row.rowActions.at(1)->setSeparator(true);
    row.rowActions.at(2)->setText(tr("Move Up in List"));
    row.rowActions.at(3)->setText(tr("Move Down in List"));
    row.rowActions.at(4)->setText(tr("Rename Preset"));
    row.copySeparator = ActionPtr(new QAction());
    row.copySeparator->setSeparator(true);
    row.deleteSeparator = ActionPtr(new QAction());
    row.deleteSeparator->setSeparator(true);
    row.deleteAction = ActionPtr(new QAction(styleIcon("trash"), QString()));
    row.copyAction = ActionPtr(new QAction(styleIcon("copy"), QString()));
    renewActionTexts(row);

    // The handlers capture the preset's Index, not its row number, which would go stale as soon as
    // rows are inserted, removed or swapped.
    connect(row.rowActions.at(0).data(), &QAction::triggered, this, [this, idx] { recall(idx); });
    connect(row.rowActions.at(2).data(), &QAction::triggered, this, [this, idx] { moveUp(idx); });
    connect(row.rowActions.at(3).data(), &QAction::triggered, this, [this, idx] { moveDown(idx); });
    connect(row.rowActions.at(4).data(), &QAction::triggered, this, [this, idx] { Q_EMIT presetRenameRequested(idx); });
    connect(row.deleteAction.data(), &QAction::triggered, this, [this, idx] { Q_EMIT presetDeleteRequested(idx); });
    connect(row.copyAction.data(), &QAction::triggered, this, [this, idx] { copyToClipboard(idx); });
}

void DeviceUserPresetModel::renewActionTexts(PresetRow &row) const
{
    row.rowActions.at(0)->setText(tr("Recall \"%1\"").arg(row.name));
    row.deleteAction->setText(tr("Delete \"%1\"").arg(row.name));
    row.copyAction->setText(tr("Copy \"%1\"").arg(row.name));
}

// Moving up is disabled on the first row and moving down on the last, while both are hidden
// altogether on devices that can't reorder presets.
void DeviceUserPresetModel::updateActionStates(PresetRow &row, bool first, bool last, bool reorder,
                                               bool rename) const
{
    row.rowActions.at(0)->setEnabled(row.state != IncompatibleState);
    row.rowActions.at(2)->setEnabled(!first);
    row.rowActions.at(2)->setVisible(reorder);
    row.rowActions.at(3)->setEnabled(!last);
    row.rowActions.at(3)->setVisible(reorder);
    row.rowActions.at(4)->setEnabled(true);
    row.rowActions.at(4)->setVisible(row.state != IncompatibleState && rename);
}

QList<QAction *> DeviceUserPresetModel::rowActionList(const PresetRow &row) const
{
    QList<QAction *> list;
    for (const ActionPtr &action : row.rowActions)
        list.append(action.data());
    return list;
}

// The full menu in display order: copy, separator, the row actions, separator, delete.
QList<QAction *> DeviceUserPresetModel::menuList(const PresetRow &row) const
{
    QList<QAction *> list;
    if (row.copyAction)
        list << row.copyAction.data() << row.copySeparator.data();
    list << rowActionList(row);
    if (row.deleteAction)
        list << row.deleteSeparator.data() << row.deleteAction.data();
    return list;
}

void DeviceUserPresetModel::recall(Index idx)
{
    // The row is looked up when the action fires, since the preset may have vanished while its
    // menu was open.
    const int r = rowOf(idx);
    if (r >= rows.size())
        return;
    const QString name = rows.at(r).name;
    followRequest(manager->recallPresetByIndex(idx), tr("recalling preset \"%1\"").arg(name));
    announce(tr("Recalling \"%1\"...").arg(name));
}

void DeviceUserPresetModel::moveUp(Index idx)
{
    const int r = rowOf(idx);
    // Both bounds matter: the first row has nothing above it, and a missing preset yields
    // rows.size(), which would otherwise swap the last two rows.
    if (r >= 1 && r < rows.size())
        swapRows(r - 1);
}

void DeviceUserPresetModel::moveDown(Index idx)
{
    const int r = rowOf(idx);
    if (r + 1 < rows.size())
        swapRows(r);
}

// Swaps rows r and r + 1 and sends the resulting order. With positions 4, 7, 9 and r = 0 the
// device is sent 7, 4, 9. The caller must make sure that both rows exist.
void DeviceUserPresetModel::swapRows(int r)
{
    QList<int> order;
    bool upFlag = false;
    // Checked before the rows move: a refused order is never sent, and no list read would put them back.
    if (!positionOrder(order, upFlag))
        return;
    order.swapItemsAt(r, r + 1);
    // Expressed as the lower row moving up in front of row r. Qt counts the destination before the
    // move, so moving row r down instead would need r + 2 as the destination.
    beginMoveRows(QModelIndex(), r + 1, r + 1, QModelIndex(), r);
    rows.swapItemsAt(r, r + 1);
    endMoveRows();
    sendOrder(order, upFlag);
    announce(tr("Swapping preset positions %1 and %2...").arg(r).arg(r + 1));
}

void DeviceUserPresetModel::copyToClipboard(Index idx)
{
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(new DeviceUserPresetMimeData(syncer, {idx}), QClipboard::Clipboard);
}

// --- the library interface

void DeviceUserPresetModel::deletePresets(const QList<int> &rowNumbers)
{
    QList<Tebik::AbstractRequest *> requests;
    QList<PresetRow> deleted;
    for (int r : rowNumbers) {
        if (r < 0 || r >= rows.size())
            continue; // the pending row or a row a refresh removed: nothing stored to delete
        // The copied row keeps the name at hand for the messages below.
        deleted.append(rows.at(r));
        requests.append(syncer->createPresetSlotRequest(rows.at(r).index, false, AllComponents));
    }
    if (requests.isEmpty())
        return;
    if (requests.size() == 1) {
        const QString name = deleted.first().name;
        followRequest(requests.first(), tr("deleting preset \"%1\"").arg(name));
        announce(tr("Deleting \"%1\"...").arg(name));
        return;
    }
    const int n = requests.size();
    // Running the deletions as one group gives a single finished or failed signal for all of them,
    // rather than one per preset.
    auto *group = new Tebik::SimpleSequentialRequest(requests);
    announce(tr("Deleting %n preset(s)...", nullptr, n));
    followRequest(group, tr("deleting %n preset(s)", nullptr, n));
}

QString DeviceUserPresetModel::libraryTitle() const
{
    return QStringLiteral("\"%1\"").arg(syncer->deviceName());
}

bool DeviceUserPresetModel::canDeletePresets(const QModelIndexList &selection) const
{
    // The pending row counts as a selection too; deletePresets() skips it.
    return !selection.isEmpty();
}

// --- drag and drop

Qt::DropActions DeviceUserPresetModel::supportedDropActions() const
{
    // Moving reorders this device's own presets, copying brings in presets from elsewhere;
    // canDropMimeData() decides which of the two fits the payload.
    return Qt::CopyAction | Qt::MoveAction;
}

QMimeData *DeviceUserPresetModel::mimeData(const QModelIndexList &indexes) const
{
    QList<Index> dragged;
    for (const QModelIndex &index : indexes) {
        // The pending row has no Index yet, so there is nothing to drag.
        if (!index.isValid() || index.row() >= rows.size())
            continue;
        const Index idx = rows.at(index.row()).index;
        // The columns of one selected row count once.
        if (dragged.isEmpty() || !(dragged.last() == idx))
            dragged.append(idx);
    }
    return new DeviceUserPresetMimeData(syncer, dragged);
}

bool DeviceUserPresetModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                            const QModelIndex &parent) const
{
    Q_UNUSED(column)
    Q_UNUSED(parent)
    const auto *presets = qobject_cast<const UserPresetMimeData *>(data);
    if (!presets)
        return false;
    if (presets->presetListSyncer() == syncer)
        return supportsUserPresetReordering(syncer->deviceData()) && action == Qt::MoveAction && row >= 0;
    return presets->deviceTypeId() == Tebik::deviceTypeIdOfSyncer(syncer) && action == Qt::CopyAction
           && (!presets->presetIndices().isEmpty() || !presets->localPresets().isEmpty());
}

bool DeviceUserPresetModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                         const QModelIndex &parent)
{
    const auto *presets = qobject_cast<const UserPresetMimeData *>(data);
    if (!presets)
        return false;
    qDebug() << "Dropping MimeData" << presets->presetIndices() << "via"
             << QMetaEnum::fromType<Qt::DropAction>().valueToKey(action) << "to" << row << column << parent;
    // A paste of this device's own presets, an empty payload (which would never
    // end) or a move outside the rows must not reach the device.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    if (presets->presetListSyncer() == syncer)
        return movePresets(presets, row);
    return copyPresets(presets);
}

bool DeviceUserPresetModel::movePresets(const UserPresetMimeData *data, int row)
{
    // With a pending row in the table, a drop below it arrives as rows.size() + 1, one past the
    // last usable place.
    if (row < 0 || row > rows.size())
        return false;
    QList<int> order;
    bool upFlag = false;
    if (!positionOrder(order, upFlag))
        return false;

    // The dragged presets land together at the drop row, in the order they were dragged.
    QList<int> dragged;
    for (const Index &idx : data->presetIndices()) {
        const int position = int(idx.position);
        // The payload may date from before a list change. A position no row has any more refuses
        // the whole move, as the order sent must name exactly the stored presets.
        if (!order.contains(position))
            return false;
        if (!dragged.contains(position))
            dragged.append(position);
    }
    // The drop row counts the dragged presets that are about to be taken out, so the target
    // shrinks by one for each of those above it. With order 0, 1, 2, 3, dragging 0 to row 3 gives
    // target 2 and the result 1, 2, 0, 3.
    int target = row;
    for (int place = 0; place < row; ++place) {
        if (dragged.contains(order.at(place)))
            --target;
    }
    for (int position : qAsConst(dragged))
        order.removeOne(position);
    for (int i = 0; i < dragged.size(); ++i)
        order.insert(target + i, dragged.at(i));

    // The rows are not moved here, unlike in swapRows(); they follow when the new list is read.
    sendOrder(order, upFlag);
    announce(tr("Reordering presets..."));
    return true;
}

// --- copying presets onto this device

QStringList DeviceUserPresetModel::rowNames() const
{
    QStringList names;
    for (const PresetRow &row : rows)
        names.append(row.name);
    return names;
}

// Local presets are written straight away; presets on another device are first read there, and
// each finished read starts its own write. Returns true even after a failure, because the drop was
// taken up and the failure has its own report.
bool DeviceUserPresetModel::copyPresets(const UserPresetMimeData *data)
{
    qDebug().noquote() << "Copying UserPresets from" << data->sourceDescription() << "to" << syncer->logPrefix()
                       << "...";
    announce(tr("Copying presets..."));
    if (data->isLocal()) {
        for (const Tebik::DPreset *preset : data->localPresets()) {
            try {
                trackTransfer(storePresetObject(preset));
            } catch (const Tebik::Exception &e) {
                qWarning() << "Copying a preset failed:" << e.what();
                // Also aborts the writes already started for earlier presets of the same drop, and
                // the remaining ones are not tried.
                failTransfer(tr("copying presets (writing)"), Tebik::AbstractRequest::Error, Tebik::DeviceErrorCode(),
                             nullptr);
                return true;
            }
        }
        return true;
    }

    Tebik::PresetListSyncer *source = data->presetListSyncer();
    // A copy of the list, so the names stay those of the moment of the drop even if the source's
    // list changes while the loop runs.
    const Tebik::PresetInfoList sourceList = source->presetInfoList();
    for (const Index &idx : data->presetIndices()) {
        const QString name = sourceList.name(idx);
        Tebik::AbstractRequest *read = source->retrievePreset(idx);
        // The source device may be gone by the time a read fails. The pointer is then null and the
        // report names this model's device instead.
        QPointer<Tebik::Device> sourceDevice = source->device();
        connect(read, &Tebik::AbstractRequest::finished, this,
                [this, read, idx, name] { writeReadPreset(read, idx, name); });
        connect(read, &Tebik::AbstractRequest::failed, this,
                [this, read, sourceDevice](Tebik::AbstractRequest::FailureReason reason) {
                    pendingTransfers.removeAll(read);
                    failTransfer(tr("copying presets (reading)"), reason, read->errorCode(), sourceDevice.data());
                });
        // Reads and writes share one list. For two presets it goes from R1, R2 to R2, W1, then W1,
        // W2, and becomes empty with the last write.
        pendingTransfers.append(read);
    }
    return true;
}

// Second half of a copy between devices: takes the finished read off the list and starts the
// write. An Amp2 manager stores the decoded preset object, other managers store the raw images.
void DeviceUserPresetModel::writeReadPreset(Tebik::AbstractRequest *read, Index idx, const QString &name)
{
    pendingTransfers.removeAll(read);
    auto *retrieve = qobject_cast<Tebik::RetrievePresetRequest *>(read);
    try {
        if (!retrieve)
            throw Tebik::Exception(QStringLiteral("Unexpected preset read request"));
        if (qobject_cast<SyncManagerAmp2 *>(manager)) {
            if (!retrieve->preset())
                throw Tebik::Exception(QStringLiteral("The read preset could not be decoded"));
            trackTransfer(storePresetObject(retrieve->preset()));
        } else {
            trackTransfer(storeBinaryPreset(retrieve->rawImages(), idx.up, name));
        }
    } catch (const Tebik::Exception &e) {
        // Thrown before any request exists (an unsupported image, no free slot): one report, the rest aborted.
        qWarning() << "Copying a preset failed:" << e.what();
        failTransfer(tr("copying presets (writing)"), Tebik::AbstractRequest::Error, Tebik::DeviceErrorCode(), nullptr);
    }
}

// Stores a copy of the preset, renamed if a row already has its name. The clone is needed because
// the source belongs to the payload or the read request and must not change.
Tebik::AbstractRequest *DeviceUserPresetModel::storePresetObject(const Tebik::DPreset *preset)
{
    const QStringList names = rowNames();
    const QString name = Tebik::deviceNameOf(*preset);
    std::unique_ptr<Tebik::DPreset> copy = preset->clone();
    if (names.contains(name)) {
        copy->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")},
                       uniqueName(name, names, Tebik::DPreset::maxNameLength), false);
    }
    if (auto *amp2 = qobject_cast<SyncManagerAmp2 *>(manager)) {
        // Runs before the preset is submitted, and only when an installer has been set; without
        // one the preset is stored all the same.
        if (crossoverInstaller())
            crossoverInstaller()(speakerPresetRefs(*preset), finderFactory, amp2);
    }
    return manager->submitUserPreset(std::move(copy));
}

// The images are taken by value, so patching a new name into them leaves the read request's data
// untouched.
Tebik::AbstractRequest *DeviceUserPresetModel::storeBinaryPreset(QList<QByteArray> images, bool up,
                                                                 const QString &name)
{
    const QStringList names = rowNames();
    if (names.contains(name)) {
        const QString newName = uniqueName(name, names, Tebik::DPreset::maxNameLength);
        const Tebik::BinaryConverter *converter = syncer->device()->binaryConverter();
        // A converter is needed only when the name is taken. A preset with a free name is stored
        // without one.
        if (!converter)
            throw Tebik::Exception(QStringLiteral("The device has no binary converter"));
        for (QByteArray &image : images)
            image = converter->patchPresetName(image, newName);
    }
    return manager->submitBinaryPreset(images, quint8(up ? 1 : 0));
}

void DeviceUserPresetModel::trackTransfer(Tebik::AbstractRequest *request)
{
    connect(request, &Tebik::AbstractRequest::finished, this, [this, request] {
        pendingTransfers.removeAll(request);
        // Only the write that empties the list ends the operation, so copying several presets is
        // reported as finished once.
        if (pendingTransfers.isEmpty())
            finishOperation();
    });
    connect(request, &Tebik::AbstractRequest::failed, this, [this, request](Tebik::AbstractRequest::FailureReason r) {
        pendingTransfers.removeAll(request);
        failTransfer(tr("copying presets (writing)"), r, request->errorCode(), nullptr);
    });
    pendingTransfers.append(request);
}

// Ends the whole copy after one failure. Callers have already taken the failed request off the
// list, so it is not aborted again.
void DeviceUserPresetModel::failTransfer(const QString &what, int reason, const Tebik::DeviceErrorCode &code,
                                         Tebik::Device *device)
{
    abortPendingTransfers();
    // Aborting the others can make each of them report a failure of its own. Ignoring that reason
    // leaves one message for the user, the one about the original failure.
    if (reason != Tebik::AbstractRequest::Aborted)
        reportFailure(what, reason, code, device);
}

void DeviceUserPresetModel::abortPendingTransfers()
{
    // Works on a copy, since abort() may emit failed right away, and its handler removes entries
    // from pendingTransfers and comes back into this method. The guarded pointers skip requests
    // deleted in the meantime.
    const QList<QPointer<Tebik::AbstractRequest>> running = pendingTransfers;
    for (const QPointer<Tebik::AbstractRequest> &request : running) {
        if (request)
            request->abort();
    }
    pendingTransfers.clear();
}

} // namespace Tebil
