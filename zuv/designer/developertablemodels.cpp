/*
 * Supplies the cell data, headers and colours of the EQ band and IIR filter tables, and a proxy
 * that splits one list by its special flag. Both table models answer a few roles themselves,
 * mainly colours, tooltips and the first column's header, and pass the rest to their Tebik base
 * classes. They share the helpers that read a row's tree item, so a switched-off row looks the
 * same in both. The filter model adds two columns and marks surplus filters, a state that depends
 * on the rows above.
 */
#include "zuv/designer/developertablemodels.h"

#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/tables/tableroles.h"

#include <QCoreApplication>
#include <QSize>

namespace {

const QString kIsSpecial = QStringLiteral("is-special");
const QString kActiveTag = QStringLiteral("active");
const QString kFilterType = QStringLiteral("filtertype");
//! The column of the remove button of the filter table.
constexpr int kFilterRemoveColumn = 6;
constexpr int kMaxOrderColumn = 5;

// A row without an item counts as regular, and so does one without the flag.
bool isSpecialItem(const Tebik::TreeItem *item)
{
    return item && item->childFlag(kIsSpecial, false);
}

// A missing "active" counts as on, so only a row that says false is greyed out.
bool isSwitchedOff(const AbstractTreeTableModel &model, int row)
{
    const Tebik::TreeItem *item = model.rowItem(row);
    return item && !item->childFlag(kActiveTag, true);
}

//! The inactive colours for a row whose "active" is false, else nothing.
QVariant inactiveRowColour(const AbstractTreeTableModel &model, int row, int role)
{
    // An invalid QVariant means "no colour of its own", which lets the callers fall through to
    // their base class. They ask only for the background and foreground roles, so any role but the
    // background gets the text colour.
    if (!isSwitchedOff(model, row))
        return QVariant();
    if (role == Qt::BackgroundRole)
        return DeveloperEqTableModel::inactiveBackground();
    return DeveloperEqTableModel::inactiveText();
}

/*!
 * The leading column holds each row's check box alone: its header names it,
 * and its tooltip says what an unchecked row is. Nothing for other sections.
 */
QVariant activeColumnHeader(int section, Qt::Orientation orientation, int role, const QString &toolTip)
{
    if (orientation != Qt::Horizontal || section != 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QCoreApplication::translate("DeveloperTableModels", "On");
    if (role == Qt::ToolTipRole)
        return toolTip;
    return QVariant();
}

} // namespace

DeveloperEqTableModel::DeveloperEqTableModel(QObject *parent)
    : Tebik::DynamicEqTableModel(parent)
{
}

QColor DeveloperEqTableModel::inactiveBackground()
{
    return QColor::fromHsv(37, 5, 235);
}

QColor DeveloperEqTableModel::inactiveText()
{
    return QColor::fromHsv(37, 5, 80);
}

QVariant DeveloperEqTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return Tebik::DynamicEqTableModel::data(index, role);
    if (role == Qt::SizeHintRole) {
        // One width per column, 0 to 5, all with a height of 20. A column beyond these gets the
        // base class's size hint.
        static const int widths[] = {25, 98, 80, 50, 55, 25};
        if (index.column() >= 0 && index.column() < 6)
            return QSize(widths[index.column()], 20);
    }
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        const QVariant colour = inactiveRowColour(*this, index.row(), role);
        if (colour.isValid())
            return colour;
    }
    if (role == Qt::ToolTipRole) {
        if (isSwitchedOff(*this, index.row()))
            return tr("This band is switched off: check its box in the On column to switch it on.");
        // Its On column shows a band that is on: the shared tables' sentence about clicking the number is not
        // this table's.
        return QVariant();
    }
    return Tebik::DynamicEqTableModel::data(index, role);
}

QVariant DeveloperEqTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const QVariant own =
        activeColumnHeader(section, orientation, role, tr("On: a band left unchecked is switched off and greyed out."));
    // Only the first column's name and tooltip come from here. An invalid result hands the section
    // to the base class.
    return own.isValid() ? own : Tebik::DynamicEqTableModel::headerData(section, orientation, role);
}

HmxDeveloperFilterTableModel::HmxDeveloperFilterTableModel(QObject *parent)
    : Tebik::FilterTableModel(parent)
{
}

int HmxDeveloperFilterTableModel::columnCount(const QModelIndex &parent) const
{
    // Columns 0 to 6: the check box, the four columns up to "Order", the maximum order and the
    // remove button. A valid parent has no columns because the table is flat.
    return parent.isValid() ? 0 : 7;
}

QString HmxDeveloperFilterTableModel::headerText(int column) const
{
    switch (column) {
    case 1:
        return tr("Type");
    case 2:
        return tr("Characteristic");
    case 3:
        return tr("Freq.");
    case 4:
        return tr("Order");
    case kMaxOrderColumn:
        return tr("Max.");
    default:
        return QString();
    }
}

QString HmxDeveloperFilterTableModel::columnTag(int column) const
{
    if (column == kMaxOrderColumn)
        return QStringLiteral("max-order");
    // The remove column shows no preset value, so it has no tag.
    if (column == kFilterRemoveColumn)
        return QString();
    return Tebik::FilterTableModel::columnTag(column);
}

std::pair<int, int> HmxDeveloperFilterTableModel::columnRangeOfTag(const QString &tag) const
{
    // Both ends are included. A change of "active" recolours the whole row, so its range runs up
    // to the remove button. "order" and "max-order" share the range 4 to 5, so a change of either
    // covers both columns.
    if (tag == kActiveTag)
        return {0, kFilterRemoveColumn};
    if (tag == QLatin1String("order") || tag == QLatin1String("max-order"))
        return {4, kMaxOrderColumn};
    return Tebik::FilterTableModel::columnRangeOfTag(tag);
}

bool HmxDeveloperFilterTableModel::isSurplus(int row) const
{
    const Tebik::TreeItem *item = rowItem(row);
    if (!isSpecialItem(item) || !item->findChild(kFilterType))
        return false;
    // Reads the type through data() with a role that this class passes on to its base. The colour
    // and tooltip roles must not be used here, since they call isSurplus() themselves.
    const int type = data(index(row, 1), Tebik::ValueIndexRole).toInt();
    // Only special rows above this one count. With special, regular and special rows of the same
    // type, the third is surplus because of the first, while the regular one is neither surplus
    // nor a reason for it. Removing the first would make the third usable again.
    for (int earlier = 0; earlier < row; ++earlier) {
        const Tebik::TreeItem *other = rowItem(earlier);
        if (isSpecialItem(other) && other->findChild(kFilterType)
            && data(index(earlier, 1), Tebik::ValueIndexRole).toInt() == type)
            return true;
    }
    return false;
}

QColor HmxDeveloperFilterTableModel::surplusBackground()
{
    return QColor(243, 243, 35, 217);
}

QVariant HmxDeveloperFilterTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return Tebik::FilterTableModel::data(index, role);
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        // Surplus wins over switched off: a row that is both gets the surplus background and black
        // text. The colours are settled before the remove column is handled, so they reach across
        // that cell too.
        if (isSurplus(index.row()))
            return role == Qt::BackgroundRole ? surplusBackground() : QColor(Qt::black);
        const QVariant colour = inactiveRowColour(*this, index.row(), role);
        if (colour.isValid())
            return colour;
    }
    if (role == Qt::ToolTipRole && isSurplus(index.row())) {
        // The pointer needs no check here, because isSurplus() is true only for a row that has an
        // item with a filter type.
        const Tebik::TreeItem *type = rowItem(index.row())->findChild(kFilterType);
        return tr("surplus %1 filter unusable in %2")
            .arg(type->valueText(), QCoreApplication::translate("Config", "Controller"));
    }
    if (role == Qt::ToolTipRole && isSwitchedOff(*this, index.row()))
        return tr("This filter is switched off: check its box in the On column to switch it on.");
    // The remove cell describes itself as a button through its editor kind and style. Other roles
    // that get this far return nothing, so the base class is not asked about a column it does not
    // know.
    if (index.column() == kFilterRemoveColumn) {
        if (role == Tebik::EditorKindRole)
            return QStringLiteral("button");
        if (role == Tebik::ButtonStyleRole)
            return QStringLiteral("remove");
        return QVariant();
    }
    return Tebik::FilterTableModel::data(index, role);
}

QVariant HmxDeveloperFilterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const QVariant own = activeColumnHeader(section, orientation, role,
                                            tr("On: a filter left unchecked is switched off and greyed out."));
    return own.isValid() ? own : Tebik::FilterTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags HmxDeveloperFilterTableModel::flags(const QModelIndex &index) const
{
    // Enabled so that the button can be used, but neither selectable nor editable.
    if (index.isValid() && index.column() == kFilterRemoveColumn)
        return Qt::ItemIsEnabled;
    return Tebik::FilterTableModel::flags(index);
}

RoomEqFilterModel::RoomEqFilterModel(AbstractTreeTableModel *source, bool special)
    : mSource(source)
    , mSpecial(special)
{
    // Set last, after the members that filterAcceptsRow() reads. The proxy does not take ownership
    // of the source, which must outlive it because mSource is used directly.
    setSourceModel(source);
}

bool RoomEqFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // Two proxies on one source, one special and one not, show each of its rows exactly once
    // between them.
    return isSpecialItem(mSource->rowItem(sourceRow)) == mSpecial;
}
