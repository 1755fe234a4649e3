/*
 * Builds the form that edits one device of a scenario and keeps it in step with the device chosen
 * in the header. A selection in the header's list arrives at showObject, which rebinds the
 * connector and the panes, rewires the signals of the device and its preset, and calls the update
 * methods. updatePages works out from the device's class and system description what is to be
 * seen, collects it in a PageState, and applyPageState moves the pages in and out of the tool box.
 * The methods share mObject, the device shown, and the panes that makePane registers by kind. The
 * widgets have to exist before they are bound, bound before a device is set, and the models must
 * not be reloading when a device is shown.
 */
#include "zuv/dadui/deviceeditor/deviceeditor.h"

#include "zuv/dad/deviceeditor/deviceeditormodels.h"
#include "zuv/dad/rigging/systemsetuplistmodel.h"
#include "zuv/dadui/deviceeditor/devicedspglassoverlay.h"
#include "zuv/dadui/editors/objecteditorheader.h"
#include "zuv/dadui/deviceeditor/speakergroupmemberlistmodel.h"
#include "zuv/dadui/syncstatedelegate.h"

#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/devconfig/inputselection.h"
#include "tebik/config/devicefamily.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/beam/beamfilterstatetext.h"
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/devices/amplifierobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/scenariofiltermodels.h"
#include "tebil/scenarioui/localuserpresetmodel.h"
#include "tebil/simulation/simulation.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/dsp/samplingmetadata.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/containers/flexiblesizestackedwidget.h"
#include "tebik/widgets/eq/eqgui.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/tables/richtextdelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace Zuv::Dad {

namespace {

// One flag for the whole process, shared by all editors. This class reads it anew on each use, but
// the panes get a copy in mEnvironment when the editor is constructed, so a later change does not
// reach that copy.
bool gDeviceEditorDeveloperView = false;

//! The FIR of the first input, which the spectrum view shows.
const Tebik::TIAddr deviceEditorFirstInputFir{QStringLiteral("device"), QStringLiteral("input"), 0, QStringLiteral("fir")};

// Makes a numeric field with the limits, precision and unit of its quantity. The limits matter
// beyond typing: a spin box clamps what it is given, so a stored value outside the range would be
// displayed as the nearest bound.
Tebik::CautiousDoubleSpinBox *deviceEditorSpinBox(const char *name, double low, double high, int decimals,
                                                  double step, const QString &suffix, QWidget *parent)
{
    auto *box = new Tebik::CautiousDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(low, high);
    box->setDecimals(decimals);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    return box;
}

QLabel *deviceEditorHeading(const QString &html, QWidget *parent)
{
    auto *label = new QLabel(html, parent);
    label->setProperty("ziz4_style", QStringLiteral("heading"));
    return label;
}

// Without a style instance this gives an empty icon, so the caller needs no test of its own and a
// button simply keeps its text.
QIcon deviceEditorIcon(const QString &name, int variant)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? style->icon(name, variant, QString()) : QIcon();
}

} // namespace

// The manager is used without a test and must not be null, while connectedDevices, configuration,
// simulation and eqPlot are each tested before this class calls them. Members initialise in the
// order of their declaration, so mDevices and mMapper have to be declared ahead of the models
// built from them. The header actions come by value: the clone action appended below does not show
// up in the caller's list.
DeviceEditor::DeviceEditor(Tebil::ScenarioDbManager *manager, Tebil::SystemConnectedDevicesModel *connectedDevices,
                           Tebil::ScenarioConfiguration *configuration, DeviceActionManager *actionManager,
                           Tebil::Simulation *simulation, Tebik::EqGui *eqPlot,
                           Zuv::Sui::AbstractConWindowFactory *windowFactory, QList<QAction *> headerActions,
                           QWidget *parent)
    : QWidget(parent)
    , mManager(manager)
    , mDevices(manager->devicesModel())
    , mObjectList(new Tebil::FilterModelNoVirtualMatrix(mDevices, this))
    , mSimulation(simulation)
    , mConfiguration(configuration)
    , mWarningModel(new DeviceWarningListModel(this))
    , mInputModel(new Tebil::InputSelectorModel(this))
    , mMapper(connectedDevices ? connectedDevices->deviceMapper() : nullptr)
    , mEqPlot(eqPlot)
    , mWindowFactory(windowFactory)
    , mFiltersetModel(new FiltersetSelectorModel(this))
    , mMemberModel(new SpeakerGroupMemberListModel(mMapper, this))
    , mSetupModel(new SystemSetupListModel(manager->speakerLibrary(), this))
    , mLocalPresetModel(new Tebil::LocalUserPresetModel(
          manager->presetsModel(), mMapper,
          (configuration && configuration->dsdPresetLibFacade()) ? configuration->dsdPresetLibFacade().get() : nullptr,
          this))
    , mCloneAction(new QAction(tr("Clone Current Device"), this))
    , mNameValidator(new Tebil::DeviceStringValidator(this))
    , mConnector(new WidgetModelConnector(this))
{
    // The environment is handed to each pane when makePane creates it, so it has to be filled
    // before buildForm runs. Setting a field afterwards would come too late for a pane that reads
    // it while it is created.
    mEnvironment.manager = manager;
    mEnvironment.connectedDevices = connectedDevices;
    mEnvironment.configuration = configuration;
    mEnvironment.actionManager = actionManager;
    mEnvironment.simulation = simulation;
    mEnvironment.windowFactory = windowFactory;
    mEnvironment.mapper = mMapper;
    mEnvironment.localPresets = mLocalPresetModel;
    mEnvironment.developerView = developerView();

    // 1. The form, the group editors (hidden until a group is shown) and the connector.
    buildForm();

    // 2. The overlay over the DSP content; the clone action joins the header's menu.
    mOverlay = new DeviceDspGlassOverlay(mDspWidget);
    // Each computation shows what it makes, steered beams or an equalised response: one wand for both, and for
    // the splay and the optimiser, told them apart no more.
    mBeamButtonSteer->setIcon(deviceEditorIcon(QStringLiteral("beams"), 0));
    mAutoEqButton->setIcon(deviceEditorIcon(QStringLiteral("auto-eq"), 0));
    connect(mCloneAction, &QAction::triggered, this, &DeviceEditor::cloneCurrentDevice);
    headerActions.append(mCloneAction);

    // 4. Models of the lists and boxes.
    mWarningList->setModel(mWarningModel);
    mSubsystemBox->setModel(mManager->autoEqsModel());
    mSubsystemBox->setModelColumn(1);
    mFiltersetSelector->setModel(mFiltersetModel);
    mSetupBox->setModel(mSetupModel);
    mDspInputSelector->setModel(mInputModel);
    mGroupMemberList->setModel(mMemberModel);
    new SyncStateDelegate(mGroupMemberList, QSize(12, 12));
    fillSampleRateSelector();

    // 5. The bindings, then 6. the wiring.
    bindColumns();
    mHeader->setup(mConnector, mObjectList, 2, headerActions);
    // The list picks its first row by itself; the editor starts with none, so a
    // later selection of that row is a change that shows it.
    mHeader->setCurrentIndex(-1);
    connectSignals();

    // 7. Nothing is shown yet, and there is nothing to warn about.
    updatePages();
    updateHeadroom();
    updateWarningListVisibility();
}

DeviceEditor::~DeviceEditor() = default;

// Does not redraw anything by itself: an editor already open takes up the new value only when one
// of its methods next asks for it, such as at the next selection. It is best set before the
// editors are constructed, because of the copy each keeps.
void DeviceEditor::setDeveloperView(bool on)
{
    gDeviceEditorDeveloperView = on;
}

bool DeviceEditor::developerView()
{
    return gDeviceEditorDeveloperView;
}

// The map entry is what pane() later relies on to find the pane, so a pane created without this
// method would be out of reach for connectSignals and updatePages. The form makes one pane of each
// kind; the parent widget owns it, the map only refers to it.
DeviceEditorPane *DeviceEditor::makePane(DeviceEditorPane::Kind kind, QWidget *parent)
{
    DeviceEditorPane *pane = DeviceEditorPane::create(kind, mEnvironment, parent);
    mPanes.insert(kind, pane);
    return pane;
}

// The tag names the subject of a page, not the page itself, and several pages may share one.
// applyPageState compares tags to stay on the same subject when the device changes: someone on the
// "audio" page of a speaker lands on the "audio" page of a virtual matrix. The page has no parent
// yet; buildForm adopts it.
QWidget *DeviceEditor::makePage(const char *objectName, const char *tag)
{
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(objectName));
    page->setProperty("tag", QString::fromLatin1(tag));
    return page;
}

// Creates the widgets but neither binds nor connects them. The order counts within it too: the
// page builders create the fields that the tab order at the end refers to, and the pages need a
// parent in this window before that.
void DeviceEditor::buildForm()
{
    setObjectName(QStringLiteral("Zuv__Dad__DeviceEditor"));
    setWindowTitle(tr("Form"));
    resize(402, 800);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);

    mHeader = new ObjectEditorHeader(this);
    mHeader->setObjectName(QStringLiteral("headerWidget"));
    column->addWidget(mHeader);

    mGroupMemberList = new QListView(this);
    mGroupMemberList->setObjectName(QStringLiteral("groupMemberList"));
    mGroupMemberList->setFlow(QListView::LeftToRight);
    mGroupMemberList->setWrapping(true);
    mGroupMemberList->setSelectionMode(QAbstractItemView::NoSelection);
    mGroupMemberList->setSpacing(2);
    mGroupMemberList->setResizeMode(QListView::Adjust);
    mGroupMemberList->setMinimumHeight(30);
    mGroupMemberList->setMaximumHeight(70);
    mGroupMemberList->setProperty("isWrapping", true);
    mGroupMemberList->setProperty("blockItems", true);
    column->addWidget(mGroupMemberList);

    mToolBox = new QToolBox(this);
    mToolBox->setObjectName(QStringLiteral("toolBox"));
    mToolBox->setProperty("big", true);
    column->addWidget(mToolBox, 1);
    // Without a device (a new project has none) the tool box has no page: the pane says how to get one.
    mNoDeviceHint = new Tebik::EmptyRoomHint(mToolBox, [this] { return mObject ? QRect() : mToolBox->rect(); });

    mMissingDsdLabel = new QLabel(tr("<h2>Speaker Definition is Not Installed!</h2>"), this);
    mMissingDsdLabel->setObjectName(QStringLiteral("missingDsdLabel"));
    column->addWidget(mMissingDsdLabel);

    mWarningList = new QListView(this);
    mWarningList->setObjectName(QStringLiteral("warningList"));
    mWarningList->setMinimumHeight(40);
    mWarningList->setMaximumHeight(128);
    mWarningList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mWarningList->setSelectionMode(QAbstractItemView::NoSelection);
    mWarningList->setIconSize(QSize(32, 32));
    mWarningList->setWordWrap(true);
    mWarningList->setResizeMode(QListView::Adjust);
    mWarningList->setItemDelegate(new Tebik::RichTextDelegate(0, mWarningList));
    mWarningList->setProperty("meaning", QStringLiteral("warningList"));
    column->addWidget(mWarningList);

    mPageDsp = makePage("pageDsp", "audio");
    auto *dspLayout = new QVBoxLayout(mPageDsp);
    dspLayout->setContentsMargins(0, 0, 0, 0);
    dspLayout->addWidget(buildDspPage());

    mPagePreset = makePage("pagePreset", "preset");
    auto *presetLayout = new QVBoxLayout(mPagePreset);
    presetLayout->setContentsMargins(0, 0, 0, 0);
    presetLayout->addWidget(makePane(DeviceEditorPane::PresetLibrary, mPagePreset));

    mPageSpeaker = makePage("pageSpeaker", "hw");
    auto *speakerLayout = new QVBoxLayout(mPageSpeaker);
    speakerLayout->setContentsMargins(0, 0, 0, 0);
    speakerLayout->addWidget(buildSpeakerPage());
    speakerLayout->addStretch();

    mPageSubsystem = makePage("pageSubsystem", "sim");
    auto *simulationLayout = new QVBoxLayout(mPageSubsystem);
    simulationLayout->setContentsMargins(0, 0, 0, 0);
    simulationLayout->addWidget(buildSimulationPage());
    simulationLayout->addStretch();

    mPageRouting = makePage("pageRouting", "route");
    auto *routingLayout = new QVBoxLayout(mPageRouting);
    routingLayout->setContentsMargins(0, 0, 0, 0);
    DeviceEditorPane *routing = makePane(DeviceEditorPane::RoutingEditor, mPageRouting);
    routing->setProperty("ziz4_style", QStringLiteral("transparent"));
    routingLayout->addWidget(routing);

    mPageVm = makePage("pageVm", "audio");
    auto *vmLayout = new QVBoxLayout(mPageVm);
    vmLayout->setContentsMargins(0, 0, 0, 0);
    vmLayout->addWidget(makePane(DeviceEditorPane::VmPresetEditor, mPageVm));

    const std::pair<DeviceEditorPane::Kind, const char *> groupEditors[] = {
        {DeviceEditorPane::GroupDspEditor, "audio"},
        {DeviceEditorPane::GroupSpeakerEditor, "hw"},
        {DeviceEditorPane::GroupSimulationEditor, "sim"}};
    // These editors go into the tool box directly, without a page around them, so they carry the
    // tag themselves. Without it, switching from a speaker to a group could not stay on the same
    // subject.
    for (const auto &[kind, tag] : groupEditors) {
        DeviceEditorPane *editor = makePane(kind, this);
        editor->setProperty("tag", QString::fromLatin1(tag));
        editor->hide();
    }

    // A window of its own, shown for a beam-steered system.
    DeviceEditorPane *beamDialog = makePane(DeviceEditorPane::BeamsteeringDialog, this);
    // The window flag turns the pane into a top-level window although it has a parent, so the
    // editor still owns it and deletes it along with itself.
    beamDialog->setWindowFlags(Qt::Window);
    beamDialog->hide();

    // Pages wait hidden under the editor until the tool box takes them.
    for (QWidget *page : {mPageDsp, mPagePreset, mPageSpeaker, mPageSubsystem, mPageRouting, mPageVm}) {
        // The pages were made without a parent, which makes each a window of its own to Qt.
        // Adopting them gives them an owner, and it lets setTabOrder below link their fields,
        // since it accepts only widgets of the same window.
        page->setParent(this);
        page->hide();
    }

    setTabOrder(mGroupMemberList, mFiltersetSelector);
    QWidget *const order[] = {mFiltersetSelector, mBeamButtonSteer, mTypeDisplay, mDspGainBox, mBasePresetSelector,
                              mDspInputSelector, mAddChannelButton, mConfigInputButton, mConfigOutputButton,
                              mSrSelector, mWarningList, mMuteButton, mSoloButton, mGainBox, mHeadroomBox,
                              mSubsystemBox, mAutoEqButton, mSystemTypeDisplay, mSetupBox, mDspsView, mXBox, mYBox,
                              mZBox, mPhiBox, mFlipBox};
    // Starts at 1 because each step links a widget to the one before it. The chain is thus
    // unbroken from the filter set box to the flip box, and a new field needs only its place in
    // the array.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Stacks the rows for all kinds of device in one grid. Hidden widgets take no room in a grid
// layout, so the beam row, the amplifier rows and the channel row can each have a fixed place, and
// applyPageState shows the ones that suit the device.
QWidget *DeviceEditor::buildDspPage()
{
    mDspWidget = new QWidget;
    mDspWidget->setObjectName(QStringLiteral("dspWidget"));
    mDspWidget->setProperty("ziz4_style", QStringLiteral("transparent"));
    auto *grid = new QGridLayout(mDspWidget);
    // The tool box page has its margins already: the rows take the full width.
    grid->setContentsMargins(0, 6, 0, 6);
    grid->setVerticalSpacing(9);

    // Sits at the top of the page because its height becomes the overlay's top offset in
    // updateOverlayOffset. Moving it below another row would make that offset wrong.
    DeviceEditorPane *sync = makePane(DeviceEditorPane::SyncWidget, mDspWidget);
    sync->setMinimumWidth(200);
    grid->addWidget(sync, 0, 0);
    grid->addWidget(makePane(DeviceEditorPane::LocalPresetBox, mDspWidget), 2, 0);

    mFiltersetSelector = new Tebik::CautiousComboBox(mDspWidget);
    mFiltersetSelector->setObjectName(QStringLiteral("filtersetSelector"));
    grid->addWidget(mFiltersetSelector, 3, 0);

    mBeamGroup = new QWidget(mDspWidget);
    mBeamGroup->setObjectName(QStringLiteral("beamGroup"));
    mBeamGroup->setProperty("ziz4_style", QStringLiteral("transparent"));
    auto *beamRow = new QHBoxLayout(mBeamGroup);
    beamRow->setContentsMargins(0, 0, 0, 0);
    mFilterStateLed = new Tebik::LedIndicator(mBeamGroup);
    mFilterStateLed->setObjectName(QStringLiteral("filterStateLed"));
    mFilterStateLed->setMaximumSize(25, 25);
    mBeamButtonSteer = new QPushButton(tr("Steer Beams..."), mBeamGroup);
    mBeamButtonSteer->setObjectName(QStringLiteral("beamButtonSteer"));
    beamRow->addWidget(mFilterStateLed);
    beamRow->addWidget(mBeamButtonSteer, 1);
    grid->addWidget(mBeamGroup, 4, 0);

    mAmpWidget = new QWidget(mDspWidget);
    mAmpWidget->setObjectName(QStringLiteral("ampWidget"));
    mAmpWidget->setProperty("ziz4_style", QStringLiteral("transparent"));
    auto *ampGrid = new QGridLayout(mAmpWidget);
    ampGrid->setContentsMargins(0, 0, 0, 0);
    ampGrid->setHorizontalSpacing(3);
    mTypeDisplay = new QLineEdit(mAmpWidget);
    mTypeDisplay->setObjectName(QStringLiteral("typeDisplay"));
    mTypeDisplay->setReadOnly(true);
    mDspGainBox = deviceEditorSpinBox("dspGainBox", -80, 20, 1, 0.1, QStringLiteral(" dB"), mAmpWidget);
    mBasePresetSelector = new Tebik::CautiousComboBox(mAmpWidget);
    mBasePresetSelector->setObjectName(QStringLiteral("basePresetSelector"));
    mDspInputSelector = new Tebik::CautiousComboBox(mAmpWidget);
    mDspInputSelector->setObjectName(QStringLiteral("dspInputSelector"));
    for (QWidget *field : std::initializer_list<QWidget *>{mDspGainBox, mBasePresetSelector, mDspInputSelector}) {
        field->setMinimumWidth(200);
        field->setMaximumWidth(300);
    }
    mDspInputLabel = new QLabel(tr("Input"), mAmpWidget);
    mDspInputLabel->setObjectName(QStringLiteral("dspInputLabel"));
    ampGrid->addWidget(mTypeDisplay, 0, 0, 1, 2);
    ampGrid->addWidget(new QLabel(tr("Master Gain"), mAmpWidget), 1, 0);
    ampGrid->addWidget(mDspGainBox, 1, 1);
    ampGrid->addWidget(new QLabel(tr("Base Preset"), mAmpWidget), 2, 0);
    ampGrid->addWidget(mBasePresetSelector, 2, 1);
    ampGrid->addWidget(mDspInputLabel, 3, 0);
    ampGrid->addWidget(mDspInputSelector, 3, 1);
    grid->addWidget(mAmpWidget, 5, 0);

    mAmp2Widget = new QWidget(mDspWidget);
    mAmp2Widget->setObjectName(QStringLiteral("amp2Widget"));
    auto *amp2Row = new QHBoxLayout(mAmp2Widget);
    amp2Row->setContentsMargins(0, 0, 0, 0);
    amp2Row->setSpacing(2);
    mAddChannelButton = new QPushButton(tr("Add Channel..."), mAmp2Widget);
    mAddChannelButton->setObjectName(QStringLiteral("addChannelButton"));
    mConfigInputButton = new QPushButton(tr("Inputs..."), mAmp2Widget);
    mConfigInputButton->setObjectName(QStringLiteral("configInputButton"));
    mConfigInputButton->setToolTip(tr("Configure Inputs..."));
    mConfigOutputButton = new QPushButton(tr("Outputs..."), mAmp2Widget);
    mConfigOutputButton->setObjectName(QStringLiteral("configOutputButton"));
    mConfigOutputButton->setToolTip(tr("Configure Outputs..."));
    mSrSelector = new Tebik::CautiousComboBox(mAmp2Widget);
    mSrSelector->setObjectName(QStringLiteral("srSelector"));
    // Four controls share the editor's narrow column: the rate box takes what is left.
    mSrSelector->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // With the Ignored policy the box's size hint no longer counts, so this scaled minimum is the
    // only thing that keeps it from being squeezed to nothing by the three buttons.
    mSrSelector->setMinimumWidth(Tebik::UiScale::px(80));
    for (QWidget *w : std::initializer_list<QWidget *>{mAddChannelButton, mConfigInputButton, mConfigOutputButton,
                                                       mSrSelector})
        amp2Row->addWidget(w);
    grid->addWidget(mAmp2Widget, 6, 0);

    DeviceEditorPane *presetEditor = makePane(DeviceEditorPane::DspPresetEditor, mDspWidget);
    presetEditor->setMinimumWidth(50);
    presetEditor->setLeastHeight(400);
    presetEditor->setProperty("ziz4_style", QStringLiteral("transparent"));
    grid->addWidget(presetEditor, 7, 0);
    // The one row with a stretch: spare height goes to the preset editor, and the rows above keep
    // their natural height.
    grid->setRowStretch(7, 1);
    return mDspWidget;
}

// Fields for a loudspeaker system in general come first, and under them a stack with one editor
// for each sort of system. The position and orientation fields are plain bound columns, so the
// connector keeps them current without code in this class.
QWidget *DeviceEditor::buildSpeakerPage()
{
    mLoudspeakerWidget = new QWidget;
    mLoudspeakerWidget->setObjectName(QStringLiteral("loudspeakerWidget"));
    // No fixed minimum: the page asks for what the fields need, down to the rigging's last angle, and the
    // tool box's page scrolls where the column is lower than that.
    mLoudspeakerWidget->setProperty("ziz4_style", QStringLiteral("transparent"));
    auto *grid = new QGridLayout(mLoudspeakerWidget);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(9);
    grid->setHorizontalSpacing(3);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);

    mSystemTypeDisplay = new QLineEdit(mLoudspeakerWidget);
    mSystemTypeDisplay->setObjectName(QStringLiteral("systemTypeDisplay"));
    mSystemTypeDisplay->setReadOnly(true);
    grid->addWidget(new QLabel(tr("System Type"), mLoudspeakerWidget), 0, 0);
    grid->addWidget(mSystemTypeDisplay, 0, 1, 1, 2);

    mSetupLabel = new QLabel(tr("Setup"), mLoudspeakerWidget);
    mSetupLabel->setObjectName(QStringLiteral("setupLabel"));
    mSetupBox = new Tebik::CautiousComboBox(mLoudspeakerWidget);
    mSetupBox->setObjectName(QStringLiteral("setupBox"));
    grid->addWidget(mSetupLabel, 1, 0);
    grid->addWidget(mSetupBox, 1, 1, 1, 2);

    mDspsLabel = new QLabel(tr("DSPs (d3v)"), mLoudspeakerWidget);
    mDspsLabel->setObjectName(QStringLiteral("dspsLabel"));
    mDspsView = new QLineEdit(mLoudspeakerWidget);
    mDspsView->setObjectName(QStringLiteral("dspsView"));
    mDspsView->setReadOnly(true);
    grid->addWidget(mDspsLabel, 2, 0);
    grid->addWidget(mDspsView, 2, 1, 1, 2);

    grid->addWidget(deviceEditorHeading(tr("<h3>Position and Orientation</h3>"), mLoudspeakerWidget), 3, 0, 1, 3);

    mXBox = deviceEditorSpinBox("xBox", -10000, 10000, 2, 0.1, QStringLiteral(" m"), mLoudspeakerWidget);
    mYBox = deviceEditorSpinBox("yBox", -10000, 10000, 2, 0.1, QStringLiteral(" m"), mLoudspeakerWidget);
    mZBox = deviceEditorSpinBox("zBox", -100, 1000, 2, 0.1, QStringLiteral(" m"), mLoudspeakerWidget);
    mZBox->setToolTip(tr("height"));
    mXBox->setPrefix(tr("x = "));
    mYBox->setPrefix(tr("y = "));
    mZBox->setPrefix(tr("z = "));
    grid->addWidget(mXBox, 4, 0);
    grid->addWidget(mYBox, 4, 1);
    grid->addWidget(mZBox, 4, 2);

    mPhiBox = deviceEditorSpinBox("phiBox", 0, 360, 0, 1, QStringLiteral("\u00B0"), mLoudspeakerWidget);
    mPhiBox->setPrefix(tr("\u03C6 = "));
    // Stepping up from 360 continues at 0 and stepping down from 0 continues at 360, so the arrows
    // can turn the system all the way round. Both ends are accepted values for the same direction.
    mPhiBox->setWrapping(true);
    mFlipBox = new QCheckBox(tr("Upside down"), mLoudspeakerWidget);
    mFlipBox->setObjectName(QStringLiteral("flipBox"));
    grid->addWidget(mPhiBox, 5, 0);
    grid->addWidget(mFlipBox, 5, 1, 1, 2);

    mSpeakerStack = new Tebik::FlexibleSizeStackedWidget(mLoudspeakerWidget);
    mSpeakerStack->setObjectName(QStringLiteral("speakerStack"));
    mSpeakerStack->setFocusPolicy(Qt::NoFocus);
    mSpeakerStack->setFrameShape(QFrame::NoFrame);
    // The order of these three calls fixes the stack's indices: 0 for riggable, 1 for single, 2
    // for cluster. updatePages picks the index from the system category and keeps an array of
    // kinds in the same order, so a change here has to be made there too.
    mSpeakerStack->addWidget(makePane(DeviceEditorPane::RiggableSpeakerEditor, mSpeakerStack));
    mSpeakerStack->addWidget(makePane(DeviceEditorPane::SingleSpeakerEditor, mSpeakerStack));
    mSpeakerStack->addWidget(makePane(DeviceEditorPane::ClusterComponentEditor, mSpeakerStack));
    mSpeakerStack->setCurrentIndex(2);
    grid->addWidget(mSpeakerStack, 6, 0, 1, 3);
    return mLoudspeakerWidget;
}

// The gain and headroom fields look alike but are fed differently: the gain is a bound column the
// user may change, while the headroom is a result of the simulation that updateHeadroom writes.
QWidget *DeviceEditor::buildSimulationPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(9);
    grid->setHorizontalSpacing(3);

    mSpeakerStateLabel = new QLabel(tr("Speaker State"), page);
    mSpeakerStateLabel->setObjectName(QStringLiteral("speakerStateLabel"));
    mMuteButton = new QToolButton(page);
    mMuteButton->setObjectName(QStringLiteral("muteButton"));
    mMuteButton->setText(tr("M"));
    mMuteButton->setToolTip(tr("Toggle Mute"));
    mMuteButton->setProperty("muteButton", true);
    mSoloButton = new QToolButton(page);
    mSoloButton->setObjectName(QStringLiteral("soloButton"));
    mSoloButton->setText(tr("S"));
    mSoloButton->setToolTip(tr("Toggle Solo"));
    mSoloButton->setProperty("soloButton", true);
    // As wide as the letter and the style's padding: a fixed pixel width left the padding no room for it.
    for (QToolButton *button : {mMuteButton, mSoloButton})
        button->setCheckable(true);
    auto *stateRow = new QHBoxLayout;
    stateRow->addWidget(mMuteButton);
    stateRow->addWidget(mSoloButton);
    stateRow->addStretch();
    grid->addWidget(mSpeakerStateLabel, 0, 0);
    grid->addLayout(stateRow, 0, 1);

    mSpeakerGainLabel = new QLabel(tr("Gain"), page);
    mSpeakerGainLabel->setObjectName(QStringLiteral("speakerGainLabel"));
    mGainBox = deviceEditorSpinBox("gainBox", -200, 0, 1, 0.1, QStringLiteral(" dB"), page);
    mGainBox->setMinimumSize(130, 32);
    grid->addWidget(mSpeakerGainLabel, 1, 0);
    grid->addWidget(mGainBox, 1, 1);

    mHeadroomLabel = new QLabel(tr("Headroom"), page);
    mHeadroomLabel->setObjectName(QStringLiteral("headroomLabel"));
    mHeadroomBox = deviceEditorSpinBox("headroomBox", -200, 200, 1, 0.1, QStringLiteral(" dB"), page);
    mHeadroomBox->setReadOnly(true);
    mHeadroomBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    mHeadroomBox->setMinimumSize(167, 32);
    // A spin box shows this text in place of number and suffix when its value equals the minimum,
    // here -200. updateHeadroom uses that to say there is no result. The minimum must therefore
    // stay below any headroom worth showing, since a result of -200 or less would read as not
    // calculated too.
    mHeadroomBox->setSpecialValueText(tr("Not Calculated"));
    mHeadroomBox->setToolTip(tr("Amplifier Gain chosen to achieve max SPL with the selected Excitation Signal."));
    grid->addWidget(mHeadroomLabel, 2, 0);
    grid->addWidget(mHeadroomBox, 2, 1);

    grid->addWidget(makePane(DeviceEditorPane::ElementMuting, page), 3, 0, 1, 2);
    grid->addWidget(deviceEditorHeading(tr("<h3>Subsystem</h3>"), page), 4, 0, 1, 2);

    mSubsystemBox = new Tebik::CautiousComboBox(page);
    mSubsystemBox->setObjectName(QStringLiteral("subsystemBox"));
    grid->addWidget(mSubsystemBox, 6, 0, 1, 2);
    mAutoEqButton = new QPushButton(tr("Auto EQ..."), page);
    mAutoEqButton->setObjectName(QStringLiteral("autoEqButton"));
    grid->addWidget(mAutoEqButton, 7, 0, 1, 2);
    return page;
}

// Ties a widget to a column of whatever object the connector currently has, so showing another
// device needs only setObject. Fields whose content is not a plain column are left out and have
// update methods of their own: the base preset, the headroom, the DSP list and the sample rate.
void DeviceEditor::bindColumns()
{
    mConnector->bindDoubleSpinBox(QStringLiteral("ls.pos_x"), mXBox);
    mConnector->bindDoubleSpinBox(QStringLiteral("ls.pos_y"), mYBox);
    mConnector->bindDoubleSpinBox(QStringLiteral("ls.pos_z"), mZBox);
    mConnector->bindDoubleSpinBox(QStringLiteral("ls.dir_phi"), mPhiBox);
    mConnector->bindDoubleSpinBox(QStringLiteral("ls.gain"), mGainBox);
    mConnector->bindCheckable(QStringLiteral("ls.is_mute"), mMuteButton);
    mConnector->bindCheckable(QStringLiteral("ls.is_solo"), mSoloButton);
    mConnector->bindCheckable(QStringLiteral("ls.is_flipped"), mFlipBox);
    mConnector->bindComboBox(QStringLiteral("ls.auto_eq_id"), mSubsystemBox);
    mConnector->bindReadOnlyLineEdit(QStringLiteral("calc.system_type_name"), mSystemTypeDisplay);
    mConnector->bindReadOnlyLineEdit(QStringLiteral("calc.device_type"), mTypeDisplay);
    mConnector->bindComboBox(QStringLiteral("calc.base_setup"), mSetupBox);
    mConnector->bindComboBox(QStringLiteral("calc.filterset"), mFiltersetSelector);
    mConnector->bindDoubleSpinBox(QStringLiteral("dsp.master_gain"), mDspGainBox);
    mConnector->bindComboBox(QStringLiteral("dsp.user_input"), mDspInputSelector);
    // The indicator has no value to bind, so the connector passes the column's value to a callback
    // that turns it into a colour and a tooltip.
    mConnector->bindDisplay(QStringLiteral("calc.filter_state_eff"), mFilterStateLed,
                            [this](QWidget *led, const QVariant &value) { showFilterState(led, value); });
}

// Runs after the header was set to no selection, so that first change reaches nobody. From here on
// a selection in the header is the one way a device gets shown, apart from the direct call after a
// reload.
void DeviceEditor::connectSignals()
{
    // The list's visibility follows resets of the model only. A model that inserted or removed
    // single rows instead would leave the list shown or hidden as it was.
    connect(mWarningModel, &QAbstractItemModel::modelReset, this, &DeviceEditor::updateWarningListVisibility);
    connect(mBasePresetSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DeviceEditor::applyBasePreset);
    // The row counts in the filtered list, not in the devices model, so it has to be resolved
    // through mObjectList. A row that yields no device gives a null pointer, which showObject
    // takes as nothing selected.
    connect(mHeader, &ObjectEditorHeader::objectSelected, this, [this](int row) {
        showObject(qobject_cast<Tebil::DeviceObject *>(Tebil::objectAtRow(mObjectList, row)));
    });
    connect(mHeader, &ObjectEditorHeader::removeRequested, this, &DeviceEditor::removeCurrentObject);
    // A reset library may have gained or lost the definition of the system shown, which decides
    // between its full set of pages and the missing definition label. Hence the pages are worked
    // out again, though the device is the same.
    if (Tebil::SpeakerLibraryModel *library = mManager->speakerLibraryModel()) {
        connect(library, &QAbstractItemModel::modelReset, this, [this]() {
            updatePages();
            pane(DeviceEditorPane::RiggableSpeakerEditor)->refresh();
        });
    }
    // A newly added device is selected at once, which shows it by way of the header. When several
    // rows arrive together the first of them is chosen.
    connect(mObjectList, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int) { mHeader->setCurrentIndex(first); });
    // A new system is shown before the subsystems' list has the subsystem it came with: the box, which found no
    // such item then, names the shown system's subsystem once the list has it.
    if (Tebil::AutoEqsModel *subsystems = mManager->autoEqsModel())
        connect(subsystems, &QAbstractItemModel::rowsInserted, this, [this] { mConnector->updateWidget(mSubsystemBox); });
    connect(mManager, &Tebil::ScenarioDbManager::modelsReloaded, this, &DeviceEditor::onModelsReloaded);
    if (mSimulation) {
        connect(mSimulation, &Tebil::ScenarioSimulation::audioSystemChanged, this, &DeviceEditor::updateHeadroom);
        connect(mSimulation, &Tebil::Simulation::inputSignalChanged, this, &DeviceEditor::updateHeadroom);
    }

    // What the hosted parts ask for goes on to the window.
    for (DeviceEditorPane::Kind kind : {DeviceEditorPane::DspPresetEditor, DeviceEditorPane::VmPresetEditor})
        connect(pane(kind), &DeviceEditorPane::currentEqChanged, this, &DeviceEditor::currentEqChanged);
    DeviceEditorPane *groupDsp = pane(DeviceEditorPane::GroupDspEditor);
    connect(groupDsp, &DeviceEditorPane::uiStateChanged, this, &DeviceEditor::currentEqChanged);
    connect(groupDsp, &DeviceEditorPane::simulationTabRequested, this, &DeviceEditor::showGroupSimulationPage);
    for (DeviceEditorPane::Kind kind : {DeviceEditorPane::GroupDspEditor, DeviceEditorPane::GroupSimulationEditor})
        connect(pane(kind), &DeviceEditorPane::autoEqDialogRequestedFor, this, &DeviceEditor::autoEqDialogRequested);
    for (DeviceEditorPane::Kind kind : {DeviceEditorPane::PresetLibrary, DeviceEditorPane::SyncWidget})
        connect(pane(kind), &DeviceEditorPane::deviceDoctorRequested, this, &DeviceEditor::deviceDoctorRequested);
    DeviceEditorPane *sync = pane(DeviceEditorPane::SyncWidget);
    connect(sync, &DeviceEditorPane::upmRequestedForDevice, this, &DeviceEditor::upmRequestedForDevice);
    // The offset is a height in pixels, so it goes stale as soon as the pane grows or shrinks and
    // has to be taken again at each resize.
    connect(sync, &DeviceEditorPane::resized, this, &DeviceEditor::updateOverlayOffset);
    connect(pane(DeviceEditorPane::BeamsteeringDialog), &DeviceEditorPane::progressChanged, this,
            &DeviceEditor::beamsteeringProgressChanged);

    // Hovering an EQ in a channel table highlights it in the plot.
    if (mEqPlot) {
        for (DeviceEditorPane::Kind kind : {DeviceEditorPane::DspPresetEditor, DeviceEditorPane::VmPresetEditor})
            connect(pane(kind), &DeviceEditorPane::eqElementHovered, mEqPlot, &Tebik::EqGui::setHighlightedEq);
        // The way back: hovering a curve in the plot marks its row in the table.
        // highlightEqElement has to find out which pane owns that table, as it depends on the
        // device.
        connect(mEqPlot, &Tebik::EqGui::eqHovered, this, &DeviceEditor::highlightEqElement);
    }

    // The commands of the pages.
    connect(mAddChannelButton, &QPushButton::clicked, this, &DeviceEditor::addChannel);
    connect(mConfigInputButton, &QPushButton::clicked, this, &DeviceEditor::configureInputs);
    connect(mConfigOutputButton, &QPushButton::clicked, this, &DeviceEditor::configureOutputs);
    connect(mBeamButtonSteer, &QPushButton::clicked, this, &DeviceEditor::steerBeams);
    connect(mAutoEqButton, &QPushButton::clicked, this, &DeviceEditor::requestAutoEq);
    connect(pane(DeviceEditorPane::DspPresetEditor), &DeviceEditorPane::autoEqDialogRequested, this,
            &DeviceEditor::requestAutoEq);
    // Opening a page by hand comes through here. Changes made while applyPageState blocks the tool
    // box do not, which is why updatePages calls updatePageIcons itself.
    connect(mToolBox, &QToolBox::currentChanged, this, &DeviceEditor::updatePageIcons);
}

// While this is true the objects in the models are being replaced, so showObject and updatePages
// do nothing. onModelsReloaded catches up afterwards.
bool DeviceEditor::isReloading() const
{
    return mManager->isReloadingModels();
}

// Goes through the header instead of calling showObject, so that the list's selection and the form
// cannot end up on different devices.
void DeviceEditor::selectObject(Tebil::DeviceObject *object)
{
    mHeader->setCurrentIndex(Tebil::rowOfObject(mObjectList, object));
}

void DeviceEditor::openSyncDialog()
{
    pane(DeviceEditorPane::SyncWidget)->openSyncDialog();
}

Tebil::DeviceObject *DeviceEditor::currentObject() const
{
    return mObject;
}

// Switches the form to another device, or to none when given null. It can be called again with the
// device already shown: the connector, warnings, overlay and sync pane are then set anew, but the
// wiring below stays as it is.
void DeviceEditor::showObject(Tebil::DeviceObject *object)
{
    if (isReloading())
        return;
    mConnector->setObject(object);
    mWarningModel->setObject(object);
    mOverlay->setDevice(object);
    // The sync pane gets only devices with a DSP, which is what an id of 0 or more means
    // throughout this class. For the others it is cleared, so it does not go on showing the
    // previous device.
    pane(DeviceEditorPane::SyncWidget)->setObject((object && object->dspId() >= 0) ? object : nullptr);
    // Connecting a second time to the same object would make each slot run twice per change, so
    // the rest is for a real change of device only.
    if (object == mObject)
        return;

    // Cuts every connection from the old device to this editor, whichever signal it was, so
    // connections added below need no matching line here. They must have this editor as their
    // receiver or context, or they would survive and report changes of a device no longer shown.
    if (mObject)
        disconnect(mObject, nullptr, this, nullptr);
    // The preset is a sender of its own, so disconnecting the device does not cover it. It is
    // remembered separately for that reason: asking the old device for its preset might by now
    // give a different one.
    if (mConnectedPreset)
        disconnect(mConnectedPreset, nullptr, this, nullptr);
    mConnectedPreset = nullptr;
    // Set before anything is connected or updated, because the update methods take no device and
    // read this member.
    mObject = object;

    if (object) {
        connect(object, &Tebil::AbstractPersistentObject::somethingChanged, this,
                &DeviceEditor::onObjectColumnChanged);
        if (developerView()) {
            updateDspsView();
            if (auto *beam = qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(object))
                connect(beam, &Tebil::RiggableDeviceObject::somethingChangedOnComponent, this,
                        &DeviceEditor::updateDspsView);
        }
        if (Tebik::DPreset *preset = object->dspPreset()) {
            mConnectedPreset = preset;
            connect(preset, &Tebik::DPreset::presetChanged, this, &DeviceEditor::onPresetChanged);
            // Passing this as the context object ties the lambda's connection to the editor, so
            // the wildcard disconnect from the preset removes it like the others.
            connect(preset, &Tebik::DPreset::structureChanged, this,
                    [this](const Tebik::TIAddr &parent, Tebik::ChangeType, const Tebik::TIAddr &) {
                        onPresetStructureChanged(parent);
                    });
            connect(preset, &Tebik::DPreset::valueChanged, this, &DeviceEditor::onPresetValueChanged);
        }
        if (auto *group = qobject_cast<Tebil::SpeakerGroupObject *>(object)) {
            connect(group, &Tebil::SpeakerGroupObject::mayBeDisplayedInPlotChanged, this,
                    &DeviceEditor::deviceMayBeDisplayedInPlotChanged);
        } else {
            // Another device leaves the selection group behind.
            QPointer<Tebil::DevicesModel> devices = mDevices;
            // A zero timer runs once control is back in the event loop, so the selection is
            // dropped after this switch has finished and not in the middle of it. With the model
            // as context the call is cancelled if the model is gone by then. It is not scheduled
            // when a group or nothing is shown.
            QTimer::singleShot(0, mDevices, [devices]() {
                if (devices)
                    devices->dropSelection();
            });
        }
    }

    updateCurrentFir();
    updatePages();
    updateHeadroom();
    updateOverlayOffset();
    updateAddChannelEnabled();
    updateSampleRateEnabled();

    // Announced last, when the panes already hold the new device. A listener that answers by
    // asking for currentEq or currentEqTitle would otherwise get an answer from a pane still set
    // to the previous one.
    Q_EMIT showingObject(mObject);
    Q_EMIT deviceMayBeDisplayedInPlotChanged();
}

// Bound fields are refreshed by the connector; this handles what depends on a column indirectly. A
// change of members can alter which group pages are offered, so it goes through updatePages. The
// DSP list is refreshed only for columns not named here and only in the developer view, for
// instance when a position changes.
void DeviceEditor::onObjectColumnChanged(const QString &column)
{
    if (column == QLatin1String("dsp.user_preset")) {
        updateBasePresetSelector();
        updateInputSelector();
    } else if (column == QLatin1String("dsp.unique_id")) {
        updateSetupEnabled();
    } else if (column == QLatin1String("aux.members")) {
        updatePages();
    } else if (developerView()) {
        updateDspsView();
    }
}

void DeviceEditor::onPresetChanged()
{
    updateCurrentFir();
    updateAddChannelEnabled();
    updateSampleRateEnabled();
}

// Only items added or removed directly below the device item matter for the two controls. A change
// deeper in the tree, with a parent such as an input, is ignored. The test for an empty address
// comes first because taking the last element of an empty one is not allowed.
void DeviceEditor::onPresetStructureChanged(const Tebik::TIAddr &parent)
{
    if (!parent.isEmpty() && parent.last().tag == QLatin1String("device")) {
        updateAddChannelEnabled();
        updateSampleRateEnabled();
    }
}

// The two tests differ in kind: the filter is matched by its full address, so the FIR of another
// input does not trigger an update, while a sample rate is recognised by its last tag wherever it
// lies.
void DeviceEditor::onPresetValueChanged(const Tebik::TIAddr &address)
{
    if (address == deviceEditorFirstInputFir)
        updateCurrentFir();
    if (!address.isEmpty() && address.last().tag == QLatin1String("samplerate"))
        updateSampleRateValue();
}

// Decides what the form offers for the current device and fills the panes it needs. Only values
// that differ from PageState's defaults are set, so a branch that mentions nothing hides nothing
// by accident and shows nothing extra. Panes and list models are filled before the pages are shown
// and the bound widgets refreshed.
void DeviceEditor::updatePages()
{
    if (isReloading())
        return;
    mHeader->updateButtons();

    PageState state;
    // Taken before the pages change, since afterwards the tool box may have another current page
    // or none. It stays empty when no page is open.
    if (QWidget *current = mToolBox->currentWidget())
        state.tag = current->property("tag").toString();

    Tebil::DeviceObject *object = mObject;
    if (!object) {
        // The hint depends on the list, not on the selection: with three devices and none chosen
        // it asks for a choice, with an empty list it explains how to add one.
        mNoDeviceHint->setText(
            mObjectList->rowCount() > 0
                ? tr("Choose a device in the list above to edit it here.")
                : tr("Add a speaker system, an amplifier or a connected device with the Add button above to edit "
                     "it here."));
        pane(DeviceEditorPane::ElementMuting)->setObject(nullptr);
        applyPageState(state);
        return;
    }
    // A group without members returns here, before applyPageState, so the tool box keeps the pages
    // it had. Only the header's buttons have been updated by then.
    auto *group = qobject_cast<Tebil::SpeakerGroupObject *>(object);
    if (group && group->isEmpty())
        return;

    state.clonable = object->isClonable();
    pane(DeviceEditorPane::RoutingEditor)->setObject(object);
    const bool hasDsp = object->dspId() >= 0;
    // Both pages start from the same condition but can part later: a system whose definition is
    // missing loses the audio page and keeps the preset library.
    state.dspPage = state.presetPage = hasDsp;
    if (hasDsp) {
        mNameValidator->setupForDevice(object->typeId(), 0);
        mHeader->setNameValidator(mNameValidator, [](const QString &name) {
            return Tebil::deviceNameRefusal(name, Tebil::DeviceNameKind::Device);
        });
        for (DeviceEditorPane::Kind kind :
             {DeviceEditorPane::DspPresetEditor, DeviceEditorPane::PresetLibrary, DeviceEditorPane::LocalPresetBox})
            pane(kind)->setObject(object);
    } else {
        // The validator's rules are set up for one type of device. It is taken away for devices
        // without a DSP, or their names would be held to the rules of the device shown before.
        mHeader->setNameValidator(nullptr);
    }

    DeviceEditorPane *presetEditor = pane(DeviceEditorPane::DspPresetEditor);
    if (auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(object)) {
        const Tebil::SpeakerSystemDescription description = system->systemDescription();
        // An empty id means the library has no definition for this system, so the fields that need
        // its description cannot be filled. The label explains it, cloning is switched off, and
        // the method ends before the speaker and simulation pages are enabled.
        if (description.id().isEmpty()) {
            state.dspPage = false;
            state.clonable = false;
            state.definitionMissing = true;
            applyPageState(state);
            return;
        }
        // A description without filter set ids leaves the box hidden. When hasFiltersets() is true
        // the box is disabled and appears only in the developer view; otherwise it is shown and
        // can be changed.
        if (!description.filtersetIds().isEmpty()) {
            const bool fixed = description.hasFiltersets();
            state.filtersetShown = !fixed || developerView();
            state.filtersetEnabled = !fixed;
        }
        state.speakerPage = state.simulationPage = true;
        // Whether a system has its own DSP divides the controls: with one it gets the beam row,
        // without one it gets the gain field and the routing page. The two sets never appear
        // together.
        const bool ownDsp = system->hasOwnDsp();
        state.beamRow = ownDsp;
        state.gain = state.routingPage = !ownDsp;
        state.elementMuting = false;
        state.flip = description.mayFlip();
        const bool showDsps = developerView() && hasDsp;
        mDspsLabel->setVisible(showDsps);
        mDspsView->setVisible(showDsps);
        presetEditor->setLeastHeight(Tebik::UiScale::px(200));

        // A line array, with or without DSP, gives 0 and the riggable editor; a single speaker
        // gives 1 and loses the setup box and its label; any other category stays at 2, the
        // cluster editor.
        int current = 2;
        switch (description.systemCategory()) {
        case Tebil::LineArray:
        case Tebil::LineArrayWithDsp:
            current = 0;
            break;
        case Tebil::SingleSpeaker:
            current = 1;
            break;
        default:
            break;
        }
        mSetupBox->setVisible(current != 1);
        mSetupLabel->setVisible(current != 1);
        mSpeakerStack->setCurrentIndex(current);
        const DeviceEditorPane::Kind speakerEditors[] = {DeviceEditorPane::RiggableSpeakerEditor,
                                                         DeviceEditorPane::SingleSpeakerEditor,
                                                         DeviceEditorPane::ClusterComponentEditor};
        // The editor on show gets the system and the other two get null, so a hidden editor does
        // not keep hold of a system that was shown earlier.
        for (int i = 0; i < 3; ++i)
            pane(speakerEditors[i])->setObject(i == current ? system : nullptr);

        pane(DeviceEditorPane::ElementMuting)->setObject(system);
        {
            // Refilling the model makes the box change its current entry. Unblocked, that would
            // look like a choice by the user and could be written to the device as its filter set.
            // The device's own value is put in by updateWidgets at the end, when the entries
            // exist.
            const QSignalBlocker blocker(mFiltersetSelector);
            mFiltersetModel->setSystemDescription(description);
        }
        {
            const QSignalBlocker blocker(mSetupBox);
            mSetupModel->setSystemDescription(description);
        }
        updateSetupEnabled();
    } else if (qobject_cast<Tebil::VirtualMatrixObject *>(object)) {
        state.vmPage = true;
        pane(DeviceEditorPane::VmPresetEditor)->setObject(object);
    } else if (group) {
        state.memberList = true;
        mMemberModel->setGroup(group);
        for (DeviceEditorPane::Kind kind : {DeviceEditorPane::GroupDspEditor, DeviceEditorPane::GroupSpeakerEditor,
                                            DeviceEditorPane::GroupSimulationEditor})
            pane(kind)->setObject(group);
        if (!group->isEmpty()) {
            // One member without a DSP is enough to withdraw the group's audio page: DSP ids of 3,
            // 5 and -1 give false. The speaker and simulation pages do not depend on it.
            bool allWithDsp = true;
            for (Tebil::LoudspeakerSystemObject *member : group->memberSystems())
                allWithDsp = allWithDsp && member && member->dspId() >= 0;
            state.groupDspPage = allWithDsp;
            state.groupSpeakerPage = state.groupSimulationPage = true;
        }
    } else if (qobject_cast<Tebil::Amplifier2Object *>(object)) {
        state.channelRows = true;
    } else {
        presetEditor->setLeastHeight(Tebik::UiScale::px(400));
        state.amplifierRows = true;
        updateBasePresetSelector();
        updateInputSelector();
    }

    applyPageState(state);
    updatePageIcons();
    // Comes after the list models were refilled, because a combo box can only select a value that
    // is among its entries.
    mConnector->updateWidgets();
}

// The only place that puts pages into the tool box or takes them out. The rows and fields below
// are set both ways on each call, so nothing stays visible from the device shown before.
void DeviceEditor::applyPageState(const PageState &state)
{
    // The order here is the order of the pages in the tool box, and the flags below are matched to
    // it by position. A new page needs its flag at the same place in the second array.
    const std::pair<QWidget *, QString> pages[] = {
        {mPageDsp, tr("Audio Control")},
        {mPagePreset, tr("Preset Library")},
        {mPageSpeaker, tr("Speaker")},
        {mPageSubsystem, tr("Simulation")},
        {mPageRouting, tr("Input Routing")},
        {mPageVm, tr("Simulation")},
        {pane(DeviceEditorPane::GroupDspEditor), tr("Audio Control")},
        {pane(DeviceEditorPane::GroupSpeakerEditor), tr("Speaker")},
        {pane(DeviceEditorPane::GroupSimulationEditor), tr("Simulation")}};
    const bool flags[] = {state.dspPage,          state.presetPage,   state.speakerPage,
                          state.simulationPage,   state.routingPage,  state.vmPage,
                          state.groupDspPage,     state.groupSpeakerPage, state.groupSimulationPage};

    // Changing the pages moves the tool box's current page: the icons follow once at the end.
    {
        const QSignalBlocker blocker(mToolBox);
        // Counts the wanted pages passed so far, which is where the next one belongs. Suppose the
        // box holds Speaker and Simulation and all of the first four are wanted: Audio Control
        // goes in at 0, Preset Library at 1, and Speaker is then found at 2. This works because
        // unwanted pages further up have been removed already and the remaining ones keep their
        // order.
        int index = 0;
        for (size_t i = 0; i < std::size(pages); ++i) {
            QWidget *page = pages[i].first;
            const int at = mToolBox->indexOf(page);
            if (flags[i]) {
                if (at < 0)
                    mToolBox->insertItem(index, page, pages[i].second);
                ++index;
            } else if (at >= 0) {
                // The tool box deletes the page's scroll area only later, and till then the area would size the
                // page still: against the new area's size, where the page comes back first, without end.
                if (auto *area = qobject_cast<QScrollArea *>(page->parentWidget()->parentWidget()))
                    area->takeWidget();
                mToolBox->removeItem(at);
                page->setParent(this);
                page->hide();
            } else {
                page->hide();
            }
        }
    }

    mCloneAction->setEnabled(state.clonable);
    mMissingDsdLabel->setVisible(state.definitionMissing);
    mFlipBox->setVisible(state.flip);
    mGainBox->setVisible(state.gain);
    mSpeakerGainLabel->setVisible(state.gain);
    pane(DeviceEditorPane::ElementMuting)->setVisible(state.elementMuting);
    mBeamGroup->setVisible(state.beamRow);
    mFiltersetSelector->setVisible(state.filtersetShown);
    mFiltersetSelector->setEnabled(state.filtersetEnabled);
    mAmpWidget->setVisible(state.amplifierRows);
    mAmp2Widget->setVisible(state.channelRows);
    mGroupMemberList->setVisible(state.memberList);

    // Reopens the subject that was open before. The first page with the same tag wins; if there is
    // none, or no page was open, the tool box keeps the page it has settled on.
    for (int i = 0; i < mToolBox->count(); ++i) {
        if (mToolBox->widget(i)->property("tag").toString() == state.tag) {
            mToolBox->setCurrentIndex(i);
            break;
        }
    }
}

// The open page points up and the others down. The two icons are loaded at the first call and kept
// for as long as the program runs.
void DeviceEditor::updatePageIcons()
{
    static const QIcon down = deviceEditorIcon(QStringLiteral("chevron-down"), 1);
    static const QIcon up = deviceEditorIcon(QStringLiteral("chevron-up"), 1);
    for (int i = 0; i < mToolBox->count(); ++i)
        mToolBox->setItemIcon(i, i == mToolBox->currentIndex() ? up : down);
}

void DeviceEditor::updateWarningListVisibility()
{
    mWarningList->setVisible(mWarningModel->rowCount() > 0);
}

void DeviceEditor::updateOverlayOffset()
{
    mOverlay->setTopOffset(pane(DeviceEditorPane::SyncWidget)->height());
}

// Selects the last device, or none when the list is empty, as 0 rows give the index -1. showObject
// is then called directly as well: the index may be the same as before the reload, although the
// object behind it is a new one. If the header has already shown it, the second call stops at the
// comparison with mObject.
void DeviceEditor::onModelsReloaded()
{
    mHeader->setCurrentIndex(mObjectList->rowCount() - 1);
    showObject(qobject_cast<Tebil::DeviceObject *>(mHeader->currentObject()));
}

void DeviceEditor::highlightEqElement(int eqId)
{
    // The pane that owns the current EQ marks the band in its table.
    Tebil::DeviceObject *object = mObject;
    // Having no current EQ also covers devices without a DSP, so the last branch below is reached
    // only for a device whose EQ belongs to the preset editor.
    if (!object || !currentEq())
        return;
    if (qobject_cast<Tebil::VirtualMatrixObject *>(object))
        pane(DeviceEditorPane::VmPresetEditor)->setHoveredEq(eqId);
    else if (qobject_cast<Tebil::SpeakerGroupObject *>(object))
        pane(DeviceEditorPane::GroupDspEditor)->setHoveredEq(eqId);
    else
        pane(DeviceEditorPane::DspPresetEditor)->setHoveredEq(eqId);
}

// Matrices and groups are recognised by class before the DSP id is looked at, because their EQ
// lives in panes of their own. highlightEqElement follows the same order and has to be kept in
// line with it. The result can be null.
Tebik::EqTableModel *DeviceEditor::currentEq() const
{
    Tebil::DeviceObject *object = mObject;
    if (!object)
        return nullptr;
    if (qobject_cast<Tebil::VirtualMatrixObject *>(object))
        return pane(DeviceEditorPane::VmPresetEditor)->currentEq();
    if (qobject_cast<Tebil::SpeakerGroupObject *>(object))
        return pane(DeviceEditorPane::GroupDspEditor)->currentEq();
    if (object->dspId() >= 0)
        return pane(DeviceEditorPane::DspPresetEditor)->currentEq();
    return nullptr;
}

// A group has a title only while its EQs are in sync: a group named Mains gives "Mains: EQ", and
// an empty string otherwise. For a single device the title also names the channel open in the
// preset editor, so it changes with that and not just with the device.
QString DeviceEditor::currentEqTitle() const
{
    Tebil::DeviceObject *object = mObject;
    if (!object)
        return QString();
    if (qobject_cast<Tebil::VirtualMatrixObject *>(object))
        return tr("Virtual Matrix");
    if (qobject_cast<Tebil::SpeakerGroupObject *>(object)) {
        if (object->value(QStringLiteral("calc.eq_sync_state")).toBool())
            return tr("%1: EQ").arg(object->name());
        return QString();
    }
    if (object->dspId() >= 0)
        return object->name() + QStringLiteral(": ") + pane(DeviceEditorPane::DspPresetEditor)->currentChannelTitle();
    return QString();
}

// Keeps the filter for the spectrum view current. The signal is sent whenever a filter is built,
// but when there is none it is sent only if one was held before, so moving between devices without
// a FIR stays silent.
void DeviceEditor::updateCurrentFir()
{
    Tebil::DeviceObject *object = mObject;
    Tebik::DPreset *preset = (object && object->dspId() >= 0) ? object->dspPreset() : nullptr;
    if (preset && preset->contains(deviceEditorFirstInputFir)) {
        const double fs = Tebik::sampleRateOf(preset);
        // Steps of pi * fs / 8192 in angular frequency reach pi * fs after 8192 of them, which is
        // half the sample rate; 8193 counts both ends. At 48000 Hz that is 24000 Hz, in steps of
        // about 2.93 Hz.
        const Tebik::SamplingMetaData grid(fs, 8193, M_PI * fs / 8192.0, 0.0);
        // The factory hands over a filter with a single owner; releasing it into the shared
        // pointer passes that ownership on, so anyone still holding the previous filter can go on
        // using it after this replacement.
        mCurrentFir = std::shared_ptr<Tebik::FirFilter>(
            Tebik::firFilterFromItem(preset->item(deviceEditorFirstInputFir), grid, false).release());
        Q_EMIT currentFirChanged();
    } else if (mCurrentFir) {
        mCurrentFir.reset();
        Q_EMIT currentFirChanged();
    }
}

void DeviceEditor::showFilterState(QWidget *widget, const QVariant &value)
{
    auto *led = qobject_cast<Tebik::LedIndicator *>(widget);
    if (!led)
        return;
    // A value that is no number converts to 0 and is shown like state 0. The tooltip is set before
    // the style is looked up, so the text is right even when there is no style to take a colour
    // from.
    const int state = value.toInt();
    led->setToolTip(Tebil::Dad::beamFilterStateText(state));
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    if (!style)
        return;
    switch (state) {
    case -1:
        led->setBrush(style->linkIndicatorOutOfSync());
        break;
    case 0:
        led->setBrush(style->meterBackground());
        break;
    case 1:
        led->setBrush(style->linkIndicatorInSync());
        break;
    case 2:
        // The one state that is animated: it starts in the colour of states 3, 100 and 101 and
        // ends in that of state 1. A state not listed, such as 7, falls to the default and looks
        // like -1.
        led->fade(style->linkIndicatorSyncing(), style->linkIndicatorInSync(), 1000);
        break;
    case 3:
    case 100:
    case 101:
        led->setBrush(style->linkIndicatorSyncing());
        break;
    default:
        led->setBrush(style->linkIndicatorOutOfSync());
        break;
    }
}

void DeviceEditor::updateHeadroom()
{
    // For other devices the box is left as it is, since the page it lies on is offered only for
    // loudspeaker systems.
    auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(mObject.data());
    if (!system)
        return;
    // Used when there is no simulation: its headroom table is empty, so the lookup fails and takes
    // the same path as a system not yet computed. Being static, it outlives the reference taken
    // from it.
    static const Tebil::Simulation::ExtendedSystem noSystem;
    const auto &headroom = (mSimulation ? mSimulation->audioSystem() : noSystem).headroom;
    const auto it = headroom.constFind(system);
    if (it == headroom.constEnd()) {
        // The minimum makes the box show its special text. The suffix of an earlier result may
        // still be set, but it is not displayed along with that text.
        mHeadroomBox->setValue(mHeadroomBox->minimum());
        return;
    }
    QString limit;
    switch (it->limitedBy) {
    case 0:
        limit = tr("limiter");
        break;
    case 1:
        limit = tr("speaker max");
        break;
    default:
        limit = tr("input clip");
        break;
    }
    // The suffix names what limits the level: a headroom of 6.3 with limitedBy at 1 reads "6.3 dB
    // -> speaker max". Any value other than 0 and 1 is reported as input clip.
    mHeadroomBox->setSuffix(tr(" dB -> %1").arg(limit));
    mHeadroomBox->setValue(it->headroom);
}

} // namespace Zuv::Dad
