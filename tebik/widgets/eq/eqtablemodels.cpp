/*
 * Presents the EQ bands and crossover filters of a preset tree as flat tables, one row per band or
 * filter and one column per child value. The models map columns to child tags and tags back to
 * column ranges, answer the roles that need a special form themselves and leave the rest to
 * AbstractTreeTableModel. Writes go through setData, which in the EQ model also decides whether
 * eqEffectivelyChanged is emitted. eqFilterForRow reads a row back through the raw values, so its
 * result does not depend on how the cells are worded.
 */
#include "tebik/widgets/eq/eqtablemodels.h"

#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/bypassfilter.h"
#include "tebik/dsp/samplingmetadata.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSize>

namespace Tebik {

namespace {

const QString activeTag = QStringLiteral("active");
const QString eqTypeTag = QStringLiteral("eqtype");
const QString characteristicTag = QStringLiteral("characteristic");
const QString isSpecialTag = QStringLiteral("is-special");

constexpr int alignRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr int eqTypeCount = 11;
// Codes of the characteristic child. FilterTableModel::data accepts 0 up to this one, so it also
// serves as the upper bound there.
constexpr int linkwitzRiley = 3;
constexpr int bessel = 1;
constexpr int besselMaxOrder = 10;
constexpr quint64 gridPoints = 8193;

// Indexed by type code, so the entries must keep the order of the codes: 4 is Bell, 10 is AP12.
// The macro just marks the texts for translation; typeName looks them up at each call, so a
// translator installed later still takes effect.
const char *const shortNames[eqTypeCount] = {
    QT_TRANSLATE_NOOP("Tebik::EqTableModel", "LP6"),   QT_TRANSLATE_NOOP("Tebik::EqTableModel", "LP12"),
    QT_TRANSLATE_NOOP("Tebik::EqTableModel", "HP6"),   QT_TRANSLATE_NOOP("Tebik::EqTableModel", "HP12"),
    QT_TRANSLATE_NOOP("Tebik::EqTableModel", "Bell"),  QT_TRANSLATE_NOOP("Tebik::EqTableModel", "LSH6"),
    QT_TRANSLATE_NOOP("Tebik::EqTableModel", "LSH12"), QT_TRANSLATE_NOOP("Tebik::EqTableModel", "HSH6"),
    QT_TRANSLATE_NOOP("Tebik::EqTableModel", "HSH12"), QT_TRANSLATE_NOOP("Tebik::EqTableModel", "AP6"),
    QT_TRANSLATE_NOOP("Tebik::EqTableModel", "AP12"),
};

QString numberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 6);
}

} // namespace

QString eqFrequencyText(double frequency, const QString &unit)
{
    // The limit itself already counts as thousands: 999.5 gives "999.5 Hz", 1000 gives "1 kHz".
    if (frequency < 1000.0)
        return numberText(frequency) + QLatin1Char(' ') + unit;
    return numberText(frequency / 1000.0) + QStringLiteral(" k") + unit;
}

// ---------------------------------------------------------------------------

EqTableModel::EqTableModel(QObject *parent)
    : AbstractTreeTableModel(QStringLiteral("eq"), parent)
{
    // One signal feeds the other directly, dropping the row arguments; whether the inserted band
    // is switched on is not looked at.
    connect(this, &QAbstractItemModel::rowsInserted, this, &EqTableModel::eqEffectivelyChanged);
}

QString EqTableModel::typeName(int code)
{
    if (code < 0 || code >= eqTypeCount)
        return QStringLiteral("?");
    return QCoreApplication::translate("Tebik::EqTableModel", shortNames[code]);
}

int EqTableModel::columnCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : 5;
}

QString EqTableModel::headerText(int column) const
{
    switch (column) {
    case 1:
        return tr("EQ-Type");
    case 2:
        return tr("Frequency");
    case 3:
        return tr("Gain");
    case 4:
        return tr("Quality");
    default:
        return QString();
    }
}

QString EqTableModel::columnTag(int column) const
{
    // Built at the first call, when the tag constants of this file already exist. For a column
    // past the list, such as the remove column of DynamicEqTableModel, value() gives an empty tag.
    static const QStringList tags = {activeTag, eqTypeTag, QStringLiteral("frequency"), QStringLiteral("gain"),
                                     QStringLiteral("quality")};
    return tags.value(column);
}

std::pair<int, int> EqTableModel::columnRangeOfTag(const QString &tag) const
{
    // The type decides whether gain and quality count, so a new type touches the whole row.
    // columnCount() is virtual: the range ends at 4 here and at 5 in DynamicEqTableModel.
    if (tag == eqTypeTag || tag == isSpecialTag)
        return {0, columnCount() - 1};
    if (tag == QLatin1String("frequency"))
        return {2, 2};
    if (tag == QLatin1String("gain"))
        return {3, 3};
    if (tag == QLatin1String("quality"))
        return {4, 4};
    if (tag == activeTag)
        return {0, 0};
    // The tag belongs to no column of this table.
    return {-1, -1};
}

bool EqTableModel::isItemEnabled(const TreeItem *item) const
{
    return item->isRelevant();
}

// The cases are tried in order, and the first that fits settles the answer, even with an empty
// value: a band without a tooltip does not fall back to the base class. Columns outside 0 to 4
// pass by the tooltip and size cases, so the extra column of a subclass gets the base class's
// answers there.
QVariant EqTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int column = index.column();
    if (role == Qt::ToolTipRole && column >= 0 && column <= 4)
        return bandToolTip(index);
    if (role == Qt::TextAlignmentRole && column != 1)
        return alignRight;
    // Has to come before the sizes per column, which would otherwise answer first.
    if (role == Qt::SizeHintRole && mCompactCells && column >= 0 && column <= 4)
        return QSize(CompactCellWidth, 20);
    if (role == Qt::SizeHintRole) {
        switch (column) {
        case 0:
            return QSize(30, 20);
        case 1:
            return mShortTypeNames ? QSize(60, 20) : QSize(110, 20);
        case 2:
            return QSize(85, 20);
        case 3:
            return QSize(55, 20);
        case 4:
            return QSize(60, 20);
        default:
            break;
        }
    }
    // Just the shown text gets the "k" form; the edit role goes on to the base class.
    if (column == 2 && role == Qt::DisplayRole) {
        TreeItem *item = cellItem(index);
        if (!item)
            return {};
        return eqFrequencyText(item->value().toDouble(), item->description()->unit());
    }
    if (!mShortTypeNames || column != 1)
        return AbstractTreeTableModel::data(index, role);
    // The short name replaces the shown and the edit text alike, so the current text is one of the
    // entries that ValueListRole offers below. RawValueRole still passes to the base class, which
    // is where eqFilterForRow gets the code from.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        TreeItem *row = rowItem(index.row());
        if (!row || !row->hasChild(eqTypeTag))
            return {};
        const int code = row->childValue(eqTypeTag).toInt();
        // Checked ahead of typeName, so an unknown code is reported and leaves the cell empty
        // instead of showing "?".
        if (code < 0 || code >= eqTypeCount) {
            reportOutOfRange(code, eqTypeTag);
            return {};
        }
        return typeName(code);
    }
    if (role == ValueListRole) {
        QStringList names;
        for (int code = 0; code < eqTypeCount; ++code)
            names.append(typeName(code));
        return names;
    }
    return AbstractTreeTableModel::data(index, role);
}

QVariant EqTableModel::bandToolTip(const QModelIndex &index) const
{
    TreeItem *row = rowItem(index.row());
    if (!row || !row->hasChild(activeTag))
        return {};
    // A band that is off takes its values without a word and leaves the curve as it was: its cells say why.
    const bool on = row->childValue(activeTag).toBool();
    // Rows count from 0, the bands in the texts from 1.
    const int band = index.row() + 1;
    // Asks about the number cell, whichever cell the pointer is on, since that is where a band is
    // switched. flags() is virtual: EqSelectionTableModel takes the editable flag away, and its
    // texts then do not invite a click.
    const bool switchable = flags(this->index(index.row(), 0)) & Qt::ItemIsEditable;
    if (index.column() == 0) {
        if (!switchable)
            return on ? tr("EQ %1 is on.").arg(band) : tr("EQ %1 is off.").arg(band);
        return on ? tr("EQ %1 is on: click to switch it off.").arg(band)
                  : tr("EQ %1 is off: click to switch it on.").arg(band);
    }
    if (on)
        return {};
    return switchable ? tr("EQ %1 is off and shapes nothing: click its number to switch it on.").arg(band)
                      : tr("EQ %1 is off and shapes nothing.").arg(band);
}

bool EqTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Both have to be read before the write: writing column 0 changes the active state, and
    // afterwards a value already held could not be told from a new one.
    const bool wasActive = data(this->index(index.row(), 0), Qt::DisplayRole).toBool();
    const QVariant before = data(index, role);
    if (!AbstractTreeTableModel::setData(index, value, role)) {
        // The preset reports no change both for a refused write and for a
        // value it already holds; only the second one is a success.
        return index.isValid() && before.isValid() && data(index, role) == before && before == value;
    }
    // Switching counts when the state really flips, in either direction. Another cell counts when
    // its band was on: raising the gain of an inactive band from 3 to 4 succeeds without the
    // signal.
    if (index.column() == 0) {
        if (wasActive != value.toBool())
            Q_EMIT eqEffectivelyChanged();
    } else if (wasActive) {
        Q_EMIT eqEffectivelyChanged();
    }
    return true;
}

// ---------------------------------------------------------------------------

DynamicEqTableModel::DynamicEqTableModel(QObject *parent)
    : EqTableModel(parent)
{
}

int DynamicEqTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant DynamicEqTableModel::data(const QModelIndex &index, int role) const
{
    // No child value stands behind this column. The delegate reads these two roles to learn that
    // the cell is a button and that a click removes the row.
    if (index.isValid() && index.column() == 5) {
        if (role == EditorKindRole)
            return QStringLiteral("button");
        if (role == ButtonStyleRole)
            return QStringLiteral("remove");
    }
    return EqTableModel::data(index, role);
}

Qt::ItemFlags DynamicEqTableModel::flags(const QModelIndex &index) const
{
    // Where canRemoveItem() says no, the cell loses both flags that
    // StyledEqTableDelegate::editorEvent asks for, so a click on it removes nothing.
    if (index.isValid() && index.column() == 5)
        return canRemoveItem() ? Qt::ItemIsEditable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    return EqTableModel::flags(index);
}

std::pair<int, int> DynamicEqTableModel::columnRangeOfTag(const QString &tag) const
{
    // Switching a band touches its whole row here, up to the remove column, instead of the number
    // cell alone.
    if (tag == activeTag)
        return {0, 5};
    return EqTableModel::columnRangeOfTag(tag);
}

// ---------------------------------------------------------------------------

EqSelectionTableModel::EqSelectionTableModel(QObject *parent)
    : EqTableModel(parent)
{
}

Qt::ItemFlags EqSelectionTableModel::flags(const QModelIndex &index) const
{
    // Clears this one flag and keeps the others, so a cell stays selectable and enabled wherever
    // the base class makes it so.
    return EqTableModel::flags(index) & ~Qt::ItemIsEditable;
}

// ---------------------------------------------------------------------------

FilterTableModel::FilterTableModel(QObject *parent)
    : AbstractTreeTableModel(QStringLiteral("filter"), parent)
{
}

int FilterTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QString FilterTableModel::headerText(int column) const
{
    switch (column) {
    case 1:
        return tr("Filter Type");
    case 2:
        return tr("Characteristic");
    case 3:
        return tr("Frequency");
    case 4:
        return tr("Order");
    default:
        return QString();
    }
}

QString FilterTableModel::columnTag(int column) const
{
    static const QStringList tags = {activeTag, QStringLiteral("filtertype"), characteristicTag,
                                     QStringLiteral("frequency"), QStringLiteral("order")};
    return tags.value(column);
}

std::pair<int, int> FilterTableModel::columnRangeOfTag(const QString &tag) const
{
    if (tag == QLatin1String("filtertype") || tag == isSpecialTag)
        return {0, columnCount() - 1};
    if (tag == QLatin1String("frequency"))
        return {3, 3};
    if (tag == characteristicTag)
        return {2, 2};
    if (tag == QLatin1String("order"))
        return {4, 4};
    if (tag == activeTag)
        return {0, 0};
    return {-1, -1};
}

QVariant FilterTableModel::data(const QModelIndex &index, int role) const
{
    TreeItem *item = cellItem(index);
    if (!item)
        return {};
    // Numbers are recognised by the type the tree declares for the value, not by their column.
    const int type = item->description()->type();
    if (role == Qt::TextAlignmentRole && (type == QMetaType::Int || type == QMetaType::Double))
        return alignRight;
    if (index.column() == 4 && role == ValueListRole) {
        TreeItem *row = rowItem(index.row());
        const int characteristic = row ? row->childValue(characteristicTag).toInt() : 0;
        // An unknown code is reported and gives no list at all, rather than one that was not
        // narrowed.
        if (characteristic < 0 || characteristic > linkwitzRiley) {
            reportOutOfRange(characteristic, characteristicTag);
            return {};
        }
        QStringList orders;
        // Drops the orders the characteristic cannot have: of 6, 7 and 12, Linkwitz-Riley keeps 6
        // and 12, Bessel keeps 6 and 7, and the other codes keep all three.
        for (const QString &entry : item->description()->valueList()) {
            const int order = entry.toInt();
            if (characteristic == linkwitzRiley && order % 2 != 0)
                continue;
            if (characteristic == bessel && order > besselMaxOrder)
                continue;
            orders.append(entry);
        }
        return orders;
    }
    if (role == Qt::SizeHintRole) {
        static const QList<QSize> sizes = {QSize(30, 20), QSize(90, 20), QSize(90, 20), QSize(80, 20),
                                           QSize(50, 20)};
        // For a column past the list, value() gives an invalid size.
        return sizes.value(index.column());
    }
    return AbstractTreeTableModel::data(index, role);
}

bool FilterTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Moves the order to one the new characteristic allows before that characteristic is written:
    // 7 becomes 8 for Linkwitz-Riley, 12 becomes 10 for Bessel, and a fitting order stays. The
    // nested calls write column 4, so they skip this block and go straight to the base class. The
    // comparison is with the chosen text; a value that is not a string matches neither name.
    if (index.isValid() && index.column() == 2) {
        const QModelIndex orderIndex = this->index(index.row(), 4);
        const int order = data(orderIndex, Qt::EditRole).toInt();
        const QString text = value.userType() == QMetaType::QString ? value.toString() : QString();
        if (text == QLatin1String("Linkwitz-Riley") && order % 2 != 0)
            setData(orderIndex, order + 1, Qt::EditRole);
        else if (text == QLatin1String("Bessel") && order > besselMaxOrder)
            setData(orderIndex, besselMaxOrder, Qt::EditRole);
    }
    return AbstractTreeTableModel::setData(index, value, role);
}

// ---------------------------------------------------------------------------

std::unique_ptr<Filter> eqFilterForRow(const QAbstractItemModel *model, int row)
{
    // Goes through the model's indexes and roles alone, so the model has to keep the column order
    // active, type, frequency, gain, quality.
    const auto raw = [model, row](int column) { return model->index(row, column).data(RawValueRole); };
    // Tested before the type, so a band that is off gives a bypass even when its type code is
    // unknown.
    if (!raw(0).toBool())
        return std::make_unique<BypassFilter>(standardGrid());
    const int type = raw(1).toInt();
    // The filter core throws for codes it does not know.
    if (type < 0 || type >= eqTypeCount)
        return nullptr;
    const double sampleRate = model->index(row, 0).data(SampleRateRole).toDouble();
    // Quality (column 4) is handed over before gain (column 3), against the order of the table.
    // Both are doubles, so swapping them would compile without a word.
    return std::make_unique<BiquadFilter>(raw(2).toDouble(), type, raw(4).toDouble(), raw(3).toDouble(),
                                          SamplingMetaData(sampleRate, gridPoints));
}

} // namespace Tebik
