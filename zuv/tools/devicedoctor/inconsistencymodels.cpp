/*
 * Turns what each component of one device reports into three read-only tables (names, firmware,
 * presets) and a filter over the preset table. The constructors do all the grouping, and the three
 * tables never change their rows afterwards, so they send no change signals. They walk the
 * components in ascending order, so each row's component list is sorted and free of duplicates,
 * and isOnAllComponents relies on that. Its answer in turn decides the state, text and colour of a
 * preset row. The filter picks rows by stateOf, and presetAt reads a picked row back through the
 * custom roles as a removal.
 */
#include "inconsistencymodels.h"

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"

#include <QStringList>

#include <algorithm>

namespace Zuv::Sui {

// An empty list gives an empty string.
QString componentNumbersText(const QList<int> &components)
{
    QStringList texts;
    texts.reserve(components.size());
    for (int c : components)
        texts.append(QStringLiteral("#%1").arg(c + 1));
    return texts.join(QStringLiteral(", "));
}

namespace {

bool isTextRole(int role)
{
    return role == Qt::DisplayRole || role == Qt::ToolTipRole;
}

// Takes the getter as a member pointer, so the null check on the style instance is made once for
// every colour. Without an instance the result is an invalid QVariant, and the view keeps its own
// colour.
QVariant styleColour(QColor (Tebik::GlobalStyleParams::*colour)() const)
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? QVariant((style->*colour)()) : QVariant();
}

} // namespace

// --- names

InconsistentDeviceInfoModel::InconsistentDeviceInfoModel(const Tebik::DeviceData &data, QObject *parent)
    : QAbstractTableModel(parent)
{
    // Rows appear in the order in which a name is first met. Names "A", "B", "A" on components 0,
    // 1, 2 give the rows A {0, 2} and B {1}. One row means that all components agree.
    for (int i = 0; i < data.size(); ++i) {
        const QString name = data.component(i).name();
        auto same = std::find_if(mRows.begin(), mRows.end(), [&](const Row &row) { return row.name == name; });
        if (same != mRows.end())
            same->components.append(i);
        else
            mRows.append({name, {i}});
    }
}

// A table has no child items, so a valid parent has no rows. The other models here follow the same
// rule.
int InconsistentDeviceInfoModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mRows.size();
}

int InconsistentDeviceInfoModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant InconsistentDeviceInfoModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mRows.size() || !isTextRole(role))
        return QVariant();
    const Row &row = mRows.at(index.row());
    return index.column() == 0 ? row.name : componentNumbersText(row.components);
}

QVariant InconsistentDeviceInfoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole)
        return section == 0 ? tr("Name") : tr("Components");
    if (role == Qt::SizeHintRole && section == 1)
        return Tebik::itemViewTextSize(13);
    return QVariant();
}

// --- firmware

InconsistentFirmwareModel::InconsistentFirmwareModel(const Tebik::DeviceData &data, QObject *parent)
    : QAbstractTableModel(parent)
{
    // No grouping here: the row number is the component index, and data() derives the number in
    // the first column from it.
    for (int i = 0; i < data.size(); ++i)
        mVersions.append(data.component(i).firmwareVersion());
}

int InconsistentFirmwareModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mVersions.size();
}

int InconsistentFirmwareModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant InconsistentFirmwareModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mVersions.size())
        return QVariant();
    if (isTextRole(role)) {
        if (index.column() == 0)
            return QStringLiteral("#%1").arg(index.row() + 1);
        return mVersions.at(index.row()).toString();
    }
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment alignment =
            index.column() == 0 ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::Alignment(Qt::AlignCenter);
        // The flags go out as a plain int, which QVariant holds directly.
        return int(alignment);
    }
    return QVariant();
}

QVariant InconsistentFirmwareModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole)
        return section == 0 ? tr("DSP") : tr("Firmware");
    if (role == Qt::SizeHintRole)
        return Tebik::itemViewTextSize(section == 0 ? 3 : 15);
    return QVariant();
}

// --- presets

InconsistentPresetListModel::InconsistentPresetListModel(
    const QList<QList<Tebik::PresetInfoList::Entry>> &componentLists, QObject *parent)
    : QAbstractTableModel(parent)
    , mComponentCount(componentLists.size())
{
    // The position is part of the match, so the same preset at position 3 on component 0 and at
    // position 4 on component 1 makes two rows, each incomplete. Within one list a position occurs
    // once, so a component is added to a row at most once.
    for (int i = 0; i < componentLists.size(); ++i) {
        const QList<Tebik::PresetInfoList::Entry> &list = componentLists.at(i);
        for (int c = 0; c < list.size(); ++c) {
            const Tebik::PresetInfoList::Entry &e = list.at(c);
            auto same = std::find_if(mRows.begin(), mRows.end(), [&](const Row &row) {
                return row.position == c && row.entry.name == e.name && row.entry.index == e.index;
            });
            if (same == mRows.end()) {
                mRows.append({e, {i}, c});
                continue;
            }
            same->components.append(i);
            // Combines the states in place: 2 on any component wins, 1 remains only if no
            // component has 0, and otherwise the result is 0. So 1 and 1 give 1, 1 and 0 give 0,
            // and 0 and 2 give 2.
            int &state = same->entry.state;
            if (state == 2 || e.state == 2)
                state = 2;
            else
                state = (state != 0 && e.state != 0) ? 1 : 0;
        }
    }
}

int InconsistentPresetListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mRows.size();
}

int InconsistentPresetListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

// Compares each entry with its own position, which works only on a sorted list. With three
// components {0, 1, 2} passes, while {0, 2} already fails on its size.
bool InconsistentPresetListModel::isOnAllComponents(const QList<int> &components) const
{
    if (components.size() != mComponentCount)
        return false;
    for (int i = 0; i < components.size(); ++i) {
        if (components.at(i) != i)
            return false;
    }
    return true;
}

// Being incomplete outranks being incompatible: a preset with state 2 that is missing on one
// component counts as Incomplete. The row must exist, as it is not checked here.
InconsistentPresetListModel::ExtPresetState InconsistentPresetListModel::stateOf(int row) const
{
    const Row &r = mRows.at(row);
    if (!isOnAllComponents(r.components))
        return Incomplete;
    return r.entry.state == 2 ? Incompatible : Okay;
}

// For components {0, 2} of three the text is "only on DSPs #1, #3" with components and
// "incomplete" without. data() asks for the long form only for the tooltip.
QString InconsistentPresetListModel::stateText(int row, bool withComponents) const
{
    const Row &r = mRows.at(row);
    if (isOnAllComponents(r.components))
        return r.entry.state == 2 ? tr("incompatible") : tr("usable");
    if (withComponents)
        return tr("only on DSPs %1").arg(componentNumbersText(r.components));
    return tr("incomplete");
}

QVariant InconsistentPresetListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mRows.size())
        return QVariant();
    const Row &row = mRows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (index.column() == 0)
            return row.entry.name;
        return stateText(index.row(), role == Qt::ToolTipRole);
    case Qt::ForegroundRole:
        // Tested in the same order as in stateOf, so colour and state text agree.
        if (!isOnAllComponents(row.components))
            return styleColour(&Tebik::GlobalStyleParams::alertFontColor);
        if (row.entry.state == 2)
            return styleColour(&Tebik::GlobalStyleParams::tableFontColourWeak);
        return QVariant();
    case IndexRole:
        return QVariant::fromValue(row.entry.index);
    case ComponentsRole:
        return QVariant::fromValue(row.components);
    default:
        return QVariant();
    }
}

// Enabled but not selectable: the table is for reading, and the user's choice is not made by
// selecting rows.
Qt::ItemFlags InconsistentPresetListModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsEnabled;
}

QVariant InconsistentPresetListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole)
        return section == 0 ? tr("Name") : tr("State");
    if (role == Qt::SizeHintRole && section == 1)
        return Tebik::itemViewTextSize(12);
    return QVariant();
}

// --- filter

InconsistentPresetsByStateModel::InconsistentPresetsByStateModel(InconsistentPresetListModel *source,
                                                                 QObject *parent)
    : QSortFilterProxyModel(parent)
    , mSource(source)
{
    // Until setStates is called mStates is empty and the filter accepts no row.
    setSourceModel(source);
}

void InconsistentPresetsByStateModel::setStates(const QList<int> &states)
{
    mStates = states;
    // The filter must run again after mStates has changed, or the view would keep showing the rows
    // of the old states.
    invalidateFilter();
}

// The row counts in this proxy, not in the source model, and must be valid: an empty component
// list stands for all components, so a row without data would read as a removal everywhere.
PresetRemoval InconsistentPresetsByStateModel::presetAt(int row) const
{
    const QModelIndex cell = index(row, 0);
    PresetRemoval removal;
    removal.index = cell.data(InconsistentPresetListModel::IndexRole).value<Tebik::PresetInfoList::Index>();
    removal.components = cell.data(InconsistentPresetListModel::ComponentsRole).value<QList<int>>();
    if (mSource->isOnAllComponents(removal.components))
        removal.components.clear();
    return removal;
}

// Here the row counts in the source model, so it can go to stateOf directly once its range is
// checked.
bool InconsistentPresetsByStateModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (sourceParent.isValid() || sourceRow < 0 || sourceRow >= mSource->rowCount())
        return false;
    return mStates.contains(int(mSource->stateOf(sourceRow)));
}

} // namespace Zuv::Sui
