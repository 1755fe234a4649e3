/*
 * Lists the curves that a simulation reports as available and keeps the rows in step with its
 * routing. The constructor and each routingChanged signal run rebuild(), which collects the ids in
 * a fixed order and passes them to updateListByMatchingBlocks(). That method edits mIds run by run
 * instead of resetting the model. Row texts are not stored but asked of the simulation on each
 * query.
 */
#include "tebil/designer/presetcurvelistmodel.h"

#include "tebil/curves/signalflowsim.h"
#include "tebil/db/matchingblocks.h"

using Tebil::FullCurveId;

PresetCurveListModel::PresetCurveListModel(Tebil::SignalFlowSim *sim, QObject *parent)
    : QAbstractListModel(parent), mSim(sim)
{
    connect(sim, &Tebil::SignalFlowSim::routingChanged, this, &PresetCurveListModel::rebuild);
    rebuild();
}

int PresetCurveListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mIds.size());
}

QVariant PresetCurveListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const FullCurveId id = curveIdAt(index.row());
    if (role == Qt::DisplayRole)
        return displayText(id);
    if (role == Qt::UserRole)
        return QVariant::fromValue(id);
    return QVariant();
}

FullCurveId PresetCurveListModel::curveIdAt(int row) const
{
    if (row < 0 || row >= mIds.size())
        return FullCurveId{13, FullCurveId::Input, -1};
    return mIds.at(row);
}

void PresetCurveListModel::updateListByMatchingBlocks(const QList<FullCurveId> &ids)
{
    Tebil::walkMatchingGaps(
        mIds, ids,
        [this](int row, int count) {
            // Qt's row ranges include the last row: removing 3 rows from row 2 on announces rows 2
            // to 4.
            beginRemoveRows(QModelIndex(), row, row + count - 1);
            mIds.erase(mIds.begin() + row, mIds.begin() + row + count);
            endRemoveRows();
        },
        [this, &ids](int row, int first, int count) {
            beginInsertRows(QModelIndex(), row, row + count - 1);
            for (int i = 0; i < count; ++i)
                mIds.insert(row + i, ids.at(first + i));
            endInsertRows();
            return count;
        });
}

void PresetCurveListModel::rebuild()
{
    // The order of collection is the row order. Two inputs with EQs give sum 0, net 0, sum 1, net
    // 1, followed by measurement and net of each output.
    const bool eq = mSim->hasInputEq();
    QList<FullCurveId> ids;
    const auto addIfComputed = [this, &ids](const FullCurveId &id) {
        if (mSim->hasCurve(id))
            ids << id;
    };
    for (int i = 0; i < mSim->inputCount(); ++i) {
        if (eq)
            addIfComputed(FullCurveId{FullCurveId::Sum, FullCurveId::Input, i});
        addIfComputed(FullCurveId{FullCurveId::Net, FullCurveId::Input, i});
    }
    for (int o = 0; o < mSim->outputCount(); ++o) {
        addIfComputed(FullCurveId{FullCurveId::Measurement, FullCurveId::Output, o});
        addIfComputed(FullCurveId{FullCurveId::Net, FullCurveId::Output, o});
    }
    updateListByMatchingBlocks(ids);
}

QString PresetCurveListModel::displayText(const FullCurveId &id) const
{
    const QString label = Tebil::curveDisplayName(id);
    // An output's curve is prefixed with its name in every case, an input's only where several
    // inputs have to be told apart.
    if (id.side == FullCurveId::Output)
        return mSim->outputName(id.index) + QStringLiteral(": ") + label;
    if (mSim->inputCount() > 1)
        return mSim->inputTypeName(id.index) + QStringLiteral(": ") + label;
    return label;
}
