/*
 * Shows the user presets on a device and those in the local library in two tables, and moves
 * presets between them by buttons or by drag and drop. setModels() has to come first, since it
 * supplies the mapper and the local model that setDatabaseDevice() works with. From there the
 * mapped device decides two things: which model the device table shows, and which section state
 * enables, disables or hides the device half. Model, selection and state changes lead to
 * updateButtons(), which works out the transfer buttons afresh from the shared state. Rename and
 * delete requests arrive as signals from the models and are answered by the tables.
 */
#include "zuv/dadui/presetlib/daddevicepresetlibrarywidget.h"

#include "zuv/dadui/presetlib/userpresetlibsyncdialog.h"
#include "zuv/tools/validatingdelegate.h"

#include "tebil/devicesui/deviceuserpresetmodel.h"
#include "tebil/devpresets/lists/userpresetmimedata.h"
#include "tebil/devpresets/userpresets/userpresetnamevalidator.h"
#include "tebil/devpresetsui/userpresettableview.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenarioui/localuserpresetmodel.h"
#include "tebil/speakerdefs/presetlibs/userpresetlocalnamevalidator.h"
#include "tebil/speakerdefs/systems/scenarioobjectinterfaces.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/tables/fancytabledelegate.h"
#include "tebik/widgets/widgetteardown.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <memory>

namespace Zuv::Dad {

namespace {

QIcon presetLibIcon(const char *name)
{
    // Without a style instance or an icon provider the result is an empty icon, so the buttons
    // still appear with their text alone.
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style && style->iconProvider() ? style->icon(QString::fromLatin1(name), 0) : QIcon();
}

//! A group box whose vertical layout has no spacing and margins 3 left, right and bottom.
QVBoxLayout *presetGroupLayout(QGroupBox *group)
{
    // Constructing the layout with the group as parent installs it there, which is what lets
    // setSpacerHeight() find it later through layout().
    auto *layout = new QVBoxLayout(group);
    layout->setSpacing(0);
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(3, margins.top(), 3, 3);
    return layout;
}

//! \a why says why a name that \a validator refuses is refused.
void setUpPresetTable(Zuv::Sui::UserPresetTableView *table, QValidator *validator, Tebik::RefusalReason why)
{
    // With no edit triggers set, clicks and keys do not open an editor. The add and rename methods
    // open one by calling edit(index), which does not depend on the triggers.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setDragEnabled(true);
    table->setDragDropMode(QAbstractItemView::DragDrop);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setShowGrid(false);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setProperty("joinWithBelow", true);
    table->setItemDelegate(new Tebik::FancyTableDelegate(table));
    // A column delegate takes precedence over the table's own, so names in column 0 go through the
    // validator while other columns keep the fancy delegate. A view does not own its delegates,
    // hence the table as parent.
    auto *nameDelegate = new Zuv::Sui::ValidatingDelegate(validator, table);
    nameDelegate->explainRefusals(std::move(why));
    table->setItemDelegateForColumn(0, nameDelegate);
}

// Fits the columns to their contents and lets column 0 take the remaining width. Call it after
// setModel(): a header without a model has no sections, and setting the mode of a section that
// does not exist is an error, hence the count check.
void resizePresetColumns(Zuv::Sui::UserPresetTableView *table)
{
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (header->count() > 0)
        header->setSectionResizeMode(0, QHeaderView::Stretch);
}

} // namespace

// The device name validator has to exist before buildForm(), which hands it to the device table's
// name delegate.
DadDevicePresetLibraryWidget::DadDevicePresetLibraryWidget(QWidget *parent)
    : QWidget(parent)
    , mDeviceNameValidator(new Tebil::UserPresetNameValidator(this))
{
    buildForm();
}

DadDevicePresetLibraryWidget::~DadDevicePresetLibraryWidget()
{
    // An open name editor closes as QWidget's destructor takes its focus,
    // after this widget's own part is gone.
    Tebik::detachFromDescendants(this);
}

// Null while no model is bound, for instance when the scenario device has no physical device
// behind it.
Tebil::DeviceUserPresetModel *DadDevicePresetLibraryWidget::deviceModel() const
{
    return mDeviceModel.data();
}

// Builds the widgets from top to bottom: device group, transfer buttons, local group. The device
// table gets its delegates here because its validator already exists; the local table waits for
// setModels(), as its validator needs the presets model.
void DadDevicePresetLibraryWidget::buildForm()
{
    setObjectName(QStringLiteral("Zuv__Dad__DadDevicePresetLibraryWidget"));
    resize(384, 586);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    mGroupDevice = new QGroupBox(tr("Device"), this);
    mGroupDevice->setObjectName(QStringLiteral("groupDevice"));
    QVBoxLayout *device = presetGroupLayout(mGroupDevice);
    mTableDevice = new Zuv::Sui::UserPresetTableView(mGroupDevice);
    mTableDevice->setObjectName(QStringLiteral("tableDevice"));
    setUpPresetTable(mTableDevice, mDeviceNameValidator,
                     [validator = mDeviceNameValidator](const QString &name) { return validator->refusal(name); });
    mTableDevice->setAcceptDrops(true);
    // Without overwrite mode a drop goes in between rows instead of replacing the row under the
    // cursor.
    mTableDevice->setDragDropOverwriteMode(false);
    mTableDevice->setDefaultDropAction(Qt::MoveAction);
    mTableDevice->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mTableDevice->setCornerButtonEnabled(false);
    mTableDevice->horizontalHeader()->setMinimumSectionSize(23);
    mTableDevice->horizontalHeader()->setDefaultSectionSize(30);
    device->addWidget(mTableDevice);
    mNewPresetDeviceButton = new QPushButton(presetLibIcon("save"), tr("Save Current Device State to New Preset"),
                                             mGroupDevice);
    mNewPresetDeviceButton->setObjectName(QStringLiteral("newPresetDeviceButton"));
    mNewPresetDeviceButton->setProperty("joinWithAbove", true);
    device->addWidget(mNewPresetDeviceButton);
    // The group's layout has no spacing of its own, so this spacer makes the gap above the
    // warning. It starts at height 0 and grows only while the label shows, so a hidden warning
    // leaves no empty strip.
    mOrphanSpacer = new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    device->addItem(mOrphanSpacer);
    // The N is only a placeholder: updateOrphanWarning() puts in the real count before it shows
    // the label.
    mOrphanLabel = new QLabel(tr("Device contains N orphaned fallback preset(s)"), mGroupDevice);
    mOrphanLabel->setObjectName(QStringLiteral("orphanFallbackWarningLabel"));
    mOrphanLabel->setWordWrap(true);
    mOrphanLabel->setProperty("isAlert", true);
    device->addWidget(mOrphanLabel);
    mErrorSpacer = new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    device->addItem(mErrorSpacer);
    // The link leads nowhere by itself. Clicking it makes the label emit linkActivated, which
    // setModels() turns into deviceDoctorRequested.
    mDevErrorLabel = new QLabel(
        tr("Preset list on device is inconsistent among components. <a href=\"#\">Repair</a>"), mGroupDevice);
    mDevErrorLabel->setObjectName(QStringLiteral("devErrorLabel"));
    mDevErrorLabel->setWordWrap(true);
    mDevErrorLabel->setProperty("isAlert", true);
    device->addWidget(mDevErrorLabel);
    layout->addWidget(mGroupDevice);

    auto *transfer = new QHBoxLayout;
    transfer->setObjectName(QStringLiteral("horizontalLayout"));
    const QMargins margins = transfer->contentsMargins();
    transfer->setContentsMargins(margins.left(), margins.top(), margins.right(), 0);
    mUploadButton = new QPushButton(presetLibIcon("arrow-up"), tr("Upload"), this);
    mUploadButton->setObjectName(QStringLiteral("buttonUpload"));
    mDownloadButton = new QPushButton(presetLibIcon("arrow-down"), tr("Download"), this);
    mDownloadButton->setObjectName(QStringLiteral("buttonDownload"));
    transfer->addWidget(mUploadButton);
    transfer->addWidget(mDownloadButton);
    layout->addLayout(transfer);

    mGroupLocal = new QGroupBox(tr("Local"), this);
    mGroupLocal->setObjectName(QStringLiteral("groupLocal"));
    QVBoxLayout *local = presetGroupLayout(mGroupLocal);
    mFilterMountingBox = new QCheckBox(tr("Filter by Mounting"), mGroupLocal);
    mFilterMountingBox->setObjectName(QStringLiteral("filterMountingBox"));
    // Checked before setModels() connects toggled(), so this call does not reach a model.
    mFilterMountingBox->setChecked(true);
    mFilterMountingBox->setToolTip(tr("show only presets that were generated using the same mounting as the current "
                                      "device"));
    local->addWidget(mFilterMountingBox);
    mFilterSpacer = new QSpacerItem(10, 3, QSizePolicy::Minimum, QSizePolicy::Fixed);
    local->addItem(mFilterSpacer);
    mTableLocal = new Zuv::Sui::UserPresetTableView(mGroupLocal);
    mTableLocal->setObjectName(QStringLiteral("tableLocal"));
    mTableLocal->setDefaultDropAction(Qt::CopyAction);
    local->addWidget(mTableLocal);
    mNewPresetButton = new QPushButton(presetLibIcon("save"), tr("Save UI State to Local Preset"), mGroupLocal);
    mNewPresetButton->setObjectName(QStringLiteral("newPresetButton"));
    mNewPresetButton->setProperty("joinWithAbove", true);
    local->addWidget(mNewPresetButton);
    layout->addWidget(mGroupLocal);

    // One overlay for each group, so a download shows as busy over the local half and an upload
    // over the device half, and the other half stays visible.
    mLocalOverlay = new Tebik::ExtendedBusyAnimation(QStringLiteral("://styled-busy.gif"), mGroupLocal);
    mDeviceOverlay = new Tebik::ExtendedBusyAnimation(QStringLiteral("://styled-busy.gif"), mGroupDevice);
    mLocalOverlay->setBusy(false);
    mDeviceOverlay->setBusy(false);
    mTableLocal->setEditable(true);
}

// Meant to be called once: the connections made here are not dropped again, so a second call would
// run a slot twice for each click. A null local model is accepted; its part is skipped and the
// device table and buttons are still connected.
void DadDevicePresetLibraryWidget::setModels(Tebil::LocalUserPresetModel *localModel, Tebil::DeviceMapper *mapper)
{
    mLocalModel = localModel;
    mMapper = mapper;
    if (localModel) {
        mLocalNameValidator = new Tebil::UserPresetLocalNameValidator(localModel->presetsModel(), this);
        setUpPresetTable(mTableLocal, mLocalNameValidator,
                         [validator = mLocalNameValidator](const QString &name) { return validator->refusal(name); });
        mTableLocal->setDefaultDropAction(Qt::CopyAction);
        // setModel() gives the view a new selection model, so the connection to selectionChanged
        // has to come after it. An earlier one would stay with the replaced object.
        mTableLocal->setModel(localModel);
        resizePresetColumns(mTableLocal);
        connect(mTableLocal->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &DadDevicePresetLibraryWidget::updateButtons);
        connect(localModel, &QAbstractItemModel::modelReset, this, &DadDevicePresetLibraryWidget::updateButtons);
        connect(localModel, &QAbstractItemModel::rowsInserted, this, &DadDevicePresetLibraryWidget::updateButtons);
        connect(localModel, &QAbstractItemModel::rowsRemoved, this, &DadDevicePresetLibraryWidget::updateButtons);
        // Whether the library needs the whole-library sync follows the scenario's presets, fallbacks included,
        // which the filtered rows may not show.
        if (Tebil::PresetsSystemModel *presets = localModel->presetsModel()) {
            connect(presets, &QAbstractItemModel::rowsInserted, this, &DadDevicePresetLibraryWidget::updateButtons);
            connect(presets, &QAbstractItemModel::rowsRemoved, this, &DadDevicePresetLibraryWidget::updateButtons);
            connect(presets, &QAbstractItemModel::modelReset, this, &DadDevicePresetLibraryWidget::updateButtons);
            connect(presets, &QAbstractItemModel::dataChanged, this, &DadDevicePresetLibraryWidget::updateButtons);
        }
        connect(localModel, &Tebil::LocalUserPresetModel::presetRenameRequested, this,
                &DadDevicePresetLibraryWidget::renameLocalPreset);
        connect(localModel, &Tebil::LocalUserPresetModel::presetDeleteRequested, this,
                &DadDevicePresetLibraryWidget::deleteLocalPreset);
        connect(localModel, &Tebil::LocalUserPresetModel::downloadStarted, this, [this](const QString &what) {
            mLocalOverlay->setText(what);
            mLocalOverlay->setBusy(true);
        });
        connect(localModel, &Tebil::LocalUserPresetModel::downloadFinished, this,
                [this] { mLocalOverlay->setBusy(false); });
        // A failure has to clear the busy overlay itself here, before the prompt opens, so that
        // the local half does not look busy behind the message.
        connect(localModel, &Tebil::LocalUserPresetModel::downloadFailed, this, [this](const QString &explanation) {
            mLocalOverlay->setBusy(false);
            showCritical(tr("Preset Download Failed"),
                         tr("<h3>Failed to download presets from device:</h3> %1").arg(explanation));
        });
        connect(localModel, &Tebil::LocalUserPresetModel::loadingPresetFailed, this,
                [this](const QString &presetName, const QString &why) {
                    // The prompt renders rich text, so the preset name is escaped to appear
                    // literally. Both values go into one arg() call, which replaces them in a
                    // single pass: a name that contains "%2" is not filled in with the reason.
                    showCritical(tr("Failed Loading Preset to Scenario"),
                                 tr("<h3>Failed to load \"%1\" to this scenario:</h3> %2")
                                     .arg(presetName.toHtmlEscaped(), why));
                });
        // The box follows the model and the model follows the box. This does not loop, because a
        // check box emits toggled() only when its state really changes.
        connect(localModel, &Tebil::LocalUserPresetModel::filterByMountingChanged, this,
                [this] { mFilterMountingBox->setChecked(mLocalModel && mLocalModel->filterByMounting()); });
        connect(mFilterMountingBox, &QCheckBox::toggled, this, [this](bool on) {
            if (mLocalModel)
                mLocalModel->setFilterByMounting(on);
        });
        // The insertion row goes when its editor closes, whatever closed it.
        connect(mTableLocal->itemDelegateForColumn(0), &QAbstractItemDelegate::closeEditor, this, [this] {
            // Renaming an existing preset closes the same editor, and then there is no insertion
            // row to remove.
            if (mLocalModel && mLocalModel->hasInsertionRow())
                mLocalModel->removeInsertionRow();
            updateButtons();
        });
    }
    connect(mTableDevice->itemDelegateForColumn(0), &QAbstractItemDelegate::closeEditor, this, [this] {
        // Only a row still being edited is taken back. One that has moved on to another pending
        // state when the editor closes is left alone.
        if (mDeviceModel && mDeviceModel->pendingRowState() == Tebil::DeviceUserPresetModel::PendingRowEditing)
            mDeviceModel->revert();
        updateButtons();
    });
    connect(mUploadButton, &QPushButton::clicked, this, &DadDevicePresetLibraryWidget::uploadClicked);
    connect(mDownloadButton, &QPushButton::clicked, this, &DadDevicePresetLibraryWidget::downloadClicked);
    connect(mNewPresetDeviceButton, &QPushButton::clicked, this, &DadDevicePresetLibraryWidget::addDevicePreset);
    connect(mNewPresetButton, &QPushButton::clicked, this, &DadDevicePresetLibraryWidget::addLocalPreset);
    // The receiver gets a null device when nothing is mapped.
    connect(mDevErrorLabel, &QLabel::linkActivated, this,
            [this] { Q_EMIT deviceDoctorRequested(mMapped ? mMapped->physicalDevice() : nullptr); });
    // Called directly, since updateSectionState() applies a state only when it differs from the
    // current one and the freshly built widgets have not been given any yet.
    applySectionState();
    updateButtons();
}

// Switches both halves to another scenario device, or to none when device is null.
void DadDevicePresetLibraryWidget::setDatabaseDevice(Tebil::DeviceObject *device)
{
    // The same device again is nothing to do. A null device is skipped only if no mapped device is
    // left: with a null mDbDevice but mMapped still set, the call goes on and clears the old
    // mapping.
    if (device == mDbDevice.data() && (device || !mMapped))
        return;
    // Drops the previous mapped device's signals first, so that its later changes cannot rebind or
    // restyle the section for the new device.
    for (const QMetaObject::Connection &connection : qAsConst(mMappedConnections))
        disconnect(connection);
    mMappedConnections.clear();
    mDbDevice = device;
    mMapped = mMapper && device ? mMapper->mappedDeviceFor(device) : nullptr;
    if (mLocalModel)
        mLocalModel->setDevice(device);
    // The validator takes no null: without a scenario device it stays as it is.
    if (mLocalNameValidator && device)
        mLocalNameValidator->setDevice(device);
    // Column 1 is shown only for device types whose user preset kind is 1. Without a device it is
    // hidden.
    const bool moduleFamily = device && Tebil::userPresetKindForDeviceType(device->deviceTypeId()) == 1;
    mTableLocal->setColumnHidden(1, !moduleFamily);
    // The mounting filter is offered for speaker systems only. For other categories, and without a
    // device, the box is hidden and the spacer under it shrinks from 3 to 0, so the table moves
    // up.
    const bool speakerSystem =
        device && device->value(QStringLiteral("category")).toInt() == Tebil::Dad::SpeakerSystem;
    mFilterMountingBox->setVisible(speakerSystem);
    mFilterSpacer->changeSize(10, speakerSystem ? 3 : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (Tebil::AbstractMappedDevice *mapped = mMapped.data()) {
        mMappedConnections << connect(mapped, &Tebil::AbstractMappedDevice::deviceMappingChanged, this,
                                      &DadDevicePresetLibraryWidget::rebindDeviceModel);
        mMappedConnections << connect(mapped, &Tebil::AbstractMappedDevice::stateChanged, this,
                                      &DadDevicePresetLibraryWidget::updateSectionState);
        mMappedConnections << connect(mapped, &Tebil::AbstractMappedDevice::phDevPresetStateChanged, this,
                                      &DadDevicePresetLibraryWidget::updateSectionState);
    }
    // The model goes first, because updateSectionState() also refreshes the orphan warning, which
    // takes its count from mDeviceModel.
    rebindDeviceModel();
    updateSectionState();
}

// Gives the device table the model of the physical device now mapped, or none. It runs on a change
// of scenario device and whenever the mapping changes, and it updates the buttons on every path.
void DadDevicePresetLibraryWidget::rebindDeviceModel()
{
    Tebil::DeviceUserPresetModel *wanted =
        mMapped && mMapped->physicalDevice() ? mMapped->userPresetModel() : nullptr;
    // An unchanged model keeps its connections and the table's selection. If no model is wanted,
    // that counts as unchanged only when the table holds none either; otherwise the table still
    // has to be emptied.
    if (wanted == mDeviceModel.data() && (wanted || mTableDevice->model() == nullptr)) {
        updateButtons();
        return;
    }
    for (const QMetaObject::Connection &connection : qAsConst(mDeviceModelConnections))
        disconnect(connection);
    mDeviceModelConnections.clear();
    // setModel() below replaces the selection model without deleting the old one, which would then
    // live as long as the table. It is deleted later rather than at once because the view uses it
    // until the replacement.
    if (QItemSelectionModel *old = mTableDevice->selectionModel())
        old->deleteLater();
    mDeviceModel = wanted;
    mTableDevice->setModel(wanted);
    if (wanted) {
        mDeviceModelConnections << connect(mTableDevice->selectionModel(), &QItemSelectionModel::selectionChanged,
                                           this, &DadDevicePresetLibraryWidget::updateButtons);
        mDeviceModelConnections << connect(wanted, &QAbstractItemModel::modelReset, this,
                                           &DadDevicePresetLibraryWidget::updateButtons);
        mDeviceModelConnections << connect(wanted, &QAbstractItemModel::rowsInserted, this,
                                           &DadDevicePresetLibraryWidget::updateButtons);
        mDeviceModelConnections << connect(wanted, &QAbstractItemModel::rowsRemoved, this,
                                           &DadDevicePresetLibraryWidget::updateButtons);
        mTableDevice->setEditable(wanted->deviceSupportsFeature());
        Tebik::Device *device = mMapped ? mMapped->physicalDevice() : nullptr;
        mDeviceNameValidator->setPresetList(device ? device->presetListSyncer() : nullptr);
        mDeviceModelConnections << connect(wanted, &Tebil::DeviceUserPresetModel::startedSending, this,
                                           [this](const QString &what) {
                                               mDeviceOverlay->setText(what);
                                               mDeviceOverlay->setBusy(true);
                                           });
        mDeviceModelConnections << connect(wanted, &Tebil::DeviceUserPresetModel::finishedSending, this,
                                           [this] { mDeviceOverlay->setBusy(false); });
        mDeviceModelConnections << connect(wanted, &Tebil::DeviceUserPresetModel::failedSending, this,
                                           [this](const QString &explanation) {
                                               mDeviceOverlay->setBusy(false);
                                               showCritical(tr("Preset Upload Failed"),
                                                            tr("<h3>Failed to upload presets to device:</h3> %1")
                                                                .arg(explanation));
                                           });
        mDeviceModelConnections << connect(wanted, &Tebil::DeviceUserPresetModel::presetRenameRequested, this,
                                           &DadDevicePresetLibraryWidget::renameDevicePreset);
        mDeviceModelConnections << connect(wanted, &Tebil::DeviceUserPresetModel::presetDeleteRequested, this,
                                           &DadDevicePresetLibraryWidget::deleteDevicePreset);
        resizePresetColumns(mTableDevice);
        // The model may have started sending before it was bound here, and its startedSending
        // signal is then missed. Its status text stands in for that: a non-empty text shows the
        // overlay at once, an empty one leaves it idle.
        mDeviceOverlay->setText(wanted->statusText());
        mDeviceOverlay->setBusy(!wanted->statusText().isEmpty());
    } else {
        // The old model's finishedSending is disconnected by now, so an overlay left busy would
        // not be cleared by it.
        mDeviceOverlay->setBusy(false);
    }
    updateButtons();
}

// Derives the section state from the mapped device's sync state. Without a mapped device it stays
// NoDevice, which hides the device half.
void DadDevicePresetLibraryWidget::updateSectionState()
{
    DeviceSectionState state = NoDevice;
    if (Tebil::AbstractMappedDevice *mapped = mMapped.data()) {
        switch (mapped->syncState()) {
        case Tebil::Dad::Unmapped:
            state = NoDevice;
            break;
        case Tebil::Dad::ReadyToSync:
        case Tebil::Dad::InSync: {
            Tebik::Device *device = mapped->physicalDevice();
            Tebik::PresetListSyncer *syncer = device ? device->presetListSyncer() : nullptr;
            // Consistent takes all three: a syncer, at least one component in the list, and
            // agreement among them. A list with no components therefore counts as inconsistent,
            // whatever isConsistent() says.
            const bool consistent = syncer && !syncer->presetInfoList().components().isEmpty()
                                    && syncer->presetInfoList().isConsistent();
            state = consistent ? Ready : ListInconsistent;
            break;
        }
        // Sync states not named above, including any added later, show the section but disable it.
        default:
            state = Unavailable;
            break;
        }
    }
    if (state != mSectionState) {
        mSectionState = state;
        applySectionState();
        updateButtons();
    } else if (mMapped) {
        // Orphans can come and go while the section state stays the same, so the warning is
        // refreshed even when nothing else changes.
        updateOrphanWarning();
    }
}

void DadDevicePresetLibraryWidget::applySectionState()
{
    const bool shown = mSectionState != NoDevice;
    mGroupDevice->setVisible(shown);
    mUploadButton->setVisible(shown);
    mDownloadButton->setVisible(shown);
    switch (mSectionState) {
    case Ready:
        // Enabling the group does not bring back children that were disabled on their own, as
        // ListInconsistent does, so button and table are enabled again one by one.
        mGroupDevice->setEnabled(true);
        mNewPresetDeviceButton->setEnabled(true);
        mTableDevice->setEnabled(true);
        break;
    case Unavailable:
        mGroupDevice->setEnabled(false);
        break;
    case ListInconsistent:
        // The group stays enabled and only its button and table are switched off, because a
        // disabled group would also disable the label and its Repair link.
        mGroupDevice->setEnabled(true);
        mNewPresetDeviceButton->setEnabled(false);
        mTableDevice->setEnabled(false);
        break;
    case NoDevice:
        break;
    }
    mDevErrorLabel->setVisible(mSectionState == ListInconsistent);
    setSpacerHeight(mErrorSpacer, mSectionState == ListInconsistent ? Tebik::UiScale::px(3) : 0);
    updateOrphanWarning();
}

// Without a device model the count is 0 and the warning hides. With 2 orphans the text reads
// "Device contains 2 orphaned fallback preset(s)", as tr() fills in %n and picks the translation's
// plural form.
void DadDevicePresetLibraryWidget::updateOrphanWarning()
{
    const int orphans = mDeviceModel ? mDeviceModel->orphanedFallbackCount() : 0;
    if (orphans >= 1) {
        mOrphanLabel->setText(tr("Device contains %n orphaned fallback preset(s)", nullptr, orphans));
        mOrphanLabel->show();
        setSpacerHeight(mOrphanSpacer, Tebik::UiScale::px(3));
    } else {
        mOrphanLabel->hide();
        setSpacerHeight(mOrphanSpacer, 0);
    }
}

void DadDevicePresetLibraryWidget::setSpacerHeight(QSpacerItem *spacer, int height)
{
    spacer->changeSize(20, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Changing a spacer's size does not tell its layout. Without invalidate() the old height would
    // stay until something else caused a new layout. Only the device group's layout is
    // invalidated, so pass only spacers from that group.
    if (QLayout *layout = mGroupDevice->layout())
        layout->invalidate();
}

// Asked both by updateButtons() and by uploadClicked(), so the upload button's label and its
// action follow the same condition.
bool DadDevicePresetLibraryWidget::isLibraryMode() const
{
    return mLocalModel && mLocalModel->hasPresetsWithFallbacks();
}

// Recomputes the transfer buttons from scratch, so it can be called at any time and in any order.
// If a model or a selection model is absent, both buttons are disabled and the upload button keeps
// its last text and icon.
void DadDevicePresetLibraryWidget::updateButtons()
{
    if (!mTableLocal->selectionModel() || !mTableDevice->selectionModel() || !mLocalModel || !mDeviceModel) {
        mUploadButton->setEnabled(false);
        mDownloadButton->setEnabled(false);
        return;
    }
    const bool ready = mSectionState == Ready;
    // Downloading needs a Ready section, at least one selected row and no pending row on the
    // device. Library mode has no influence on it.
    mDownloadButton->setEnabled(ready && !mTableDevice->selectionModel()->selectedRows().isEmpty()
                                && mDeviceModel->pendingRowState() == Tebil::DeviceUserPresetModel::NoPendingRow);
    const bool localPending = mLocalModel->hasInsertionRow();
    if (isLibraryMode()) {
        mUploadButton->setText(tr("Sync Library"));
        mUploadButton->setToolTip(tr("Synchronize entire local library to device (required for fallbacks)"));
        mUploadButton->setIcon(presetLibIcon("arrows-up"));
        mUploadButton->setEnabled(ready && !localPending);
        // Syncing the whole library takes no selection, so the selection check below does not
        // apply.
        return;
    }
    // The whole word, as the button beside it reads "Download": the arrow alone says too little.
    mUploadButton->setText(tr("Upload"));
    mUploadButton->setToolTip(tr("Upload selected presets to device"));
    mUploadButton->setIcon(presetLibIcon("arrow-up"));
    // The selection holds a local preset when dragging it would carry one.
    bool holdsPreset = false;
    const QModelIndexList selected = mTableLocal->selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        // Builds the same data that uploadClicked() would send, so the button is enabled only if
        // there is something to upload. With two rows selected that put no local preset into the
        // data, localPresets() is empty and the button stays off. The caller owns what mimeData()
        // returns, hence the unique_ptr.
        std::unique_ptr<QMimeData> data(mLocalModel->mimeData(selected));
        const auto *presets = qobject_cast<const Tebil::UserPresetMimeData *>(data.get());
        holdsPreset = presets && !presets->localPresets().isEmpty();
    }
    mUploadButton->setEnabled(ready && holdsPreset && !localPending);
}

// Uploads the selected presets, or opens the sync dialog when the library has fallbacks.
void DadDevicePresetLibraryWidget::uploadClicked()
{
    if (!mLocalModel || !mDeviceModel)
        return;
    if (isLibraryMode()) {
        auto *dialog = new UserPresetLibSyncDialog(mLocalModel.data(), mMapped.data(), this);
        // open() returns at once while the dialog stays up, so the dialog deletes itself on
        // closing.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
        return;
    }
    std::unique_ptr<QMimeData> data(mLocalModel->mimeData(mTableLocal->selectionModel()->selectedRows()));
    // Takes the same path as a drop by mouse: row and column -1 with an invalid parent is how Qt
    // describes a drop on no particular item. The copy action leaves the local presets in place.
    // The data is freed when this method returns.
    if (data)
        mDeviceModel->dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex());
}

// The mirror image of an upload: the device rows are packed as drag data and dropped on the local
// model.
void DadDevicePresetLibraryWidget::downloadClicked()
{
    if (!mLocalModel || !mDeviceModel)
        return;
    std::unique_ptr<QMimeData> data(mDeviceModel->mimeData(mTableDevice->selectionModel()->selectedRows()));
    if (data)
        mLocalModel->dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex());
}

void DadDevicePresetLibraryWidget::addDevicePreset()
{
    if (!mDeviceModel)
        return;
    const QModelIndex index = mDeviceModel->addPendingRow();
    mTableDevice->setCurrentIndex(index);
    // The editor opens on the new row for its name. If it closes while the row is still being
    // edited, the handler in setModels() reverts the row.
    static_cast<QAbstractItemView *>(mTableDevice)->edit(index);
    updateButtons();
}

void DadDevicePresetLibraryWidget::addLocalPreset()
{
    if (!mLocalModel)
        return;
    const QModelIndex index = mLocalModel->insertionRow();
    // Clears the preset left over from an earlier rename, so the new name is not checked as if it
    // belonged to that one. It has to happen before the editor opens.
    if (mLocalNameValidator)
        mLocalNameValidator->setEditedPreset(nullptr);
    mTableLocal->setCurrentIndex(index);
    static_cast<QAbstractItemView *>(mTableLocal)->edit(index);
    updateButtons();
}

void DadDevicePresetLibraryWidget::renameLocalPreset(const Tebil::PresetObject *preset)
{
    if (!mLocalModel)
        return;
    const int row = mLocalModel->rowOfPreset(preset);
    // A preset that has no row in the model at the moment cannot be edited in the table, and the
    // request is dropped.
    if (row < 0)
        return;
    // Tells the validator which preset the name belongs to, before the editor opens. The cast is
    // dynamic since the interface is a separate type; an object that does not implement it gives
    // null, the same value addLocalPreset() sets for a new preset.
    if (mLocalNameValidator)
        mLocalNameValidator->setEditedPreset(
            dynamic_cast<Tebil::PresetObjectInterface *>(const_cast<Tebil::PresetObject *>(preset)));
    const QModelIndex index = mLocalModel->index(row, 0);
    mTableLocal->setCurrentIndex(index);
    static_cast<QAbstractItemView *>(mTableLocal)->edit(index);
}

void DadDevicePresetLibraryWidget::deleteLocalPreset(const Tebil::PresetObject *preset)
{
    // Without a model the row is -1, the same as for a preset not found, so one check covers both.
    const int row = mLocalModel ? mLocalModel->rowOfPreset(preset) : -1;
    if (row >= 0)
        mTableLocal->confirmAndDeleteRow(row);
}

bool DadDevicePresetLibraryWidget::isInActiveWindow() const
{
    // False for every window while the application has no active one, so device requests then go
    // unanswered.
    return window() == QApplication::activeWindow();
}

void DadDevicePresetLibraryWidget::renameDevicePreset(Tebik::PresetInfoList::Index index)
{
    // The device model is shared by every window showing the device: only the one in use answers.
    if (!mDeviceModel || !isInActiveWindow())
        return;
    const int row = mDeviceModel->rowOf(index);
    // A row at or past the end counts as not found: with 5 rows, row 4 is the last that opens an
    // editor.
    if (row >= mDeviceModel->rowCount())
        return;
    const QModelIndex cell = mDeviceModel->index(row, 0);
    mTableDevice->setCurrentIndex(cell);
    static_cast<QAbstractItemView *>(mTableDevice)->edit(cell);
}

void DadDevicePresetLibraryWidget::deleteDevicePreset(Tebik::PresetInfoList::Index index)
{
    // The same window check as for renaming. Without it, each window showing this device would ask
    // for confirmation of the same delete.
    if (!mDeviceModel || !isInActiveWindow())
        return;
    const int row = mDeviceModel->rowOf(index);
    if (row < mDeviceModel->rowCount())
        mTableDevice->confirmAndDeleteRow(row);
}

void DadDevicePresetLibraryWidget::showCritical(const QString &title, const QString &text)
{
    // The text is rendered as HTML, which is why callers put headings in it and escape the preset
    // name beforehand.
    Tebik::Prompt::instance().critical(this, title, text, Qt::RichText);
}

} // namespace Zuv::Dad
