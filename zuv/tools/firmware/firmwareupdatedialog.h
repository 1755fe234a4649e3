#pragma once

#include "tebik/device/firmware/firmwareuploader.h"
#include "tebik/preset/device/firmwareversionnumber.h"

#include <QDialog>
#include <QPointer>

class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;

namespace Tebik {
class Device;
} // namespace Tebik

namespace Zuv::Sui {

/*!
 * Runs one prepared uploader on one device: a notice (or what the version
 * change means), then the transfer with progress and the uploader's texts,
 * then Close. The exec result is 1 after a successful update, 2 after any
 * other end. Closing is refused while the transfer runs, because the caller
 * destroys the uploader as soon as the dialog has closed.
 */
class FirmwareUpdateDialog : public QDialog
{
    Q_OBJECT

public:
    enum Result {
        Succeeded = 1,
        NotSucceeded = 2,
    };

    //! Neither the uploader nor the device is owned.
    FirmwareUpdateDialog(Tebik::FirmwareUploader *uploader, Tebik::Device *device, QWidget *parent = nullptr);

    void setNewFirmwareVersion(const Tebik::FirmwareVersionNumber &version);

    bool isTransferring() const { return mTransferring; }
    QLabel *messageLabel() const { return mMessage; }
    QProgressBar *progressBar() const { return mProgress; }
    QPushButton *startButton() const { return mStart; }
    QPushButton *cancelButton() const { return mCancel; }
    QPushButton *closeButton() const { return mClose; }
    //! 0 button box, 1 progress bar, 2 Close.
    int buttonPage() const;

    //! The notice about power and a wired network that precedes every start.
    static QString notice();

public Q_SLOTS:
    void start();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void onFinished(Tebik::FirmwareUploader::Status status);

    QPointer<Tebik::FirmwareUploader> mUploader;
    QPointer<Tebik::Device> mDevice;
    QLabel *mMessage;
    QProgressBar *mProgress;
    QStackedLayout *mButtonStack;
    QDialogButtonBox *mButtonBox;
    QPushButton *mStart;
    QPushButton *mCancel;
    QPushButton *mClose;
    int mResultCode = 0;
    bool mTransferring = false;
};

} // namespace Zuv::Sui
