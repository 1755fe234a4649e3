#include "zuv/app/devicedialogs/modelinfodialog.h"

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/device/device.h"
#include "tebik/widgets/prompt.h"
#include "zuv/app/devicedialogs/modelinfodelegates.h"
#include "zuv/app/devicedialogs/modelinfotablemodel.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace Zuv::Man {

ModelInfoDialog::ModelInfoDialog(Tebik::Device *device, QWidget *parent)
    : QDialog(parent)
    , mDevice(device)
{
    setObjectName(QStringLiteral("Zuv__Man__ModelInfoDialog"));
    resize(400, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    mTable = new QTableView(this);
    mTable->setObjectName(QStringLiteral("modelInfoTable"));
    mTable->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(mTable);
    mButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(mButtonBox);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &ModelInfoDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &ModelInfoDialog::reject);

    mModel = new ModelInfoTableModel(mDevice, this);
    mTable->setModel(mModel);
    mTable->setItemDelegateForColumn(0, new ModelIdDelegate(mTable));
    mTable->setItemDelegateForColumn(2, new VendorSerialDelegate(mTable));
    setWindowTitle(tr("Model Info for \"%1\"").arg(mDevice->name()));
    connect(mDevice, &Tebik::Device::onlineStateChanged, this, &ModelInfoDialog::updateOkButton);
    connect(mModel, &QAbstractItemModel::dataChanged, this, &ModelInfoDialog::updateOkButton);
    updateOkButton();
}

ModelInfoDialog::~ModelInfoDialog()
{
    restoreCursor();
}

void ModelInfoDialog::restoreCursor()
{
    if (!mCursorSet)
        return;
    mCursorSet = false;
    QApplication::restoreOverrideCursor();
}

void ModelInfoDialog::updateOkButton()
{
    mButtonBox->button(QDialogButtonBox::Ok)
        ->setEnabled(mRunning == 0 && mDevice->allComponentsOnline() && mModel->hasPendingChanges());
}

void ModelInfoDialog::accept()
{
    if (mRunning > 0 || !mModel->hasPendingChanges())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    mCursorSet = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QMap<int, Tebik::ModelIdentEntry> pending = mModel->pendingChanges();
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        Tebik::AbstractRequest *request =
            Tebik::createSubmitDeviceDataRequest(mDevice, it.value().toByteArray(), quint8(it.key()));
        ++mRunning;
        // Bound to the dialog: results that arrive after it closed reach nothing.
        connect(request, &Tebik::AbstractRequest::failed, this,
                [this](Tebik::AbstractRequest::FailureReason reason) { showModelInfoFailure(reason); });
        connect(request, &Tebik::AbstractRequest::finished, this, &ModelInfoDialog::onRequestFinished);
    }
    updateOkButton();
}

void ModelInfoDialog::onRequestFinished()
{
    if (mFailed)
        return;
    if (--mRunning > 0)
        return;
    restoreCursor();
    close();
}

void ModelInfoDialog::showModelInfoFailure(int reason)
{
    if (mFailed)
        return;
    restoreCursor();
    mFailed = true;
    QMessageBox box(QMessageBox::Critical, tr("Error Setting Model Info"),
                    tr("Something went wrong while trying to assign new model data to \"%1\":\n%2")
                        .arg(mDevice->name(),
                             Tebik::AbstractRequest::failureReasonText(Tebik::AbstractRequest::FailureReason(reason))),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    Tebik::Prompt::instance().exec(box);
    close();
}

} // namespace Zuv::Man
