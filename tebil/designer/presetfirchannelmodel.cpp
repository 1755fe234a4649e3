/*
 * Shows the outputs of a preset with the state of their FIRs and decides which of them can be
 * picked. Nothing is copied: row count, texts and flags are read from the preset on each query, so
 * the preset must live as long as it is set here. The switch and the algorithm lie under
 * "crossover-fir", the taps in its sibling "fir", and a channel needs both to be importable.
 */
#include "tebil/designer/presetfirchannelmodel.h"

#include "tebil/designer/firstate.h"
#include "tebil/devpresets/outputlayout.h"

#include "tebik/binpreset/presetlookups.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitemdescription.h"

namespace {

Tebik::TIAddr outputAddress(int row)
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("output"), row};
}

Tebik::TIAddr crossoverFirAddress(int row, const char *tag)
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("output"), row, QStringLiteral("crossover-fir"),
                         QString::fromLatin1(tag)};
}

} // namespace

PresetFirChannelModel::PresetFirChannelModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void PresetFirChannelModel::setPreset(const Tebik::DPreset *preset)
{
    // The row count follows the pointer, so the pointer may change only between the two reset
    // calls.
    beginResetModel();
    mPreset = preset;
    endResetModel();
}

Tebik::TIAddr PresetFirChannelModel::firAddress(int row)
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("output"), row, QStringLiteral("fir")};
}

int PresetFirChannelModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !mPreset)
        return 0;
    return mPreset->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"));
}

QVariant PresetFirChannelModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return QVariant();
    return channelText(index.row());
}

Qt::ItemFlags PresetFirChannelModel::flags(const QModelIndex &index) const
{
    // A channel that cannot be imported keeps its row and text but gets no flags, so it is visible
    // and not selectable.
    if (!index.isValid() || index.row() >= rowCount() || !isImportable(index.row()))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

int PresetFirChannelModel::tapCount(int row) const
{
    const Tebik::TIAddr taps = firAddress(row);
    // A missing "fir" node counts as zero taps, as does having no preset.
    if (!mPreset || !mPreset->contains(taps))
        return 0;
    return int(mPreset->value(taps).value<Tebik::FloatVector>().size());
}

bool PresetFirChannelModel::isImportable(int row) const
{
    // A missing algorithm id reads as 0 and rules the channel out. The pointer is tested before it
    // is dereferenced for that id.
    return Tebik::boolValueAt(mPreset, crossoverFirAddress(row, "active"), false) && tapCount(row) > 0
        && mPreset && Tebik::intValueAt(*mPreset, crossoverFirAddress(row, "algorithm-id"), 0) != 0;
}

QString PresetFirChannelModel::channelText(int row) const
{
    if (!mPreset)
        return QString();
    const QString name = Tebil::OutputLayout(*mPreset).outputName(outputAddress(row));
    if (!Tebik::boolValueAt(mPreset, crossoverFirAddress(row, "active"), false))
        return tr("%1\n(No FIR)").arg(name);
    const int algorithm = Tebik::intValueAt(*mPreset, crossoverFirAddress(row, "algorithm-id"), 0);
    return tr("%1\n%2 (%3 Taps)").arg(name, firStateText(algorithm), QString::number(tapCount(row)));
}
