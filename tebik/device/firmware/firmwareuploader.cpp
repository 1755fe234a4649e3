#include "tebik/device/firmware/firmwareuploader.h"

#include "tebik/config/abstractbootloaderrepository.h"
#include "tebik/device/device.h"
#include "tebik/device/firmware/firmwareuploadstrategy.h"
#include "tebik/device/firmware/presetbackup.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <array>
#include <limits>

namespace Tebik {

namespace {

constexpr int TagSize = 4;
constexpr int HeaderSize = 8;
//! How much of the file the identification looks at.
constexpr int IdentificationBytes = 255;
//! Where a raw image carries its marker, and the two words that tell its platform.
constexpr int RawMarkerOffset = 32;
constexpr int RawPlatformWordA = 128;
constexpr int RawPlatformWordB = 132;
//! Component byte by which the preset backup means the list of the first component.
constexpr quint8 FirstListComponent = 254;

const std::array<const char *, 6> PlatformTags = {")YUX", ")WOJ", ")HMX", ")ZIQ", ")JHW", ")JHY"};

//! The bytes of [from, from + TagSize) as far as the buffer holds them.
QByteArray rangeOf(const QByteArray &buffer, int from)
{
    return from < buffer.size() ? buffer.mid(from, TagSize) : QByteArray();
}

} // namespace

FirmwareUploader::FirmwareUploader(const QString &tempDirName, AbstractBootloaderRepository *repository,
                                   QObject *parent)
    : QObject(parent)
    , mTempDirName(tempDirName)
    , mRepository(repository)
    , mWaitTimer(new QTimer(this))
{
    mWaitTimer->setSingleShot(true);
    mWaitTimer->setInterval(int(mTimeoutMs));
    connect(mWaitTimer, &QTimer::timeout, this, &FirmwareUploader::giveUpWaiting);
}

FirmwareUploader::~FirmwareUploader()
{
    QObject::disconnect(mPendingConnection);
    // At once, not later: requests still running report to the strategy, which reports to this uploader.
    delete mStrategy;
}

Device *FirmwareUploader::device() const
{
    return mDevice.data();
}

void FirmwareUploader::setTimeout(qint64 milliseconds)
{
    mTimeoutMs = milliseconds;
    mWaitTimer->setInterval(int(std::min<qint64>(milliseconds, std::numeric_limits<int>::max())));
}

// --- identification

void FirmwareUploader::setFile(const QString &path)
{
    mFilePath = path;
    mFileKind = Unidentified;
    mPlatform = OtherPlatform;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical().noquote() << "Firmware" << path << "could not be opened.";
        return;
    }
    const QByteArray head = file.read(IdentificationBytes);
    if (head.size() < HeaderSize) {
        qCritical() << "Firmware file way too small:" << head.size();
        return;
    }

    const QByteArray kindTag = head.mid(TagSize, TagSize);
    if (head.at(0) == ')' && (kindTag == ")FWU" || kindTag == ")FWE")) {
        mFileKind = kindTag == ")FWU" ? Fwu : Fwe;
        for (int p = 0; p < int(PlatformTags.size()); ++p) {
            if (head.startsWith(PlatformTags.at(size_t(p)))) {
                mPlatform = p;
                break;
            }
        }
        return;
    }
    if (rangeOf(head, RawMarkerOffset) == QByteArray::fromHex("EFBEADDE")) {
        mFileKind = RawImage;
        // Ranges beyond the end compare as far as they go: two empty ones are equal.
        mPlatform = rangeOf(head, RawPlatformWordA) == rangeOf(head, RawPlatformWordB) ? YuxPlatform : WojPlatform;
        return;
    }
    qWarning() << "No magic header found, file remains unidentified.";
}

QString FirmwareUploader::fileName() const
{
    return QFileInfo(mFilePath).fileName();
}

QByteArray FirmwareUploader::readImage() const
{
    QFile file(mFilePath);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (mFileKind == Fwe) {
        if (!mRepository || bytes.isEmpty())
            return QByteArray();
        return mRepository->loadBootloaderImage(bytes);
    }
    return bytes;
}

int FirmwareUploader::fileKindOf(const QString &path)
{
    FirmwareUploader uploader(QString(), nullptr, nullptr);
    uploader.setFile(path);
    return uploader.fileKind();
}

bool FirmwareUploader::copyWithoutHeader(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(HeaderSize))
        return false;
    const QByteArray rest = in.readAll();
    if (rest.isEmpty())
        return false;
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write would leave a truncated image for the device to flash.
    const bool whole = out.write(rest) == rest.size() && out.flush();
    out.close();
    return whole && out.error() == QFileDevice::NoError;
}

// --- the update

void FirmwareUploader::setPhaseText(const QString &text)
{
    mPhaseText = text;
    Q_EMIT logOutputAvailable(mPhaseText);
}

void FirmwareUploader::start(Device *device, PresetBackup *backup, bool waitForDevice)
{
    mPhase = BackingUp;
    mDevice = device;
    mWaitForDevice = waitForDevice;
    mDeviceName = device ? device->name() : QString();
    mPresetBackup = backup;

    if (!backup) {
        mBackupShare = 0.0;
        startUpload();
        return;
    }

    connect(backup, &PresetBackup::downloadFinished, this, &FirmwareUploader::startUpload);
    connect(backup, &PresetBackup::downloadFailed, this, &FirmwareUploader::onBackupFailed);
    connect(backup, &PresetBackup::restoreFinished, this, &FirmwareUploader::finishSuccessfully);
    connect(backup, &PresetBackup::restoreFailed, this, &FirmwareUploader::onRestoreFailed);
    connect(backup, &PresetBackup::operationProgressed, this, &FirmwareUploader::onBackupProgressed);
    setPhaseText(tr("Downloading presets from device..."));

    PresetListSyncer *syncer = device ? device->presetListSyncer() : nullptr;
    if (!syncer) {
        qWarning() << "No preset list syncer to back the presets up with";
        QMetaObject::invokeMethod(this, &FirmwareUploader::onBackupFailed, Qt::QueuedConnection);
        return;
    }
    const PresetInfoList &list = syncer->presetInfoList();
    const int n = list.componentCount() > 0 ? list.count(0) : -1;
    // The backup and the restore each take this share of the progress range, the transfer the rest.
    const double x = (n + 1) / 10.0;
    mBackupShare = x / (2 * x + 1);
    backup->download(syncer, FirstListComponent);
}

void FirmwareUploader::replaceStrategy(AbstractUploadStrategy *strategy)
{
    if (mStrategy && mStrategy != strategy)
        mStrategy->deleteLater();
    mStrategy = strategy;
}

void FirmwareUploader::startUpload()
{
    qDebug().noquote() << "Starting upload of firmware file" << mFilePath;
    mPhase = Uploading;
    Device *device = mDevice.data();
    const QList<AbstractDeviceCommandFactory *> factories =
        device ? device->commandFactories() : QList<AbstractDeviceCommandFactory *>();
    const bool protocol1 = !factories.isEmpty() && factories.first()->protocolNo() == 0;
    if (protocol1)
        replaceStrategy(new V1UploadStrategy(this));
    else if (mFileKind == RawImage)
        replaceStrategy(new V2toV1DowngradeStrategy(this));
    else
        replaceStrategy(new V2UploadStrategy(this));
    mStrategy->start();
}

void FirmwareUploader::onBackupProgressed(double progress)
{
    if (mPhase == BackingUp)
        Q_EMIT transferProgressed(progress * mBackupShare);
    else if (mPhase == Finishing)
        Q_EMIT transferProgressed((progress - 1) * mBackupShare + 1);
    else
        qCritical() << "Backup progressed (" << progress << ") in unexpected state" << mPhase;
}

void FirmwareUploader::reportTransferProgress(double progress)
{
    Q_EMIT transferProgressed(mBackupShare + (1 - 2 * mBackupShare) * 0.9 * progress);
}

void FirmwareUploader::end(Status status)
{
    if (mEnded)
        return;
    mEnded = true;
    Q_EMIT finished(status);
}

void FirmwareUploader::conclude()
{
    if (mEnded)
        return;
    if (mStatus == Done) {
        afterUpload();
        return;
    }
    mPhase = Idle;
    end(mStatus);
}

void FirmwareUploader::fail(const QString &message)
{
    if (mEnded)
        return;
    mStatus = Failed;
    setPhaseText(tr("<b>Error:</b> %1").arg(message));
    conclude();
}

void FirmwareUploader::afterUpload()
{
    if (mEnded || mPhase == Finishing)
        return;
    mPhase = Finishing;
    if (!mWaitForDevice) {
        finishSuccessfully();
        return;
    }
    if (!mDevice || mDevice->allComponentsOnline()) {
        qDebug() << "Device is already online, finishing update immediately.";
        restoreOrFinish();
        return;
    }
    setPhaseText(tr("%1 is busy carrying out the update. Waiting for it to come back online...")
                     .arg(mDeviceName.toHtmlEscaped()));
    QObject::disconnect(mPendingConnection);
    mPendingConnection = connect(mDevice.data(), &Device::deviceDataChanged, this,
                                 &FirmwareUploader::onDeviceDataChanged);
    mWaitTimer->start();
}

void FirmwareUploader::onDeviceDataChanged()
{
    if (mEnded || !mDevice || !mDevice->allComponentsOnline())
        return;
    qDebug() << "Device is back online, finishing update.";
    mWaitTimer->stop();
    QObject::disconnect(mPendingConnection);
    restoreOrFinish();
}

void FirmwareUploader::restoreOrFinish()
{
    Q_EMIT transferProgressed(1 - mBackupShare);
    PresetListSyncer *syncer = mDevice ? mDevice->presetListSyncer() : nullptr;
    if (mPresetBackup && !mPresetBackup->isEmpty() && syncer) {
        setPhaseText(tr("Uploading Presets back to device..."));
        mPresetBackup->restore(syncer);
        return;
    }
    finishSuccessfully();
}

void FirmwareUploader::finishSuccessfully()
{
    if (mEnded)
        return;
    mPhase = Idle;
    if (mWaitForDevice)
        setPhaseText(tr("%1 is now up and running with the new firmware.").arg(mDeviceName.toHtmlEscaped()));
    mStatus = Done;
    end(Done);
}

void FirmwareUploader::giveUpWaiting()
{
    QObject::disconnect(mPendingConnection);
    if (mEnded)
        return;
    qDebug().noquote() << mDeviceName << "is not coming back. Giving up waiting.";
    if (mPresetBackup && !mPresetBackup->isEmpty()) {
        setPhaseText(tr("<b>Error:</b> Presets on device cannot be restored. The firmware update seems to have "
                        "worked, but the device cannot be found back on the network."));
    } else {
        setPhaseText(tr("<b>Warning:</b> The firmware update seems to have worked, but the device cannot be "
                        "found back on the network."));
    }
    mStatus = Incomplete;
    mPhase = Idle;
    end(Incomplete);
}

void FirmwareUploader::onBackupFailed()
{
    mPhase = Idle;
    setPhaseText(tr("<b>Error:</b> Securing presets from device failed."));
    mStatus = InitFailed;
    conclude();
}

void FirmwareUploader::onRestoreFailed()
{
    mPhase = Idle;
    setPhaseText(tr("<b>Error:</b> The firmware update worked, but not all presets on %1 could be restored.")
                     .arg(mDeviceName.toHtmlEscaped()));
    mStatus = Incomplete;
    conclude();
}

} // namespace Tebik
