#include "tebik/device/firmware/firmwareuploadrequest.h"

#include "tebik/device/device.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <QDebug>
#include <QFile>

#include <utility>

namespace Tebik {

FirmwareUploadRequest::FirmwareUploadRequest(Device *device, int imageKind, QByteArray image, quint8 component)
    : DeviceRequest(device)
    , mImageKind(imageKind)
    , mImage(std::move(image))
    , mComponent(component)
{
}

FirmwareUploadRequest::~FirmwareUploadRequest() = default;

FirmwareUploadRequest *FirmwareUploadRequest::fromFile(Device *device, const QString &path, int imageKind,
                                                       quint8 component)
{
    QFile file(path);
    QByteArray image;
    if (file.open(QIODevice::ReadOnly))
        image = file.readAll();
    else
        qWarning().noquote() << "Firmware image" << path << "could not be opened:" << file.errorString();
    return new FirmwareUploadRequest(device, imageKind, std::move(image), component);
}

QList<DeviceCommand> FirmwareUploadRequest::createCommands(const AbstractDeviceCommandFactory *factory)
{
    if (mImage.isEmpty()) {
        // The device would take an empty transfer as a broken image.
        qWarning() << "No image bytes to upload";
        return {};
    }
    return factory->uploadFirmware(mImage, mImageKind == BootloaderImage, mComponent);
}

void FirmwareUploadRequest::handleResponse(AbstractHeaderPtr /*header*/, QByteArray /*blockData*/)
{
    ++mAnswerCount;
    if (mAnswerCount == sentCount())
        finish();
}

double FirmwareUploadRequest::mapProgress(double progress) const
{
    const int sent = sentCount();
    return sent > 0 ? (mAnswerCount + progress) / sent : progress;
}

} // namespace Tebik
