/*
 * Declares the page widget through which one channel of a preset is shown and edited. Changes of
 * the preset come in through two handlers, one for structural changes and one for single values,
 * beside a set of update methods for separate parts of the page. Metering takes another path: the
 * owner pushes it in through updateMonitoring(). The preset, sync manager, watcher, connector,
 * repository and actions come from outside as plain pointers, so they have to stay valid for as
 * long as the page uses them.
 */
#pragma once

#include "zuv/zlinecon/controllerwindow.h"

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QGraphicsOpacityEffect;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QTableView;
class QVBoxLayout;
class QwtScaleWidget;

namespace Tebik {
class ColourButton;
class Delay192Editor;
class DeviceConfigRepo;
class DPreset;
class FancySlider;
class LineEdit;
class ScaleLevelMeter;
class UiPresetConnector;
} // namespace Tebik

namespace Tebil {
class SyncManagerAmp2;
namespace Cus {
class DeviceWatcher;
}
} // namespace Tebil

namespace Zuv::Sui {
class EqCopyPasteManager;
}

namespace ZlineCon {

class ActionManager;
class Amp2EqTableModel;
class ChannelFooterWidget;
class OutputMeterGridWidget;
class ToggleEqSrcPlotControl;
class YurelCusConConnector;
class YurelEqGui;
// Declared without its values, which is enough to pass it by value below. The underlying type is
// int here, so the full definition must not choose another one.
enum class EqMode;

/*!
 * The editor page of one logical channel: name and colour, gain, delay,
 * polarity, the mute of the routed outputs, the EQs with their plot and
 * table, the input and output meters, the channel's commands, and the
 * footer with the input and speaker preset. Every editor works on the live
 * preset and follows its changes.
 */
class TabLogicalChannel : public ChannelPage
{
    Q_OBJECT

public:
    //! Only the address is taken over; showPhaseAction is shared by every tab of the window.
    TabLogicalChannel(Tebik::DPreset *preset, Tebil::SyncManagerAmp2 *syncManager,
                      Tebil::Cus::DeviceWatcher *watcher, YurelCusConConnector *cusConConnector,
                      const Tebik::DeviceConfigRepo *repository, QAction *showPhaseAction,
                      ActionManager *actionManager, Tebik::TIAddr channel, QWidget *parent = nullptr);
    // Child widgets are deleted by the QWidget base destructor, which runs after this one. By then
    // the members of this class no longer exist, so a signal from a dying child must not lead back
    // into its methods.
    ~TabLogicalChannel() override;

    // The held level arrives ready-made in dB beside the raw data, so the hold logic belongs to
    // the caller.
    void updateMonitoring(const Tebik::MonitoringData &data, double heldLevelDb) override;
    int widthFeeding(int outputs) const override;

    // The getters hand out the page's own widgets, not copies: even through a const page a caller
    // can change them, and must not delete them. Those whose field starts as nullptr return null
    // until the construction code has created the widget.
    Tebik::LineEdit *nameEdit() const { return mNameEdit; }
    Tebik::ColourButton *colourButton() const { return mColourButton; }
    QPushButton *copyButton() const { return mCopyButton; }
    QPushButton *settingsButton() const { return mSettingsButton; }
    QDoubleSpinBox *gainBox() const { return mGainBox; }
    Tebik::FancySlider *gainSlider() const { return mGainSlider; }
    QPushButton *muteButton() const { return mMuteButton; }
    QPushButton *phaseInvertButton() const { return mPhaseButton; }
    QCheckBox *delayCheckBox() const { return mDelayCheckBox; }
    Tebik::Delay192Editor *delayEditor() const { return mDelayEditor; }
    QPushButton *bypassEqButton() const { return mBypassEqButton; }
    QPushButton *toggleEqButton() const { return mToggleEqButton; }
    QPushButton *flattenEqButton() const { return mFlattenEqButton; }
    QPushButton *addEqButton() const { return mAddEqButton; }
    QAction *addEqAction() const { return mAddEqAction; }
    QTableView *eqTableView() const { return mEqTable; }
    YurelEqGui *eqGui() const { return mEqGui; }
    Amp2EqTableModel *eqModel() const { return mEqModel; }
    Zuv::Sui::EqCopyPasteManager *eqCopyPaste() const { return mCopyPaste; }
    QCheckBox *showPhaseCheckBox() const { return mShowPhaseBox; }
    ToggleEqSrcPlotControl *sourceControl() const { return mSourceControl; }
    Tebik::ScaleLevelMeter *inputMeter() const { return mInputMeter; }
    OutputMeterGridWidget *meterGrid() const { return mMeterGrid; }
    ChannelFooterWidget *footer() const { return mFooter; }
    QLabel *copyToast() const { return mToast; }
    QPropertyAnimation *toastAnimation() const { return mToastAnimation; }

    //! The EQ table's context menu at a position of its viewport; the caller runs it.
    std::unique_ptr<QMenu> eqContextMenu(const QPoint &position);

    //! The colours of the EQ table: own active, inactive, custom-control active.
    static const QColor OwnEqColour;
    // The colours are defined once in a source file, while BypassAlpha has its value here and can
    // be used in constant expressions.
    static const QColor InactiveEqColour;
    static const QColor ExternalEqColour;
    static constexpr double BypassAlpha = 0.6;

    // Qt calls this for objects on which the page was installed as filter, before they see the
    // event themselves. Returning true swallows the event, so whatever is not meant to be stopped
    // has to yield false or the base class result.
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    // QWidget::event() is what dispatches to resizeEvent() and showEvent(). Events not fully
    // handled here must go on to the base class, or those two handlers are no longer reached.
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Runs each time the page becomes visible, not just the first time, so work done here has to
    // bear repetition.
    void showEvent(QShowEvent *event) override;

private:
    void fitInputMeter();
    void buildForm();
    void setupEqSection();
    void finishEqSection();
    //! Each band's column as wide as its widest value ("18.225 kHz"), never below the default width.
    void fitEqColumns();
    void addShortcut(const QKeySequence &keys, QAction *action);
    void updateAll();
    void onStructureChanged(const Tebik::TIAddr &parent, int changeType, const Tebik::TIAddr &relative);
    void onValueChanged(const Tebik::TIAddr &address);
    void updateInput();
    void updateOutputs();
    void updateSpeakerPreset();
    void updateMute();
    void onMuteClicked(bool checked);
    void onDelayToggled(bool checked);
    void showCopyToast();
    void updatePolarityLabel();
    void setPolarityTextShown(bool shown);
    // Static, so the text cannot depend on the channel or on the state of a particular page.
    static QString polarityText();
    // The position is relative to the table's viewport, which starts below the header, while
    // QMenu::exec() wants global coordinates. Mapping has to go through the viewport: with a
    // header 24 pixels high, y = 10 in the viewport is y = 34 in the table, frame aside, so
    // mapping through the table would open the menu 24 pixels too high.
    void showEqContextMenu(const QPoint &position);
    void flattenEqs();
    void toggleEqsActive();
    void onBypassEqToggled(bool checked);
    void setShowPhase(bool on);
    void onEqSourceModeChanged(EqMode mode);
    void updateAddEqEnabled();
    void onEqsPasted();

    // Members are initialised in the order of declaration, whatever the order in the constructor's
    // list. An initialiser may therefore use the pointers declared above its own member, but not
    // those below.
    Tebik::DPreset *mPreset;
    Tebil::SyncManagerAmp2 *mSyncManager;
    Tebil::Cus::DeviceWatcher *mWatcher;
    YurelCusConConnector *mCusConConnector;
    const Tebik::DeviceConfigRepo *mRepository;
    // Shared with the other tabs, so a change of its state reaches them too, and it must outlive
    // this page.
    QAction *mShowPhaseAction;
    ActionManager *mActionManager;
    // From here on, pointers without an initialiser hold garbage until the constructor sets them,
    // and a null check on them proves nothing before that.
    Amp2EqTableModel *mEqModel;
    Tebik::UiPresetConnector *mConnector;
    QAction *mAddEqAction;
    Zuv::Sui::EqCopyPasteManager *mCopyPaste = nullptr;
    // Kept per page, so it says nothing about a mute written by another tab.
    bool mWritingMute = false;

    QCheckBox *mShowPhaseBox;
    QLabel *mToast;
    // A widget owns the graphics effect installed on it and deletes it when another one replaces
    // it, which would leave this pointer dangling.
    QGraphicsOpacityEffect *mToastEffect;
    QPropertyAnimation *mToastAnimation;

    // These start as null because they are filled in step by step while the page is built. An
    // event handler that runs in between can still meet null here.
    QGridLayout *mBodyLayout = nullptr;
    QGridLayout *mTopElements = nullptr;
    QVBoxLayout *mGainBoxLayout = nullptr;
    QHBoxLayout *mWrapMute = nullptr;
    QHBoxLayout *mEqTableLayout = nullptr;
    QHBoxLayout *mUnderEqTable = nullptr;
    Tebik::LineEdit *mNameEdit = nullptr;
    Tebik::ColourButton *mColourButton = nullptr;
    QPushButton *mCopyButton = nullptr;
    QPushButton *mSettingsButton = nullptr;
    QDoubleSpinBox *mGainBox = nullptr;
    OutputMeterGridWidget *mMeterGrid = nullptr;
    YurelEqGui *mEqGui = nullptr;
    Tebik::ScaleLevelMeter *mInputMeter = nullptr;
    QwtScaleWidget *mGainScale = nullptr;
    Tebik::FancySlider *mGainSlider = nullptr;
    QPushButton *mMuteButton = nullptr;
    QTableView *mEqTable = nullptr;
    QPushButton *mAddEqButton = nullptr;
    QPushButton *mBypassEqButton = nullptr;
    QPushButton *mToggleEqButton = nullptr;
    QPushButton *mFlattenEqButton = nullptr;
    QCheckBox *mDelayCheckBox = nullptr;
    Tebik::Delay192Editor *mDelayEditor = nullptr;
    QPushButton *mPhaseButton = nullptr;
    ChannelFooterWidget *mFooter = nullptr;
    ToggleEqSrcPlotControl *mSourceControl = nullptr;
};

} // namespace ZlineCon
