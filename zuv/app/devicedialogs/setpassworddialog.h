#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace Tebik {
class Device;
} // namespace Tebik

namespace Zuv::Man {

/*!
 * Sets the 4-digit PIN that locks a device's own screen. The PIN never
 * leaves the workstation: the device gets the first eight bytes of a salted
 * SHA-256 digest of it. The dialog stays open, under the wait cursor, until
 * the device has answered.
 */
class SetPasswordDialog : public QDialog
{
    Q_OBJECT

public:
    //! Settings key of the salt the device's firmware expects; "brimol" when not set.
    static const char *const saltSettingsKey;

    //! The device is not owned and must outlive the dialog.
    explicit SetPasswordDialog(Tebik::Device *device, QWidget *parent = nullptr);
    ~SetPasswordDialog() override;

    void accept() override;

    //! The 14-byte PIN entry: tag, length, flags, three zeros and the digest's first 8 bytes.
    static QByteArray pinEntry(const QString &pin, bool lockImmediately, const QByteArray &salt);
    static QByteArray salt();

private:
    void validatePins();
    void restoreCursor();

    Tebik::Device *mDevice;
    QLabel *mExplanationLabel;
    QLineEdit *mPin1;
    QLineEdit *mPin2;
    QCheckBox *mShowPasswordBox;
    QCheckBox *mLockScreenBox;
    QLabel *mErrorLabel;
    QDialogButtonBox *mButtonBox;
    bool mCursorSet = false;
};

} // namespace Zuv::Man
