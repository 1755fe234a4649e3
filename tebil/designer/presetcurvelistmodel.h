#pragma once

#include "tebik/curves/fullcurveid.h"

#include <QAbstractListModel>
#include <QList>

namespace Tebil {
class SignalFlowSim;
}

/*!
 * The curves a preset's simulation can compute that are worth storing as an
 * extra curve: per input its sum (when inputs take EQs) and total, per output
 * its measurement and total. The list follows the simulation's routing row
 * by row, so a view keeps its current row wherever that curve stays.
 */
class PresetCurveListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    //! The simulation is not owned and must outlive the model.
    explicit PresetCurveListModel(Tebil::SignalFlowSim *sim, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    //! Display: the curve's text; Qt::UserRole: its Tebil::FullCurveId.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    //! The id of a row; {13, Input, -1} for a row outside the list.
    Tebil::FullCurveId curveIdAt(int row) const;
    const QList<Tebil::FullCurveId> &curveIds() const { return mIds; }

    /*!
     * Turns the list into \a ids with as few row removals and insertions as
     * the common runs of both lists allow.
     */
    void updateListByMatchingBlocks(const QList<Tebil::FullCurveId> &ids);

private:
    void rebuild();
    QString displayText(const Tebil::FullCurveId &id) const;

    Tebil::SignalFlowSim *mSim;
    QList<Tebil::FullCurveId> mIds;
};
