/*
 * Builds simulated devices from one shared specification, mSpec, and keeps them in a list model
 * shown in a view. Every change of the name field runs updateSpec(), which copies an acceptable
 * name into mSpec and otherwise blocks the build button. A build turns mSpec into a device, makes
 * it known to the device manager and then hands it over to the list model. The selection in the
 * list decides whether the toggle button can be used, and a toggle works on the devices that the
 * model returns for the selected rows.
 */
#include "zuv/zlinecon/mockdevicedialog.h"

#include "tebik/config/devicefamily.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/windowgeometry.h"
#include "tebil/devconfig/inputselection.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/mock/mockdevice.h"
#include "tebil/mock/mockdevicelistmodel.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace ZlineCon {

namespace {

//! Virtual devices answer quickly, so that the windows over them feel like real ones.
constexpr int VirtualDeviceAnswerMs = 50;

} // namespace

MockDeviceDialog::MockDeviceDialog(const Tebik::DeviceConfigRepo *repository, Tebil::DeviceManager *deviceManager,
                                   const Tebil::FirmwareRepositoryUniversal *firmware, QWidget *parent)
    : QDialog(parent)
    , mSpec(Tebil::defaultMockDeviceData(repository))
    , mDeviceManager(deviceManager)
    , mFirmware(firmware)
    , mDevices(new Tebil::MockDeviceListModel(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZlineCon__MockDeviceDialog"));
    resize(400, 256);
    setWindowTitle(tr("Virtual Device Manager"));

    auto *columns = new QHBoxLayout(this);
    columns->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout"));
    mListView = new QListView(this);
    mListView->setObjectName(QStringLiteral("deviceListView"));
    mListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mToggleButton = new QPushButton(tr("Toggle Online State"), this);
    mToggleButton->setObjectName(QStringLiteral("toggleOnlineButton"));
    left->addWidget(mListView);
    left->addWidget(mToggleButton);
    columns->addLayout(left);

    auto *right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *heading = new QLabel(tr("<h2>VIRTUAL DEVICES</h2>"), this);
    heading->setObjectName(QStringLiteral("label"));
    mNameEdit = new QLineEdit(tr("My Zline"), this);
    mNameEdit->setObjectName(QStringLiteral("nameEdit"));
    mBuildButton = new QPushButton(tr("Build Device"), this);
    mBuildButton->setObjectName(QStringLiteral("buildButton"));
    mBuildButton->setDefault(true);
    right->addWidget(heading);
    right->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    right->addWidget(mNameEdit);
    right->addWidget(mBuildButton);
    columns->addLayout(right);

    // setModel() gives the view a new selection model, so selectionModel() must not be connected
    // before this line.
    mListView->setModel(mDevices);
    const Tebik::BuiltInDeviceModel &model = Tebik::lineControllerModels.front();
    auto *validator = new Tebil::DeviceStringValidator(mNameEdit);
    // The validator is set up for the same first model entry that updateSpec() writes into mSpec.
    // Keep the two together, or a name would be checked against one type and built as another.
    validator->setupForDevice(model.typeId, 0);
    mNameEdit->setValidator(validator);
    Tebik::repolishOnValidation(
        mNameEdit, [](const QString &name) { return Tebil::deviceNameRefusal(name, Tebil::DeviceNameKind::Device); });
    mNameEdit->setText(QString::fromLatin1(model.proposedName));

    // The proposed name was set before textChanged is connected, so mSpec and the build button are
    // brought into step by hand.
    updateSpec();
    connect(mBuildButton, &QPushButton::clicked, this, &MockDeviceDialog::buildDevice);
    connect(mToggleButton, &QPushButton::clicked, this, &MockDeviceDialog::toggleOnlineState);
    connect(mNameEdit, &QLineEdit::textChanged, this, &MockDeviceDialog::updateSpec);
    // The list holds only what was built here (the demo devices are not in it), so a toggle with
    // nothing chosen would do nothing without a word.
    connect(mListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MockDeviceDialog::updateToggle);
    // No selectionChanged arrives for the empty selection at the start, so the button gets its
    // first state here.
    updateToggle();
    // Opened again and again from the Help menu: it comes back where it was left, not centred anew.
    Tebik::reopenWhereLeft(this);
}

MockDeviceDialog::~MockDeviceDialog() = default;

// A refused name shows its reason as the tool tip of the disabled button and leaves mSpec
// untouched, so the specification keeps the last acceptable name while the user is typing.
void MockDeviceDialog::updateSpec()
{
    const bool acceptable = mNameEdit->hasAcceptableInput();
    mBuildButton->setEnabled(acceptable);
    mBuildButton->setToolTip(
        acceptable ? QString() : Tebil::deviceNameRefusal(mNameEdit->text(), Tebil::DeviceNameKind::Device));
    if (!acceptable)
        return;
    const Tebik::BuiltInDeviceModel &model = Tebik::lineControllerModels.front();
    mSpec.setTypeId(model.typeId);
    mSpec.modelName = QString::fromLatin1(model.modelName);
    mSpec.setName(mNameEdit->text());
    mSpec.setLatestFirmware(mFirmware);
}

void MockDeviceDialog::updateToggle()
{
    const bool chosen = mListView->selectionModel()->hasSelection();
    mToggleButton->setEnabled(chosen);
    mToggleButton->setToolTip(chosen ? QString()
                                     : tr("Select a device in the list first: it lists the virtual devices built here."));
}

// Depends on updateSpec() having filled mSpec. The manager gets a plain pointer while ownership
// moves to the list model, so the device must stay in that model for as long as the manager may
// use it.
void MockDeviceDialog::buildDevice()
{
    std::unique_ptr<Tebik::MockDevice> device = mSpec.createDevice(false);
    if (!device)
        return;
    // Set before the manager learns of the device, so that its very first requests already meet
    // the short interval.
    device->setResponseInterval(VirtualDeviceAnswerMs);
    mDeviceManager->addDevice(device.get());
    // Comes last because the move leaves the local pointer null, and device.get() above would then
    // pass null to the manager.
    mDevices->addDevice(std::move(device));
}

void MockDeviceDialog::toggleOnlineState()
{
    const QModelIndexList rows = mListView->selectionModel()->selectedRows(0);
    // The slot is public and can be called while the button is disabled, so an empty selection is
    // handled here as well.
    if (rows.isEmpty()) {
        qWarning() << "What shall I toggle? No device selected.";
        return;
    }
    // Each device switches by its own state: with one on line and one off line selected, the two
    // swap.
    for (const QModelIndex &row : rows) {
        auto *device = qobject_cast<Tebik::MockDevice *>(mDevices->deviceAt(row.row()));
        if (!device)
            continue;
        // A device with just some of its components on line takes the other branch, so the first
        // toggle switches it on rather than off.
        if (device->allComponentsOnline()) {
            device->setOnline(false);
        } else {
            device->setOnline(true);
            // The device is registered again on its way back, after it has gone on line. The list
            // model still owns it.
            mDeviceManager->addDevice(device);
        }
    }
}

} // namespace ZlineCon
