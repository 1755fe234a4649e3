#pragma once

#include "tebil/zlinecon/routingroles.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QMap>
#include <QPersistentModelIndex>
#include <QStringList>

namespace Tebik {
class DPreset;
class TIAddr;
class XoverPresetInfoProvider;
} // namespace Tebik

namespace ZlineCon {

/*!
 * Which outputs each logical channel drives: one row per channel
 * (/device/input[i]), one column per output. A channel with n ways and first
 * output s covers the outputs s .. s+n-1; a click places it by the layout
 * rule of its way count. Nothing reaches a preset before apply().
 */
class OutputConfigurationModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct ChannelRow
    {
        QString name;
        QColor colour;
        //! The channel category of every way of the channel's crossover preset.
        QList<int> categories;
    };

    explicit OutputConfigurationModel(QObject *parent = nullptr);
    ~OutputConfigurationModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    //! EditRole places (true) or unassigns (false) the row's channel; HoverRole moves the hover mark.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void load(const Tebik::DPreset &preset, const Tebik::XoverPresetInfoProvider &provider);
    void refreshChannelNames(const Tebik::DPreset &preset);
    //! Writes the assignment; an output that keeps its channel and way is left untouched.
    void apply(Tebik::DPreset &preset) const;
    QStringList problems() const;
    QList<QList<int>> assignments() const;
    QList<int> outputsOf(int row) const;
    void setHighlightedChannel(const Tebik::TIAddr &channel);

private:
    int firstOutputOf(int row) const;
    bool covers(int row, int column) const;
    bool coveredByOther(int row, int column) const;
    int hoverValue(const QModelIndex &index) const;
    void emitWholeTableChanged();

    int mOutputCount = 0;
    QList<ChannelRow> mChannels;
    QMap<int, int> mFirstOutput;
    int mHighlightedChannel = -1;
    QPersistentModelIndex mHoverIndex;
};

} // namespace ZlineCon
