/*
 * Shows a device's identity, hardware flags and network settings and uploads what the user
 * changes. The constructor builds the form, fills it from the device and only then connects the
 * edit signals, so filling does not count as editing. accept() compares the fields with the
 * device's present data, gathers the differences in mUpload and starts a chain of at most three
 * requests: type and flags, vendor serial, then name and network. Each stage starts the next when
 * its request finishes, skipping what has not changed. A failure shows a message and closes the
 * dialog, and mFinished stops the stages still to come.
 */
#include "zuv/app/devicedialogs/deviceinfodialog.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/requests/abstractrequest.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/device/modelidententry.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/inputs/ipvalidator.h"
#include "tebik/widgets/inputs/namevalidator.h"
#include "tebik/widgets/inputs/netmaskvalidator.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/prompt.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devconfig/inputselection.h"
#include "tebil/devices/projectdeviceuploader.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtEndian>

#include <cstring>

namespace Zuv::Man {

namespace {

// Row n stands for bit n of the flag word, so bits 0 to 8 can be shown. Higher bits have no box.
constexpr int flagRowCount = 9;
// Counts bytes in the device's entry as well as characters, since the text is sent as Latin-1 with
// one byte for each character.
constexpr int vendorSerialTextSize = 18;

QLineEdit *readOnlyEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
}

// The rows the constructor may hide, vendor serial and preset library version, take their labels
// without the secondary style.
QLabel *rowLabel(QWidget *parent, const char *name, const QString &text, bool secondary)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (secondary)
        label->setProperty("ziz4_style", DeviceInfoDialog::tr("secondary"));
    return label;
}

QLineEdit *addressEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // In a Qt input mask 0 stands for a digit that may be left out, so short numbers leave blanks
    // in the text. Code that reads these fields has to strip them before parsing.
    edit->setInputMask(QStringLiteral("000.000.000.000;_"));
    return edit;
}

//! The address typed into a masked field; a null address when it does not parse.
QHostAddress fieldAddress(const QLineEdit *edit)
{
    const QString text = Tebik::IpValidator::normalizedAddress(Tebik::IpValidator::withoutMaskBlanks(edit->text()));
    QHostAddress address;
    // QHostAddress also parses IPv6 text, which the 32-bit subnet arithmetic in accept() could not
    // use.
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return QHostAddress();
    return address;
}

//! What a row of the form shows, on its label and its field alike; a field the dialog only shows says so.
void explainRow(QWidget *label, QWidget *field, const QString &what, bool shownOnly)
{
    const QString tip = shownOnly
        ? DeviceInfoDialog::tr("%1\nRead from the device: it cannot be changed here.").arg(what)
        : what;
    label->setToolTip(tip);
    field->setToolTip(tip);
}

quint32 maskOf(int prefix)
{
    // For prefix 24 the shift gives 1 << 8 = 0x100, less one 0xFF, inverted 0xFFFFFF00. Prefix 0
    // is handled apart because shifting a 32-bit value by 32 is undefined, and so would be the
    // negative shift above 32.
    return prefix <= 0 ? 0u : (prefix >= 32 ? 0xFFFFFFFFu : ~((1u << (32 - prefix)) - 1u));
}

} // namespace

// Neither pointer may be null, and the device has to outlive the dialog, which reads it again on
// upload and on closing.
DeviceInfoDialog::DeviceInfoDialog(Tebik::Device *device, const Tebil::VendorInformation *vendorInfo, QWidget *parent)
    : QDialog(parent)
    , mDevice(device)
    , mVendorInfo(vendorInfo)
{
    // Comes first because the rest of the constructor works on the widgets created there.
    buildForm();

    mNameValidator = new Tebil::DeviceStringValidator(this);
    mNameValidator->setupForDevice(Tebik::deviceTypeIdOf(mDevice), 0);
    mDeviceNameEdit->setValidator(mNameValidator);

    // Only a device reached by IP gets the network group; over a serial connection, or without a
    // known address, it stays hidden.
    const bool overIp = !mDevice->connectionInfo().isSerial() && !mDevice->connectionInfo().ipAddress.isNull();
    const Tebik::DeviceData data = mDevice->deviceData();
    const QByteArrayList blobs = mDevice->descriptionEntries();
    const int typeId = data.deviceTypeId();
    const Tebil::VendorSerial vendorSerial = Tebil::componentVendorSerial(data, blobs, 0);
    // A device without a list syncer counts as one whose library version is unknown.
    const std::optional<quint8> libVersion =
        mDevice->presetListSyncer() ? mDevice->presetListSyncer()->presetLibVersion() : std::nullopt;

    mDeviceNameEdit->setText(mDevice->name());
    // The form's width followed the usual field width and cut a name of all the characters a device keeps.
    mDeviceNameEdit->setMinimumWidth(Tebik::lineEditWidthShowing(mDeviceNameEdit, mDevice->name()));
    // A name wider than its field shows from its first letter, as it is read, not scrolled to its end; and again
    // once the user has typed in it and left.
    mDeviceNameEdit->setCursorPosition(0);
    Tebik::showStartWhenLeft(mDeviceNameEdit);
    showDeviceTypeName(typeId);
    showHardwareFlagRows(typeId);
    mDeviceIdBox->setValue(typeId);
    mFirmwareEdit->setText(data.firmwareVersion().toString());
    mInputConfigurationEdit->setText(inputConfigurationText(data));
    mInputConfigurationEdit->setCursorPosition(0);
    mSerialNoEdit->setText(QString::number(data.serial()));
    mVendorEdit->setText(mVendorInfo->vendorName(data.vendorId()));
    mModelEdit->setText(Tebik::DeviceData::componentName(blobs, 0));
    mModelIdEdit->setText(Tebik::deviceTypeIdText(mDevice));

    // The validator is given 19, one more than the 18 bytes an upload writes; submitVendorSerial()
    // cuts the text to 18.
    mSerialNoVendorStringBox->setValidator(new Tebik::NameValidator(vendorSerialTextSize + 1, mSerialNoVendorStringBox));
    // Without a vendor serial the row is hidden, and accept() then records no change for it, as
    // this kind matches neither of its two cases.
    const bool hasVendorSerial = vendorSerial.kind != Tebil::VendorSerial::None;
    mSerialNoVendorLabel->setVisible(hasVendorSerial);
    mSerialNoVendorStack->setVisible(hasVendorSerial);
    // Page 0 holds the number and page 1 the text, in the order buildForm() adds them. The kind
    // the device reports decides which is shown, and the user cannot switch.
    if (vendorSerial.kind == Tebil::VendorSerial::Number) {
        mSerialNoVendorStack->setCurrentIndex(0);
        mSerialNoVendorNumBox->setValue(vendorSerial.number);
    } else if (vendorSerial.kind == Tebil::VendorSerial::Text) {
        mSerialNoVendorStack->setCurrentIndex(1);
        mSerialNoVendorStringBox->setText(vendorSerial.text);
    }

    // Version 0 is treated like no version at all, and the row is hidden.
    const bool libraryShown = libVersion.has_value() && *libVersion != 0;
    mPresetLibraryVersionLabel->setVisible(libraryShown);
    mPresetLibraryVersionEdit->setVisible(libraryShown);
    if (libraryShown)
        mPresetLibraryVersionEdit->setText(Tebil::presetLibraryVersionText(libVersion));

    mDeviceNameEdit->setReadOnly(false);
    // Bit 0 of the lock word fixes the type. The box then keeps the stored number, so accept()
    // sees no change of type, though the flags can still change.
    const bool typeLocked = (data.lockWord() & 1u) != 0;
    if (mDeviceIdBox->isReadOnly() != typeLocked) {
        mDeviceIdBox->setReadOnly(typeLocked);
        // Style rules that depend on the read-only state are only applied again after a repolish,
        // so it is done when that state has changed.
        Tebik::repolish(mDeviceIdBox);
    }
    mDeviceIdBox->setButtonSymbols(typeLocked ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
    // Adds to the tip buildForm() has set, so the form has to be built by now.
    if (typeLocked)
        mDeviceIdBox->setToolTip(tr("%1\nThe device locks its type: it cannot be changed here.").arg(mDeviceIdBox->toolTip()));
    mSerialNoVendorNumBox->setReadOnly(false);
    mSerialNoVendorStringBox->setReadOnly(false);

    mValidationErrorLabel->hide();
    // The name and the vendor serial report to the same error label, which accept() also uses for
    // network errors.
    Tebik::repolishOnValidation(
        mDeviceNameEdit,
        [](const QString &name) { return Tebil::deviceNameRefusal(name, Tebil::DeviceNameKind::Device); },
        mValidationErrorLabel);
    Tebik::repolishOnValidation(mSerialNoVendorStringBox,
                                Tebik::lengthRefusal(vendorSerialTextSize,
                                                     [](int most) {
                                                         return tr("A serial number has at most %n characters.",
                                                                   nullptr, most);
                                                     }),
                                mValidationErrorLabel);
    // networkSettingsChanged() asks whether this group is hidden, so the call also decides whether
    // the address fields take part in an upload.
    mNetworkGroup->setVisible(overIp);
    mIpEdit->setValidator(new Tebik::IpValidator(mIpEdit));
    mGatewayEdit->setValidator(new Tebik::IpValidator(mGatewayEdit));
    mNetmaskEdit->setValidator(new Tebik::NetmaskValidator(mNetmaskEdit));
    loadNetworkSettings();

    // Only the text and icon change. The button keeps its accept role, so a click still arrives in
    // accept().
    QPushButton *upload = mButtonBox->button(QDialogButtonBox::Ok);
    upload->setText(tr("Upload Changes"));
    // The style's tick reads as a plain OK, where this button sends the edits to the device.
    upload->setIcon(Tebik::themedIcon(QStringLiteral("upload"), 0));
    // Shown greyed from the start: a button appearing at the first edit would grow the dialog and move Close.
    updateUploadButton();
    // Hidden rows are filled too. A flag word of 5, binary 101, ticks boxes 0 and 2.
    for (int n = 0; n < flagRowCount; ++n)
        mFlagBoxes.at(n)->setChecked((data.hardwareFlags() >> n) & 1u);

    // These connections have to follow the filling above; made earlier, setting the values would
    // mark the dialog as edited and closing it would ask about changes.
    connect(mDeviceIdBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &DeviceInfoDialog::showUploadButton);
    connect(mSerialNoVendorNumBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &DeviceInfoDialog::showUploadButton);
    connect(mSerialNoVendorStringBox, &QLineEdit::textChanged, this, &DeviceInfoDialog::showUploadButton);
    connect(mDeviceNameEdit, &QLineEdit::textChanged, this, &DeviceInfoDialog::showUploadButton);
    for (QCheckBox *box : qAsConst(mFlagBoxes))
        connect(box, &QCheckBox::toggled, this, &DeviceInfoDialog::showUploadButton);
    // Uses clicked, which setChecked() does not emit, so only the user's own click counts as an
    // edit.
    connect(mIpBox, &QCheckBox::clicked, this, &DeviceInfoDialog::showUploadButton);
    for (QLineEdit *edit : {mIpEdit, mGatewayEdit, mNetmaskEdit}) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            showUploadButton();
            Tebik::repolish(edit);
        });
    }
    // The value was set before this connection, which is why the constructor shows the type name
    // and flag rows itself.
    connect(mDeviceIdBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &DeviceInfoDialog::onDeviceTypeIdChanged);
}

DeviceInfoDialog::~DeviceInfoDialog() = default;

void DeviceInfoDialog::buildForm()
{
    setObjectName(QStringLiteral("Zuv__Man__DeviceInfoDialog"));
    resize(516, 692);
    setWindowTitle(tr("Device/Network Settings..."));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    // The dialog follows its content's size, so it grows or shrinks when flag rows or the error
    // label appear or go, and the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    auto *infoGroup = new QGroupBox(tr("Device Information"), this);
    infoGroup->setObjectName(QStringLiteral("deviceInfoGroup"));
    grid->addWidget(infoGroup, 0, 0);
    auto *infoLayout = new QVBoxLayout(infoGroup);
    infoLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    form->setSizeConstraint(QLayout::SetFixedSize);
    infoLayout->addLayout(form);
    infoLayout->addStretch();

    mDeviceNameEdit = new QLineEdit(infoGroup);
    mDeviceNameEdit->setObjectName(QStringLiteral("deviceNameLineEdit"));
    mDeviceNameEdit->setMaxLength(31);
    form->addRow(rowLabel(infoGroup, "deviceNameLabel", tr("Device Name"), true), mDeviceNameEdit);
    mVendorEdit = readOnlyEdit(infoGroup, "vendorLineEdit");
    form->addRow(rowLabel(infoGroup, "vendorLabel", tr("Vendor"), true), mVendorEdit);
    mModelEdit = readOnlyEdit(infoGroup, "modelLineEdit");
    mModelEdit->setPlaceholderText(tr("not set"));
    form->addRow(rowLabel(infoGroup, "modelLabel", tr("Model Name"), true), mModelEdit);
    mModelIdEdit = readOnlyEdit(infoGroup, "modelIdLineEdit");
    form->addRow(rowLabel(infoGroup, "label", tr("Model Id"), true), mModelIdEdit);
    auto *typeLayout = new QHBoxLayout;
    typeLayout->setObjectName(QStringLiteral("dtiLayout"));
    typeLayout->setSpacing(0);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    mDeviceIdBox = new QSpinBox(infoGroup);
    mDeviceIdBox->setObjectName(QStringLiteral("deviceIdBox"));
    // Exactly the range of the 16-bit type number, so the cast in accept() loses nothing.
    mDeviceIdBox->setRange(0, 65535);
    mDeviceIdBox->setMinimumSize(107, 32);
    mDeviceIdBox->setStyleSheet(QStringLiteral("margin-right: 3px;"));
    typeLayout->addWidget(mDeviceIdBox);
    mDeviceTypeEdit = readOnlyEdit(infoGroup, "deviceTypeLineEdit");
    typeLayout->addWidget(mDeviceTypeEdit);
    form->addRow(rowLabel(infoGroup, "deviceTypeLabel", tr("Device Type"), true), typeLayout);
    mFirmwareEdit = readOnlyEdit(infoGroup, "firmwareVersionLineEdit");
    form->addRow(rowLabel(infoGroup, "firmwareVersionLabel", tr("Firmware Version"), true), mFirmwareEdit);
    mSerialNoVendorLabel = rowLabel(infoGroup, "serialNoVendorLabel", tr("Serial No. (Vendor)"), false);
    mSerialNoVendorStack = new QStackedWidget(infoGroup);
    mSerialNoVendorStack->setObjectName(QStringLiteral("serialNoVendorStack"));
    auto *numberPage = new QWidget(mSerialNoVendorStack);
    numberPage->setObjectName(QStringLiteral("pageSNNum"));
    auto *numberLayout = new QVBoxLayout(numberPage);
    numberLayout->setContentsMargins(0, 0, 0, 0);
    mSerialNoVendorNumBox = new QSpinBox(numberPage);
    mSerialNoVendorNumBox->setObjectName(QStringLiteral("serialNoVendorNumBox"));
    mSerialNoVendorNumBox->setRange(0, 65534);
    numberLayout->addWidget(mSerialNoVendorNumBox);
    auto *textPage = new QWidget(mSerialNoVendorStack);
    textPage->setObjectName(QStringLiteral("pageSNString"));
    auto *textLayout = new QVBoxLayout(textPage);
    textLayout->setContentsMargins(0, 0, 0, 0);
    mSerialNoVendorStringBox = new QLineEdit(textPage);
    mSerialNoVendorStringBox->setObjectName(QStringLiteral("serialNoVendorStringBox"));
    textLayout->addWidget(mSerialNoVendorStringBox);
    // The order of these two calls fixes the page numbers the constructor selects by.
    mSerialNoVendorStack->addWidget(numberPage);
    mSerialNoVendorStack->addWidget(textPage);
    mSerialNoVendorStack->setCurrentIndex(1);
    form->addRow(mSerialNoVendorLabel, mSerialNoVendorStack);
    mSerialNoEdit = readOnlyEdit(infoGroup, "serialNoLineEdit");
    form->addRow(rowLabel(infoGroup, "serialNoLabel", tr("Serial No. (PCB)"), true), mSerialNoEdit);
    mInputConfigurationEdit = readOnlyEdit(infoGroup, "inputConfigurationLineEdit");
    form->addRow(rowLabel(infoGroup, "inputConfigurationLabel", tr("Input Configuration"), true),
                 mInputConfigurationEdit);
    mPresetLibraryVersionLabel =
        rowLabel(infoGroup, "presetLibraryVersionLabel", tr("Preset Library Version"), false);
    mPresetLibraryVersionEdit = readOnlyEdit(infoGroup, "presetLibraryVersionLineEdit");
    form->addRow(mPresetLibraryVersionLabel, mPresetLibraryVersionEdit);
    // Most labels are created inside the addRow() calls and kept in no variable, so the tips find
    // them through the form.
    const auto labelOf = [form](QWidget *field) { return form->labelForField(field); };
    // The name field's own tip is kept for why a typed name is refused.
    labelOf(mDeviceNameEdit)->setToolTip(tr("The name the device keeps and shows, at most 31 characters."));
    // As the name's, the vendor serial text field's own tip is kept for why a typed serial is cut.
    const QString vendorSerialTip = tr("The serial number the device's vendor gives it, kept in the device.");
    mSerialNoVendorLabel->setToolTip(vendorSerialTip);
    mSerialNoVendorNumBox->setToolTip(vendorSerialTip);
    explainRow(labelOf(mVendorEdit), mVendorEdit, tr("The vendor the device is registered to."), true);
    explainRow(labelOf(mModelEdit), mModelEdit, tr("The model name the device keeps."), true);
    explainRow(labelOf(mModelIdEdit), mModelIdEdit, tr("The vendor, model and variant numbers of the model."), true);
    explainRow(form->labelForField(typeLayout), mDeviceTypeEdit, tr("The type the device type number names."), true);
    mDeviceIdBox->setToolTip(tr("The device type number, which sets the hardware flags offered."));
    explainRow(labelOf(mFirmwareEdit), mFirmwareEdit, tr("The firmware the device runs."), true);
    explainRow(labelOf(mSerialNoEdit), mSerialNoEdit, tr("The serial number of the device's circuit board."), true);
    explainRow(labelOf(mInputConfigurationEdit), mInputConfigurationEdit,
               tr("The inputs the device's hardware flags give it."), true);
    explainRow(mPresetLibraryVersionLabel, mPresetLibraryVersionEdit,
               tr("The version of the preset library the device holds."), true);

    auto *flagsGroup = new QGroupBox(tr("Hardware Flags"), this);
    flagsGroup->setObjectName(QStringLiteral("hwFlagsGroup"));
    flagsGroup->setToolTip(tr("The options the device's hardware is built with, as its vendor data records them."));
    flagsGroup->setMinimumWidth(140);
    grid->addWidget(flagsGroup, 0, 1, 2, 1);
    auto *flagsGrid = new QGridLayout(flagsGroup);
    flagsGrid->setObjectName(QStringLiteral("gridLayout_2"));
    // Creates a row for each bit with a placeholder text; showHardwareFlagRows() later names or
    // hides it to suit the device type.
    for (int n = 0; n < flagRowCount; ++n) {
        auto *label = new QLabel(QStringLiteral("Flag %1").arg(n), flagsGroup);
        label->setObjectName(QStringLiteral("flagLabel%1").arg(n));
        label->setProperty("ziz4_style", tr("secondary"));
        auto *box = new QCheckBox(flagsGroup);
        box->setObjectName(QStringLiteral("flag%1Box").arg(n));
        flagsGrid->addWidget(label, n, 0);
        flagsGrid->addWidget(box, n, 1);
        mFlagLabels << label;
        mFlagBoxes << box;
    }
    // The empty row after the last flag takes the spare height, so the flags stay together at the
    // top.
    flagsGrid->setRowStretch(flagRowCount, 1);
    flagsGrid->setColumnStretch(0, 1);
    flagsGrid->setColumnMinimumWidth(0, 80);

    mNetworkGroup = new QGroupBox(tr("Network Settings"), this);
    mNetworkGroup->setObjectName(QStringLiteral("networkGroup"));
    grid->addWidget(mNetworkGroup, 1, 0);
    auto *networkForm = new QFormLayout(mNetworkGroup);
    networkForm->setObjectName(QStringLiteral("formLayout_3"));
    auto *warning = new QLabel(
        tr("Warning: Changing these settings may lead to the device becoming unreachable over network!"), mNetworkGroup);
    warning->setObjectName(QStringLiteral("label_9"));
    warning->setWordWrap(true);
    warning->setProperty("isWarning", true);
    networkForm->addRow(warning);
    mIpBox = new QCheckBox(mNetworkGroup);
    mIpBox->setObjectName(QStringLiteral("ipBox"));
    networkForm->addRow(rowLabel(mNetworkGroup, "label_2", tr("Use DHCP"), true), mIpBox);
    mIpEdit = addressEdit(mNetworkGroup, "ipEdit");
    networkForm->addRow(rowLabel(mNetworkGroup, "label_3", tr("Static IP"), true), mIpEdit);
    mNetmaskEdit = addressEdit(mNetworkGroup, "netmaskEdit");
    networkForm->addRow(rowLabel(mNetworkGroup, "label_4", tr("Netmask"), true), mNetmaskEdit);
    mGatewayEdit = addressEdit(mNetworkGroup, "gatewayEdit");
    networkForm->addRow(rowLabel(mNetworkGroup, "label_8", tr("Gateway"), true), mGatewayEdit);
    explainRow(networkForm->labelForField(mIpBox), mIpBox,
               tr("Ticked, the network's DHCP server gives the device its address."), false);
    // Holds each address field with its plain tip. The DHCP handler below needs that text again to
    // restore the tip when the box is unticked.
    const QList<QPair<QLineEdit *, QString>> addressRows{
        {mIpEdit, tr("The address the device keeps as its own.")},
        {mNetmaskEdit, tr("The netmask of the device's subnet.")},
        {mGatewayEdit, tr("The gateway the device sends through beyond its subnet.")}};
    for (const auto &row : addressRows)
        explainRow(networkForm->labelForField(row.first), row.first, row.second, false);

    mValidationErrorLabel = new QLabel(QStringLiteral("Validation Error..."), this);
    mValidationErrorLabel->setObjectName(QStringLiteral("validationErrorLabel"));
    mValidationErrorLabel->setWordWrap(true);
    mValidationErrorLabel->setProperty("isAlert", true);
    grid->addWidget(mValidationErrorLabel, 2, 0, 1, 2);
    mButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Close, Qt::Horizontal, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(mButtonBox, 3, 0, 1, 2);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &DeviceInfoDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &DeviceInfoDialog::reject);
    // Uses toggled, so that the tick loadNetworkSettings() sets also disables the address fields.
    // The row list is captured by value because the lambda outlives this method.
    connect(mIpBox, &QCheckBox::toggled, this, [addressRows](bool dhcp) {
        for (const auto &row : addressRows) {
            row.first->setEnabled(!dhcp);
            row.first->setToolTip(
                dhcp ? tr("%1\nUnused while DHCP gives the device its address: untick Use DHCP to set it.").arg(row.second)
                     : row.second);
        }
    });

    // setTabOrder() links two widgets at a time, so the list has to be walked in sequence to form
    // one chain.
    QList<QWidget *> order{mDeviceNameEdit, mVendorEdit, mModelEdit, mModelIdEdit, mDeviceIdBox,
                           mDeviceTypeEdit, mFirmwareEdit, mSerialNoEdit, mInputConfigurationEdit, mIpBox,
                           mIpEdit, mNetmaskEdit, mGatewayEdit};
    for (QCheckBox *box : qAsConst(mFlagBoxes))
        order << box;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// The mark is not taken back: typing the old value again leaves the button enabled. accept() then
// finds no difference and closes the dialog without sending anything.
void DeviceInfoDialog::showUploadButton()
{
    mEdited = true;
    updateUploadButton();
}

// Only the name can block the button. Addresses and netmask are checked when the upload is
// requested, because they have to be judged together.
void DeviceInfoDialog::updateUploadButton()
{
    QPushButton *upload = mButtonBox->button(QDialogButtonBox::Ok);
    const bool nameOk = mDeviceNameEdit->hasAcceptableInput();
    upload->setEnabled(mEdited && nameOk);
    if (!mEdited)
        upload->setToolTip(tr("Nothing to upload yet: no field has been changed."));
    else if (!nameOk)
        upload->setToolTip(Tebil::deviceNameRefusal(mDeviceNameEdit->text(), Tebil::DeviceNameKind::Device));
    else
        upload->setToolTip(QString());
}

void DeviceInfoDialog::loadNetworkSettings()
{
    const Tebik::DeviceData data = mDevice->deviceData();
    const QHostAddress ip = data.ip();
    mIpEdit->setText(ip.toString());
    // Address 0 stands for DHCP here and in accept(). Ticking the box also disables the three
    // address fields through the handler in buildForm().
    mIpBox->setChecked(ip.toIPv4Address() == 0);
    // A stored prefix of 0 is shown as 24.
    const int prefix = data.netmaskBits() == 0 ? 24 : data.netmaskBits();
    // Prefixes outside 8 to 30 leave the field empty: 24 shows the mask 0xFFFFFF00 as text, 31
    // shows nothing.
    mNetmaskEdit->setText(prefix >= 8 && prefix <= 30 ? QHostAddress(maskOf(prefix)).toString() : QString());
    mGatewayEdit->setText(data.gateway().toString());
}

void DeviceInfoDialog::onDeviceTypeIdChanged(int deviceTypeId)
{
    showDeviceTypeName(deviceTypeId);
    showHardwareFlagRows(deviceTypeId);
}

void DeviceInfoDialog::showDeviceTypeName(int deviceTypeId)
{
    const QString name = Tebil::deviceTypeNameLookup(deviceTypeId);
    mDeviceTypeEdit->setText(name.isEmpty() ? tr("-- unknown --") : name);
}

// Runs at the start and at each change of the type number. A hidden row keeps its tick, but
// accept() passes over it.
void DeviceInfoDialog::showHardwareFlagRows(int deviceTypeId)
{
    for (int n = 0; n < flagRowCount; ++n) {
        const Tebil::HardwareFeature feature = Tebil::hardwareFeature(deviceTypeId, n);
        mFlagLabels.at(n)->setVisible(feature.visible);
        mFlagBoxes.at(n)->setVisible(feature.visible);
        if (feature.visible) {
            mFlagLabels.at(n)->setText(feature.name);
            // A disabled box still counts on upload, since accept() looks only at whether a row is
            // hidden; its tick therefore has to match the device.
            mFlagBoxes.at(n)->setEnabled(!feature.readOnly);
            const QString tip = feature.readOnly
                ? tr("%1: an option the device type fixes; it cannot be changed here.").arg(feature.name)
                : tr("%1: ticked when the device's hardware has this option; Upload Changes sends it.").arg(feature.name);
            mFlagLabels.at(n)->setToolTip(tip);
            mFlagBoxes.at(n)->setToolTip(tip);
        }
    }
}

// Joins the names of the set flags with plus signs, looking at all 32 bits and not just those with
// a row. The listed mark decides here, where the form's rows go by visible. With nothing to name
// the text is empty.
QString DeviceInfoDialog::inputConfigurationText(const Tebik::DeviceData &data)
{
    const int type = data.deviceTypeId();
    const quint32 flags = data.hardwareFlags();
    QStringList parts;
    for (int bit = 0; bit < 32; ++bit) {
        const Tebil::HardwareFeature feature = Tebil::hardwareFeature(type, bit);
        if (!feature.listed)
            continue;
        if ((flags >> bit) & 1u)
            parts << feature.name;
        else if (bit == 0 && Tebil::isHmxDeviceType(type))
            parts << QStringLiteral("Analog DRC");
        else if (bit == 0 && type == 176 && data.firmwareVersion() >= Tebik::FirmwareVersionNumber(0, 104, 1, 0))
            parts << QStringLiteral("No Dante");
    }
    return parts.join(QStringLiteral(" + "));
}

// Returns the number of leading one bits, or -1 when the text is no IPv4 address or the ones are
// not contiguous.
int DeviceInfoDialog::netmaskPrefixLength(const QString &text)
{
    QHostAddress address;
    const QString clean = Tebik::IpValidator::normalizedAddress(Tebik::IpValidator::withoutMaskBlanks(text));
    if (!address.setAddress(clean) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return -1;
    quint32 mask = address.toIPv4Address();
    int count = 0;
    // Shifts the leading ones out and counts them. 0xFFFFFF00 gives 24 and leaves 0. 0xFF00FF00
    // stops after 8 with 0x00FF0000 left, so the result is -1. An all-zero mask gives 0.
    while (mask & 0x80000000u) {
        mask <<= 1;
        ++count;
    }
    return mask == 0 ? count : -1;
}

bool DeviceInfoDialog::networkSettingsChanged(const Tebik::DeviceData &data) const
{
    // isHidden() tells whether the group itself was hidden, whatever the state of the dialog;
    // isVisible() would also be false while the dialog is not shown.
    if (mNetworkGroup->isHidden())
        return false;
    // For a device on DHCP only unticking the box is a change; what the disabled address fields
    // hold does not matter.
    if (data.ip().toIPv4Address() == 0)
        return !mIpBox->isChecked();
    if (mIpBox->isChecked())
        return true;
    // A field that does not parse gives a null address or -1, which differs from what the device
    // holds, so accept() goes on to check it and can show the error.
    return fieldAddress(mIpEdit) != data.ip() || fieldAddress(mGatewayEdit) != data.gateway()
        || netmaskPrefixLength(mNetmaskEdit->text()) != data.netmaskBits();
}

void DeviceInfoDialog::accept()
{
    if (mFinished)
        return;
    DeviceInfoUpload upload;
    // Works on copies of the device's present data. mUpload is assigned only after all checks have
    // passed, so an early return leaves the dialog open with nothing sent.
    upload.deviceData = mDevice->deviceData();
    upload.descriptions = mDevice->descriptionEntries();
    Tebik::DeviceData &copy = upload.deviceData;

    if (mDeviceNameEdit->text() != mDevice->name()) {
        try {
            copy.setName(mDeviceNameEdit->text());
            upload.nameOrNetworkChanged = true;
        } catch (const std::exception &) {
            // The validator keeps the field legal; a name that still slips through is not sent.
            return;
        }
    }

    if (networkSettingsChanged(copy)) {
        if (mIpBox->isChecked()) {
            // Gateway and netmask keep the device's stored values in the copy when DHCP is chosen.
            copy.setIp(QHostAddress(quint32(0)));
        } else {
            const QHostAddress ip = fieldAddress(mIpEdit);
            const QHostAddress gateway = fieldAddress(mGatewayEdit);
            const int prefix = netmaskPrefixLength(mNetmaskEdit->text());
            // Addresses that do not parse and masks that are not contiguous give no meaningful subnet to test.
            if (ip.isNull() || ip.toIPv4Address() == 0 || gateway.isNull() || prefix < 1 || prefix > 30) {
                mValidationErrorLabel->setText(
                    tr("Please enter a valid IP address, a contiguous netmask and a valid gateway."));
                mValidationErrorLabel->show();
                return;
            }
            const quint32 mask = maskOf(prefix);
            // Both addresses are cut to their network part. With prefix 24, hosts 20 and 1 of one
            // network compare equal, while a gateway whose third number differs is refused.
            if ((gateway.toIPv4Address() & mask) != (ip.toIPv4Address() & mask)) {
                mValidationErrorLabel->setText(tr("The chosen gateway %1 was outside of the subnet. Click \"Upload "
                                                  "Changes\" again to use our suggestion.")
                                                   .arg(gateway.toString()));
                mValidationErrorLabel->show();
                // Suggests the first host of the subnet: with prefix 24 and an address ending in
                // 20, the gateway ends in 1. Nothing is sent yet; the next click runs the checks
                // again with the new gateway.
                mGatewayEdit->setText(QHostAddress((ip.toIPv4Address() & mask) + 1).toString());
                return;
            }
            copy.setIp(ip);
            copy.setGateway(gateway);
            copy.setNetmaskBits(prefix);
        }
        upload.nameOrNetworkChanged = true;
    }

    const Tebil::VendorSerial serial = Tebil::componentVendorSerial(copy, upload.descriptions, 0);
    // Which field is compared follows the kind the device reports. The change codes are read by
    // submitVendorSerial(): 0 sends nothing, 1 sends the number, 2 the text.
    if (serial.kind == Tebil::VendorSerial::Number && mSerialNoVendorNumBox->value() != serial.number) {
        upload.vendorSerialChange = 1;
        upload.vendorSerialNumber = quint16(mSerialNoVendorNumBox->value());
    } else if (serial.kind == Tebil::VendorSerial::Text && mSerialNoVendorStringBox->text() != serial.text) {
        upload.vendorSerialChange = 2;
        upload.vendorSerialText = mSerialNoVendorStringBox->text();
    }

    const quint16 storedType = copy.deviceTypeId();
    const quint32 storedFlags = copy.hardwareFlags();
    const quint16 newType = quint16(mDeviceIdBox->value());
    // With the type unchanged, bits without a visible row survive: stored 0x201 with box 0
    // unticked becomes 0x200. A new type starts from 0, because what a bit means depends on the
    // type, so only ticked visible rows set bits.
    quint32 flags = newType == storedType ? storedFlags : 0u;
    for (int n = 0; n < flagRowCount; ++n) {
        if (mFlagBoxes.at(n)->isHidden())
            continue;
        if (mFlagBoxes.at(n)->isChecked())
            flags |= 1u << n;
        else
            flags &= ~(1u << n);
    }
    const bool typeChanged = newType != storedType || flags != storedFlags;
    if (typeChanged) {
        Tebik::DeviceData::Block *block = copy.rawBlock();
        // Written straight into the raw block in little-endian order on any host, the type at byte
        // 0 and the flags at byte 22. submitTypeAndFlags() reads both back from this copy.
        qToLittleEndian<quint16>(newType, block->data());
        qToLittleEndian<quint32>(flags, block->data() + 22);
    }

    // Has to be stored before a stage starts, as the stages take everything they send from
    // mUpload.
    mUpload = upload;
    mValidationErrorLabel->hide();
    // Prevents a second upload and also tells reject() that one is running, so the close() at the
    // end of the chain does not ask about discarding edits.
    mButtonBox->setEnabled(false);
    if (typeChanged)
        submitTypeAndFlags();
    else
        submitVendorSerial();
}

// Besides the Close button, Escape and QWidget::close() arrive here, since QDialog turns closing a
// visible dialog into a rejection. The question about unsent edits therefore covers them all.
void DeviceInfoDialog::reject()
{
    // While the upload runs the buttons are disabled.
    const bool unsentEdits = !mFinished && mButtonBox->isEnabled() && mEdited;
    if (unsentEdits) {
        QMessageBox box(QMessageBox::Question, tr("Discard Changes?"),
                        tr("The changes made to \"%1\" have not been uploaded. Close and discard them?")
                            .arg(mDevice->name()),
                        QMessageBox::Discard | QMessageBox::Cancel, this);
        // The device name is free text, so it must not be interpreted as markup.
        box.setTextFormat(Qt::PlainText);
        box.button(QMessageBox::Discard)->setText(tr("Discard Changes"));
        // Pressing Enter without reading keeps the edits.
        box.setDefaultButton(QMessageBox::Cancel);
        if (Tebik::Prompt::instance().exec(box) != box.button(QMessageBox::Discard))
            return;
    }
    QDialog::reject();
}

void DeviceInfoDialog::done(int result)
{
    // Closed by any road: stages that have not started yet never will.
    mFinished = true;
    QDialog::done(result);
}

// First stage, entered only when the type or a flag differs. The entry is built as a whole, so the
// serial and vendor id from the copied data go along with the new values.
void DeviceInfoDialog::submitTypeAndFlags()
{
    const Tebik::DeviceData &data = mUpload.deviceData;
    const QByteArray entry =
        Tebil::vendorExtensionEntry(data.hardwareFlags(), data.deviceTypeId(), data.serial(), data.vendorId());
    Tebik::AbstractRequest *request = Tebik::createSubmitDeviceDataRequest(mDevice, entry, 255);
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this](Tebik::AbstractRequest::FailureReason reason) { showSetDeviceInfoFailure(reason); });
    connect(request, &Tebik::AbstractRequest::finished, this, [this] {
        // The request can finish after the user has closed the dialog; the check then ends the
        // chain here.
        if (!mFinished)
            submitVendorSerial();
    });
}

// Second stage, and the first one when type and flags are unchanged. Without a new vendor serial
// it passes straight on to the last.
void DeviceInfoDialog::submitVendorSerial()
{
    if (mUpload.vendorSerialChange == 0) {
        submitDeviceDataStage();
        return;
    }
    // Starts from the device's own entry, because the entry is sent whole and the fields not
    // edited have to go back as they were.
    Tebik::ModelIdentEntry entry = Tebik::DeviceData::componentNameEntry(mUpload.descriptions, 0);
    if (mUpload.vendorSerialChange == 2) {
        // Characters outside Latin-1 cannot be represented and are replaced in the conversion. The
        // cut to 18 bytes keeps the copy below within the serial's field.
        const QByteArray text = mUpload.vendorSerialText.toLatin1().left(vendorSerialTextSize);
        // Clearing all 18 bytes first leaves nothing of a longer old serial: AB written over XYZ12
        // gives A, B and sixteen zeros. A serial of 18 characters fills the field with no closing
        // zero.
        std::memset(entry.bytes.data() + 32, 0, vendorSerialTextSize);
        std::memcpy(entry.bytes.data() + 32, text.constData(), size_t(text.size()));
    } else {
        // The number may only be written into an entry that holds a numeric serial. Otherwise the
        // upload ends as a failure, and a type change already sent is not taken back.
        if (!entry.hasNumericVendorSerial()) {
            showSetDeviceInfoFailure(3);
            return;
        }
        // Takes bytes 30 and 31, low byte first: 300 is 0x012C and is stored as 2C 01.
        qToLittleEndian<quint16>(mUpload.vendorSerialNumber, entry.bytes.data() + 30);
    }
    Tebik::AbstractRequest *request = Tebik::createSubmitDeviceDataRequest(mDevice, entry.toByteArray(), 0);
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this](Tebik::AbstractRequest::FailureReason reason) { showSetDeviceInfoFailure(reason); });
    connect(request, &Tebik::AbstractRequest::finished, this, [this] {
        if (!mFinished)
            submitDeviceDataStage();
    });
}

// Last stage. A new address can make the device unreachable under the old one, so no further
// request follows it.
void DeviceInfoDialog::submitDeviceDataStage()
{
    if (!mUpload.nameOrNetworkChanged) {
        // Reaches done() through reject(), so the dialog's result is Rejected even after a
        // successful upload; a caller cannot tell from it whether something was sent.
        close();
        return;
    }
    Tebik::AbstractRequest *request = Tebik::submitDeviceData(mDevice, mUpload.deviceData, 255);
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this](Tebik::AbstractRequest::FailureReason reason) { showSetDeviceInfoFailure(reason); });
    connect(request, &Tebik::AbstractRequest::finished, this, &QWidget::close);
}

// Common end of all stages. It takes a plain number so that both a request's reason and the one
// submitVendorSerial() passes fit; values without a case get the system error text.
void DeviceInfoDialog::showSetDeviceInfoFailure(int reason)
{
    // A failure that arrives after the dialog was closed is not shown.
    if (mFinished)
        return;
    const QString name = mDevice->name();
    QString text;
    switch (reason) {
    case Tebik::AbstractRequest::Aborted: text = tr("Setting Device Info on %1 failed:\nRequest was aborted.").arg(name); break;
    case Tebik::AbstractRequest::Rejected: text = tr("Request to set Device Info was rejected by \"%1\".").arg(name); break;
    case Tebik::AbstractRequest::TimedOut: text = tr("Request to set Device Info on \"%1\" timed out.").arg(name); break;
    default: text = tr("Setting Device Info on \"%1\" failed due to a system error.").arg(name); break;
    }
    QMessageBox box(QMessageBox::Critical, tr("Failed Setting Device Info"), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    Tebik::Prompt::instance().exec(box);
    // Closes without a question, as the buttons are still disabled. What earlier stages sent stays
    // on the device, and the remaining edits are lost.
    close();
}

} // namespace Zuv::Man
