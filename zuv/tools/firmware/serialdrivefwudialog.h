#pragma once

#include "volumesource.h"

#include <QDialog>
#include <QList>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QTimer;

namespace Tebil {
class DeviceManager;
} // namespace Tebil

namespace Zuv::Sui {

/*!
 * Updates a device reached over its serial port that cannot take firmware
 * over the network: the device is switched into update mode, shows up as a
 * small drive, and the new firmware replaces the old file on it. The drive
 * is awaited for a limited number of polls.
 */
class SerialDriveFwuDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int PollIntervalMs = 50;
    static constexpr int PollCount = 200;
    static constexpr qint64 MaxDriveBytes = 500000;

    explicit SerialDriveFwuDialog(QWidget *parent = nullptr);

    /*!
     * Checks the image, sends the switch command over \a serialPort (a
     * system location; empty when the device has none) and waits for the
     * drive, all inside the modal dialog. True only when the firmware was
     * copied onto the drive.
     */
    bool runUpdate(const QString &firmwarePath, const QString &serialPort, Tebil::DeviceManager *deviceManager);

    //! The first 32 bytes, as eight little-endian words, add up to 0 modulo 2^32.
    static bool isFirmwareImage(const QByteArray &head);

    int countdown() const { return mCountdown; }
    QLabel *label() const { return mLabel; }
    QDialogButtonBox *buttonBox() const { return mButtonBox; }
    QTimer *pollTimer() const { return mPollTimer; }

private:
    void poll();
    bool isKnown(const MountedVolume &volume) const;
    void finishOnDrive(const MountedVolume &drive);
    bool fail(const QString &message);

    QLabel *mLabel;
    QDialogButtonBox *mButtonBox;
    QTimer *mPollTimer;
    QString mFirmwarePath;
    int mCountdown = -1;
    bool mCopied = false;
    QList<MountedVolume> mKnownVolumes;
};

} // namespace Zuv::Sui
