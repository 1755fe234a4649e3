/*
 * Shows how a scenario object stands towards its physical device and offers the actions that fit:
 * identify, sync, detach, recall a preset or save a new one. setConnectedDevicesModel() supplies
 * the mapper and wires the buttons, and setObject() then follows one object and its mapped device
 * through signals. Their changes mostly end in updateState(), which sets LED, texts and buttons
 * from the sync state and calls the narrower update methods. Device, mapped device and sync state
 * are asked of the mapper each time instead of being stored. Presets are sent through the object's
 * sync manager, whose request reports progress and failure back to the widget.
 */
#include "zuv/dadui/sync/dadsyncwidget.h"

#include "zuv/dadui/sync/bsachanneltestdialog.h"
#include "zuv/dadui/sync/dadsyncamp2dialog.h"
#include "zuv/dadui/sync/dadsyncdialog.h"
#include "zuv/dadui/sync/failoversimulationdialog.h"
#include "zuv/dadui/sync/identifydevicedialog.h"
#include "zuv/devicetable/devicetoolprompts.h"

#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/abstractsyncmanager.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/devpresets/userpresets/userpresetnamevalidator.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/mapping/mappedamplifiers.h"
#include "tebil/scenario/mapping/mappedspeaker.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"

#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/htmllist.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/overlays/popupexplicationicon.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/widgetteardown.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

constexpr int SyncWidgetFadeMs = 1000;

//! A page of a stacked widget holding the widgets side by side, without margins.
QWidget *syncWidgetPage(QStackedWidget *stack, const char *name, const QList<QWidget *> &widgets)
{
    // The page takes over the widgets as their parent, which is why buildForm() can create them
    // without one.
    auto *page = new QWidget(stack);
    page->setObjectName(QString::fromLatin1(name));
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets) {
        widget->setParent(page);
        layout->addWidget(widget);
    }
    // The index of a page follows from the order of these calls. Other methods switch pages by 0
    // and 1, so the calls in buildForm() must keep their order.
    stack->addWidget(page);
    return page;
}

// Takes the getter as a member pointer so that the check for a missing style instance stands in
// one place; without an instance the colour is invalid.
QColor styleColour(QColor (Tebik::GlobalStyleParams::*colour)() const)
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? (style->*colour)() : QColor();
}

} // namespace

// The actions and the validator must exist before buildForm(), which puts them into the menu and
// the name field. The buttons do nothing until setConnectedDevicesModel() connects them.
DadSyncWidget::DadSyncWidget(QWidget *parent)
    : QGroupBox(tr("Device"), parent)
    , mManagePresetsAction(new QAction(tr("Manage User Presets..."), this))
    , mTestChannelsAction(new QAction(tr("Test Channels..."), this))
    , mFailoverAction(new QAction(tr("Simulate Failover..."), this))
    , mNameValidator(new Tebil::UserPresetNameValidator(this))
    , mChannelTest(new BsaChannelTestDialog(this))
    , mFailover(new FailoverSimulationDialog(this))
{
    buildForm();
}

DadSyncWidget::~DadSyncWidget()
{
    // A name being typed must not be sent by the focus loss of the window's
    // teardown, after this part of the object is gone.
    Tebik::detachFromDescendants(this);
}

void DadSyncWidget::buildForm()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    resize(424, 134);

    mLed = new Tebik::LedIndicator(this);
    mLed->setObjectName(QStringLiteral("connectionLED"));
    mLed->setMinimumSize(24, 24);
    grid->addWidget(mLed, 0, 0, 1, 1);

    mStateDisplay = new QStackedWidget(this);
    mStateDisplay->setObjectName(QStringLiteral("stateDisplay"));
    mStateLabel = new QLineEdit;
    mStateLabel->setObjectName(QStringLiteral("stateLabel"));
    mStateLabel->setReadOnly(true);
    // The limit also cuts text set by code: "Ready to Sync" has 13 characters and fits, but a
    // translation longer than 20 would lose its end.
    mStateLabel->setMaxLength(20);
    mStateLabel->setMinimumWidth(100);
    mProgressBar = new QProgressBar;
    mProgressBar->setObjectName(QStringLiteral("progressBar"));
    mProgressBar->setAlignment(Qt::AlignCenter);
    // Page 0 is the label and page 1 the progress bar, as showStateLabel() and showStateProgress()
    // expect.
    QWidget *labelPage = syncWidgetPage(mStateDisplay, "labelPage", {mStateLabel});
    syncWidgetPage(mStateDisplay, "progressPage", {mProgressBar});
    grid->addWidget(mStateDisplay, 0, 1, 1, 2);

    const auto buttonIcon = [](const char *name) {
        return SyncDirectionDialog::themedIcon(QString::fromLatin1(name), 0);
    };
    mButtonStack = new QStackedWidget(this);
    mButtonStack->setObjectName(QStringLiteral("buttonStack"));
    mIdentifyButton = new QPushButton(buttonIcon("attach"), tr("Identify..."));
    mIdentifyButton->setObjectName(QStringLiteral("identifyButton"));
    mSyncButton = new QPushButton(buttonIcon("exchange"), tr("Sync"));
    mSyncButton->setObjectName(QStringLiteral("syncButton"));
    mDetachButton = new QPushButton(buttonIcon("detach"), tr("Detach"));
    mDetachButton->setObjectName(QStringLiteral("detachButton"));
    // Page 0 is for an object without a device and page 1 for a mapped one; updateState() selects
    // by these numbers.
    QWidget *unmappedPage = syncWidgetPage(mButtonStack, "unmappedPage", {mIdentifyButton});
    syncWidgetPage(mButtonStack, "mappedPage", {mSyncButton, mDetachButton});
    grid->addWidget(mButtonStack, 0, 3, 1, 2);

    mDiagnosticIcon = new Tebik::PopUpExplicationIcon(
        SyncDirectionDialog::themedIcon(QStringLiteral("warning"), 1).pixmap(20, 20), this);
    mDiagnosticIcon->setObjectName(QStringLiteral("diagnosticIcon"));
    grid->addWidget(mDiagnosticIcon, 1, 0, 1, 1);

    mPresetSelectorStack = new QStackedWidget(this);
    mPresetSelectorStack->setObjectName(QStringLiteral("presetSelectorStack"));
    // A wheel passing over it on the scrolled panel would recall a preset on the device.
    mPresetSelector = new Tebik::CautiousComboBox;
    mPresetSelector->setObjectName(QStringLiteral("presetSelector"));
    mInconsistentListLabel = new QLabel(tr("<a href=\"#\">Repair</a> preset lib"));
    mInconsistentListLabel->setObjectName(QStringLiteral("inconsistentListLabel"));
    mInconsistentListLabel->setProperty("isAlert", true);
    QWidget *selectorPage = syncWidgetPage(mPresetSelectorStack, "pageSelector", {mPresetSelector});
    syncWidgetPage(mPresetSelectorStack, "pagePresetInconsistentWarning", {mInconsistentListLabel});
    grid->addWidget(mPresetSelectorStack, 1, 1, 1, 2);

    mNewPresetButton = new QPushButton(buttonIcon("save"), tr("Save"), this);
    mNewPresetButton->setObjectName(QStringLiteral("newPresetButton"));
    mNewPresetButton->setToolTip(tr("save current DAD state to new preset on device"));
    grid->addWidget(mNewPresetButton, 1, 3, 1, 1);

    mMenuButton = new QPushButton(buttonIcon("menu"), QString(), this);
    mMenuButton->setObjectName(QStringLiteral("menuButton"));
    mMenuButton->setToolTip(tr("more..."));
    // The button is the menu's parent because setMenu() does not take ownership.
    auto *menu = new QMenu(mMenuButton);
    mManagePresetsAction->setIcon(SyncDirectionDialog::themedIcon(QStringLiteral("user"), 1));
    mTestChannelsAction->setIcon(SyncDirectionDialog::themedIcon(QStringLiteral("document-check"), 1));
    mFailoverAction->setIcon(SyncDirectionDialog::themedIcon(QStringLiteral("triangle"), 1));
    menu->addAction(mManagePresetsAction);
    menu->addAction(mTestChannelsAction);
    menu->addAction(mFailoverAction);
    mMenuButton->setMenu(menu);
    grid->addWidget(mMenuButton, 1, 4, 1, 1);

    mPresetUploadStack = new QStackedWidget(this);
    mPresetUploadStack->setObjectName(QStringLiteral("presetUploadStack"));
    mPresetNameEdit = new QLineEdit;
    mPresetNameEdit->setObjectName(QStringLiteral("presetAddingLineEdit"));
    mPresetNameEdit->setPlaceholderText(tr("Enter a preset name"));
    mUploadProgressBar = new QProgressBar;
    mUploadProgressBar->setObjectName(QStringLiteral("presetUploadProgressBar"));
    // Qt replaces %p with the percentage reached; the last % is printed as it is.
    mUploadProgressBar->setFormat(tr("Uploading Preset: %p%"));
    mUploadProgressBar->setAlignment(Qt::AlignCenter);
    syncWidgetPage(mPresetUploadStack, "pagePresetName", {mPresetNameEdit});
    QWidget *uploadPage = syncWidgetPage(mPresetUploadStack, "pageUpload", {mUploadProgressBar});
    grid->addWidget(mPresetUploadStack, 2, 0, 1, 5);

    // With a validator set, Qt emits editingFinished() only for input the validator accepts, so
    // uploadPreset() is not called for a refused name.
    mPresetNameEdit->setValidator(mNameValidator);
    // Lets eventFilter() catch Escape in the name field.
    mPresetNameEdit->installEventFilter(this);
    Tebik::repolishOnValidation(mPresetNameEdit, [validator = mNameValidator](const QString &name) {
        return validator->refusal(name);
    });

    // This is the look before the first object arrives. updateState() returns early without an
    // object and does not touch these stacks, so it has to be complete here.
    mPresetUploadStack->setCurrentWidget(uploadPage);
    mButtonStack->setCurrentWidget(unmappedPage);
    mStateDisplay->setCurrentWidget(labelPage);
    mPresetSelectorStack->setCurrentWidget(selectorPage);
    mPresetUploadStack->hide();
    mTestChannelsAction->setVisible(false);
    mFailoverAction->setVisible(false);
    mLed->setBrush(styleColour(&Tebik::GlobalStyleParams::meterBackground));
}

// Call this once, and before setObject(). A second call would connect the buttons again and run
// their handlers twice for each click. An object set earlier would find no mapper and so would not
// be connected to its mapped device.
void DadSyncWidget::setConnectedDevicesModel(Tebil::SystemConnectedDevicesModel *model, bool developerMode)
{
    mConnectedDevices = model;
    mMapper = model ? model->deviceMapper() : nullptr;
    mDeveloperMode = developerMode;
    if (mMapper)
        connect(mMapper, &Tebil::DeviceMapper::availableDevicesChanged, this, &DadSyncWidget::updateIdentifyButton);
    connect(mIdentifyButton, &QPushButton::clicked, this, &DadSyncWidget::identifyObject);
    connect(mSyncButton, &QPushButton::clicked, this, &DadSyncWidget::openSyncDialog);
    connect(mDetachButton, &QPushButton::clicked, this, &DadSyncWidget::detachObject);
    connect(mNewPresetButton, &QPushButton::clicked, this, &DadSyncWidget::startPresetNaming);
    connect(mManagePresetsAction, &QAction::triggered, this,
            [this] { Q_EMIT upmRequestedForDevice(physicalDevice()); });
    // The cast gives null for anything but a speaker. updateState() shows this action only for
    // objects of the speaker system category.
    connect(mTestChannelsAction, &QAction::triggered, this,
            [this] { mChannelTest->showForDevice(qobject_cast<Tebil::MappedSpeaker *>(mappedDevice())); });
    connect(mFailoverAction, &QAction::triggered, this,
            [this] { mFailover->showForDevice(qobject_cast<Tebil::MappedSpeaker *>(mappedDevice())); });
    // Sent on Enter and also when the field loses focus, so leaving the field with an accepted
    // name uploads the preset too.
    connect(mPresetNameEdit, &QLineEdit::editingFinished, this, &DadSyncWidget::uploadPreset);
    // This signal also reports changes made by code. Whoever changes the selector's index without
    // blocking its signals ends up in recallSelectedPreset().
    connect(mPresetSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DadSyncWidget::recallSelectedPreset);
    connect(mInconsistentListLabel, &QLabel::linkActivated, this,
            [this] { Q_EMIT deviceDoctorRequested(physicalDevice()); });
}

Tebil::AbstractMappedDevice *DadSyncWidget::mappedDevice() const
{
    // Null without a mapper, without an object, or when the mapper has none for it.
    return mMapper && mObject ? mMapper->mappedDeviceFor(mObject.data()) : nullptr;
}

Tebik::Device *DadSyncWidget::physicalDevice() const
{
    return mMapper && mObject ? mMapper->mappedPhysicalDevice(mObject.data()) : nullptr;
}

Tebil::Dad::SyncState DadSyncWidget::syncState() const
{
    // Without a mapper or an object the state counts as Unmapped, so callers can switch on it
    // without checking either.
    return mMapper && mObject ? mMapper->syncStateOf(mObject.data()) : Tebil::Dad::Unmapped;
}

void DadSyncWidget::setObject(Tebil::DeviceObject *object)
{
    // Setting the same object again changes nothing. A null object is skipped only when no
    // connections are left: if mObject is already null while old connections are still listed, the
    // method goes on and removes them.
    if (object == mObject.data() && (object || mObjectConnections.isEmpty()))
        return;
    // The old connections go first, so that signals of the previous object or its mapped device no
    // longer reach the widget.
    for (const QMetaObject::Connection &connection : qAsConst(mObjectConnections))
        disconnect(connection);
    mObjectConnections.clear();
    mObject = object;
    if (object) {
        // Only these two columns, and the component type below, refresh the Identify button; other
        // edits of the object are ignored here.
        mObjectConnections << connect(object, &Tebil::AbstractPersistentObject::somethingChanged, this,
                                      [this](const QString &column) {
                                          if (column == QLatin1String("calc.n_components_wo_baseframe")
                                              || column == QLatin1String("calc.base_setup"))
                                              updateIdentifyButton();
                                      });
        if (auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(object)) {
            mObjectConnections << connect(system, &Tebil::LoudspeakerSystemObject::somethingChangedOnComponent,
                                          this, [this](const QString &column, int) {
                                              if (column == QLatin1String("component_type"))
                                                  updateIdentifyButton();
                                          });
        }
        // Without a mapped device only the object's own signals are connected, and the state shown
        // is that of the call below.
        if (Tebil::AbstractMappedDevice *mapped = mappedDevice()) {
            mObjectConnections << connect(mapped, &Tebil::AbstractMappedDevice::stateChanged, this,
                                          &DadSyncWidget::updateState);
            mObjectConnections << connect(mapped, &Tebil::AbstractMappedDevice::deviceMappingChanged, this,
                                          &DadSyncWidget::updateState);
            // Progress arrives as a fraction and is shown in whole percent: 0.256 becomes 26.
            mObjectConnections << connect(mapped, &Tebil::AbstractMappedDevice::syncProgressed, this,
                                          [this](double progress) { mProgressBar->setValue(qRound(progress * 100)); });
            // A change of the device's presets can affect both the list and whether it can be
            // used, so both are refreshed.
            mObjectConnections << connect(mapped, &Tebil::AbstractMappedDevice::phDevPresetStateChanged, this,
                                          [this] {
                                              updatePresetSelector();
                                              updatePresetWidgets();
                                          });
            mObjectConnections << connect(mapped, &Tebil::AbstractMappedDevice::phDevDataChanged, this,
                                          &DadSyncWidget::updateDiagnosticIcon);
            mObjectConnections << connect(mapped, &Tebil::AbstractMappedDevice::linkStateChanged, this,
                                          &DadSyncWidget::updatePresetWidgets);
        }
    }
    // Brings the display in line with the new object, or clears the LED when there is none.
    updateState();
}

void DadSyncWidget::showStateLabel(const QString &text)
{
    mStateLabel->setText(text);
    mStateDisplay->setCurrentIndex(0);
}

void DadSyncWidget::showStateProgress(const QString &format)
{
    mProgressBar->setFormat(format);
    // Starts from zero, so that the end of an earlier run does not show until the first progress
    // signal.
    mProgressBar->setValue(0);
    mStateDisplay->setCurrentIndex(1);
}

void DadSyncWidget::updateState()
{
    Tebik::Device *device = physicalDevice();
    // Done before the check for an object, so that the validator lets go of the previous device's
    // preset list when there is no object any more.
    mNameValidator->setPresetList(device ? device->presetListSyncer() : nullptr);
    const QColor background = styleColour(&Tebik::GlobalStyleParams::meterBackground);
    // The return also protects the end of this method, which dereferences mObject.
    if (!mObject) {
        mLed->setBrush(background);
        mLed->setToolTip(QString());
        return;
    }
    const QColor inSync = styleColour(&Tebik::GlobalStyleParams::linkIndicatorInSync);
    const QColor syncing = styleColour(&Tebik::GlobalStyleParams::linkIndicatorSyncing);
    const QColor outOfSync = styleColour(&Tebik::GlobalStyleParams::linkIndicatorOutOfSync);

    const Tebil::Dad::SyncState state = syncState();
    QString toolTip;
    // Why the Sync button is greyed in this state; empty where it can be pressed.
    QString syncRefusal;
    // rowTwo shows the preset selector, Save and the menu; it is false only for Unmapped and
    // Offline. actions enables the menu entries for presets and channels, in ReadyToSync, InSync
    // and SyncLost. While syncing, for example, the row is visible but these two entries are
    // greyed.
    bool rowTwo = true;
    bool actions = false;
    switch (state) {
    // The Sync button's enabled state is left alone here because the button stack shows the
    // Identify page instead.
    case Tebil::Dad::Unmapped:
        mLed->setBrush(background);
        showStateLabel(tr("Not Identified"));
        toolTip = tr("Object is not associated to a physical device");
        syncRefusal = tr("this object is not identified with a physical device");
        rowTwo = false;
        break;
    case Tebil::Dad::Offline:
        mLed->setBrush(outOfSync);
        showStateLabel(tr("Offline"));
        toolTip = tr("Physical device associated with this object is unreachable");
        syncRefusal = tr("the physical device is unreachable");
        mSyncButton->setEnabled(false);
        rowTwo = false;
        break;
    case Tebil::Dad::Inconsistent:
        mLed->fade(background, outOfSync, SyncWidgetFadeMs);
        showStateLabel(tr("Inconsistent"));
        toolTip = tr("Object state is inconsistent\nwith the physical device found\nand cannot be synchronised");
        syncRefusal = tr("the state of this object is inconsistent with the physical device found");
        mSyncButton->setEnabled(false);
        break;
    case Tebil::Dad::Communicating:
        mLed->setBrush(syncing);
        showStateProgress(tr("Communicating..."));
        toolTip = tr("Communicating with device...");
        syncRefusal = tr("wait until the communication with the device ends");
        mSyncButton->setEnabled(false);
        break;
    // The state's tool tip asks for a click on Sync, so the refusal stays empty and the button
    // gets its general explanation.
    case Tebil::Dad::ReadyToSync:
        mLed->fade(syncing, inSync, SyncWidgetFadeMs);
        showStateLabel(tr("Ready to Sync"));
        toolTip = tr("Connection to the physical device is established.\nClick \"Sync\" to synchronise.");
        mSyncButton->setEnabled(true);
        actions = true;
        break;
    case Tebil::Dad::Syncing:
        mLed->setBrush(syncing);
        showStateProgress(tr("Syncing..."));
        toolTip = tr("Syncing state with physical device...");
        syncRefusal = tr("a synchronisation is under way");
        mSyncButton->setEnabled(false);
        break;
    case Tebil::Dad::InSync:
        mLed->setBrush(inSync);
        showStateLabel(tr("In Sync"));
        toolTip = tr("In sync with state of physical device");
        syncRefusal = tr("this object is in sync with the physical device");
        mSyncButton->setEnabled(false);
        actions = true;
        break;
    // Sync can be pressed although the link is lost, since openSyncDialog() first tries to bring
    // the link back.
    case Tebil::Dad::SyncLost:
        mLed->fade(outOfSync, syncing, SyncWidgetFadeMs);
        showStateLabel(tr("Out of Sync"));
        toolTip = tr("Synchronisation to physical device has been lost.\nClick \"Sync\" to re-establish.");
        mSyncButton->setEnabled(true);
        actions = true;
        break;
    }
    mLed->setToolTip(toolTip);
    mStateDisplay->setToolTip(toolTip);
    // A greyed button says why it cannot be pressed, and an enabled one what it does. This holds
    // only if each state that disables the button also sets syncRefusal.
    mSyncButton->setToolTip(syncRefusal.isEmpty()
                                ? tr("Bring this object and its physical device in sync: choose whether the device "
                                     "takes the settings of the project or the project takes the device's")
                                : tr("Sync: %1").arg(syncRefusal));
    mPresetSelectorStack->setVisible(rowTwo);
    mMenuButton->setVisible(rowTwo);
    mNewPresetButton->setVisible(rowTwo);
    // The name field and the upload bar go with the row they belong to. They do not come back with
    // it; startPresetNaming() shows them again.
    if (!rowTwo)
        mPresetUploadStack->hide();
    mManagePresetsAction->setEnabled(actions);
    mTestChannelsAction->setEnabled(actions);
    mButtonStack->setCurrentIndex(state == Tebil::Dad::Unmapped ? 0 : 1);

    // These have conditions of their own beyond the sync state and are also called separately by
    // the signals connected in setObject().
    updateIdentifyButton();
    updatePresetSelector();
    updateDiagnosticIcon();
    updatePresetWidgets();

    mTestChannelsAction->setVisible(mObject->value(QStringLiteral("category")).toInt() == Tebil::Dad::SpeakerSystem);
    mFailoverAction->setVisible(false);
}

void DadSyncWidget::updateIdentifyButton()
{
    // True only if the mapper knows a device in the network that fits the object, so the button
    // cannot open an identification without candidates.
    const bool compatible = mMapper && mObject && mMapper->hasCompatibleDevice(mObject.data());
    mIdentifyButton->setEnabled(compatible);
    if (compatible) {
        mIdentifyButton->setToolTip(tr("Identify with a physical device found in the network"));
    } else if (mDeveloperMode && mObject) {
        // In developer mode the greyed button lists the DSP types the object expects, which helps
        // to see why no device matches.
        mIdentifyButton->setToolTip(tr("Expecting DSPs:") + Tebik::htmlList(mObject->typeId().toStringList()));
    }
}

void DadSyncWidget::updatePresetSelector()
{
    Tebik::Device *device = physicalDevice();
    Tebik::PresetListSyncer *syncer = device ? device->presetListSyncer() : nullptr;
    // Without a syncer the selector keeps its content; updatePresetWidgets() disables it in that
    // case.
    if (!syncer)
        return;
    // A consistent list fills the selector. Otherwise the page with the Repair link takes its
    // place, and activating the link emits deviceDoctorRequested().
    if (syncer->presetInfoList().isConsistent()) {
        mPresetSelectorStack->setCurrentIndex(0);
        Zuv::Sui::fillPresetLibComboBox(device, mPresetSelector);
    } else {
        mPresetSelectorStack->setCurrentIndex(1);
    }
}

void DadSyncWidget::updatePresetWidgets()
{
    Tebil::AbstractSyncManager *manager = mMapper && mObject ? mMapper->syncManagerOf(mObject.data()) : nullptr;
    Tebik::Device *device = physicalDevice();
    Tebik::PresetListSyncer *syncer = device ? device->presetListSyncer() : nullptr;
    // Presets can be used only when the preset list itself is in sync, the device has a list
    // syncer, and that list is consistent. The order matters: the null checks protect the calls
    // after them.
    const bool usable = manager && manager->linkState(Tebil::SyncCategory::PresetList) == Tebil::AbstractSyncManager::InSync
                        && syncer && syncer->presetInfoList().isConsistent();
    const Tebil::Dad::SyncState state = syncState();
    mPresetSelector->setEnabled(usable);
    // Saving also needs one of the three states in which updateState() enables the menu actions.
    // During a sync a preset can still be selected if the list is usable, but none can be saved.
    mNewPresetButton->setEnabled(usable
                                 && (state == Tebil::Dad::ReadyToSync || state == Tebil::Dad::InSync
                                     || state == Tebil::Dad::SyncLost));
    // Hides the row only while a name is being entered. During an upload the name field is on the
    // page that is not current, so the progress bar stays. isVisibleTo() gives the right answer
    // even while the whole panel is hidden.
    if (!usable && mPresetNameEdit->isVisibleTo(this))
        mPresetUploadStack->hide();
}

void DadSyncWidget::updateDiagnosticIcon()
{
    Tebik::Device *device = physicalDevice();
    // Any nonzero value counts as a problem; without a device the icon is hidden.
    const bool problem = device && device->deviceData().byte3() != 0;
    mDiagnosticIcon->setVisible(problem);
    if (problem)
        mDiagnosticIcon->setText(Tebil::presetLibraryProblemText(device));
}

void DadSyncWidget::recallSelectedPreset()
{
    Tebil::AbstractSyncManager *manager = mMapper && mObject ? mMapper->syncManagerOf(mObject.data()) : nullptr;
    const QVariant data = mPresetSelector->currentData();
    // An empty selector, or an entry that carries no preset index, gives data that cannot be
    // converted, and nothing is recalled.
    if (!manager || !data.canConvert<Tebik::PresetInfoList::Index>())
        return;
    manager->recallPresetByIndex(data.value<Tebik::PresetInfoList::Index>());
}

void DadSyncWidget::startPresetNaming()
{
    // The page is chosen and shown before the focus is set, because a hidden field cannot take the
    // focus at once.
    mPresetUploadStack->setCurrentIndex(0);
    mPresetUploadStack->show();
    mPresetNameEdit->setText(Tebil::Pup::defaultPresetName());
    mPresetNameEdit->setFocus();
    // With the suggested name selected, typing replaces it and Enter accepts it.
    mPresetNameEdit->selectAll();
}

bool DadSyncWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mPresetNameEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Hiding the row cancels the naming: if the loss of focus still triggers uploadPreset(),
        // that method finds the field hidden and sends nothing.
        mPresetUploadStack->hide();
        // Consumes the key, so that Escape does not travel on to an enclosing window.
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

void DadSyncWidget::uploadPreset()
{
    // editingFinished() can also arrive after the naming was cancelled or the object removed. Only
    // a field that is still showing counts as a request to save.
    if (!mPresetNameEdit->isVisibleTo(this) || !mObject) {
        mPresetUploadStack->hide();
        return;
    }
    const QString name = mPresetNameEdit->text();
    qDebug().noquote() << "Uploading Preset" << name;
    Tebik::Device *device = physicalDevice();
    Tebik::DPreset *preset = mObject->dspPreset();
    Tebil::AbstractSyncManager *manager = mMapper ? mMapper->syncManagerOf(mObject.data()) : nullptr;
    if (!device || !preset || !manager)
        return;
    // The name is written into the object's own preset before cloning, so the copy that is sent
    // carries it. The object's preset keeps the name afterwards.
    preset->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, name);
    mUploadProgressBar->setValue(0);
    mPresetUploadStack->setCurrentIndex(1);
    // A copy is submitted, so later edits of the object do not alter the preset being uploaded.
    Tebik::AbstractRequest *request = manager->submitUserPreset(preset->clone());
    if (!request)
        return;
    // The device can disappear while the upload runs. The guarded pointer is then null, and
    // showUploadFailure() goes on with an empty name.
    QPointer<Tebik::Device> target(device);
    connect(request, &Tebik::AbstractRequest::progressed, this,
            [this](double progress) { mUploadProgressBar->setValue(qRound(progress * 100)); });
    connect(request, &Tebik::AbstractRequest::finished, this, [this] { mPresetUploadStack->hide(); });
    // The handler captures the request to read its error code, which is safe to do while that
    // request is emitting the signal.
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, request, target](Tebik::AbstractRequest::FailureReason reason) {
                showUploadFailure(target.data(), reason, request->errorCode().code());
            });
}

void DadSyncWidget::showUploadFailure(Tebik::Device *device, Tebik::AbstractRequest::FailureReason reason,
                                      quint16 code)
{
    // The row is hidden for every reason, before the message box blocks.
    mPresetUploadStack->hide();
    // An aborted upload ends without a message.
    if (reason == Tebik::AbstractRequest::Aborted)
        return;
    const QString name = device ? device->name() : QString();
    // The name comes from the network: plain in the title, escaped in the rich text.
    const QString escaped = name.toHtmlEscaped();
    QString paragraph;
    switch (reason) {
    case Tebik::AbstractRequest::Rejected:
        paragraph = tr("<p>Request was rejected by \"%1\" (error code %2)</p>").arg(escaped).arg(code);
        break;
    case Tebik::AbstractRequest::TimedOut:
        paragraph = tr("<p>Request to \"%1\" timed out</p>").arg(escaped);
        break;
    default:
        paragraph = tr("<p>Unexpected Error</p>");
        break;
    }
    QMessageBox box(QMessageBox::Critical, tr("Failed Uploading Preset to \"%1\"").arg(name),
                    tr("<h3>Failed Uploading Preset to \"%1\":</h3>").arg(escaped) + paragraph, QMessageBox::Close,
                    this);
    // Set explicitly because the text contains markup; this is also why the name in it had to be
    // escaped.
    box.setTextFormat(Qt::RichText);
    Tebik::Prompt::instance().exec(box);
}

void DadSyncWidget::openSyncDialog()
{
    Tebil::AbstractMappedDevice *mapped = mappedDevice();
    if (!mapped)
        return;
    // A lost link must be restored before there is anything to compare. If reconnecting fails or
    // the user declines to take over the connection, no dialog opens.
    if (syncState() == Tebil::Dad::SyncLost) {
        const bool reestablished = mapped->reconnect(
            [this](Tebik::Device *device) { return Zuv::Sui::askTakeOverConnection(device, this); });
        if (!reestablished)
            return;
    }
    // The kind of mapped device decides which dialog is built, so it is held through the base
    // class and destroyed when this method returns.
    std::unique_ptr<QDialog> dialog;
    if (auto *amplifier = qobject_cast<Tebil::MappedAmplifier *>(mapped))
        dialog = std::make_unique<DadSyncDialog>(amplifier, this);
    else if (auto *speaker = qobject_cast<Tebil::MappedSpeaker *>(mapped))
        dialog = std::make_unique<DadSyncSpeakerDialog>(speaker, this);
    else if (auto *amplifier2 = qobject_cast<Tebil::MappedAmplifier2 *>(mapped))
        dialog = std::make_unique<DadSyncAmp2Dialog>(amplifier2, this);
    if (!dialog) {
        // The mapper makes no other kind; refusing is kinder than ending the application.
        qCritical() << "Unsupported device type";
        return;
    }
    // Runs until the user closes the dialog; the sync is started by the dialog, so nothing is left
    // to do here.
    Tebik::Prompt::instance().execDialog(*dialog);
}

void DadSyncWidget::identifyObject()
{
    if (!mConnectedDevices || !mObject)
        return;
    // The dialog gets both the model with the devices found and the object to be identified.
    IdentifyDeviceDialog dialog(mConnectedDevices, mObject.data(), this);
    Tebik::Prompt::instance().execDialog(dialog);
}

void DadSyncWidget::detachObject()
{
    // Detaching is an edit of the object: an empty value replaces the stored device id. The widget
    // is not refreshed here but follows the signals connected in setObject().
    if (mObject)
        mObject->setValue(QStringLiteral("dsp.unique_id"), QVariant());
}

void DadSyncWidget::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first, so receivers of resized() find its handling done.
    QGroupBox::resizeEvent(event);
    Q_EMIT resized();
}

} // namespace Zuv::Dad
