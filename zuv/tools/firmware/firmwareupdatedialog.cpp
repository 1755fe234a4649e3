#include "firmwareupdatedialog.h"

#include "tebik/device/device.h"
#include "tebik/widgets/style/uiscale.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace Zuv::Sui {

FirmwareUpdateDialog::FirmwareUpdateDialog(Tebik::FirmwareUploader *uploader, Tebik::Device *device,
                                           QWidget *parent)
    : QDialog(parent)
    , mUploader(uploader)
    , mDevice(device)
    , mMessage(new QLabel(this))
    , mProgress(new QProgressBar(this))
    , mButtonStack(new QStackedLayout)
    , mButtonBox(new QDialogButtonBox(this))
    , mClose(new QPushButton(tr("Close"), this))
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("Firmware Upload on %1").arg(device ? device->name() : QString()));

    mMessage->setWordWrap(true);
    mMessage->setTextFormat(Qt::RichText);
    mMessage->setStyleSheet(QStringLiteral("QLabel { font-size:12px; }"));
    mMessage->setText(notice());

    mStart = mButtonBox->addButton(tr("Start"), QDialogButtonBox::AcceptRole);
    mCancel = mButtonBox->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    mButtonStack->addWidget(mButtonBox);
    mButtonStack->addWidget(mProgress);
    mButtonStack->addWidget(mClose);
    mButtonStack->setCurrentIndex(0);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(mMessage);
    layout->addStretch();
    layout->addLayout(mButtonStack);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    setFixedWidth(Tebik::UiScale::px(440));

    if (uploader) {
        connect(uploader, &Tebik::FirmwareUploader::logOutputAvailable, mMessage, &QLabel::setText);
        connect(uploader, &Tebik::FirmwareUploader::transferProgressed, this,
                [this](double progress) { mProgress->setValue(int(std::lround(progress * 100.0))); });
        connect(uploader, &Tebik::FirmwareUploader::finished, this, &FirmwareUpdateDialog::onFinished);
    }
    connect(mStart, &QPushButton::clicked, this, &FirmwareUpdateDialog::start);
    connect(mCancel, &QPushButton::clicked, this, &FirmwareUpdateDialog::reject);
    connect(mClose, &QPushButton::clicked, this, [this] { done(mResultCode); });
}

QString FirmwareUpdateDialog::notice()
{
    return tr("<p>Please note:</p>"
              "<p><b>Interrupting the update process may break your device.</b><br/>"
              "Before you start, please check that ...</p>"
              "<ul><li>... your computer is attached to a reliable power supply.</li>"
              "<li>... your computer is connected to the device via a reliable (wired)<br/>\tnetwork.</li></ul>");
}

void FirmwareUpdateDialog::setNewFirmwareVersion(const Tebik::FirmwareVersionNumber &version)
{
    const Tebik::FirmwareVersionNumber current =
        mDevice ? Tebik::firmwareVersionOf(mDevice) : Tebik::FirmwareVersionNumber();
    const QString name = (mDevice ? mDevice->name() : QString()).toHtmlEscaped();
    QString message;
    if (version > current) {
        message = tr("<p>You are about to update the firmware on \"%1\" from version %2 to version %3.</p>")
                      .arg(name, current.toString(), version.toString());
        mStart->setText(tr("Start Update"));
    } else if (version < current) {
        message = tr("<p>You are about to <strong>downgrade</strong> \"%1\" from firmware version %2 to version %3.</p>")
                      .arg(name, current.toString(), version.toString());
        mStart->setText(tr("Downgrade Firmware"));
    } else {
        message = tr("<p>You are about to <strong>reinstall firmware version %1</strong> on %2.</p>")
                      .arg(version.toString(), name);
        mStart->setText(tr("Reinstall Firmware"));
    }
    mMessage->setText(message + notice());
}

int FirmwareUpdateDialog::buttonPage() const
{
    return mButtonStack->currentIndex();
}

void FirmwareUpdateDialog::start()
{
    if (!mUploader || mTransferring || mResultCode != 0)
        return;
    mButtonStack->setCurrentIndex(1);
    mTransferring = true;
    mUploader->start(mDevice, nullptr, true);
}

void FirmwareUpdateDialog::onFinished(Tebik::FirmwareUploader::Status status)
{
    mTransferring = false;
    mResultCode = status == Tebik::FirmwareUploader::Done ? Succeeded : NotSucceeded;
    setResult(mResultCode);
    mButtonStack->setCurrentIndex(2);
}

void FirmwareUpdateDialog::reject()
{
    if (mTransferring)
        return;
    if (mResultCode != 0)
        done(mResultCode);
    else
        QDialog::reject();
}

void FirmwareUpdateDialog::closeEvent(QCloseEvent *event)
{
    if (mTransferring) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace Zuv::Sui
