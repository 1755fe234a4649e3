#include "serialdrivefwudialog.h"

#include "tebik/protocol/transport/slipdataexchanger.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"
#include "tebik/widgets/prompt.h"
#include "tebil/devices/devicemanager.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>
#include <QtEndian>

namespace Zuv::Sui {

namespace {
const QString firmwareFileName = QStringLiteral("firmware.bin");
const QString newFirmwareFileName = QStringLiteral("new firmware (PLEASE DON'T TOUCH THIS DRIVE)");
const QString driveName = QStringLiteral("HMX FWU");
} // namespace

SerialDriveFwuDialog::SerialDriveFwuDialog(QWidget *parent)
    : QDialog(parent)
    , mLabel(new QLabel(this))
    , mButtonBox(new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this))
    , mPollTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("Zuv__Sui__SerialDriveFwuDialog"));
    resize(313, 116);
    setWindowTitle(tr("HMX Firmware Update"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    mLabel->setObjectName(QStringLiteral("label"));
    mLabel->setWordWrap(true);
    mLabel->setText(tr("What is happening right now?"));
    layout->addWidget(mLabel);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(mButtonBox);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    mPollTimer->setInterval(PollIntervalMs);
    connect(mPollTimer, &QTimer::timeout, this, &SerialDriveFwuDialog::poll);
}

bool SerialDriveFwuDialog::isFirmwareImage(const QByteArray &head)
{
    if (head.size() < 32)
        return false;
    quint32 sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += qFromLittleEndian<quint32>(head.constData() + 4 * i);
    return sum == 0;
}

bool SerialDriveFwuDialog::fail(const QString &message)
{
    mLabel->setText(message);
    mButtonBox->setEnabled(true);
    Tebik::Prompt::instance().execDialog(*this);
    return false;
}

bool SerialDriveFwuDialog::runUpdate(const QString &firmwarePath, const QString &serialPort,
                                     Tebil::DeviceManager *deviceManager)
{
    QFile file(firmwarePath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("ERROR: I cannot open the firmware file."));
    if (!isFirmwareImage(file.read(32)))
        return fail(tr("ERROR: I cannot identify this file as a valid HMX firmware."));
    file.close();
    if (serialPort.isEmpty() || !deviceManager || !deviceManager->slipExchanger())
        return fail(tr("ERROR: I cannot connect to the device."));

    mFirmwarePath = firmwarePath;
    mCopied = false;
    mLabel->setText(tr("Device is now being updated. There may be OS dialogues popping up and asking you what to "
                       "do with the newly connected device. Please ignore or close them. <b>Interference of the "
                       "update process may break the device!</b>"));
    qDebug().noquote() << "Triggering FWU on" << serialPort << "file is" << firmwarePath;

    const Tebik::V2DeviceCommandFactory factory(Tebik::ConnectionInfo::fromSerialLocation(serialPort), 1, 0);
    deviceManager->slipExchanger()->sendCommand(factory.switchToFirmwareUpdateCmd(false));

    mKnownVolumes = VolumeSource::instance().mountedVolumes();
    mButtonBox->setEnabled(false);
    mCountdown = PollCount;
    mPollTimer->start();
    Tebik::Prompt::instance().execDialog(*this);
    mPollTimer->stop();
    return mCopied;
}

bool SerialDriveFwuDialog::isKnown(const MountedVolume &volume) const
{
    for (const MountedVolume &known : mKnownVolumes) {
        if (known.isSameVolume(volume))
            return true;
    }
    return false;
}

void SerialDriveFwuDialog::poll()
{
    const QList<MountedVolume> volumes = VolumeSource::instance().mountedVolumes();
    for (const MountedVolume &volume : volumes) {
        if (isKnown(volume))
            continue;
        if (volume.name == driveName && volume.bytesTotal < MaxDriveBytes && volume.ready) {
            finishOnDrive(volume);
            return;
        }
        mKnownVolumes.append(volume);
    }
    if (--mCountdown <= 0) {
        mPollTimer->stop();
        mLabel->setText(tr("ERROR: I could not detect any device being switched to firmware update mode."));
        mButtonBox->setEnabled(true);
    }
}

void SerialDriveFwuDialog::finishOnDrive(const MountedVolume &drive)
{
    mPollTimer->stop();
    const QDir root(drive.rootPath);
    if (!QFile::remove(root.filePath(firmwareFileName))) {
        mLabel->setText(tr("ERROR: I failed removing the old firmware from the device."));
    } else if (QFile::copy(mFirmwarePath, root.filePath(newFirmwareFileName))) {
        mCopied = true;
        mLabel->setText(tr("The new firmware has successfully been copied to the device. To finish the update "
                           "process, please reboot the device."));
    } else {
        mLabel->setText(tr("ERROR: I failed copying the new firmware to the device."));
    }
    mButtonBox->setEnabled(true);
}

} // namespace Zuv::Sui
