/*
 * Lets the user pick one row of a filtered table of connected devices and, on OK, has the device
 * mapper assign that device to the scenario device. The constructor builds the widgets, wires the
 * table's selection to the two update methods, preselects a row and then fills the labels and the
 * OK button once. From then on the selection is the state that counts: button, labels and accept()
 * read it afresh instead of keeping a chosen device. The scenario device sits in a QPointer and
 * may vanish while the dialog is open, so code that uses it copes with null.
 */
#include "zuv/dadui/sync/identifydevicedialog.h"

#include "zuv/dad/sync/filterfmiproxymodel.h"

#include "tebil/devconfig/devicetexts.h"
#include "tebil/scenario/devices/amplifierobject.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"

#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/widgets/tables/rowwisehoverdelegatedecorator.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"
#include "tebik/widgets/tables/textfittingdelegate.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

//! Names come from the network and from the scenario: never markup.
QLabel *plainValueLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // QLabel's default AutoText would show a name such as "<b>A</b>" as a bold A; plain text shows
    // it exactly as typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Stacks two rows of caption and value. The value labels come in with another parent, and the grid
// moves them into the box. captionNames must hold at least two entries, since at() does not
// tolerate a missing index.
QGroupBox *namePresetBox(const QString &title, const QString &boxName, const QStringList &captionNames,
                         QLabel *nameValue, QLabel *presetValue, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(boxName);
    auto *grid = new QGridLayout(box);
    auto *nameCaption = new QLabel(IdentifyDeviceDialog::tr("<b>Name:</b>"), box);
    nameCaption->setObjectName(captionNames.at(0));
    auto *presetCaption = new QLabel(IdentifyDeviceDialog::tr("<b>Active Preset:</b>"), box);
    presetCaption->setObjectName(captionNames.at(1));
    grid->addWidget(nameCaption, 0, 0);
    grid->addWidget(nameValue, 0, 1);
    grid->addWidget(presetCaption, 1, 0);
    grid->addWidget(presetValue, 1, 1);
    grid->setColumnStretch(1, 1);
    return box;
}

} // namespace

IdentifyDeviceDialog::IdentifyDeviceDialog(Tebil::SystemConnectedDevicesModel *connectedDevices,
                                           Tebil::DeviceObject *dbDevice, QWidget *parent)
    : QDialog(parent)
    , mConnectedDevices(connectedDevices)
    , mDbDevice(dbDevice)
    , mProxy(new FilterFmiProxyModel(connectedDevices, dbDevice, this))
{
    // Has to run first: it creates mTable and sets its model, and setModel() gives the table a new
    // selection model, which the connections below must refer to.
    buildForm();
    connect(mTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &IdentifyDeviceDialog::updateOkButton);
    connect(mTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &IdentifyDeviceDialog::updateDeviceInfo);
    preselect();
    mProjectNameLabel->setText(dbDevice ? dbDevice->name() : QString());
    // If preselect() finds nothing to select, no selectionChanged arrives. Without these two calls
    // OK would then stay enabled and the labels would keep their placeholder texts.
    updateOkButton();
    updateDeviceInfo();
}

IdentifyDeviceDialog::~IdentifyDeviceDialog() = default;

void IdentifyDeviceDialog::buildForm()
{
    setWindowTitle(tr("Identify Device"));
    resize(434, 389);
    auto *layout = new QVBoxLayout(this);

    mTable = new Tebik::RowWiseHoverTableView(this);
    mTable->setObjectName(QStringLiteral("deviceTable"));
    mTable->setProperty("hasHeader", true);
    mTable->setModel(mProxy);
    mTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->verticalHeader()->hide();
    // The model asks room for a type of 14 characters; longer types still read whole.
    auto *plain = new Tebik::TextFittingDelegate(mTable);
    // setItemDelegate() does not take ownership, so the table is passed to both delegates as they
    // are made.
    mTable->setItemDelegate(new Tebik::RowWiseHoverDelegateDecorator(plain, mTable));
    QHeaderView *header = mTable->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all sections, which would overwrite it. Column 0 has to exist by
    // now, another reason to set the model earlier.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionsClickable(false);
    layout->addWidget(mTable, 1);

    // The texts given here are placeholders; the constructor replaces all four before it returns.
    mProjectNameLabel = plainValueLabel(QStringLiteral("projectNameLabel"), QStringLiteral("xyz"), this);
    mProjectPresetLabel = plainValueLabel(QStringLiteral("projectPresetLabel"), QStringLiteral("nice preset"), this);
    mDevNameLabel = plainValueLabel(QStringLiteral("devNameLabel"), QStringLiteral("xyz"), this);
    mDevPresetLabel = plainValueLabel(QStringLiteral("devPresetLabel"), QStringLiteral("nice preset"), this);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(namePresetBox(tr("Project"), QStringLiteral("groupBox_2"), {"label", "label_2"},
                                   mProjectNameLabel, mProjectPresetLabel, this));
    boxes->addWidget(namePresetBox(tr("Selected Device"), QStringLiteral("groupBox_3"), {"label_5", "label_6"},
                                   mDevNameLabel, mDevPresetLabel, this));
    layout->addLayout(boxes);

    mButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    mButtons->setObjectName(QStringLiteral("buttonBox"));
    connect(mButtons, &QDialogButtonBox::accepted, this, &IdentifyDeviceDialog::accept);
    connect(mButtons, &QDialogButtonBox::rejected, this, &IdentifyDeviceDialog::reject);
    layout->addWidget(mButtons);
}

// Tries the row named like the scenario device first, then the first enabled row. With rows "Left"
// (disabled) and "Right" (enabled) and the scenario name " Left ", the first loop stops at row 0
// without selecting it, and the second loop selects row 1.
void IdentifyDeviceDialog::preselect()
{
    const QString name = mDbDevice ? mDbDevice->name().trimmed() : QString();
    const int rows = mProxy->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = mProxy->index(row, 0);
        if (index.data().toString().trimmed() != name)
            continue;
        if (mProxy->flags(index) & Qt::ItemIsEnabled)
            mTable->selectRow(row);
        break;
    }
    if (mTable->selectionModel()->hasSelection())
        return;
    for (int row = 0; row < rows; ++row) {
        if (mProxy->flags(mProxy->index(row, 0)) & Qt::ItemIsEnabled) {
            mTable->selectRow(row);
            return;
        }
    }
}

Tebik::Device *IdentifyDeviceDialog::selectedDevice() const
{
    // selectedRows() lists only rows selected across all columns, which SelectRows ensures, and
    // SingleSelection keeps the list to one entry at most. The indexes belong to the proxy, so the
    // proxy must resolve them.
    const QModelIndexList rows = mTable->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : mProxy->deviceAt(rows.first());
}

void IdentifyDeviceDialog::updateOkButton()
{
    // Without a selected row accept() would close the dialog and link nothing, so OK is locked.
    mButtons->button(QDialogButtonBox::Ok)->setEnabled(!mTable->selectionModel()->selectedRows().isEmpty());
}

void IdentifyDeviceDialog::updateDeviceInfo()
{
    Tebik::Device *device = selectedDevice();
    if (!device) {
        const QString none = QStringLiteral("---");
        mDevNameLabel->setText(none);
        mDevPresetLabel->setText(none);
        // Without a device there is no list to name the project's preset from either.
        mProjectPresetLabel->setText(none);
        return;
    }
    mDevNameLabel->setText(device->name());
    Tebik::PresetListSyncer *syncer = device->presetListSyncer();
    mDevPresetLabel->setText(syncer ? Tebil::presetLibraryStateText(syncer, tr("(Unnamed Preset)"))
                                    : QStringLiteral("?"));
    // An amplifier gives only a preset index; its name is looked up in the selected device's list,
    // so the project label can change with the selection. An index that the list does not contain
    // leaves the label blank.
    if (auto *amplifier = qobject_cast<Tebil::AmplifierObject *>(mDbDevice.data())) {
        const Tebik::PresetInfoList::Index base = amplifier->basePresetIndex();
        // The conditional yields a temporary list, which the const reference keeps alive to the
        // end of the block.
        const Tebik::PresetInfoList &list = syncer ? syncer->presetInfoList() : Tebik::PresetInfoList();
        mProjectPresetLabel->setText(list.indexOf(base) >= 0 ? list.name(base) : QString());
    } else {
        mProjectPresetLabel->setText(tr("(UI State)"));
    }
}

void IdentifyDeviceDialog::accept()
{
    Tebik::Device *device = selectedDevice();
    // The dialog closes even when one of these is null, only without a link. mConnectedDevices is
    // a plain pointer, so the model must outlive the dialog.
    if (device && mDbDevice && mConnectedDevices)
        mConnectedDevices->deviceMapper()->assignDevice(device, mDbDevice.data());
    QDialog::accept();
}

} // namespace Zuv::Dad
