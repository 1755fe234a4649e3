#include "devicedoctordialog.h"

#include "inconsistencymodels.h"
#include "repairpresetlibrequest.h"

#include "zuv/devicetable/deviceinconsistency.h"
#include "zuv/tools/firmware/firmwareplatform.h"
#include "zuv/tools/firmware/firmwareupdatedialog.h"

#include "tebik/config/firmwarerepositoryuniversal.h"
#include "tebik/device/device.h"
#include "tebik/device/firmware/firmwareuploader.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/preset/util/exception.h"
#include "tebik/widgets/prompt.h"
#include "zuv/tools/plainmessage.h"
#include "tebik/widgets/tables/readonlydelegate.h"
#include "tebik/widgets/tables/rowwisehoverdelegatedecorator.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace Zuv::Sui {

namespace {

constexpr int FirmwareWaitMs = 120000;
//! Erase bit that alone deletes every preset of the device.
constexpr int EraseAllPresets = 8;
constexpr quint8 AllComponents = 255;

QTableView *makePlainTable(QTableView *table, const char *objectName)
{
    table->setObjectName(QLatin1String(objectName));
    table->setMinimumWidth(200);
    table->setMaximumWidth(500);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setProperty("hasHeader", true);
    table->verticalHeader()->hide();
    return table;
}

QTableView *makeReadOnlyTable(const char *objectName)
{
    QTableView *table = makePlainTable(new QTableView, objectName);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    return table;
}

QRadioButton *makeOption(const char *objectName, const QString &text)
{
    auto *button = new QRadioButton(text);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

QGroupBox *makeBox(const char *objectName, const QString &title)
{
    auto *box = new QGroupBox(title);
    box->setObjectName(QLatin1String(objectName));
    box->setMaximumWidth(500);
    return box;
}

QLabel *makeLabel(const char *objectName, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

bool isValidVersion(const Tebik::FirmwareVersionNumber &v)
{
    return v.major >= 0 && v.minor >= 0 && v.patch >= 0 && v.build >= 0;
}

bool isShown(const QWidget *widget)
{
    return !widget->isHidden();
}

} // namespace

int DeviceDoctorDialog::inconsistencyFlags(const Tebik::Device *device)
{
    return Zuv::Sui::inconsistencyFlags(device);
}

bool DeviceDoctorDialog::isRepairNeeded(const Tebik::Device *device)
{
    return Zuv::Sui::isRepairNeeded(device);
}

DeviceDoctorDialog::DeviceDoctorDialog(Tebik::Device *device, Tebil::FirmwareRepositoryUniversal *repository,
                                       QWidget *parent)
    : QDialog(parent)
    , mDevice(device)
    , mRepository(repository)
    , mConfiguration(Tebik::deviceTypeIdOf(device))
    , mDeviceWaitMs(FirmwareWaitMs)
{
    setupForm();

    const int flags = inconsistencyFlags(device);
    mPresetLibBox->setVisible(flags & InconsistentPresetLists);
    mDeviceNameBox->setVisible(flags & InconsistentNames);
    mFirmwareBox->setVisible(flags & InconsistentFirmware);
    if (flags & InconsistentPresetLists)
        setupPresetSection();
    if (flags & InconsistentNames)
        setupDeviceNameSection();
    if (flags & InconsistentFirmware)
        setupFirmwareSection();

    connect(mCancelButton, &QPushButton::clicked, this, &DeviceDoctorDialog::reject);
    connect(mOkayButton, &QPushButton::clicked, this, &DeviceDoctorDialog::accept);
    if (device) {
        connect(device, &Tebik::Device::deviceDataChanged, this, &DeviceDoctorDialog::onDeviceDataChanged);
        connect(device, &Tebik::Device::onlineStateChanged, this, &DeviceDoctorDialog::updateRepairButton);
    }
}

DeviceDoctorDialog::~DeviceDoctorDialog()
{
    restoreCursor();
}

void DeviceDoctorDialog::setupForm()
{
    setWindowTitle(tr("Device Doctor"));
    resize(1176, 563);

    mPresetLibBox = makeBox("presetLibBox", tr("Preset Library"));
    mPresetsKeptTable = makeReadOnlyTable("presetsKeptTable");
    mPresetsRemovedTable = makeReadOnlyTable("presetsRemovedTable");
    QLabel *removedLabel = makeLabel("label_2", tr("To be removed"));
    removedLabel->setProperty("isWarning", true);
    mOptPresetOnlyIncomplete = makeOption("optPresetOnlyIncomplete", tr("Remove only incomplete"));
    mOptPresetOnlyIncomplete->setChecked(true);
    mOptPresetIncompleteAndIncompat =
        makeOption("optPresetIncompleteAndIncompat", tr("Remove incomplete and incompatible presets"));
    mOptPresetResetFlash = makeOption("optPresetResetFlash", tr("Reset flash (delete all presets)"));
    mOptPresetDoNothing = makeOption("optPresetDoNothing", tr("Do nothing (library remains unusable)"));
    auto *presetLayout = new QVBoxLayout(mPresetLibBox);
    presetLayout->addWidget(makeLabel("label", tr("To be kept")));
    presetLayout->addWidget(mPresetsKeptTable);
    presetLayout->addWidget(removedLabel);
    presetLayout->addWidget(mPresetsRemovedTable);
    for (QRadioButton *option : {mOptPresetOnlyIncomplete, mOptPresetIncompleteAndIncompat, mOptPresetResetFlash,
                                 mOptPresetDoNothing}) {
        presetLayout->addWidget(option);
    }

    mDeviceNameBox = makeBox("deviceNameBox", tr("Device Name"));
    mDeviceNameTable = new Tebik::RowWiseHoverTableView;
    makePlainTable(mDeviceNameTable, "deviceNameTable");
    mDeviceNameTable->setFocusPolicy(Qt::StrongFocus);
    mDeviceNameTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mDeviceNameTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mDeviceNameTable->horizontalHeader()->setHighlightSections(false);
    mOptInfoUseName = makeOption("optInfoUseName", tr("Use selected name for system"));
    mOptInfoUseName->setChecked(true);
    mOptInfoDoNothing = makeOption("optInfoDoNothing", tr("Do nothing"));
    auto *nameLayout = new QVBoxLayout(mDeviceNameBox);
    nameLayout->addWidget(makeLabel("label_3", tr("Device name / Component")));
    nameLayout->addWidget(mDeviceNameTable);
    nameLayout->addWidget(mOptInfoUseName);
    nameLayout->addWidget(mOptInfoDoNothing);
    nameLayout->addStretch();

    mFirmwareBox = makeBox("firmwareBox", tr("Firmware"));
    mFirmwareTable = makeReadOnlyTable("firmwareTable");
    mOptFWUpdate = makeOption("optFWUpdate", QString());
    mOptFWUpdate->setChecked(true);
    mOptFWDoNothing = makeOption("optFWDoNothing", tr("Do nothing (may lead to unexpected behaviour)"));
    auto *firmwareLayout = new QVBoxLayout(mFirmwareBox);
    firmwareLayout->addWidget(makeLabel("label_4", tr("Firmware Version / Component")));
    firmwareLayout->addWidget(mFirmwareTable);
    firmwareLayout->addWidget(mOptFWUpdate);
    firmwareLayout->addWidget(mOptFWDoNothing);
    firmwareLayout->addStretch();

    mCancelButton = new QPushButton(tr("Cancel"));
    mCancelButton->setObjectName(QStringLiteral("cancelButton"));
    mCancelButton->setAutoDefault(false);
    mOkayButton = new QPushButton(tr("Perform Repair Actions"));
    mOkayButton->setObjectName(QStringLiteral("okayButton"));
    mOkayButton->setDefault(true);
    mOkayButton->setFocusPolicy(Qt::StrongFocus);

    auto *sections = new QHBoxLayout;
    sections->addWidget(mPresetLibBox, 1);
    sections->addWidget(mDeviceNameBox, 1);
    sections->addWidget(mFirmwareBox, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(mCancelButton);
    buttons->addWidget(mOkayButton);
    auto *outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->addLayout(sections);
    outer->addLayout(buttons);
}

void DeviceDoctorDialog::setupPresetSection()
{
    const Tebik::PresetListSyncer *syncer = mDevice ? mDevice->presetListSyncer() : nullptr;
    mPresetModel = new InconsistentPresetListModel(
        syncer ? syncer->presetInfoList().components() : QList<QList<Tebik::PresetInfoList::Entry>>(), this);
    mKeptPresets = new InconsistentPresetsByStateModel(mPresetModel, this);
    mRemovedPresets = new InconsistentPresetsByStateModel(mPresetModel, this);
    mPresetsKeptTable->setModel(mKeptPresets);
    mPresetsRemovedTable->setModel(mRemovedPresets);
    for (QTableView *table : {mPresetsKeptTable, mPresetsRemovedTable}) {
        table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        table->setItemDelegate(new Tebik::ReadOnlyDelegate(table));
    }
    mPresetOptions = new QButtonGroup(this);
    for (QRadioButton *option : {mOptPresetOnlyIncomplete, mOptPresetIncompleteAndIncompat, mOptPresetResetFlash,
                                 mOptPresetDoNothing}) {
        mPresetOptions->addButton(option);
    }
    connect(mPresetOptions, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this, [this] {
        updatePresetFilters();
        updateRepairButton();
    });
    updatePresetFilters();
}

void DeviceDoctorDialog::updatePresetFilters()
{
    using M = InconsistentPresetListModel;
    QList<int> kept;
    QList<int> removed;
    if (mOptPresetOnlyIncomplete->isChecked()) {
        kept = {M::Okay, M::Incompatible};
        removed = {M::Incomplete};
    } else if (mOptPresetIncompleteAndIncompat->isChecked()) {
        kept = {M::Okay};
        removed = {M::Incomplete, M::Incompatible};
    } else if (mOptPresetResetFlash->isChecked()) {
        removed = {M::Okay, M::Incomplete, M::Incompatible};
    } else {
        kept = {M::Okay, M::Incomplete, M::Incompatible};
    }
    mKeptPresets->setStates(kept);
    mRemovedPresets->setStates(removed);
}

void DeviceDoctorDialog::setupDeviceNameSection()
{
    mDeviceNames = new InconsistentDeviceInfoModel(mDevice ? mDevice->deviceData() : Tebik::DeviceData(), this);
    mDeviceNameTable->setModel(mDeviceNames);
    mDeviceNameTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    mDeviceNameTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    auto *readOnly = new Tebik::ReadOnlyDelegate(mDeviceNameTable);
    mDeviceNameTable->setItemDelegate(new Tebik::RowWiseHoverDelegateDecorator(readOnly, mDeviceNameTable));
    mDeviceNameTable->selectRow(0);

    mNameOptions = new QButtonGroup(this);
    mNameOptions->addButton(mOptInfoUseName);
    mNameOptions->addButton(mOptInfoDoNothing);
    connect(mNameOptions, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this,
            &DeviceDoctorDialog::updateRepairButton);
}

void DeviceDoctorDialog::setupFirmwareSection()
{
    const Tebik::DeviceData data = mDevice ? mDevice->deviceData() : Tebik::DeviceData();
    mFirmware = new InconsistentFirmwareModel(data, this);
    mFirmwareTable->setModel(mFirmware);
    mFirmwareTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    mFirmwareTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    mFirmwareTable->setItemDelegate(new Tebik::ReadOnlyDelegate(mFirmwareTable));

    const Tebik::FirmwareVersionNumber latest =
        mRepository ? mRepository->latestFirmwareVersion(data) : Tebik::FirmwareVersionNumber();
    if (!isValidVersion(latest)) {
        mOptFWUpdate->setText(tr("No firmware available"));
        mOptFWUpdate->setChecked(false);
        mOptFWUpdate->setEnabled(false);
        mOptFWDoNothing->setChecked(true);
        mOptFWDoNothing->setText(tr("No automatic firmware update possible.\nPlease contact support for help."));
    } else {
        const QList<Tebik::FirmwareVersionNumber> versions = mFirmware->versions();
        const auto all = [&versions](const std::function<bool(const Tebik::FirmwareVersionNumber &)> &test) {
            return std::all_of(versions.begin(), versions.end(), test);
        };
        const QString text = latest.toString();
        if (all([&](const Tebik::FirmwareVersionNumber &v) { return v <= latest; }))
            mOptFWUpdate->setText(tr("Update firmware to v%1 on all DSPs").arg(text));
        else if (all([&](const Tebik::FirmwareVersionNumber &v) { return v >= latest; }))
            mOptFWUpdate->setText(tr("Downgrade firmware to v%1 on all DSPs").arg(text));
        else
            mOptFWUpdate->setText(tr("Install firmware v%1 on all DSPs").arg(text));
    }

    mFirmwareOptions = new QButtonGroup(this);
    mFirmwareOptions->addButton(mOptFWUpdate);
    mFirmwareOptions->addButton(mOptFWDoNothing);
    connect(mFirmwareOptions, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this,
            &DeviceDoctorDialog::updateRepairButton);
}

void DeviceDoctorDialog::updateRepairButton()
{
    const bool chosen = (isShown(mFirmwareBox) && !mOptFWDoNothing->isChecked())
                        || (isShown(mPresetLibBox) && !mOptPresetDoNothing->isChecked())
                        || (isShown(mDeviceNameBox) && !mOptInfoDoNothing->isChecked());
    mOkayButton->setEnabled(chosen && mDevice && mDevice->allComponentsOnline());
}

void DeviceDoctorDialog::onDeviceDataChanged()
{
    if (mPhase != Phase::Choosing || !mDevice)
        return;
    if (Tebik::deviceTypeIdOf(mDevice) == mConfiguration)
        return;
    showPlainMessage(this, QMessageBox::Warning, tr("Unexpected Change of Device Configuration"),
        tr("An unexpected change of the device configuration occurred during the execution of Device Doctor."));
    done(QDialog::Rejected);
}

void DeviceDoctorDialog::accept()
{
    if (mPhase != Phase::Choosing)
        return;
    mPhase = Phase::Repairing;
    if (!repairFirmware()) {
        finishRepair(QDialog::Rejected);
        return;
    }
    setWaitCursor();
    Tebik::AbstractRequest *request = createPresetRepairRequest();
    if (!request) {
        runDeviceNameStep();
        return;
    }
    connect(request, &Tebik::AbstractRequest::finished, this, &DeviceDoctorDialog::runDeviceNameStep);
    connect(request, &Tebik::AbstractRequest::failed, this, [this](Tebik::AbstractRequest::FailureReason reason) {
        restoreCursor();
        showRepairFailure(reason, tr("Preset Library"));
    });
}

bool DeviceDoctorDialog::repairFirmware()
{
    if (!isShown(mFirmwareBox) || mOptFWDoNothing->isChecked())
        return true;
    Tebik::Prompt &prompt = Tebik::Prompt::instance();
    const Tebik::DeviceData data = mDevice ? mDevice->deviceData() : Tebik::DeviceData();
    const QString path = mRepository ? mRepository->firmwarePath(data) : QString();
    if (path.isEmpty() || !mDevice) {
        showPlainMessage(this, QMessageBox::Critical, tr("No Firmware Found"),
                         tr("The software could not find a firmware for the device."));
        return false;
    }
    auto *uploader = new Tebik::FirmwareUploader(QStringLiteral("tftp_tmp"), mRepository, this);
    uploader->setTimeout(mDeviceWaitMs);
    uploader->setFile(path);
    const bool fits = firmwareFits(uploader->platform(), expectedFirmwarePlatform(mDevice));
    if (fits) {
        FirmwareUpdateDialog dialog(uploader, mDevice, this);
        prompt.execDialog(dialog);
    } else {
        showPlainMessage(this, QMessageBox::Critical, tr("No Compatible Firmware Found"),
                        tr("The software could not find a compatible firmware for the device."));
    }
    delete uploader;
    return fits;
}

Tebik::AbstractRequest *DeviceDoctorDialog::createPresetRepairRequest()
{
    if (!isShown(mPresetLibBox) || mOptPresetDoNothing->isChecked() || !mDevice)
        return nullptr;
    if (mOptPresetResetFlash->isChecked())
        return mDevice->createEraseRequest(EraseAllPresets);
    Tebik::PresetListSyncer *syncer = mDevice->presetListSyncer();
    if (!syncer)
        return nullptr;
    QList<PresetRemoval> removals;
    for (int row = 0; row < mRemovedPresets->rowCount(); ++row)
        removals.append(mRemovedPresets->presetAt(row));
    return new RepairPresetLibRequest(syncer, removals);
}

void DeviceDoctorDialog::runDeviceNameStep()
{
    Tebik::AbstractRequest *request = createDeviceNameRequest();
    if (!request) {
        restoreCursor();
        finishRepair(QDialog::Accepted);
        return;
    }
    connect(request, &Tebik::AbstractRequest::finished, this, [this] {
        restoreCursor();
        finishRepair(QDialog::Accepted);
    });
    connect(request, &Tebik::AbstractRequest::failed, this, [this](Tebik::AbstractRequest::FailureReason reason) {
        restoreCursor();
        showRepairFailure(reason, tr("Device Info"));
    });
}

Tebik::AbstractRequest *DeviceDoctorDialog::createDeviceNameRequest()
{
    if (!isShown(mDeviceNameBox) || mOptInfoDoNothing->isChecked() || !mDevice)
        return nullptr;
    const QModelIndexList rows =
        mDeviceNameTable->selectionModel() ? mDeviceNameTable->selectionModel()->selectedRows() : QModelIndexList();
    if (rows.isEmpty()) {
        qCritical().noquote() << "Unexpected empty selection for" << mDevice->identityString();
        return nullptr;
    }
    const QString name = rows.first().siblingAtColumn(0).data(Qt::DisplayRole).toString();
    Tebik::DeviceData data = mDevice->deviceData();
    try {
        data.setName(name);
    } catch (const Tebik::Exception &e) {
        // A name one component reports may be one the device data cannot take again.
        qCritical().noquote() << "Cannot use the name" << name << "for" << mDevice->identityString() << ":"
                              << e.message();
        return nullptr;
    }
    return Tebik::submitDeviceData(mDevice, data, AllComponents);
}

void DeviceDoctorDialog::showRepairFailure(int reason, const QString &what)
{
    const QString name = mDevice ? mDevice->name() : QString();
    QString text;
    switch (reason) {
    case Tebik::AbstractRequest::Aborted:
        text = tr("Repairing %1 on \"%2\" failed:\nRequest was aborted.");
        break;
    case Tebik::AbstractRequest::Rejected:
        text = tr("Request to \"%2\" was rejected by the device while repairing %1.");
        break;
    case Tebik::AbstractRequest::TimedOut:
        text = tr("Request to \"%2\" timed out while repairing %1.");
        break;
    default:
        text = tr("Repairing %1 on \"%2\" failed due to a system error.");
        break;
    }
    showPlainMessage(this, QMessageBox::Critical, tr("Failed Repairing %1").arg(what), text.arg(what, name));
    finishRepair(QDialog::Rejected);
}

void DeviceDoctorDialog::setWaitCursor()
{
    if (mWaitCursor)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    mWaitCursor = true;
}

void DeviceDoctorDialog::restoreCursor()
{
    if (!mWaitCursor)
        return;
    QApplication::restoreOverrideCursor();
    mWaitCursor = false;
}

void DeviceDoctorDialog::finishRepair(int result)
{
    mPhase = Phase::Ended;
    restoreCursor();
    done(result);
}

} // namespace Zuv::Sui
