/*
 * Turns the controllers announced by the manager into table rows and keeps them current from the
 * signals of each controller's synchroniser. An announcement appends an entry with its actions; a
 * later state change refreshes that row or removes it. Views read texts, actions and the busy flag
 * through data(), and a triggered action leaves the model again as a signal carrying its entry.
 * Rows are looked up by controller pointer each time, because a removal shifts the rows behind it.
 */
#include "tebil/cusui/overviewmodel.h"

#include "tebil/cus/cusconstatus.h"
#include "tebil/cus/cusstyle.h"
#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/manager.h"

#include <QAction>
#include <QDebug>
#include <QStringList>

#include <algorithm>

namespace Tebil {
namespace Cus {

// --- entry

OverviewModel::Entry::Entry(OverviewModel *model, AbstractCusCon *cusCon)
    : mModel(model)
    , mCusCon(cusCon)
{
    // The order of the push_back calls must match ActionIndex, since action() and updateActions()
    // index this vector with it. The separator is also a child of the model, but the entry deletes
    // it first: the model's entries are destroyed before the QObject base deletes its children.
    auto *separator = new QAction(model);
    separator->setSeparator(true);
    mActions.emplace_back(separator);

    auto *toggle = new QAction(themedIcon("bar-chart"), QString(), nullptr);
    toggle->setCheckable(true);
    // The lambdas may capture this because the entry owns the actions, so the connections end with
    // it, and the entry's address is stable behind its unique_ptr. triggered is not emitted by
    // setChecked(), so code can update the check mark without causing a request.
    QObject::connect(toggle, &QAction::triggered, model,
                     [this](bool checked) { Q_EMIT mModel->toggleControllerRequested(this, checked); });
    mActions.emplace_back(toggle);

    // Erased from its devices: not the minus with which the creator takes a control off its list.
    auto *erase = new QAction(themedIcon("eraser"), OverviewModel::tr("Erase Custom Controller"), nullptr);
    QObject::connect(erase, &QAction::triggered, model, [this] { Q_EMIT mModel->eraseRequested(this); });
    mActions.emplace_back(erase);

    // The list is a line controller's preset list written out; a status is read as a pulse.
    auto *status = new QAction(themedIcon("pulse"), OverviewModel::tr("Show Detailed Status"), nullptr);
    QObject::connect(status, &QAction::triggered, model,
                     [this] { Q_EMIT mModel->showDetailedStatusRequested(this); });
    mActions.emplace_back(status);

    auto *clone = new QAction(themedIcon("copy"), OverviewModel::tr("Clone for Editing..."), nullptr);
    QObject::connect(clone, &QAction::triggered, model, [this] { Q_EMIT mModel->editRequested(this); });
    mActions.emplace_back(clone);

    // Written to a file as a line controller's preset is exported: the down arrow is the firmware's update.
    auto *save = new QAction(themedIcon("export"), OverviewModel::tr("Save to file..."), nullptr);
    QObject::connect(save, &QAction::triggered, model, [this] { Q_EMIT mModel->saveRequested(this); });
    mActions.emplace_back(save);
}

// Defined here because deleting the actions needs the complete QAction type, which the header only
// declares.
OverviewModel::Entry::~Entry() = default;

QAction *OverviewModel::Entry::action(int index) const
{
    if (index < 0 || index >= int(mActions.size()))
        return nullptr;
    return mActions.at(size_t(index)).get();
}

// Only cloning depends on the state here; whether the controller button can be used is decided in
// flags().
void OverviewModel::Entry::updateActions()
{
    mActions.at(CloneForEditingAction)->setEnabled(canCloneForEditing(mCusCon->state()));
}

// --- model

OverviewModel::OverviewModel(Manager *manager, QObject *parent)
    : QAbstractTableModel(parent)
    , mManager(manager)
{
    // Without a manager the model stays empty. addEntry() is reached only through this connection
    // and so uses the manager unchecked.
    if (mManager)
        connect(mManager, &Manager::cusConFound, this, &OverviewModel::addEntry);
}

OverviewModel::~OverviewModel() = default;

void OverviewModel::addEntry(const QByteArray &cusConId)
{
    DeviceSyncer *syncer = mManager->syncer(cusConId);
    if (!syncer)
        return;
    // New rows go to the end: with three entries the new one becomes row 3.
    const int row = int(mEntries.size());
    beginInsertRows(QModelIndex(), row, row);
    mEntries.push_back(std::make_unique<Entry>(this, syncer));
    mEntries.back()->updateActions();
    endInsertRows();
    // Changes that leave the definition state alone are ignored here.
    connect(syncer, &DeviceSyncer::stateChanged, this, [this, syncer](bool hasDefinitionStateChanged) {
        if (hasDefinitionStateChanged)
            onStateChanged(syncer);
    });
    connect(syncer, &DeviceSyncer::busyStateChanged, this, [this, syncer] {
        // Looked up when the signal arrives, not captured: once the first of three rows is
        // removed, the last moves from row 2 to row 1.
        const int r = rowOf(syncer);
        if (r < 0)
            return;
        const QModelIndex cell = index(r, StatusColumn);
        Q_EMIT dataChanged(cell, cell, {});
    });
}

void OverviewModel::onStateChanged(DeviceSyncer *syncer)
{
    const Tebik::CusConDefinition &definition = syncer->definition();
    // Logged as complete when the sources match the devices involved: 2 sources for 3 devices give
    // complete=false.
    const int sources = int(definition.dataSources.size());
    qDebug().noquote() << QStringLiteral("Defintion state changed for %1: complete=%2, nDevicesClaimed=%3, "
                                         "nDevicesAdded=%4")
                              .arg(definition.describe(),
                                   sources == definition.nDevicesInvolved ? QStringLiteral("true")
                                                                          : QStringLiteral("false"))
                              .arg(definition.nDevicesInvolved)
                              .arg(sources);
    const int row = rowOf(syncer);
    if (row < 0)
        return;
    mEntries.at(size_t(row))->updateActions();
    // The entry is destroyed only after beginRemoveRows(), so views can still read the row while
    // they are being told. Its actions go with it, so receivers of the request signals or of
    // actionFor() must not keep those pointers beyond this point. The early return matters, as row
    // may now denote the next controller or none.
    if (syncer->state() == DefinitionState::Erased) {
        beginRemoveRows(QModelIndex(), row, row);
        disconnect(syncer, nullptr, this, nullptr);
        mEntries.erase(mEntries.begin() + row);
        endRemoveRows();
        return;
    }
    // Covers both cells that depend on the state, the status and the button's enabled flag; this
    // relies on the two columns being adjacent.
    Q_EMIT dataChanged(index(row, StatusColumn), index(row, ControllerColumn), {});
}

int OverviewModel::rowOf(const AbstractCusCon *cusCon) const
{
    const auto it = std::find_if(mEntries.begin(), mEntries.end(),
                                 [cusCon](const std::unique_ptr<Entry> &entry) { return entry->cusCon() == cusCon; });
    return it == mEntries.end() ? -1 : int(it - mEntries.begin());
}

QAction *OverviewModel::actionFor(const AbstractCusCon *cusCon, int index) const
{
    const int row = rowOf(cusCon);
    return row < 0 ? nullptr : mEntries.at(size_t(row))->action(index);
}

int OverviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mEntries.size());
}

int OverviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OverviewModel::data(const QModelIndex &index, int role) const
{
    // isValid() already rules out negative rows and columns, which leaves the upper bound to
    // check.
    if (!index.isValid() || index.row() >= int(mEntries.size()))
        return QVariant();
    const Entry &entry = *mEntries.at(size_t(index.row()));
    const AbstractCusCon *cusCon = entry.cusCon();
    // Entries hold the abstract type. For anything other than a synchroniser this is null, and the
    // row then reports no online devices and is not busy.
    const auto *syncer = qobject_cast<const DeviceSyncer *>(cusCon);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == NameColumn)
            return cusCon->definition().nameAsQString();
        if (column == StatusColumn)
            return definitionStateText(cusCon->state(), cusCon->definition().nDevicesInvolved,
                                       syncer ? syncer->onlineDeviceCount() : 0);
        return QVariant();
    case Qt::ForegroundRole:
        return column == StatusColumn ? foregroundOf(definitionStateTone(cusCon->state())) : QVariant();
    case CellKindRole:
        switch (column) {
        case StatusColumn:
            return QStringLiteral("connection");
        case ControllerColumn:
            return QStringLiteral("button");
        case MenuColumn:
            return QStringLiteral("menu");
        default:
            return QVariant();
        }
    // The variant's type differs by column: a single QAction pointer for the button, a list of
    // them for the menu. The menu list is in display order, not ActionIndex order, with the
    // separator setting erasing apart from the rest.
    case ActionsRole:
        if (column == ControllerColumn)
            return QVariant::fromValue(entry.action(ToggleControllerAction));
        if (column == MenuColumn)
            return QVariant::fromValue(QList<QAction *>{entry.action(ShowDetailedStatusAction),
                                                        entry.action(CloneForEditingAction), entry.action(SaveAction),
                                                        entry.action(SeparatorAction), entry.action(EraseAction)});
        return QVariant::fromValue(QStringList());
    // Answered alike for each column, although a busy change is announced for the status cell
    // only.
    case BusyRole:
        return syncer && syncer->isBusy();
    default:
        return QVariant();
    }
}

QVariant OverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Keeps the base class from numbering the rows, which would label row 0 as 1.
    if (orientation == Qt::Vertical)
        return QVariant();
    if (role == Qt::DisplayRole) {
        switch (section) {
        case NameColumn:
            return tr("Name");
        case StatusColumn:
            return tr("Status");
        case ControllerColumn:
            return tr("Controller");
        case MenuColumn:
            return tr("Menu");
        default:
            break;
        }
    }
    // Only these two columns suggest a width. An invalid size falls through to the base class,
    // which has no size hint, so the view decides.
    if (role == Qt::SizeHintRole && (section == NameColumn || section == StatusColumn)) {
        const QSize size = itemViewTextSize(32);
        if (size.isValid())
            return size;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags OverviewModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!index.isValid() || index.row() >= int(mEntries.size()))
        return result;
    const AbstractCusCon *cusCon = mEntries.at(size_t(index.row()))->cusCon();
    // Disables the cell, not the toggle action itself, whose own enabled flag stays as it is.
    if (index.column() == ControllerColumn && !canOpenController(cusCon->state(), !cusCon->devices().isEmpty()))
        result &= ~Qt::ItemIsEnabled;
    // Editable allows views to open an editor on the cell. The model does not override setData(),
    // so an edit cannot change anything in it.
    if (index.column() == StatusColumn)
        result |= Qt::ItemIsEditable;
    return result;
}

} // namespace Cus
} // namespace Tebil
