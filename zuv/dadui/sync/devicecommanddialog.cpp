#include "zuv/dadui/sync/devicecommanddialog.h"

#include "tebik/device/device.h"
#include "tebik/protocol/v2/deviceerrorcode.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/windowgeometry.h"

#include <QCoreApplication>
#include <QLabel>

namespace Zuv::Dad {

DeviceCommandDialog::DeviceCommandDialog(const FailureTexts &texts, QWidget *parent)
    : QDialog(parent)
    , mTexts(texts)
    , mBusy(new Tebik::ExtendedBusyAnimation(QStringLiteral("://styled-busy.gif"), this))
    , mErrorLabel(new QLabel(QStringLiteral("<Error Message>"), this))
{
    mBusy->setText(tr("Sending command..."));
    mBusy->setBusy(false);
    mErrorLabel->setObjectName(QStringLiteral("errorLabel"));
    mErrorLabel->setWordWrap(true);
    mErrorLabel->setProperty("isAlert", true);
    mErrorLabel->hide();
    // Opened again and again while the array designer lives: it comes back where it was left, not centred anew.
    Tebik::reopenWhereLeft(this);
}

DeviceCommandDialog::~DeviceCommandDialog() = default;

QString DeviceCommandDialog::failureText(Tebik::AbstractRequest::FailureReason reason, quint16 code) const
{
    // The texts belong to the concrete dialog's translation context.
    const char *context = metaObject()->className();
    const auto translated = [context](const char *text) { return QCoreApplication::translate(context, text); };
    switch (reason) {
    case Tebik::AbstractRequest::Aborted:
        return translated(mTexts.aborted);
    case Tebik::AbstractRequest::Rejected:
        if (code == Tebik::DeviceErrorCode::BadRequest)
            return translated(mTexts.unsupported);
        return translated(mTexts.rejected).arg(code);
    case Tebik::AbstractRequest::TimedOut:
        return translated("Command to device timed out");
    default:
        return translated(mTexts.unexpected);
    }
}

void DeviceCommandDialog::holdMappedDevice(Tebil::AbstractMappedDevice *mapped)
{
    mMapped = mapped;
    mDevice = mapped ? mapped->physicalDevice() : nullptr;
}

bool DeviceCommandDialog::isDeviceOnline() const
{
    return mDevice && mDevice->allComponentsOnline();
}

bool DeviceCommandDialog::sendCommand(Tebik::SimpleCommandRequest::Builder builder,
                                      std::function<void()> onFinished, Failed onFailed)
{
    if (!mDevice)
        return false;
    auto *request = new Tebik::SimpleCommandRequest(mDevice, std::move(builder));
    mBusy->setBusy(true);
    connect(request, &Tebik::AbstractRequest::finished, this, [this, onFinished] {
        mBusy->setBusy(false);
        if (onFinished)
            onFinished();
    });
    // The request is still alive while it emits failed(): its code is read there and nowhere else.
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, request, onFailed](Tebik::AbstractRequest::FailureReason reason) {
                mBusy->setBusy(false);
                if (onFailed)
                    onFailed(reason, request->errorCode().code());
            });
    request->start();
    return true;
}

void DeviceCommandDialog::showFailure(Tebik::AbstractRequest::FailureReason reason, quint16 code)
{
    mErrorLabel->setText(failureText(reason, code));
    mErrorLabel->show();
}

} // namespace Zuv::Dad
