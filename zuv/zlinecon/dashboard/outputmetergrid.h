#pragma once

#include "tebik/binpreset/infolists/xoverpresetinfoprovider.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QPushButton;
class QVBoxLayout;

namespace Tebik {
class DPreset;
class MonitoringData;
class UiPresetConnector;
} // namespace Tebik

namespace Tebil::Amp2 {
class MuteStates;
} // namespace Tebil::Amp2

namespace ZlineCon {

class ChannelFooterWidget;
class LogicalChannelOutputMeterScaleWidget;
class LogicalChannelOutputMeterWidget;

/*!
 * The outputs one logical channel feeds: the shared scales and one column of
 * meters per output, with the output's mute button where wanted. Column k
 * shows the output playing slot k of the channel's speaker preset; the
 * footer gets one output button per column, kept under the columns.
 */
class OutputMeterGridWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OutputMeterGridWidget(QWidget *parent = nullptr);
    ~OutputMeterGridWidget() override;

    //! Nothing is owned; the columns come with the next rebuild.
    void setChannel(Tebik::DPreset *preset, Tebik::TIAddr channel, ChannelFooterWidget *footer,
                    bool withMuteButtons);
    //! One column per output routed to the channel, named after the speaker preset the list holds.
    void rebuild(const Tebik::XoverPresetInfoProvider &infos);
    void updateOutputs(const Tebik::XoverPresetInfoProvider::Info &info, const QMap<int, Tebik::TIAddr> &outputs);
    //! One flag per column: the channel's own mute of that output.
    void updateMutes(const QList<bool> &flags);
    void updateMonitoring(const Tebik::MonitoringData &data);

    int columnCount() const { return mColumns.size(); }
    //! The least width the grid needs with \a columns columns of meters instead of the ones it has.
    int minimumWidthFor(int columns) const;
    LogicalChannelOutputMeterWidget *meter(int column) const { return mColumns.at(column).meter; }
    QPushButton *muteButton(int column) const { return mColumns.at(column).muteButton; }
    LogicalChannelOutputMeterScaleWidget *scale() const { return mScale; }
    QStringList componentNames() const { return mNames; }

    /*!
     * What the mute button of a channel (which mutes or unmutes all its routed
     * outputs) does now, with what \a states has muted: a lit button says why.
     */
    static QString channelMuteToolTip(const Tebil::Amp2::MuteStates &states);

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Column
    {
        LogicalChannelOutputMeterWidget *meter = nullptr;
        QPushButton *muteButton = nullptr;
        QVBoxLayout *box = nullptr;
        Tebik::UiPresetConnector *connector = nullptr;
    };

    void alignFooter();
    void updateMuteToolTip(const Column &column);

    bool mWithMuteButtons = false;
    QGridLayout *mLayout;
    LogicalChannelOutputMeterScaleWidget *mScale;
    QList<Column> mColumns;
    QStringList mNames;
    Tebik::DPreset *mPreset = nullptr;
    Tebik::TIAddr mChannel;
    QPointer<ChannelFooterWidget> mFooter;
};

} // namespace ZlineCon
