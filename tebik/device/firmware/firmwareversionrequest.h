#pragma once

#include "tebik/device/requests/devicerequest.h"
#include "tebik/preset/device/firmwareversionnumber.h"

#include <QByteArray>
#include <QList>

namespace Tebik {

/*!
 * Asks every component of a protocol-2 device for its version record and
 * keeps, per component, the bootloader it runs and the bootloader its
 * firmware requires. The commands go out in component order, so entry i
 * belongs to component i.
 */
class FirmwareVersionRequest : public DeviceRequest
{
    Q_OBJECT

public:
    //! The 12 bytes of one answer's version record: three little-endian words.
    struct VersionEntry
    {
        static constexpr int Size = 12;
        QByteArray bytes = QByteArray(Size, '\0');

        //! Word 0 is part of the record the update does not use; 1 the current, 2 the required bootloader.
        quint32 word(int i) const;
    };

    //! Not started here.
    explicit FirmwareVersionRequest(Device *device);
    ~FirmwareVersionRequest() override;

    const QList<VersionEntry> &versions() const { return mVersions; }
    int answerCount() const { return mAnswerCount; }
    //! Invalid for a component without entry.
    FirmwareVersionNumber currentBootloaderVersion(int component) const;
    FirmwareVersionNumber requiredBootloaderVersion(int component) const;

    QList<DeviceCommand> createCommands(const AbstractDeviceCommandFactory *factory) override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;

private:
    FirmwareVersionNumber wordOf(int component, int word) const;

    QList<VersionEntry> mVersions;
    int mAnswerCount = 0;
};

} // namespace Tebik
