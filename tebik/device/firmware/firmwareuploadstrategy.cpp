#include "tebik/device/firmware/firmwareuploadstrategy.h"

#include "tebik/config/abstractbootloaderrepository.h"
#include "tebik/device/device.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/firmware/firmwareuploadrequest.h"
#include "tebik/device/firmware/firmwareversionrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/protocol/tftp/tftpserver.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

namespace Tebik {

namespace {

bool isLinkLocal(const QHostAddress &address)
{
    return address.isInSubnet(QHostAddress(QStringLiteral("169.254.0.0")), 16);
}

} // namespace

FirmwareUploader::AbstractUploadStrategy::AbstractUploadStrategy(FirmwareUploader *uploader)
    : QObject(nullptr)
    , mUploader(uploader)
{
}

FirmwareUploader::AbstractUploadStrategy::~AbstractUploadStrategy() = default;

// --- protocol 1

const QString FirmwareUploader::V1UploadStrategy::ServedFileName = QStringLiteral("firmware.bin");

FirmwareUploader::V1UploadStrategy::V1UploadStrategy(FirmwareUploader *uploader)
    : AbstractUploadStrategy(uploader)
    , mStartTimer(new QTimer(this))
    , mTempDir(QDir::temp().filePath(uploader->tempDirName()))
{
    mStartTimer->setSingleShot(true);
    mStartTimer->setInterval(uploader->tftpStartTimeoutMs());
}

FirmwareUploader::V1UploadStrategy::~V1UploadStrategy()
{
    if (mSwitchRequest && !mSwitchRequest->isStarted())
        delete mSwitchRequest.data();
    if (mServerThread && mServerThread->isRunning()) {
        // The server's socket lives on that thread: close it there before the thread goes.
        // The thread's end deletes the server.
        if (mServer)
            QMetaObject::invokeMethod(mServer.data(), &TftpServer::stop, Qt::BlockingQueuedConnection);
        mServerThread->quit();
        mServerThread->wait();
    }
}

QString FirmwareUploader::V1UploadStrategy::servedFilePath() const
{
    return mTempDir.filePath(ServedFileName);
}

bool FirmwareUploader::V1UploadStrategy::prepareServedFile(const QString &path)
{
    if (!mTempDir.isValid()) {
        qWarning().noquote() << "No temporary directory for the firmware file:" << mTempDir.errorString();
        return false;
    }
    if (QFile::exists(path))
        QFile::remove(path);
    if (mUploader->fileKind() == Fwu) {
        qDebug().noquote() << "Copying SFWU file without header to" << path;
        return FirmwareUploader::copyWithoutHeader(mUploader->filePath(), path);
    }
    qDebug().noquote() << "Copying FWU file to" << path;
    // An empty file would be served as an empty image.
    return QFileInfo(mUploader->filePath()).size() > 0 && QFile::copy(mUploader->filePath(), path);
}

void FirmwareUploader::V1UploadStrategy::failEarly(const QString &text)
{
    mUploader->setStatus(InitFailed);
    mUploader->setPhaseText(text);
    // start() returns before the update ends.
    QMetaObject::invokeMethod(mUploader, &FirmwareUploader::conclude, Qt::QueuedConnection);
}

void FirmwareUploader::V1UploadStrategy::start()
{
    Device *device = mUploader->device();
    if (!device) {
        failEarly(tr("<b>Error:</b> The firmware update could not be initialized."));
        return;
    }
    // Before the switch: a device switched into firmware update would wait for an image that never comes.
    const QString path = servedFilePath();
    if (!prepareServedFile(path)) {
        qWarning().noquote() << "The firmware file" << mUploader->filePath() << "could not be prepared for upload.";
        failEarly(tr("<b>Error:</b> The firmware file could not be prepared for upload."));
        return;
    }

    mSwitchRequest = createSwitchToFirmwareUpdateRequest(device, true);
    auto *server = new TftpServer(path, mSwitchRequest->fixedLocalIp(), mUploader->tftpPort());
    // Nobody but the device being updated gets the image.
    server->setAllowedClient(device->connectionInfo().ipAddress);
    mServer = server;
    auto *thread = new QThread(this);
    mServerThread = thread;

    connect(thread, &QThread::started, server, &TftpServer::start);
    connect(server, &TftpServer::finished, thread, &QThread::quit);
    connect(server, &TftpServer::started, this, &V1UploadStrategy::onServerStarted);
    connect(thread, &QThread::finished, mUploader, &FirmwareUploader::conclude);
    connect(thread, &QThread::finished, server, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(server, &TftpServer::startingTransfer, this, &V1UploadStrategy::onTransferStarting);
    connect(server, &TftpServer::transferFinished, this, &V1UploadStrategy::onTransferFinished);
    connect(server, &TftpServer::transferFailed, this, &V1UploadStrategy::onTransferFailed);
    connect(server, &TftpServer::transferProgressed, mUploader,
            [uploader = mUploader](double progress) { uploader->reportTransferProgress(progress); });
    connect(server, &TftpServer::startFailed, this, &V1UploadStrategy::onServerStartFailed);
    connect(mStartTimer, &QTimer::timeout, this, &V1UploadStrategy::onStartTimeout);

    server->moveToThread(thread);
    thread->start(QThread::LowPriority);
    mStartTimer->start();
}

void FirmwareUploader::V1UploadStrategy::stopServer()
{
    if (mServer)
        QMetaObject::invokeMethod(mServer.data(), &TftpServer::stop, Qt::QueuedConnection);
}

void FirmwareUploader::V1UploadStrategy::onServerStarted()
{
    qDebug() << "Switching device to bootloader mode...";
    mUploader->setPhaseText(tr("The firmware upload server is running, now switching device to bootloader mode..."));
    if (mSwitchRequest)
        mSwitchRequest->start();
}

void FirmwareUploader::V1UploadStrategy::onTransferStarting()
{
    mStartTimer->stop();
    qDebug() << "Upload of firmware has started...";
    mUploader->setPhaseText(tr("Uploading firmware to device..."));
}

void FirmwareUploader::V1UploadStrategy::onTransferFinished()
{
    mUploader->setStatus(Done);
    stopServer();
    qDebug() << "The firmware upload is complete. Shutting down the server...";
    mUploader->setPhaseText(tr("The firmware upload is finished."));
}

void FirmwareUploader::V1UploadStrategy::onTransferFailed()
{
    mUploader->setStatus(Failed);
    stopServer();
    qWarning() << "The firmware upload could not be completed. Shutting down the server...";
    mUploader->setPhaseText(tr("<b>Error:</b> The firmware update could not be completed."));
}

void FirmwareUploader::V1UploadStrategy::onServerStartFailed()
{
    if (mSwitchRequest)
        mSwitchRequest->deleteLater();
    mStartTimer->stop();
    mUploader->setStatus(InitFailed);
    stopServer();
    qWarning() << "The TFTP server for the firmware update could not be initialized.";
    mUploader->setPhaseText(tr("<b>Error:</b> Failed to initialize the server for firmware update."));
}

void FirmwareUploader::V1UploadStrategy::onStartTimeout()
{
    mUploader->setStatus(InitFailed);
    stopServer();
    qWarning() << "The firmware upload could not be initialized. Shutting down the server...";
    mUploader->setPhaseText(tr("<b>Error:</b> The firmware update could not be initialized.") + QStringLiteral("<br>")
                            + tr("This may have happened because of a conflict with your system's firewall."));
}

// --- protocol 2

FirmwareUploader::V2UploadStrategy::V2UploadStrategy(FirmwareUploader *uploader)
    : AbstractUploadStrategy(uploader)
    , mRestartTimer(new QTimer(this))
{
    mRestartTimer->setSingleShot(true);
    connect(mRestartTimer, &QTimer::timeout, this, &V2UploadStrategy::onRestartTimeout);
}

FirmwareUploader::V2UploadStrategy::~V2UploadStrategy() = default;

void FirmwareUploader::V2UploadStrategy::start()
{
    startVersionRequest(Stage::BeforeUpload);
}

void FirmwareUploader::V2UploadStrategy::startVersionRequest(Stage stage)
{
    // A device without components has no version record to ask for: nothing to check.
    if (mUploader->device() && mUploader->device()->componentCount() == 0) {
        nextStep(stage);
        return;
    }
    auto *request = new FirmwareVersionRequest(mUploader->device());
    connect(request, &AbstractRequest::finished, this, [this, request, stage] { checkBootloaders(request, stage); });
    connect(request, &AbstractRequest::failed, this, [this](AbstractRequest::FailureReason reason) {
        qWarning() << "Firmware version request failed, reason =" << int(reason);
        mUploader->fail(tr("The bootloader version could not be determined."));
    });
    request->start();
}

void FirmwareUploader::V2UploadStrategy::checkBootloaders(FirmwareVersionRequest *request, Stage stage)
{
    Device *device = mUploader->device();
    AbstractBootloaderRepository *repository = mUploader->repository();
    if (!device || !repository) {
        mUploader->fail(tr("The bootloader version could not be determined."));
        return;
    }
    const int components = device->componentCount();
    if (request->versions().size() < components) {
        qWarning() << "Version records of" << request->versions().size() << "components for" << components;
        mUploader->fail(tr("The bootloader version could not be determined."));
        return;
    }
    mStepTaken = false;
    mPendingComponents = components;
    if (components == 0) {
        nextStep(stage);
        return;
    }
    const DeviceData data = device->deviceData();
    for (int i = 0; i < components; ++i) {
        const FirmwareVersionNumber required = request->requiredBootloaderVersion(i);
        const FirmwareVersionNumber current = request->currentBootloaderVersion(i);
        if (!repository->needsBootloader(data, required, current)) {
            componentChecked(stage);
            continue;
        }
        const QString path = repository->bootloaderPath(data, required);
        if (path.isEmpty()) {
            const QString firmware = firmwareVersionOf(device).toPlainString();
            qWarning().noquote() << "No appropriate bootloader available: Current is" << current.toPlainString()
                                 << ", we require" << required.toPlainString() << "for firmware" << firmware;
            mUploader->fail(tr("No bootloader available for firmware %1.").arg(firmware));
            return;
        }
        qDebug().noquote() << "Starting upload of bootloader" << path << "to component #" << i << "(current is"
                           << current.toPlainString() << ")";
        FirmwareUploadRequest *upload =
            FirmwareUploadRequest::fromFile(device, path, FirmwareUploadRequest::BootloaderImage, quint8(i));
        mUploader->setPhaseText(tr("Updating the bootloader..."));
        connect(upload, &AbstractRequest::finished, this, [this, stage] { componentChecked(stage); });
        connect(upload, &AbstractRequest::failed, this, [this](AbstractRequest::FailureReason reason) {
            qWarning() << "Bootloader update failed, reason =" << int(reason);
            mUploader->fail(tr("Bootloader update failed."));
        });
        upload->start();
    }
}

void FirmwareUploader::V2UploadStrategy::componentChecked(Stage stage)
{
    --mPendingComponents;
    if (mPendingComponents == 0)
        nextStep(stage);
}

void FirmwareUploader::V2UploadStrategy::nextStep(Stage stage)
{
    // Bootloader uploads still running when the check failed must not move the update on.
    if (mStepTaken || mUploader->status() != Done)
        return;
    mStepTaken = true;
    if (stage == Stage::BeforeUpload) {
        uploadImage();
        return;
    }
    mUploader->setPhaseText(tr("%1 is now up and running with the new firmare")
                                .arg(mUploader->deviceName().toHtmlEscaped()));
    mUploader->setStatus(Done);
    mUploader->conclude();
}

void FirmwareUploader::V2UploadStrategy::uploadImage()
{
    const QByteArray image = mUploader->readImage();
    if (image.isEmpty()) {
        mUploader->fail(tr("Error when reading firmware file"));
        return;
    }
    auto *request = new FirmwareUploadRequest(mUploader->device(), FirmwareUploadRequest::FirmwareImage, image,
                                              FirmwareUploadRequest::AllComponents);
    mUploader->setPhaseText(QStringLiteral("\"%1\"").arg(mUploader->deviceName().toHtmlEscaped())
                            + tr(" is preparing for firmware update. This may take a minute..."));
    connect(request, &AbstractRequest::progressed, this, [this](double progress) {
        if (progress > 0)
            mUploader->setPhaseText(tr("Uploading firmware to device..."));
        mUploader->reportTransferProgress(progress);
    });
    connect(request, &AbstractRequest::finished, this, &V2UploadStrategy::triggerUpdate);
    connect(request, &AbstractRequest::failed, this, [this](AbstractRequest::FailureReason reason) {
        qWarning() << "Firmware update failed, reason =" << int(reason);
        mUploader->fail(tr("The firmware update could not be completed."));
    });
    request->start();
}

void FirmwareUploader::V2UploadStrategy::triggerUpdate()
{
    mUploader->setPhaseText(tr("Upload complete. Triggering update..."));
    SimpleCommandRequest *request = createSwitchToFirmwareUpdateRequest(mUploader->device(), false);
    connect(request, &AbstractRequest::finished, this, &V2UploadStrategy::waitForRestart);
    connect(request, &AbstractRequest::failed, this, [this](AbstractRequest::FailureReason reason) {
        qWarning() << "Switch to bootloader failed, reason =" << int(reason);
        mUploader->fail(tr("Could not switch the device to bootloader."));
    });
    request->start();
}

int FirmwareUploader::V2UploadStrategy::restartWaitMs() const
{
    const Device *device = mUploader->device();
    const bool linkLocal = device && isLinkLocal(device->connectionInfo().ipAddress);
    const qint64 wait = mUploader->timeoutMs() + (linkLocal ? mUploader->linkLocalExtraMs() : 0);
    return int(std::min<qint64>(wait, std::numeric_limits<int>::max()));
}

void FirmwareUploader::V2UploadStrategy::waitForRestart()
{
    Device *device = mUploader->device();
    if (!device) {
        mUploader->fail(tr("%1 is not coming back online.").arg(mUploader->deviceName().toHtmlEscaped()));
        return;
    }
    mUploader->setPhaseText(tr("%1 is initiating the update...").arg(mUploader->deviceName().toHtmlEscaped()));
    mRestartTimer->start(restartWaitMs());
    QObject::disconnect(mUploader->pendingConnection());
    mUploader->pendingConnection() =
        connect(device, &Device::onlineStateChanged, this, &V2UploadStrategy::onOnlineStateChanged);
}

void FirmwareUploader::V2UploadStrategy::onOnlineStateChanged()
{
    Device *device = mUploader->device();
    if (!device)
        return;
    if (device->allComponentsOnline()) {
        qDebug() << "Device is back online, continuing v2 update procedure.";
        QObject::disconnect(mUploader->pendingConnection());
        // Back in time: a later expiry must not end the update a second time.
        mRestartTimer->stop();
        startVersionRequest(Stage::AfterUpdate);
        return;
    }
    qDebug() << "Device detected going offline...";
    mUploader->setPhaseText(tr("%1 is updating itself, waiting for it to come back online...")
                                .arg(mUploader->deviceName().toHtmlEscaped()));
}

void FirmwareUploader::V2UploadStrategy::onRestartTimeout()
{
    if (!QObject::disconnect(mUploader->pendingConnection()))
        return;
    Device *device = mUploader->device();
    const bool online = device && device->allComponentsOnline();
    qWarning() << "Device stays" << (online ? "online" : "offline");
    const QString name = mUploader->deviceName().toHtmlEscaped();
    if (online)
        mUploader->fail(tr("%1 cannot be detected going offline.").arg(name));
    else
        mUploader->fail(tr("%1 is not coming back online.").arg(name));
}

// --- downgrade

FirmwareUploader::V2toV1DowngradeStrategy::V2toV1DowngradeStrategy(FirmwareUploader *uploader)
    : AbstractUploadStrategy(uploader)
    , mInner(std::make_unique<V1UploadStrategy>(uploader))
{
}

FirmwareUploader::V2toV1DowngradeStrategy::~V2toV1DowngradeStrategy() = default;

void FirmwareUploader::V2toV1DowngradeStrategy::start()
{
    Device *device = mUploader->device();
    AbstractBootloaderRepository *repository = mUploader->repository();
    const QString path = device && repository ? repository->bootloaderPath(device->deviceData(),
                                                                           FirmwareVersionNumber(0, 0, 0, 0))
                                              : QString();
    if (path.isEmpty()) {
        qWarning() << "No v1 compatible bootloader available.";
        QMetaObject::invokeMethod(
            this, [this] { mUploader->fail(tr("No downgrade compatible bootloader available.")); },
            Qt::QueuedConnection);
        return;
    }
    qDebug().noquote() << "Starting upload of bootloader" << path;
    FirmwareUploadRequest *request = FirmwareUploadRequest::fromFile(
        device, path, FirmwareUploadRequest::BootloaderImage, FirmwareUploadRequest::AllComponents);
    mUploader->setPhaseText(tr("Downgrading the bootloader..."));
    connect(request, &AbstractRequest::finished, this, [this] { mInner->start(); });
    connect(request, &AbstractRequest::failed, this, [this](AbstractRequest::FailureReason reason) {
        qWarning() << "Bootloader downgrade failed, reason =" << int(reason);
        mUploader->fail(tr("Bootloader downgrade failed."));
    });
    request->start();
}

} // namespace Tebik
