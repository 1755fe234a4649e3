#pragma once

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/device/firmware/firmwareuploader.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

class QThread;
class QTimer;

namespace Tebik {

class FirmwareVersionRequest;
class SimpleCommandRequest;
class TftpServer;

//! One way of getting the image onto the device; reports through its uploader.
class FirmwareUploader::AbstractUploadStrategy : public QObject
{
    Q_OBJECT

public:
    explicit AbstractUploadStrategy(FirmwareUploader *uploader);
    ~AbstractUploadStrategy() override;
    virtual void start() = 0;

protected:
    FirmwareUploader *mUploader;
};

/*!
 * Protocol 1: the device, switched into firmware update, fetches the image
 * from a TFTP server that runs on a thread of its own and serves only that
 * device.
 */
class FirmwareUploader::V1UploadStrategy : public FirmwareUploader::AbstractUploadStrategy
{
    Q_OBJECT

public:
    //! Name of the file the device fetches.
    static const QString ServedFileName;

    explicit V1UploadStrategy(FirmwareUploader *uploader);
    ~V1UploadStrategy() override;
    void start() override;

    QString servedFilePath() const;

private:
    //! The served file; false when it could not be made.
    bool prepareServedFile(const QString &path);
    void onServerStarted();
    void onTransferStarting();
    void onTransferFinished();
    void onTransferFailed();
    void onServerStartFailed();
    void onStartTimeout();
    void stopServer();
    void failEarly(const QString &text);

    QTimer *mStartTimer;
    QPointer<SimpleCommandRequest> mSwitchRequest;
    QPointer<TftpServer> mServer;
    QPointer<QThread> mServerThread;
    QTemporaryDir mTempDir;
};

/*!
 * Protocol 2: bootloaders where the firmware needs them, the image over the
 * device protocol, the trigger, the wait for the restart and the bootloader
 * check again afterwards.
 */
class FirmwareUploader::V2UploadStrategy : public FirmwareUploader::AbstractUploadStrategy
{
    Q_OBJECT

public:
    explicit V2UploadStrategy(FirmwareUploader *uploader);
    ~V2UploadStrategy() override;
    void start() override;

    //! The restart wait: the uploader's time-out, longer for a device at a link-local address.
    int restartWaitMs() const;
    int pendingComponents() const { return mPendingComponents; }

private:
    enum class Stage {
        BeforeUpload,
        AfterUpdate,
    };

    void startVersionRequest(Stage stage);
    void checkBootloaders(FirmwareVersionRequest *request, Stage stage);
    void componentChecked(Stage stage);
    void nextStep(Stage stage);
    void uploadImage();
    void triggerUpdate();
    void waitForRestart();
    void onOnlineStateChanged();
    void onRestartTimeout();

    QTimer *mRestartTimer;
    int mPendingComponents = -1;
    bool mStepTaken = false;
};

//! A raw protocol-1 image on a protocol-2 device: a bootloader for protocol-1 firmware first, then TFTP.
class FirmwareUploader::V2toV1DowngradeStrategy : public FirmwareUploader::AbstractUploadStrategy
{
    Q_OBJECT

public:
    explicit V2toV1DowngradeStrategy(FirmwareUploader *uploader);
    ~V2toV1DowngradeStrategy() override;
    void start() override;

private:
    std::unique_ptr<V1UploadStrategy> mInner;
};

} // namespace Tebik
