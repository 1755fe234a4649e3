#pragma once

#include "tebil/scenario/mapping/abstractmappeddevice.h"

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;

namespace Tebik {
class ExtendedBusyAnimation;
} // namespace Tebik

namespace Zuv::Dad {

/*!
 * A small non-modal dialog that sends one command per user action to the
 * physical device of a mapped beam-steered speaker: the busy overlay covers
 * it while a command runs, and a failure is worded in its error label. The
 * requests delete themselves; the dialog keeps no pointer to them.
 */
class DeviceCommandDialog : public QDialog
{
    Q_OBJECT

public:
    //! The texts of one dialog's failures; "%1" of the rejection is the device's status code.
    struct FailureTexts
    {
        const char *aborted;
        const char *unsupported;
        const char *rejected;
        const char *unexpected;
    };

    ~DeviceCommandDialog() override;

    Tebil::AbstractMappedDevice *mappedDevice() const { return mMapped.data(); }
    Tebik::ExtendedBusyAnimation *busyOverlay() const { return mBusy; }

    //! The text of a failure of this dialog's commands; code is the rejecting device's status code.
    QString failureText(Tebik::AbstractRequest::FailureReason reason, quint16 code) const;

protected:
    DeviceCommandDialog(const FailureTexts &texts, QWidget *parent);

    using Failed = std::function<void(Tebik::AbstractRequest::FailureReason reason, quint16 code)>;
    /*!
     * Sends the commands the builder makes to the physical device the dialog
     * works on (see isDeviceOnline) with the busy overlay shown; the overlay
     * is hidden before either handler runs. False, with nothing shown,
     * without a physical device.
     */
    bool sendCommand(Tebik::SimpleCommandRequest::Builder builder, std::function<void()> onFinished,
                     Failed onFailed);
    /*!
     * The mapped device the dialog works on from now on, and the physical
     * device linked to it now; the caller cuts the old one's connections first.
     */
    void holdMappedDevice(Tebil::AbstractMappedDevice *mapped);
    /*!
     * Whether the physical device the dialog works on exists and every
     * component of it answers. That device stays the one linked when the
     * mapped device was held: a detach clears the link before it is
     * announced, and the dialog that closes on it still owes that device its
     * leaving command.
     */
    bool isDeviceOnline() const;
    //! The "errorLabel" of the form, made here: alert style, hidden until a failure.
    QLabel *errorLabel() const { return mErrorLabel; }
    void showFailure(Tebik::AbstractRequest::FailureReason reason, quint16 code);

private:
    FailureTexts mTexts;
    QPointer<Tebil::AbstractMappedDevice> mMapped;
    QPointer<Tebik::Device> mDevice;
    Tebik::ExtendedBusyAnimation *mBusy;
    QLabel *mErrorLabel;
};

} // namespace Zuv::Dad
