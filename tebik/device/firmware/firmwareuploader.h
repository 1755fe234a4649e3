#pragma once

#include "tebik/protocol/tftp/tftpserver.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;

namespace Tebik {

class AbstractBootloaderRepository;
class Device;
class PresetBackup;

/*!
 * Runs one firmware update of one device: an optional preset backup, the
 * transfer by the strategy that fits the device's protocol and the file, the
 * wait for the device to come back, and the restore. It reports one overall
 * progress value, a text per phase and a final status, of which only Done is
 * success. An uploader serves one update.
 */
class FirmwareUploader : public QObject
{
    Q_OBJECT

public:
    enum Status {
        InitFailed = 0, //!< the update did not get going
        Failed = 1,
        Incomplete = 2, //!< transferred, but the device did not come back or presets were not restored
        Done = 3,
    };
    Q_ENUM(Status)

    //! How an image is sent; decided from the file's first bytes.
    enum FileKind {
        Fwe = 0, //!< kind tag ")FWE": enciphered, prepared by the bootloader repository
        Fwu = 1, //!< kind tag ")FWU"
        RawImage = 2, //!< untagged protocol-1 image
        Unidentified = 3,
    };
    Q_ENUM(FileKind)

    //! The device platform a tagged file is built for.
    enum Platform {
        YuxPlatform = 0,
        WojPlatform = 1,
        HmxPlatform = 2,
        ZiqPlatform = 3,
        JhwPlatform = 4,
        JhyPlatform = 5,
        OtherPlatform = 6,
    };
    Q_ENUM(Platform)

    enum Phase {
        Idle = 0,
        BackingUp = 1,
        Uploading = 2,
        Finishing = 3,
    };
    Q_ENUM(Phase)

    class AbstractUploadStrategy;
    class V1UploadStrategy;
    class V2UploadStrategy;
    class V2toV1DowngradeStrategy;

    static constexpr qint64 DefaultTimeoutMs = 30000;
    //! How long a protocol-1 device may take to fetch the image.
    static constexpr int DefaultTftpStartTimeoutMs = 10000;
    //! Added to the restart wait of a device reached at a link-local address, which takes longer to reappear.
    static constexpr int DefaultLinkLocalExtraMs = 30000;

    FirmwareUploader(const QString &tempDirName, AbstractBootloaderRepository *repository, QObject *parent = nullptr);
    ~FirmwareUploader() override;

    //! The wait for the device after the transfer; also the base of the protocol-2 restart wait.
    void setTimeout(qint64 milliseconds);
    qint64 timeoutMs() const { return mTimeoutMs; }
    void setTftpPort(quint16 port) { mTftpPort = port; }
    quint16 tftpPort() const { return mTftpPort; }
    void setTftpStartTimeoutMs(int milliseconds) { mTftpStartTimeoutMs = milliseconds; }
    int tftpStartTimeoutMs() const { return mTftpStartTimeoutMs; }
    void setLinkLocalExtraMs(int milliseconds) { mLinkLocalExtraMs = milliseconds; }
    int linkLocalExtraMs() const { return mLinkLocalExtraMs; }

    //! Stores the path and identifies the file; the results are read with fileKind() and platform().
    void setFile(const QString &path);
    QString filePath() const { return mFilePath; }
    int fileKind() const { return mFileKind; }
    int platform() const { return mPlatform; }
    QString fileName() const;
    //! The bytes of a protocol-2 upload; empty when the file cannot be read or the repository rejects it.
    QByteArray readImage() const;

    static int fileKindOf(const QString &path);
    /*!
     * Writes the file without its first 8 bytes. True only when the whole
     * rest, of at least one byte, was written; nothing is created when the
     * source cannot be read or has nothing after the header.
     */
    static bool copyWithoutHeader(const QString &source, const QString &destination);

    /*!
     * Begins the update and returns at once. With a backup the device's
     * presets are saved first and restored after the device came back;
     * without waitForDevice the update ends with the transfer.
     */
    void start(Device *device, PresetBackup *backup, bool waitForDevice);

    // For the strategies.
    void setPhaseText(const QString &text);
    //! Ends the update with Failed and the message as error text.
    void fail(const QString &message);
    void afterUpload();
    void reportTransferProgress(double progress);
    Device *device() const;
    AbstractBootloaderRepository *repository() const { return mRepository; }
    QString deviceName() const { return mDeviceName; }
    QString tempDirName() const { return mTempDirName; }
    Status status() const { return mStatus; }
    void setStatus(Status status) { mStatus = status; }
    QMetaObject::Connection &pendingConnection() { return mPendingConnection; }

    int phase() const { return mPhase; }
    double backupShare() const { return mBackupShare; }
    QString phaseText() const { return mPhaseText; }
    AbstractUploadStrategy *strategy() const { return mStrategy; }

public Q_SLOTS:
    //! The common end of the strategies: on to the wait for the device when Done, else the end.
    void conclude();

Q_SIGNALS:
    void finished(Tebik::FirmwareUploader::Status status);
    void transferProgressed(double progress);
    void logOutputAvailable(QString output);

private:
    void startUpload();
    void onBackupProgressed(double progress);
    void onBackupFailed();
    void onRestoreFailed();
    void onDeviceDataChanged();
    void restoreOrFinish();
    void finishSuccessfully();
    void giveUpWaiting();
    //! Emits finished once: a report arriving after the end changes nothing.
    void end(Status status);
    void replaceStrategy(AbstractUploadStrategy *strategy);

    qint64 mTimeoutMs = DefaultTimeoutMs;
    quint16 mTftpPort = TftpServer::DefaultPort;
    int mTftpStartTimeoutMs = DefaultTftpStartTimeoutMs;
    int mLinkLocalExtraMs = DefaultLinkLocalExtraMs;
    QString mTempDirName;
    QPointer<Device> mDevice;
    AbstractBootloaderRepository *mRepository;
    QString mDeviceName;
    QTimer *mWaitTimer;
    QMetaObject::Connection mPendingConnection;
    AbstractUploadStrategy *mStrategy = nullptr;
    int mPhase = Idle;
    Status mStatus = Done;
    double mBackupShare = 0.0;
    QString mPhaseText;
    QString mFilePath;
    int mFileKind = Unidentified;
    int mPlatform = OtherPlatform;
    bool mWaitForDevice = true;
    QPointer<PresetBackup> mPresetBackup;
    bool mEnded = false;
};

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::FirmwareUploader::Status)
