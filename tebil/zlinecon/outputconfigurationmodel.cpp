/*
 * Places each channel on a run of neighbouring outputs, stored in mFirstOutput as the first output
 * alone; the length of the run is the number of the channel's categories. load derives the first
 * outputs from the preset, setData moves or removes them, and apply writes the result back. The
 * cell states, the conflict check and apply all rest on covers, so they agree on what a channel
 * occupies. Two channels may overlap while the user is editing: data then reports state 2 and
 * problems returns a message.
 */
#include "tebil/zlinecon/outputconfigurationmodel.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebil/devpresets/devpresetlayout.h"

#include <QDebug>
#include <QSize>

namespace ZlineCon {

namespace {

Tebik::TIBAList outputConfigChannelPattern()
{
    return Tebik::TIBAList::fromString(QStringLiteral("/device/input[*]"));
}

Tebik::TIAddr outputConfigOutputChild(int output, const char *child)
{
    return Tebik::TIAddr::fromString(QStringLiteral("/device/output[%1]/%2").arg(output).arg(QLatin1String(child)));
}

// Written as the "input-ref" of an output that no channel covers. load searches for row numbers,
// so this value matches no channel as long as there are fewer than 256.
const int unassignedInputRef = 255;

} // namespace

OutputConfigurationModel::OutputConfigurationModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

OutputConfigurationModel::~OutputConfigurationModel() = default;

int OutputConfigurationModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mChannels.size();
}

int OutputConfigurationModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mOutputCount;
}

int OutputConfigurationModel::firstOutputOf(int row) const
{
    // An unassigned channel starts beyond the last column and so covers none.
    return mFirstOutput.value(row, mOutputCount);
}

bool OutputConfigurationModel::covers(int row, int column) const
{
    // The run is half open: first output 2 with two categories covers columns 2 and 3. A channel
    // without categories covers nothing. The row must exist, as at() does not accept another.
    const int s = firstOutputOf(row);
    return s <= column && column < s + mChannels.at(row).categories.size();
}

bool OutputConfigurationModel::coveredByOther(int row, int column) const
{
    for (int other = 0; other < mChannels.size(); ++other) {
        if (other != row && covers(other, column))
            return true;
    }
    return false;
}

// Marks the cells a click would take, so the grouping has to follow the placing rule in setData.
// Rows other than the hovered one get 0.
int OutputConfigurationModel::hoverValue(const QModelIndex &index) const
{
    if (!mHoverIndex.isValid() || mHoverIndex.row() != index.row())
        return 0;
    if (mHoverIndex == index)
        return 2;
    const int c = index.column();
    const int h = mHoverIndex.column();
    const int n = mChannels.at(index.row()).categories.size();
    switch (n) {
    case 1:
        return c == h ? 1 : 0;
    case 2:
        // Integer division groups the outputs in pairs: with the mouse on column 3, column 2 is
        // marked too, since both give 1.
        return c / 2 == h / 2 ? 1 : 0;
    case 3:
        // Three ways go to outputs 0 to 2 wherever in the row the mouse is, so column 3 is marked
        // just when it is the hovered cell itself, which was answered above.
        return c != 3 ? 1 : 0;
    case 4:
        return 1;
    default:
        qCritical() << "Unsupported number of channels:" << n;
        return 0;
    }
}

QVariant OutputConfigurationModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mChannels.size() || index.column() >= mOutputCount)
        return QVariant();
    const int r = index.row();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (!covers(r, c))
            return QString();
        // The distance from the first output is the way: with first output 2, column 3 shows the
        // category of way 1.
        return Tebil::speakerChannelCategoryName(mChannels.at(r).categories.at(c - firstOutputOf(r)));
    case Qt::EditRole:
        return covers(r, c);
    case AssignmentStateRole:
        if (!covers(r, c))
            return 0;
        return coveredByOther(r, c) ? 2 : 1;
    case HoverRole:
        return hoverValue(index);
    default:
        return QVariant();
    }
}

QVariant OutputConfigurationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(tr("OUTPUT %1").arg(section + 1)) : QVariant();
    if (section < 0 || section >= mChannels.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return mChannels.at(section).name;
    case Qt::BackgroundRole:
        return mChannels.at(section).colour;
    case Qt::SizeHintRole:
        return QSize(165, 24);
    case OutputsTextRole:
        return Tebil::joinOneBased(outputsOf(section));
    case DimmedRole:
        return mHighlightedChannel != -1 && mHighlightedChannel != section;
    default:
        return QVariant();
    }
}

bool OutputConfigurationModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == HoverRole) {
        // An invalid index is accepted and clears the mark. Leaving early on an unchanged index
        // spares the views a repaint of the whole table.
        if (index == mHoverIndex)
            return true;
        mHoverIndex = index;
        emitWholeTableChanged();
        return true;
    }
    if (role != Qt::EditRole || !index.isValid() || index.row() >= mChannels.size())
        return false;
    const int row = index.row();
    if (value.toBool()) {
        const int n = mChannels.at(row).categories.size();
        switch (n) {
        case 1:
            mFirstOutput[row] = index.column();
            break;
        case 2:
            // Rounds down to the even output that starts a pair: a click on column 3 gives 3 / 2 *
            // 2 = 2.
            mFirstOutput[row] = index.column() / 2 * 2;
            break;
        case 3:
        case 4:
            // A channel of three or four ways starts at the first output whichever column was
            // clicked.
            mFirstOutput[row] = 0;
            break;
        // The former placement stays. A channel without categories ends up here as well.
        default:
            qCritical() << "Unsupported number of channels:" << n;
            break;
        }
    } else {
        // A missing key is what marks a channel as unassigned. The column does not matter, so
        // unticking works from any cell of the row.
        mFirstOutput.remove(row);
    }
    // Not just this row: moving one channel can create or end a conflict in the cells of another.
    emitWholeTableChanged();
    // The row headers show the outputs text, which follows every click.
    if (!mChannels.isEmpty())
        Q_EMIT headerDataChanged(Qt::Vertical, 0, mChannels.size() - 1);
    return true;
}

void OutputConfigurationModel::emitWholeTableChanged()
{
    if (!mChannels.isEmpty() && mOutputCount > 0)
        Q_EMIT dataChanged(index(0, 0), index(mChannels.size() - 1, mOutputCount - 1));
}

void OutputConfigurationModel::load(const Tebik::DPreset &preset, const Tebik::XoverPresetInfoProvider &provider)
{
    beginResetModel();
    struct ResetEnd
    {
        OutputConfigurationModel *model;
        ~ResetEnd() { model->endResetModel(); }
    } resetEnd{this};

    mOutputCount = preset.items(Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]"))).size();
    mChannels.clear();
    mFirstOutput.clear();
    const QList<Tebik::TreeItem *> channels = preset.items(outputConfigChannelPattern());
    for (const Tebik::TreeItem *channel : channels) {
        const Tebik::TreeItem *ref = channel->findChild(QStringLiteral("speaker-preset-ref"));
        // A channel without a reference gets no ways and so covers no output, even if an output
        // refers to it.
        const QList<int> categories = ref ? Tebil::xoverPresetInfoOfRef(*ref, provider).channelCategories : QList<int>();
        mChannels.append({channel->childValue(QStringLiteral("name")).toString(),
                          channel->childValue(QStringLiteral("colour")).value<QColor>(), categories});
    }
    const QList<int> inputRefs =
        Tebil::childEnumValues(preset, Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]/input-ref")));
    for (int row = 0; row < mChannels.size(); ++row) {
        // The position in inputRefs serves as the output number. The first match becomes the start
        // of the run, and the other ways follow from the category count: references {1, 1, 0, 0}
        // put row 0 at output 2 and row 1 at output 0.
        const int k = inputRefs.indexOf(row);
        if (k >= 0)
            mFirstOutput[row] = k;
    }
}

void OutputConfigurationModel::refreshChannelNames(const Tebik::DPreset &preset)
{
    const QList<Tebik::TreeItem *> channels = preset.items(outputConfigChannelPattern());
    // Names and colours change in place, so placements not yet applied are kept.
    for (int i = 0; i < mChannels.size() && i < channels.size(); ++i) {
        mChannels[i].name = channels.at(i)->childValue(QStringLiteral("name")).toString();
        mChannels[i].colour = channels.at(i)->childValue(QStringLiteral("colour")).value<QColor>();
    }
    if (!mChannels.isEmpty())
        Q_EMIT headerDataChanged(Qt::Vertical, 0, mChannels.size() - 1);
}

void OutputConfigurationModel::apply(Tebik::DPreset &preset) const
{
    for (int k = 0; k < mOutputCount; ++k) {
        int channel = unassignedInputRef;
        int way = 0;
        // An output holds one channel, so where runs overlap the lowest row wins. Row 1 with two
        // ways from output 2 gives output 2 way 0 and output 3 way 1.
        for (int row = 0; row < mChannels.size(); ++row) {
            if (covers(row, k)) {
                channel = row;
                way = k - firstOutputOf(row);
                break;
            }
        }
        const Tebik::TIAddr inputRef = outputConfigOutputChild(k, "input-ref");
        const Tebik::TIAddr wayId = outputConfigOutputChild(k, "speaker-component-channel-id");
        // Must come before the mute below, or outputs whose routing stays the same would be muted
        // too.
        if (preset.value(inputRef).toInt() == channel && preset.value(wayId).toInt() == way)
            continue;
        // The mute is set ahead of the new channel and way, so the new routing is not written
        // while the output still has its old mute state. Nothing here lifts the mute again.
        Tebik::setPresetValueIfPresent(preset, outputConfigOutputChild(k, "mute"), true);
        preset.setValue(inputRef, channel);
        preset.setValue(wayId, way);
    }
}

QStringList OutputConfigurationModel::problems() const
{
    bool conflict = false;
    QStringList unassigned;
    for (int row = 0; row < mChannels.size(); ++row) {
        // The first conflict ends the search through the columns, as one message is enough; the
        // outer loop goes on collecting unassigned channels.
        for (int c = 0; c < mOutputCount && !conflict; ++c) {
            if (covers(row, c) && coveredByOther(row, c))
                conflict = true;
        }
        if (!mFirstOutput.contains(row))
            unassigned.append(mChannels.at(row).name);
    }
    QStringList result;
    if (conflict)
        result.append(tr("Conflicting output assignments"));
    if (!unassigned.isEmpty()) {
        result.append(tr("No output assigned to %1")
                          .arg(unassigned.size() == 1 ? QLatin1Char('"') + unassigned.first() + QLatin1Char('"')
                                                      : tr("some channels")));
    }
    return result;
}

// One list per row in row order, empty for an unassigned channel, with 0-based outputs: the form
// InputMixModel::setOutputLabels takes.
QList<QList<int>> OutputConfigurationModel::assignments() const
{
    QList<QList<int>> result;
    for (int row = 0; row < mChannels.size(); ++row)
        result.append(outputsOf(row));
    return result;
}

QList<int> OutputConfigurationModel::outputsOf(int row) const
{
    QList<int> outputs;
    // Uses -1 rather than firstOutputOf, whose default lies beyond the last column and would yield
    // output numbers for an unassigned channel. First output 2 with two ways gives {2, 3}.
    const int s = mFirstOutput.value(row, -1);
    if (s < 0 || row < 0 || row >= mChannels.size())
        return outputs;
    for (int w = 0; w < mChannels.at(row).categories.size(); ++w)
        outputs.append(s + w);
    return outputs;
}

void OutputConfigurationModel::setHighlightedChannel(const Tebik::TIAddr &channel)
{
    mHighlightedChannel = channel.isEmpty() ? -1 : channel.last().index;
}

} // namespace ZlineCon
