#include "zuv/app/devicedialogs/vendoriddialog.h"

#include "tebik/device/device.h"
#include "tebik/widgets/overlays/requestfeedback.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/projectdeviceuploader.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Zuv::Man {

QList<int> VendorIdDialog::offeredVendorIds(const Tebil::VendorInformation &vendorInfo)
{
    return vendorInfo.knownVendorIds();
}

VendorIdDialog::VendorIdDialog(Tebik::Device *device, const Tebil::VendorInformation *vendorInfo, QWidget *parent)
    : QDialog(parent)
    , mDevice(device)
    , mVendorInfo(vendorInfo)
{
    setObjectName(QStringLiteral("Zuv__Man__VendorIdDialog"));
    resize(332, 130);
    setWindowTitle(tr("Change Vendor Id..."));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mHeaderLabel = new QLabel(tr("<h2>Change VID of XYZ:</h2>"), this);
    mHeaderLabel->setObjectName(QStringLiteral("headerLabel"));
    layout->addWidget(mHeaderLabel);
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    layout->addLayout(form);
    auto *currentLabel = new QLabel(tr("Device currently belongs to"), this);
    currentLabel->setObjectName(QStringLiteral("deviceCurrentlyBelongsToLabel"));
    mCurrentVendorDisplay = new QLineEdit(this);
    mCurrentVendorDisplay->setObjectName(QStringLiteral("currentVendorDisplay"));
    mCurrentVendorDisplay->setReadOnly(true);
    form->addRow(currentLabel, mCurrentVendorDisplay);
    auto *newLabel = new QLabel(tr("Device will be assigned to"), this);
    newLabel->setObjectName(QStringLiteral("deviceWillBeAssignedToLabel"));
    mVendorSelector = new QComboBox(this);
    mVendorSelector->setObjectName(QStringLiteral("vendorSelector"));
    form->addRow(newLabel, mVendorSelector);
    mButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(mButtonBox);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &VendorIdDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &VendorIdDialog::reject);

    // The header is rich text; the device's name must not add markup to it.
    mHeaderLabel->setText(QStringLiteral("<h2>") + tr("Change Vendor Id for \"%1\":").arg(mDevice->name()).toHtmlEscaped()
                          + QStringLiteral("</h2>"));
    const quint8 current = mDevice->deviceData().vendorId();
    mCurrentVendorDisplay->setText(mVendorInfo->vendorName(current));
    for (int id : offeredVendorIds(*mVendorInfo))
        mVendorSelector->addItem(mVendorInfo->vendorName(uchar(id)), id);
    mVendorSelector->setCurrentIndex(mVendorSelector->findData(int(current)));
    connect(mVendorSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VendorIdDialog::updateOkButton);
    connect(mDevice, &Tebik::Device::onlineStateChanged, this, &VendorIdDialog::updateOkButton);
    updateOkButton();
}

VendorIdDialog::~VendorIdDialog() = default;

quint8 VendorIdDialog::selectedVendorId() const
{
    return mVendorSelector->currentIndex() < 0 ? 0 : quint8(mVendorSelector->currentData().toInt() & 0xFF);
}

void VendorIdDialog::updateOkButton()
{
    // With no vendor chosen (the device's own is none of the offered ones) there is nothing to assign: the id
    // the selector would give then, 0, names no vendor.
    const bool chosen = mVendorSelector->currentIndex() >= 0;
    mButtonBox->button(QDialogButtonBox::Ok)
        ->setEnabled(chosen && mDevice->allComponentsOnline() && mDevice->deviceData().vendorId() != selectedVendorId());
}

void VendorIdDialog::accept()
{
    const Tebik::DeviceData data = mDevice->deviceData();
    const QByteArray record =
        Tebil::vendorExtensionEntry(data.hardwareFlags(), data.deviceTypeId(), data.serial(), selectedVendorId());
    Tebik::AbstractRequest *request = Tebik::createSubmitDeviceDataRequest(mDevice, record, 255);
    mButtonBox->setEnabled(false);
    Tebik::closeAfterRequest(this, request, mDevice, tr("Setting Vendor ID"), tr("Setting vendor ID"));
}

} // namespace Zuv::Man
