#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QAbstractListModel>

namespace Tebik {
class DPreset;
}

/*!
 * The output channels of one developer preset with the state and tap count
 * of their FIRs, for choosing a FIR to import. Only channels whose crossover
 * FIR is active, has taps and a valid algorithm id can be selected.
 */
class PresetFirChannelModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit PresetFirChannelModel(QObject *parent = nullptr);

    //! Not owned; null empties the list.
    void setPreset(const Tebik::DPreset *preset);
    const Tebik::DPreset *preset() const { return mPreset; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    //! "Out 2\nGenerated (512 Taps)", or "Out 1\n(No FIR)" when the channel's FIR is not active.
    QString channelText(int row) const;
    bool isImportable(int row) const;

    //! /device/output[row]/fir.
    static Tebik::TIAddr firAddress(int row);

private:
    int tapCount(int row) const;

    const Tebik::DPreset *mPreset = nullptr;
};
