/*
 * Offers the devices of the definition in one box and the possible replacements in the other, and
 * passes the two chosen unique ids to the definition model. OK and Apply both go through
 * replaceSelected(); OK then closes the dialog, while Apply leaves it open for another
 * replacement. updateButtons() follows the index of both boxes and the contents of both models, so
 * that the buttons match what is chosen. showForUniqueId() opens the dialog with a device
 * preselected.
 */
#include "zuv/cuscon/cusconreplacedevicedialog.h"

#include "tebik/widgets/windowgeometry.h"
#include "tebil/cus/definitionmodel.h"
#include "tebil/cus/devicelistmodels.h"

#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CusConReplaceDeviceDialog::CusConReplaceDeviceDialog(Tebil::Cus::DefinitionModel *model, QWidget *parent)
    : QDialog(parent)
    , mModel(model)
    , mToBeReplacedBox(new QComboBox(this))
    , mReplacementBox(new QComboBox(this))
    , mButtonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply,
                                      Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("CusConReplaceDeviceDialog"));
    resize(400, 207);
    setWindowTitle(tr("Replace Device in Custom Controller"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *label = new QLabel(tr("Replace all occurrences of..."), this);
    label->setObjectName(QStringLiteral("label"));
    auto *label2 = new QLabel(tr("... with ..."), this);
    label2->setObjectName(QStringLiteral("label_2"));
    mToBeReplacedBox->setObjectName(QStringLiteral("toBeReplacedBox"));
    mToBeReplacedBox->setMinimumWidth(300);
    mToBeReplacedBox->setMinimumContentsLength(32);
    mReplacementBox->setObjectName(QStringLiteral("replacementBox"));
    mReplacementBox->setMinimumWidth(300);
    mReplacementBox->setMinimumContentsLength(40);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    mButtonBox->setProperty("ziz4_style", QStringLiteral("accent"));
    layout->addWidget(label);
    layout->addWidget(mToBeReplacedBox);
    layout->addWidget(label2);
    layout->addWidget(mReplacementBox);
    layout->addWidget(mButtonBox);

    // The models are set before the connections below, because box->model() must return these
    // lists and not the box's built-in one.
    mToBeReplacedBox->setModel(model->devicesInDescription());
    mReplacementBox->setModel(model->deviceSelection());

    connect(mButtonBox, &QDialogButtonBox::accepted, this, &CusConReplaceDeviceDialog::accept);
    // The button box reports OK and Cancel through accepted and rejected, but Apply only through
    // clicked, which also fires for the other two.
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mButtonBox, &QDialogButtonBox::clicked, this, &CusConReplaceDeviceDialog::onClicked);
    // Without a device in each box there is nothing to replace: no connection may go to unique id 0.
    connect(mToBeReplacedBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CusConReplaceDeviceDialog::updateButtons);
    connect(mReplacementBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CusConReplaceDeviceDialog::updateButtons);
    // A replacement changes the devices listed above under the same index: the box does not say so.
    for (QComboBox *box : {mToBeReplacedBox, mReplacementBox}) {
        QAbstractItemModel *devices = box->model();
        connect(devices, &QAbstractItemModel::rowsInserted, this, &CusConReplaceDeviceDialog::updateButtons);
        connect(devices, &QAbstractItemModel::rowsRemoved, this, &CusConReplaceDeviceDialog::updateButtons);
        connect(devices, &QAbstractItemModel::modelReset, this, &CusConReplaceDeviceDialog::updateButtons);
        connect(devices, &QAbstractItemModel::dataChanged, this, &CusConReplaceDeviceDialog::updateButtons);
    }
    // Setting the models may already have selected entries before the connections existed, so the
    // first state is worked out here.
    updateButtons();
    // Opened again and again while the creator lives: it comes back where it was left, not centred anew.
    Tebik::reopenWhereLeft(this);
}

CusConReplaceDeviceDialog::~CusConReplaceDeviceDialog() = default;

void CusConReplaceDeviceDialog::showForUniqueId(uint32_t uniqueId)
{
    // The user role holds the unique id, the same role that replaceSelected() reads back.
    const int index = mToBeReplacedBox->findData(uint(uniqueId), Qt::UserRole, Qt::MatchExactly);
    // An id that is not listed leaves the box as it was, logs the id in hexadecimal (31 as 0x1f)
    // and still shows the dialog.
    if (index >= 0)
        mToBeReplacedBox->setCurrentIndex(index);
    else
        qWarning().noquote() << "Called showForUniqueId with unavailable uniqueId"
                   << QStringLiteral("0x%1").arg(uniqueId, 0, 16);
    showNormal();
}

void CusConReplaceDeviceDialog::replaceSelected()
{
    // An index of -1 means that nothing is chosen; its data would be an invalid variant, which
    // toUInt() turns into 0. The test is repeated here because this method can be called without
    // the buttons.
    if (mToBeReplacedBox->currentIndex() < 0 || mReplacementBox->currentIndex() < 0)
        return;
    // Both ids are read before the model is touched, since the replacement changes the list behind
    // the first box and may move its selection.
    const auto oldId = quint32(mToBeReplacedBox->currentData(Qt::UserRole).toUInt());
    const auto newId = quint32(mReplacementBox->currentData(Qt::UserRole).toUInt());
    mModel->replaceDevice(oldId, newId);
}

void CusConReplaceDeviceDialog::accept()
{
    // The replacement comes before the base class closes the dialog and emits its signals, so
    // whoever waits for the result finds the definition already changed.
    replaceSelected();
    QDialog::accept();
}

void CusConReplaceDeviceDialog::onClicked(QAbstractButton *button)
{
    // OK must be left out here: it arrives through accept() as well and would replace twice.
    if (button == mButtonBox->button(QDialogButtonBox::Apply))
        replaceSelected();
}

void CusConReplaceDeviceDialog::updateButtons()
{
    // With device A above and B below, both buttons are enabled; with A in both boxes OK stays
    // enabled and Apply does not; with either box empty both are disabled.
    const bool complete = mToBeReplacedBox->currentIndex() >= 0 && mReplacementBox->currentIndex() >= 0;
    // A device replaced by itself changes nothing: Apply says so rather than do nothing without a word. OK still
    // closes the dialog.
    const bool same =
        complete && mToBeReplacedBox->currentData(Qt::UserRole) == mReplacementBox->currentData(Qt::UserRole);
    QPushButton *apply = mButtonBox->button(QDialogButtonBox::Apply);
    mButtonBox->button(QDialogButtonBox::Ok)->setEnabled(complete);
    apply->setEnabled(complete && !same);
    // Set on every run, so the hint goes away as soon as a different device is chosen.
    apply->setToolTip(same ? tr("The device chosen is the one already controlled: choose another device to put in "
                                "its place.")
                           : QString());
}
