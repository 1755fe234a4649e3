/*
 * Presents a repeated branch of a preset tree to Qt views as an editable table and keeps the two
 * in step. A read goes from the model index to the list item, its row child and that row's cell
 * child, looked up anew each time, so no tree pointer is kept between calls. An edit only writes
 * to the preset, whose signals then reach onValueChanged() or onStructureChanged(), and these tell
 * the views. Appending and removing rows announce themselves, while a shared busy flag keeps the
 * structure signal from resetting the model in the middle.
 */
#include "tebik/widgets/tables/abstracttreetablemodel.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QDebug>
#include <QLocale>

using namespace Tebik;

namespace {

const QString activeTag = QStringLiteral("active");

//! Clears the busy flag also when a preset error passes through.
class BusyGuard
{
public:
    // Sets the flag to true here and to false in the destructor, not back to its former value, so
    // guards on one flag must not be nested.
    explicit BusyGuard(bool &busy)
        : mBusy(busy)
    {
        mBusy = true;
    }
    ~BusyGuard() { mBusy = false; }

private:
    bool &mBusy;
};

// Six significant digits in the default locale without a thousands separator: 1234.5678 reads
// 1234.57 where the decimal mark is a dot.
QString numberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 6);
}

QString editorKind(const TreeItemDescription *description)
{
    // A value list wins over the type, so an integer described by a list of texts gets the list
    // editor and not the number editor.
    if (!description->valueList().isEmpty())
        return QStringLiteral("valuelist");
    switch (description->type()) {
    case QMetaType::Bool:
        return QStringLiteral("button");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QStringLiteral("int");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("scalar");
    case QMetaType::QString:
        return QStringLiteral("string");
    default:
        return QStringLiteral("unknown");
    }
}

} // namespace

AbstractTreeTableModel::AbstractTreeTableModel(const QString &rowTag, QObject *parent)
    : QAbstractTableModel(parent)
    , mRowTag(rowTag)
{
}

void AbstractTreeTableModel::setPreset(DPreset *preset, const TIAddr &listAddr)
{
    // The reset spans the whole swap, so views read again only when address, connections and
    // presetAttached() are done.
    beginResetModel();
    // Drops every connection from the old preset to this object; setting the same preset twice
    // would otherwise run each slot twice.
    if (mPreset)
        mPreset->disconnect(this);
    mPreset = preset;
    mListAddr = listAddr;
    if (preset) {
        connect(preset, &DPreset::valueChanged, this, &AbstractTreeTableModel::onValueChanged);
        connect(preset, &DPreset::structureChanged, this, &AbstractTreeTableModel::onStructureChanged);
        // These two signals bracket a change of the whole preset and have to come in pairs, as
        // each beginResetModel() needs its endResetModel().
        connect(preset, &DPreset::presetAboutToChange, this, &AbstractTreeTableModel::beginResetModel);
        connect(preset, &DPreset::presetChanged, this, &AbstractTreeTableModel::endResetModel);
    }
    // The hook finds the new preset and address in place, but the preset may be null.
    presetAttached();
    endResetModel();
}

TreeItem *AbstractTreeTableModel::listItem() const
{
    return treeItemAt(mPreset.data(), mListAddr);
}

TreeItem *AbstractTreeTableModel::rowItem(int row) const
{
    TreeItem *list = listItem();
    return list && row >= 0 ? list->findChild(mRowTag, row) : nullptr;
}

// Address counterpart of cellItem(): row 2 of a column tagged "active" gives the list address,
// then the row tag with index 2, then "active" with index 0. It does not check that the item
// exists, so setData() asks cellItem() as well.
TIAddr AbstractTreeTableModel::cellAddr(const QModelIndex &index) const
{
    const QString tag = columnTag(index.column());
    if (tag.isEmpty())
        return {};
    return mListAddr.child(mRowTag, index.row()).child(tag, 0);
}

TreeItem *AbstractTreeTableModel::cellItem(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    const QString tag = columnTag(index.column());
    TreeItem *row = tag.isEmpty() ? nullptr : rowItem(index.row());
    return row ? row->findChild(tag, 0) : nullptr;
}

// (0, 0) stands for a missing preset or a cell without an item.
std::pair<double, double> AbstractTreeTableModel::cellRange(const QModelIndex &index) const
{
    if (!mPreset || !cellItem(index))
        return {0.0, 0.0};
    return mPreset->valueRange(cellAddr(index));
}

bool AbstractTreeTableModel::isActive(int row) const
{
    TreeItem *item = rowItem(row);
    return item && item->childValue(activeTag).toBool();
}

bool AbstractTreeTableModel::canAppendItem() const
{
    TreeItem *list = listItem();
    return list && list->canAddChild(mRowTag);
}

bool AbstractTreeTableModel::canRemoveItem() const
{
    TreeItem *list = listItem();
    return list && list->canRemoveChild(mRowTag);
}

void AbstractTreeTableModel::presetAttached()
{
}

bool AbstractTreeTableModel::isItemEnabled(const TreeItem *) const
{
    return true;
}

int AbstractTreeTableModel::appendItem()
{
    // Checked before anything begins, so a refused append leaves preset and
    // views as they were.
    TreeItem *list = listItem();
    if (!list || !list->canAddChild(mRowTag))
        return -1;
    // The new item follows the list's own rows, also where a subclass shows more rows after them.
    const int n = list->childCount(mRowTag);
    {
        // While the insert is open, the preset's own structureChanged must be ignored: a reset
        // between beginInsertRows() and endInsertRows() would break the order Qt demands of a
        // model.
        BusyGuard guard(mBusy);
        // With three items in the list n is 3, and the new row is announced as 3 to 3, just behind
        // the last.
        beginInsertRows(QModelIndex(), n, n);
        try {
            TreeItem *item = list->addChild(mRowTag);
            if (item->hasChild(activeTag))
                item->setChildValue(activeTag, true);
        } catch (...) {
            // The error may come before or after the item was added. The open insert has to be
            // closed first; the reset then makes the views count the rows anew in either case.
            endInsertRows();
            beginResetModel();
            endResetModel();
            throw;
        }
        endInsertRows();
    }
    if (n == 0)
        Q_EMIT dataChanged(index(0, 0), index(0, 0));
    return n;
}

bool AbstractTreeTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // These refusals come before the write below, so a refused call leaves the row switched as it
    // was.
    if (count != 1 || parent.isValid() || row < 0 || row >= rowCount() || !canRemoveItem())
        return false;
    setData(index(row, 0), false, Qt::EditRole);
    // Looked up only after the write, since its signals may run code that changes the tree and a
    // pointer taken earlier could be stale.
    TreeItem *list = listItem();
    TreeItem *item = rowItem(row);
    if (!list || !item)
        return false;
    BusyGuard guard(mBusy);
    beginRemoveRows(QModelIndex(), row, row);
    try {
        list->removeChild(item);
    } catch (...) {
        // Same recovery as in appendItem(): close the open removal, then reset, as the item may or
        // may not be gone.
        endRemoveRows();
        beginResetModel();
        endResetModel();
        throw;
    }
    endRemoveRows();
    return true;
}

// Announces both the row that loses the highlight and the one that gets it; emitRowChanged() drops
// -1 and rows past the end.
void AbstractTreeTableModel::setHoveredEq(int row)
{
    const int old = mHighlightedRow;
    emitRowChanged(old);
    mHighlightedRow = row;
    emitRowChanged(row);
}

void AbstractTreeTableModel::emitRowChanged(int row)
{
    if (row >= 0 && row < rowCount())
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int AbstractTreeTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children below its cells.
    if (parent.isValid())
        return 0;
    TreeItem *list = listItem();
    return list ? list->childCount(mRowTag) : 0;
}

QVariant AbstractTreeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return headerText(section);
    return section + 1;
}

Qt::ItemFlags AbstractTreeTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return result;
    // Set for each valid cell, even one without an item, where setData() refuses the write.
    result |= Qt::ItemIsEditable;
    TreeItem *item = cellItem(index);
    try {
        // When the check throws, the cell keeps the enabled state it got from the base class.
        if (item && !isItemEnabled(item))
            result &= ~Qt::ItemIsEnabled;
    } catch (const TreeItemDataOutOfRange &e) {
        // A broken value must not take the application down from a paint.
        qWarning().noquote() << e.what();
    }
    return result;
}

bool AbstractTreeTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || (role != Qt::EditRole && role != RawValueRole) || !mPreset)
        return false;
    const TIAddr addr = cellAddr(index);
    TreeItem *item = cellItem(index);
    if (addr.isEmpty() || !item)
        return false;
    // Enumerations hold positions; a value-list text stands for its position.
    const TreeItemDescription *description = item->description();
    // With the texts "off", "low", "high" the text "high" is stored as 2. A text that is not in
    // the list falls through and goes to the preset as it came.
    if (description->type() == TreeItemDescription::EnumType && value.userType() == QMetaType::QString) {
        const int position = description->valueIndex(value.toString());
        if (position >= 0)
            return mPreset->setValue(addr, position, true);
    }
    return mPreset->setValue(addr, value, true);
}

QVariant AbstractTreeTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // These roles need no tree item and so answer for a column without a tag too; the roles after
    // the lookup give an empty value there.
    switch (role) {
    case Qt::CheckStateRole:
        return {};
    case ButtonStyleRole:
        return QStringLiteral("checkbox");
    case RowRole:
        return index.row();
    case HighlightedRole:
        return index.row() == mHighlightedRow;
    case SampleRateRole:
        return sampleRateOf(mPreset.data());
    default:
        break;
    }
    TreeItem *item = cellItem(index);
    if (!item)
        return {};
    const TreeItemDescription *description = item->description();
    const bool hasValueList = !description->valueList().isEmpty();
    switch (role) {
    case Qt::DisplayRole:
        // Tested before the value list, so a flag that has texts still yields a bool.
        if (description->type() == QMetaType::Bool)
            return item->value().toBool();
        if (hasValueList)
            return item->valueText();
        // A value of 0.5 with the unit "dB" reads "0.5 dB".
        return numberText(item->value().toDouble()) + QLatin1Char(' ') + description->unit();
    case Qt::EditRole:
        return hasValueList ? QVariant(item->valueText()) : item->value();
    case ValueIndexRole:
        return hasValueList ? QVariant(description->binaryValue(item->value())) : QVariant();
    case EditorKindRole:
        return editorKind(description);
    case MinimumRole:
        return cellRange(index).first;
    case MaximumRole:
        return cellRange(index).second;
    case StepRole:
        // A transform factor of 10 gives a step of 0.1; a factor of 0 gives no step instead of a
        // division by zero.
        return description->transformFactor() != 0.0 ? QVariant(1.0 / description->transformFactor()) : QVariant();
    case UnitSuffixRole:
        return QLatin1Char(' ') + description->unit();
    case ValueListRole:
        return description->valueList();
    case ValueListDataRole: {
        if (!hasValueList)
            return {};
        // Runs parallel to ValueListRole: three texts give 0, 1, 2, the positions an enumeration
        // holds. For other types the texts serve as their own data.
        if (description->type() == TreeItemDescription::EnumType) {
            QVariantList positions;
            for (int i = 0; i < description->valueList().size(); ++i)
                positions.append(i);
            return positions;
        }
        return data(index, ValueListRole);
    }
    case RawValueRole:
        return item->value();
    default:
        return {};
    }
}

void AbstractTreeTableModel::onValueChanged(const TIAddr &addr)
{
    if (addr.isEmpty())
        return;
    const int rows = rowCount();
    // Tested before the list filter, because the sample rate may lie outside the list's branch.
    // Announcing column 0 of all rows lets views read SampleRateRole again.
    if (addr.last().tag == QLatin1String("samplerate") && rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, 0));
    if (!addr.startsWith(mListAddr) || !addr.containsTag(mRowTag))
        return;
    // One value may touch several columns: a range of (1, 3) refreshes columns 1 to 3, in the
    // changed row only.
    const std::pair<int, int> columns = columnRangeOfTag(addr.last().tag);
    if (columns.first < 0)
        return;
    const int row = addr.tagIndex(mRowTag);
    if (row >= 0 && row < rows)
        Q_EMIT dataChanged(index(row, columns.first), index(row, columns.second));
}

void AbstractTreeTableModel::onStructureChanged(const TIAddr &parent, ChangeType, const TIAddr &)
{
    // Resets only if the parent's address is a prefix of the list's, so a change deeper inside a
    // row is passed over.
    if (mBusy || !mListAddr.startsWith(parent))
        return;
    beginResetModel();
    endResetModel();
}

void AbstractTreeTableModel::reportOutOfRange(int value, const QString &tag)
{
    // The exception is built for its message alone and is not thrown.
    qWarning().noquote() << TreeItemDataOutOfRange(value, tag).what();
}
