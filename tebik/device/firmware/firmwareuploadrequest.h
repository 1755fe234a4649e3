#pragma once

#include "tebik/device/requests/devicerequest.h"

#include <QByteArray>
#include <QString>

namespace Tebik {

/*!
 * Transfers one firmware or bootloader image to one component or to every
 * component of a protocol-2 device. Its progress runs over all commands.
 * An empty image is never sent: such a request fails with Error.
 */
class FirmwareUploadRequest : public DeviceRequest
{
    Q_OBJECT

public:
    enum ImageKind {
        FirmwareImage = 0,
        BootloaderImage = 1,
    };
    //! Component byte: every component of the device.
    static constexpr quint8 AllComponents = 255;

    //! Not started here.
    FirmwareUploadRequest(Device *device, int imageKind, QByteArray image, quint8 component);
    ~FirmwareUploadRequest() override;

    /*!
     * A request carrying the whole file. A file that cannot be read, or is
     * empty, gives a request that fails with Error when started.
     */
    static FirmwareUploadRequest *fromFile(Device *device, const QString &path, int imageKind, quint8 component);

    int imageKind() const { return mImageKind; }
    quint8 component() const { return mComponent; }
    const QByteArray &image() const { return mImage; }
    int answerCount() const { return mAnswerCount; }

    QList<DeviceCommand> createCommands(const AbstractDeviceCommandFactory *factory) override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;
    double mapProgress(double progress) const override;

private:
    int mImageKind;
    QByteArray mImage;
    quint8 mComponent;
    int mAnswerCount = 0;
};

} // namespace Tebik
