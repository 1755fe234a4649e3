#include "zuv/app/devicedialogs/vendordatadialog.h"

#include "tebik/device/device.h"
#include "tebik/widgets/overlays/requestfeedback.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/projectdeviceuploader.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Zuv::Man {

namespace {

constexpr int flagCount = 18;

} // namespace

VendorDataDialog::VendorDataDialog(Tebik::Device *device, const Tebil::VendorInformation *vendorInfo, QWidget *parent)
    : QDialog(parent)
    , mDevice(device)
    , mVendorInfo(vendorInfo)
{
    setObjectName(QStringLiteral("Zuv__Man__VendorDataDialog"));
    resize(340, 362);
    setWindowTitle(tr("System Vendor Data"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mConnLabel = new QLabel(tr("Sending Vendor Data to ..."), this);
    mConnLabel->setObjectName(QStringLiteral("connLabel"));
    mConnLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(mConnLabel);
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    layout->addLayout(grid);
    mButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(mButtonBox);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &VendorDataDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &VendorDataDialog::reject);

    const auto label = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto spinBox = [this](int maximum, const char *name) {
        auto *box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(0, maximum);
        return box;
    };
    grid->addWidget(label(tr("Device Type Id"), "deviceIdLabel"), 0, 0);
    mDeviceIdBox = spinBox(65535, "deviceIdBox");
    mDeviceIdBox->setMinimumWidth(55);
    grid->addWidget(mDeviceIdBox, 0, 1);
    mDeviceIdDisplay = new QLineEdit(this);
    mDeviceIdDisplay->setObjectName(QStringLiteral("deviceIdDisplay"));
    mDeviceIdDisplay->setReadOnly(true);
    grid->addWidget(mDeviceIdDisplay, 0, 2, 1, 2);
    grid->addWidget(label(tr("Serial Number"), "serialNumberLabel"), 1, 0);
    mSerialNumberBox = spinBox(65535, "serialNumberSpinBox");
    grid->addWidget(mSerialNumberBox, 1, 1);
    grid->addWidget(label(tr("Vendor Id"), "vendorIdLabel"), 2, 0);
    mVendorIdBox = spinBox(255, "vidBox");
    mVendorIdBox->setMinimumWidth(55);
    grid->addWidget(mVendorIdBox, 2, 1);
    mVendorDisplay = new QLineEdit(this);
    mVendorDisplay->setObjectName(QStringLiteral("vidDisplay"));
    grid->addWidget(mVendorDisplay, 2, 2, 1, 2);
    for (int i = 0; i < flagCount; ++i) {
        auto *flagLabel = new QLabel(this);
        flagLabel->setObjectName(QStringLiteral("flagLabel%1").arg(i));
        auto *flagBox = new QCheckBox(this);
        flagBox->setObjectName(QStringLiteral("flagBox%1").arg(i));
        const int row = 3 + i % 9;
        const int column = i < 9 ? 0 : 2;
        grid->addWidget(flagLabel, row, column);
        grid->addWidget(flagBox, row, column + 1);
        mFlagLabels << flagLabel;
        mFlagBoxes << flagBox;
    }
    const int minimumWidths[] = {100, 30, 100, 30};
    for (int c = 0; c < 4; ++c) {
        grid->setColumnStretch(c, 1);
        grid->setColumnMinimumWidth(c, minimumWidths[c]);
    }
    QWidget *previous = mDeviceIdBox;
    for (QWidget *next : QList<QWidget *>{mDeviceIdDisplay, mSerialNumberBox, mVendorIdBox, mVendorDisplay}) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (QCheckBox *box : qAsConst(mFlagBoxes)) {
        setTabOrder(previous, box);
        previous = box;
    }

    mConnLabel->setText(tr("Enter Vendor Data for \"%1\" (%2):").arg(mDevice->name(), mDevice->connectionInfo().toString()));
    const Tebik::DeviceData data = mDevice->deviceData();
    mDeviceIdBox->setValue(data.deviceTypeId());
    showDeviceType(data.deviceTypeId());
    for (int i = 0; i < flagCount; ++i)
        mFlagBoxes.at(i)->setChecked((data.hardwareFlags() >> i) & 1u);
    mSerialNumberBox->setValue(data.serial());
    mVendorIdBox->setValue(data.vendorId());
    connect(mDeviceIdBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &VendorDataDialog::showDeviceType);
    connect(mVendorIdBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &VendorDataDialog::showVendor);
    mButtonBox->button(QDialogButtonBox::Ok)->setEnabled(mDevice->allComponentsOnline());
    showVendor(mVendorIdBox->value());
}

VendorDataDialog::~VendorDataDialog() = default;

void VendorDataDialog::showDeviceType(int deviceTypeId)
{
    const QString name = Tebil::deviceTypeNameLookup(deviceTypeId);
    mDeviceIdDisplay->setText(name.isEmpty() ? tr("-- unknown --") : name);
    for (int i = 0; i < flagCount; ++i) {
        const QString flagName = Tebil::hardwareFeature(deviceTypeId, i).name;
        QString text = tr("Flag %1").arg(i);
        if (!flagName.isEmpty())
            text += QStringLiteral(" (%1)").arg(flagName);
        mFlagLabels.at(i)->setText(text);
    }
}

void VendorDataDialog::showVendor(int vendorId)
{
    mVendorDisplay->setText(mVendorInfo->vendorName(uchar(vendorId)));
}

void VendorDataDialog::accept()
{
    quint32 flags = mDevice->deviceData().hardwareFlags();
    for (int i = 0; i < flagCount; ++i) {
        if (mFlagBoxes.at(i)->isChecked())
            flags |= 1u << i;
        else
            flags &= ~(1u << i);
    }
    const QByteArray record = Tebil::vendorExtensionEntry(flags, quint16(mDeviceIdBox->value()),
                                                          quint16(mSerialNumberBox->value()), quint8(mVendorIdBox->value()));
    Tebik::AbstractRequest *request = Tebik::createSubmitDeviceDataRequest(mDevice, record, 255);
    mButtonBox->setEnabled(false);
    Tebik::closeAfterRequest(this, request, mDevice, tr("Sending Vendor Data"), tr("Sending vendor data"));
}

} // namespace Zuv::Man
