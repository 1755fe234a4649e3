/*
 * Presents one device object of the scenario in a form and runs the commands on it. The object
 * comes in through selectObject and is kept in a guarded pointer, which the commands in
 * deviceeditoractions.cpp read anew at each call instead of taking the device as an argument.
 * Which pages and rows are visible is gathered as plain flags in a PageState and handed over as
 * one value. Work done elsewhere leaves through signals, the window factory or a hosted pane.
 * Presets are changed through a provider that is made for the single call.
 */
#pragma once

#include "zuv/dadui/deviceeditor/deviceeditorpane.h"

#include "tebik/dsp/filters/firfilter.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QAction>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QToolBox;
class QToolButton;

namespace Tebik {
class CautiousComboBox;
class CautiousDoubleSpinBox;
class EmptyRoomHint;
class EqGui;
class FirFilter;
class FlexibleSizeStackedWidget;
class LedIndicator;
} // namespace Tebik

namespace Tebil {
class BeamLoudspeakerSystemObject;
class BeamsteeringArray;
class DeviceStringValidator;
class DevicesModel;
class FilterModelNoVirtualMatrix;
class InputSelectorModel;
// makePresetProvider returns this type in a unique_ptr, so a source file that calls it needs the
// full definition to destroy the result.
class PresetProviderA2o;
} // namespace Tebil

namespace Zuv::Dad {

class DeviceDspGlassOverlay;
class DeviceWarningListModel;
class FiltersetSelectorModel;
class ObjectEditorHeader;
class SpeakerGroupMemberListModel;
class SystemSetupListModel;
class WidgetModelConnector;

/*!
 * The "Device" tab of the array designer: one scenario device at a time
 * (amplifier, loudspeaker system, speaker group or the virtual matrix) with
 * the pages its kind calls for, its fields bound to the scenario's
 * persistent objects, and the device commands and preset exports.
 *
 * The parts that other pieces of the array designer build are hosted as
 * DeviceEditorPanes made through their registered factories.
 */
class DeviceEditor : public QWidget
{
    Q_OBJECT

public:
    //! What is visible; see applyPageState.
    struct PageState
    {
        // All flags start as false and the tag as empty, so a fresh PageState means that nothing
        // is shown. Code that fills one only has to switch on what the device calls for.
        bool dspPage = false;
        bool presetPage = false;
        bool routingPage = false;
        bool speakerPage = false;
        bool simulationPage = false;
        bool vmPage = false;
        bool memberList = false;
        bool groupDspPage = false;
        bool groupSpeakerPage = false;
        bool groupSimulationPage = false;
        bool flip = false;
        bool clonable = false;
        bool definitionMissing = false;
        bool gain = false;
        bool elementMuting = false;
        bool beamRow = false;
        bool amplifierRows = false;
        bool channelRows = false;
        // Shown and enabled are two flags, so the selector can stay visible while it can't be
        // changed.
        bool filtersetShown = false;
        bool filtersetEnabled = false;
        QString tag;
    };

    //! headerActions: the window's actions for the header menu; the clone action is appended.
    DeviceEditor(Tebil::ScenarioDbManager *manager, Tebil::SystemConnectedDevicesModel *connectedDevices,
                 Tebil::ScenarioConfiguration *configuration, DeviceActionManager *actionManager,
                 Tebil::Simulation *simulation, Tebik::EqGui *eqPlot, Zuv::Sui::AbstractConWindowFactory *windowFactory,
                 QList<QAction *> headerActions, QWidget *parent = nullptr);
    ~DeviceEditor() override;

    void selectObject(Tebil::DeviceObject *object);
    void openSyncDialog();
    Tebil::DeviceObject *currentObject() const;
    Tebik::EqTableModel *currentEq() const;
    QString currentEqTitle() const;
    // Shares ownership, so a caller may go on using the filter after the editor has moved to
    // another one. The pointer is empty as long as no filter has been set.
    std::shared_ptr<Tebik::FirFilter> currentFir() const { return mCurrentFir; }

    // The exports the window offers in its menus.
    void exportPresetAsBinary();
    void exportPresetAsXml();
    void exportSpeakerToXglc();

    //! The developer view as read at each use; the application sets it from its command line.
    static void setDeveloperView(bool on);
    // Static, so the setting holds for the whole process and not for a single editor.
    static bool developerView();

    // For the window's wiring and for tests.
    ObjectEditorHeader *header() const { return mHeader; }
    QToolBox *toolBox() const { return mToolBox; }
    QAction *cloneAction() const { return mCloneAction; }
    DeviceDspGlassOverlay *dspOverlay() const { return mOverlay; }
    DeviceWarningListModel *warningModel() const { return mWarningModel; }
    Tebil::FilterModelNoVirtualMatrix *objectListModel() const { return mObjectList; }
    // Gives nullptr for a kind that has no entry in mPanes. steerBeams uses its pane without a
    // test, so that one must have been added before the command can run.
    DeviceEditorPane *pane(DeviceEditorPane::Kind kind) const { return mPanes.value(kind); }

Q_SIGNALS:
    void showingObject(Tebil::DeviceObject *object);
    void currentEqChanged();
    void currentFirChanged();
    void deviceMayBeDisplayedInPlotChanged();
    // Sent by requestAutoEq, which emits it only with a non-null object. The editor opens no
    // dialog of its own for this.
    void autoEqDialogRequested(Tebil::AutoEqObject *object);
    void deviceDoctorRequested(Tebik::Device *device);
    void upmRequestedForDevice(Tebik::Device *device);
    void beamsteeringProgressChanged(double value, Tebik::WinProgressState state);

private:
    void buildForm();
    QWidget *buildDspPage();
    QWidget *buildSpeakerPage();
    QWidget *buildSimulationPage();
    QWidget *makePage(const char *objectName, const char *tag);
    DeviceEditorPane *makePane(DeviceEditorPane::Kind kind, QWidget *parent);
    void bindColumns();
    void connectSignals();

    void showObject(Tebil::DeviceObject *object);
    void onObjectColumnChanged(const QString &column);
    void onPresetChanged();
    void onPresetStructureChanged(const Tebik::TIAddr &parent);
    void onPresetValueChanged(const Tebik::TIAddr &address);
    void updatePages();
    void applyPageState(const PageState &state);
    void updatePageIcons();
    void updateWarningListVisibility();
    void updateOverlayOffset();
    void onModelsReloaded();
    void highlightEqElement(int eqId);
    void updateCurrentFir();
    void showFilterState(QWidget *led, const QVariant &value);
    void updateHeadroom();
    bool isReloading() const;

    // The device commands (deviceeditoractions.cpp).
    std::unique_ptr<Tebil::PresetProviderA2o> makePresetProvider();
    void cloneCurrentDevice();
    void removeCurrentObject();
    void addChannel();
    void configureInputs();
    void configureOutputs();
    // The update methods carry state from the object to the form, the apply methods from the form
    // to the object. An update that moves a selector does so under a signal blocker or
    // mSampleRateGuard, so that the move isn't taken for a choice by the user.
    void updateAddChannelEnabled();
    void fillSampleRateSelector();
    void updateSampleRateEnabled();
    void updateSampleRateValue();
    void applySampleRate();
    void updateBasePresetSelector();
    void applyBasePreset(int row);
    void updateInputSelector();
    void updateSetupEnabled();
    void updateDspsView();
    void requestAutoEq();
    void steerBeams();
    void showGroupSimulationPage();
    // Second half of exportSpeakerToXglc, run when the array is ready. The system comes as a
    // guarded pointer because it may have been deleted during the wait.
    void writeXglcExport(const QPointer<Tebil::BeamLoudspeakerSystemObject> &system, const QString &path,
                         const std::shared_ptr<Tebil::BeamsteeringArray> &array);

    // Must not be null: updateDspsView and exportPresetAsBinary call it without a test.
    Tebil::ScenarioDbManager *mManager;
    Tebil::DevicesModel *mDevices;
    Tebil::FilterModelNoVirtualMatrix *mObjectList;
    Tebil::Simulation *mSimulation;
    // May be null. configureOutputs then opens nothing, and writeXglcExport takes the speaker
    // library from the manager.
    Tebil::ScenarioConfiguration *mConfiguration;
    DeviceWarningListModel *mWarningModel;
    Tebil::InputSelectorModel *mInputModel;
    // May be null; the device then counts as having no mapped counterpart.
    Tebil::DeviceMapper *mMapper;
    Tebik::EqGui *mEqPlot;
    // May be null, in which case the channel, input and output commands do nothing.
    Zuv::Sui::AbstractConWindowFactory *mWindowFactory;
    FiltersetSelectorModel *mFiltersetModel;
    SpeakerGroupMemberListModel *mMemberModel;
    SystemSetupListModel *mSetupModel;
    Tebil::LocalUserPresetModel *mLocalPresetModel;
    DeviceEditorEnvironment mEnvironment;
    // The key is the DeviceEditorPane::Kind as an int.
    QHash<int, DeviceEditorPane *> mPanes;
    DeviceDspGlassOverlay *mOverlay = nullptr;
    std::shared_ptr<Tebik::FirFilter> mCurrentFir;
    QAction *mCloneAction;
    // The object can be destroyed while it is on show. The pointer then turns null by itself,
    // which is why the commands test it at each call.
    QPointer<Tebil::DeviceObject> mObject;
    //! Says how to get a device while none is shown.
    Tebik::EmptyRoomHint *mNoDeviceHint = nullptr;
    QPointer<QObject> mConnectedPreset;
    Tebil::DeviceStringValidator *mNameValidator;
    WidgetModelConnector *mConnector;
    // True only while updateSampleRateValue sets the selector. applySampleRate returns at once
    // when it sees this, so showing a rate doesn't write it back to the preset.
    bool mSampleRateGuard = false;

    // The form.
    ObjectEditorHeader *mHeader = nullptr;
    QListView *mGroupMemberList = nullptr;
    QToolBox *mToolBox = nullptr;
    QLabel *mMissingDsdLabel = nullptr;
    QListView *mWarningList = nullptr;
    QWidget *mPageDsp = nullptr;
    QWidget *mPagePreset = nullptr;
    QWidget *mPageSpeaker = nullptr;
    QWidget *mPageSubsystem = nullptr;
    QWidget *mPageRouting = nullptr;
    QWidget *mPageVm = nullptr;
    QWidget *mDspWidget = nullptr;
    QComboBox *mFiltersetSelector = nullptr;
    QWidget *mBeamGroup = nullptr;
    Tebik::LedIndicator *mFilterStateLed = nullptr;
    QPushButton *mBeamButtonSteer = nullptr;
    QWidget *mAmpWidget = nullptr;
    QLineEdit *mTypeDisplay = nullptr;
    Tebik::CautiousDoubleSpinBox *mDspGainBox = nullptr;
    // The row is used directly as the position of the base preset, so the order of the model must
    // be that of the presets.
    Tebik::CautiousComboBox *mBasePresetSelector = nullptr;
    QLabel *mDspInputLabel = nullptr;
    // Items are found by their data, the input code as an int, and not by their row or text.
    QComboBox *mDspInputSelector = nullptr;
    QWidget *mAmp2Widget = nullptr;
    QPushButton *mAddChannelButton = nullptr;
    QPushButton *mConfigInputButton = nullptr;
    QPushButton *mConfigOutputButton = nullptr;
    // The data of each item is the rate in hertz as a double, 48000.0 or 96000.0.
    QComboBox *mSrSelector = nullptr;
    QWidget *mLoudspeakerWidget = nullptr;
    QLineEdit *mSystemTypeDisplay = nullptr;
    QLabel *mSetupLabel = nullptr;
    Tebik::CautiousComboBox *mSetupBox = nullptr;
    QLabel *mDspsLabel = nullptr;
    QLineEdit *mDspsView = nullptr;
    Tebik::CautiousDoubleSpinBox *mXBox = nullptr;
    Tebik::CautiousDoubleSpinBox *mYBox = nullptr;
    Tebik::CautiousDoubleSpinBox *mZBox = nullptr;
    Tebik::CautiousDoubleSpinBox *mPhiBox = nullptr;
    QCheckBox *mFlipBox = nullptr;
    Tebik::FlexibleSizeStackedWidget *mSpeakerStack = nullptr;
    QLabel *mSpeakerStateLabel = nullptr;
    QToolButton *mMuteButton = nullptr;
    QToolButton *mSoloButton = nullptr;
    QLabel *mSpeakerGainLabel = nullptr;
    Tebik::CautiousDoubleSpinBox *mGainBox = nullptr;
    QLabel *mHeadroomLabel = nullptr;
    Tebik::CautiousDoubleSpinBox *mHeadroomBox = nullptr;
    QComboBox *mSubsystemBox = nullptr;
    QPushButton *mAutoEqButton = nullptr;
};

} // namespace Zuv::Dad
