#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QWidget>

class QDoubleSpinBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpacerItem;
class QwtScaleWidget;

namespace Tebik {
class DPreset;
class FancySlider;
class MonitoringData;
class UiPresetConnector;
class XoverPresetInfoList;
} // namespace Tebik

namespace Tebil {
class SyncManagerAmp2;
}

namespace ZlineCon {

class ActionManager;
class ChannelFooterWidget;
class OutputMeterGridWidget;
class YurelCusConConnector;

/*!
 * One logical channel on the dashboard: a header in the channel's colour
 * with its outputs and name, the gain as box and slider, the mute of the
 * routed outputs, the polarity, the output meters and the footer. It edits
 * the live preset and follows every change of it, wherever it comes from.
 */
class LogicalChannelControl : public QWidget
{
    Q_OBJECT

public:
    //! Nothing is owned; the action manager only fills the header's menu.
    LogicalChannelControl(Tebik::DPreset *preset, Tebil::SyncManagerAmp2 *syncManager, Tebik::TIAddr channel,
                          YurelCusConConnector *cusConConnector, ActionManager *actionManager,
                          QWidget *parent = nullptr);
    ~LogicalChannelControl() override;

    const Tebik::TIAddr &channelAddress() const { return mChannel; }
    void updateMonitoring(const Tebik::MonitoringData &data, float channelLevel);
    void refreshAll(const Tebik::XoverPresetInfoList *infoList);

    QFrame *headFrame() const { return mHeadFrame; }
    QLabel *letterLabel() const { return mLetterLabel; }
    QLabel *nameLabel() const { return mNameLabel; }
    QDoubleSpinBox *gainBox() const { return mGainBox; }
    Tebik::FancySlider *gainSlider() const { return mGainSlider; }
    QwtScaleWidget *gainScale() const { return mGainScale; }
    QPushButton *muteButton() const { return mMuteButton; }
    QPushButton *phaseInvertButton() const { return mPhaseButton; }
    OutputMeterGridWidget *meterGrid() const { return mMeterGrid; }
    ChannelFooterWidget *footer() const { return mFooter; }

Q_SIGNALS:
    void openTabRequested(Tebik::TIAddr channel);
    void inputSettingsRequested();
    void outputSettingsRequested();
    void changeSpeakerPresetRequested(Tebik::TIAddr channel);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onPresetValueChanged(const Tebik::TIAddr &address);
    void updateHeader();
    void checkInput();
    void checkSpeakerPreset();
    void updateMuteState();
    void onMuteClicked(bool checked);
    void updateOutputs();

    Tebik::DPreset *mPreset;
    Tebik::TIAddr mChannel;
    Tebil::SyncManagerAmp2 *mSyncManager;
    Tebik::UiPresetConnector *mConnector;
    YurelCusConConnector *mCusConConnector;
    bool mWritingMute = false;

    QFrame *mHeadFrame;
    QLabel *mLetterLabel;
    QLabel *mNameLabel;
    QDoubleSpinBox *mGainBox;
    QSpacerItem *mGainSpacer;
    QwtScaleWidget *mGainScale;
    Tebik::FancySlider *mGainSlider;
    QSpacerItem *mActionSpacer;
    QPushButton *mMuteButton;
    QPushButton *mPhaseButton;
    OutputMeterGridWidget *mMeterGrid;
    ChannelFooterWidget *mFooter;
};

} // namespace ZlineCon
