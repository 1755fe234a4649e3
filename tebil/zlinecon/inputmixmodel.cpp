/*
 * Holds the ticks of the input mix table and converts them from and to the "inputtype" numbers of
 * a preset. readPreset fills mRows, mSelection and the two fallback flags within one model reset;
 * writePreset turns the column sets back into numbers. In between, a click reaches mSelection
 * through setData, while data, flags and cellRefusal put their questions to Tebil helpers that get
 * the same selection. A row number, a key of mSelection and a channel's position in the item list
 * of the preset are one and the same number, so these must stay in step.
 */
#include "tebil/zlinecon/inputmixmodel.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebil/devconfig/inputmix.h"

#include <QSize>
#include <QStringList>

#include <algorithm>

namespace {

// Indexed by column number, so the order is fixed: column 5 gives "D2", column 8 gives "N1". The
// texts are merely marked for translation here and go through tr() at use, which needs the context
// to equal the class name.
const char *const inputMixColumnTexts[Tebil::inputMixColumnCount] = {
    QT_TRANSLATE_NOOP("ZlineCon::InputMixModel", "A1"), QT_TRANSLATE_NOOP("ZlineCon::InputMixModel", "A2"),
    QT_TRANSLATE_NOOP("ZlineCon::InputMixModel", "A3"), QT_TRANSLATE_NOOP("ZlineCon::InputMixModel", "A4"),
    QT_TRANSLATE_NOOP("ZlineCon::InputMixModel", "D1"), QT_TRANSLATE_NOOP("ZlineCon::InputMixModel", "D2"),
    QT_TRANSLATE_NOOP("ZlineCon::InputMixModel", "D3"), QT_TRANSLATE_NOOP("ZlineCon::InputMixModel", "D4"),
    QT_TRANSLATE_NOOP("ZlineCon::InputMixModel", "N1"), QT_TRANSLATE_NOOP("ZlineCon::InputMixModel", "N2"),
    QT_TRANSLATE_NOOP("ZlineCon::InputMixModel", "N3"), QT_TRANSLATE_NOOP("ZlineCon::InputMixModel", "N4"),
};

const QSize inputMixCellSize(24, 24);
const QSize inputMixRowHeaderSize(165, 24);

Tebik::TIBAList inputMixChannelPattern()
{
    return Tebik::TIBAList::fromString(QStringLiteral("/device/input[*]"));
}

bool inputMixFlag(const Tebik::DPreset &preset, const char *tag)
{
    return preset.value(Tebik::TIAddr::fromString(QStringLiteral("/device/") + QLatin1String(tag))).toBool();
}

} // namespace

namespace ZlineCon {

namespace {

//! A cell of this model; checkIndex would log every miss the views ask about.
bool isInputMixCell(const QAbstractItemModel *model, const QModelIndex &index)
{
    // The model is compared as well because an index of another model could have a fitting row and
    // column. The counts are read at the time of the call, so a stale index beyond the current
    // rows is refused before anyone uses it.
    return index.isValid() && index.model() == model && index.row() < model->rowCount()
           && index.column() < model->columnCount();
}

} // namespace

InputMixModel::InputMixModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

InputMixModel::~InputMixModel() = default;

int InputMixModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mRows.size();
}

int InputMixModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Tebil::inputMixColumnCount;
}

QVariant InputMixModel::data(const QModelIndex &index, int role) const
{
    if (!isInputMixCell(this, index))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return isChecked(index.row(), index.column());
    case Qt::SizeHintRole:
        return inputMixCellSize;
    case CellStateRole:
        return isChecked(index.row(), index.column()) ? 1 : 0;
    case HoverRole:
        return index == mHoverIndex ? 2 : 0;
    case Qt::ToolTipRole: {
        const QString why = cellRefusal(index.row(), index.column());
        return why.isEmpty() ? QVariant() : QVariant(why);
    }
    default:
        return {};
    }
}

QString InputMixModel::cellRefusal(int row, int column) const
{
    // value() yields an empty set for a row without an entry and, unlike operator[], adds none in
    // this const method.
    const QSet<int> selection = mSelection.value(row);
    if (Tebil::isInputMixCellEnabled(selection, column, mNetworkInputsAvailable))
        return {};
    // Comes before the text about unticking, since no unticking helps when the network inputs
    // themselves are absent.
    if (!mNetworkInputsAvailable && Tebil::isNetworkInputColumn(column))
        return tr("The device has no network inputs.");
    // A QSet has no defined order. Sorting puts the names in column order, so a refusal of column
    // 4 with columns 1 and 0 chosen reads "untick A1 and A2 to take D1".
    QList<int> chosen = selection.values();
    std::sort(chosen.begin(), chosen.end());
    QStringList names;
    for (const int c : qAsConst(chosen))
        names << tr(inputMixColumnTexts[c]);
    return tr("A channel takes one input or the sum of the two inputs of one pair: untick %1 to take %2.")
        .arg(names.join(tr(" and ")), tr(inputMixColumnTexts[column]));
}

QVariant InputMixModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= Tebil::inputMixColumnCount)
            return {};
        if (role == Qt::DisplayRole)
            return tr(inputMixColumnTexts[section]);
        if (role == Qt::SizeHintRole)
            return inputMixCellSize;
        // No channel can take it: the empty cells under it said nothing of why.
        if (role == Qt::ToolTipRole && !mNetworkInputsAvailable && Tebil::isNetworkInputColumn(section))
            return tr("The device has no network inputs.");
        return {};
    }
    if (section < 0 || section >= mRows.size())
        return {};
    const Row &row = mRows.at(section);
    switch (role) {
    case Qt::DisplayRole:
        return row.name;
    case Qt::BackgroundRole:
        return row.colour;
    case Qt::SizeHintRole:
        return inputMixRowHeaderSize;
    case OutputsLabelRole:
        return row.outputsLabel;
    case DimmedRole:
        // With no highlighted row (-1) nothing is dimmed; with row 2 highlighted, rows 0, 1 and 3
        // are.
        return mHighlightedRow >= 0 && section != mHighlightedRow;
    default:
        return {};
    }
}

Qt::ItemFlags InputMixModel::flags(const QModelIndex &index) const
{
    if (!isInputMixCell(this, index))
        return Qt::NoItemFlags;
    // Cells are not reported as editable, so a view opens no editor of its own; ticks arrive
    // through setData. A refused cell is disabled here by the same test that makes cellRefusal
    // give its reason.
    return Tebil::isInputMixCellEnabled(mSelection.value(index.row()), index.column(), mNetworkInputsAvailable)
               ? Qt::ItemIsEnabled
               : Qt::NoItemFlags;
}

bool InputMixModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Handled before the cell check, because an invalid index is a legal argument here: it clears
    // the hover mark. The value is ignored. The whole table is announced, which covers both the
    // cell left and the cell entered.
    if (role == HoverRole) {
        if (index != mHoverIndex) {
            mHoverIndex = index;
            if (!mRows.isEmpty())
                Q_EMIT dataChanged(this->index(0, 0), this->index(mRows.size() - 1, Tebil::inputMixColumnCount - 1));
        }
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    // The delegate only writes cells of this model; anything else is no cell.
    if (!isInputMixCell(this, index))
        return false;
    // operator[] creates the row's set if it has none yet, and the helper changes that set in
    // place.
    Tebil::setInputMixCell(mSelection[index.row()], index.column(), value.toBool(), mNetworkInputsAvailable);
    // The whole row is announced because the other cells' enabled state depends on the same
    // selection.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), Tebil::inputMixColumnCount - 1));
    return true;
}

bool InputMixModel::isChecked(int row, int column) const
{
    // The tick shown depends on the fallback flags as well as on the selection. The flags leave
    // mSelection alone, and writePreset passes on nothing but mSelection.
    return Tebil::isInputMixCellTicked(mSelection.value(row), column, mFallbackToAnalog, mFallbackToAes);
}

void InputMixModel::readPreset(const Tebik::DPreset &preset)
{
    beginResetModel();
    // The reset must end even when a channel's input type is out of range.
    struct ResetEnd
    {
        InputMixModel *model;
        ~ResetEnd() { model->endResetModel(); }
    } resetEnd{this};

    const QList<Tebik::TreeItem *> channels = preset.items(inputMixChannelPattern());
    const QStringList labels = Tebil::routedOutputsTexts(&preset);
    mRows.clear();
    for (int i = 0; i < channels.size(); ++i) {
        const Tebik::TreeItem *channel = channels.at(i);
        mRows.append({channel->childValue(QStringLiteral("name")).toString(),
                      channel->childValue(QStringLiteral("colour")).value<QColor>(), labels.value(i)});
    }
    // A separate loop, run after all rows are appended: columnsForInputType can throw, and the
    // reset then still ends with one row per channel.
    for (int i = 0; i < channels.size(); ++i)
        mSelection[i] = Tebil::columnsForInputType(channels.at(i)->childValue(QStringLiteral("inputtype")).toInt());
    readFallbacks(preset);
}

void InputMixModel::writePreset(Tebik::DPreset &preset) const
{
    const QList<Tebik::TreeItem *> channels = preset.items(inputMixChannelPattern());
    // Runs over the channels of the target preset, not over mRows. A channel without an entry in
    // mSelection passes an empty set, and one without an "inputtype" item is skipped.
    for (int i = 0; i < channels.size(); ++i) {
        Tebik::TreeItem *inputType = channels.at(i)->findChild(QStringLiteral("inputtype"));
        if (inputType)
            inputType->setBinaryValue(Tebil::inputTypeForColumns(mSelection.value(i)));
    }
}

void InputMixModel::setHighlightedChannel(const Tebik::TIAddr &channel)
{
    // Takes the index of the last address element, so the address has to end in the channel
    // itself: one ending in input[3] highlights row 3.
    mHighlightedRow = channel.isEmpty() ? -1 : channel.last().index;
}

void InputMixModel::setOutputLabels(const QList<QList<int>> &outputsPerChannel)
{
    // Stops at the shorter of the two lists; rows beyond outputsPerChannel keep their former
    // label. The outputs {0, 1} become "1/2".
    for (int i = 0; i < mRows.size() && i < outputsPerChannel.size(); ++i)
        mRows[i].outputsLabel = Tebil::joinOneBased(outputsPerChannel.at(i));
    emitAllHeadersChanged();
}

void InputMixModel::setNetworkInputsAvailable(bool available)
{
    // The selection stays as it is: a channel set to a network input keeps its columns when the
    // inputs become unavailable.
    mNetworkInputsAvailable = available;
    if (!mRows.isEmpty())
        Q_EMIT dataChanged(index(0, Tebil::inputMixFirstNetworkColumn),
                         index(mRows.size() - 1, Tebil::inputMixColumnCount - 1));
}

void InputMixModel::refreshChannelNames(const Tebik::DPreset &preset)
{
    const QList<Tebik::TreeItem *> channels = preset.items(inputMixChannelPattern());
    // Updates rows in place without a model reset, so ticks not yet written to a preset and the
    // hover mark survive.
    for (int i = 0; i < mRows.size() && i < channels.size(); ++i) {
        mRows[i].name = channels.at(i)->childValue(QStringLiteral("name")).toString();
        mRows[i].colour = channels.at(i)->childValue(QStringLiteral("colour")).value<QColor>();
    }
    emitAllHeadersChanged();
}

void InputMixModel::refreshFallbacks(const Tebik::DPreset &preset)
{
    readFallbacks(preset);
    if (!mRows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(mRows.size() - 1, Tebil::inputMixColumnCount - 1));
}

void InputMixModel::readFallbacks(const Tebik::DPreset &preset)
{
    // Emits nothing itself, since readPreset calls it inside a reset; refreshFallbacks announces
    // the cells afterwards.
    mFallbackToAnalog = inputMixFlag(preset, "fallback-to-analog");
    mFallbackToAes = inputMixFlag(preset, "fallback-to-aes");
}

void InputMixModel::emitAllHeadersChanged()
{
    if (!mRows.isEmpty())
        Q_EMIT headerDataChanged(Qt::Vertical, 0, mRows.size() - 1);
}

} // namespace ZlineCon
