#pragma once

#include "tebil/zlinecon/routingroles.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QMap>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>

namespace Tebik {
class DPreset;
class TIAddr;
} // namespace Tebik

namespace ZlineCon {

/*!
 * Which physical inputs feed each logical channel: one row per channel
 * (/device/input[i]), twelve columns A1-A4, D1-D4, N1-N4. The model keeps its
 * own selection; it reads a preset and writes the selection back only when
 * its owner asks, never touching a preset by itself.
 */
class InputMixModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        //! int 1 for a ticked cell, else 0.
        CellStateRole = AssignmentStateRole,
        //! int 2 for the cell under the mouse, else 0.
        HoverRole = ZlineCon::HoverRole,
        //! Vertical header: the outputs the channel feeds, "1/2".
        OutputsLabelRole = OutputsTextRole,
        //! Vertical header: another row than the highlighted one.
        DimmedRole = ZlineCon::DimmedRole,
    };

    explicit InputMixModel(QObject *parent = nullptr);
    ~InputMixModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    //! EditRole ticks or unticks a cell, HoverRole moves the hover mark.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    //! Throws TreeItemDataOutOfRange for an "inputtype" outside 0 to 39.
    void readPreset(const Tebik::DPreset &preset);
    //! Every channel's "inputtype"; a channel without a row is written Off.
    void writePreset(Tebik::DPreset &preset) const;
    void setHighlightedChannel(const Tebik::TIAddr &channel);
    //! 0-based output numbers per channel.
    void setOutputLabels(const QList<QList<int>> &outputsPerChannel);
    void setNetworkInputsAvailable(bool available);
    void refreshChannelNames(const Tebik::DPreset &preset);
    void refreshFallbacks(const Tebik::DPreset &preset);

    bool isChecked(int row, int column) const;
    int highlightedRow() const { return mHighlightedRow; }
    bool networkInputsAvailable() const { return mNetworkInputsAvailable; }

private:
    struct Row
    {
        QString name;
        QColor colour;
        QString outputsLabel;
    };

    //! Why the cell cannot be ticked; empty when it can.
    QString cellRefusal(int row, int column) const;
    void readFallbacks(const Tebik::DPreset &preset);
    void emitAllHeadersChanged();

    QList<Row> mRows;
    QMap<int, QSet<int>> mSelection;
    bool mFallbackToAnalog = false;
    bool mFallbackToAes = false;
    bool mNetworkInputsAvailable = true;
    int mHighlightedRow = -1;
    QPersistentModelIndex mHoverIndex;
};

} // namespace ZlineCon
