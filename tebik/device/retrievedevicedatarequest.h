#pragma once

#include "tebik/device/requests/basicrequest.h"
#include "tebik/preset/device/devicedata.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHostAddress>

namespace Tebik {

class AbstractDeviceCommandFactory;
class Device;

/*!
 * Reads the 68-byte device data block of every component and, from a
 * protocol-2 device, the component description that follows it. All answers
 * must come from one device: the one expected, or the first that answers.
 */
class RetrieveDeviceDataRequest : public BasicRequest
{
    Q_OBJECT

public:
    //! For a device object: its communicator, its (one) command factory and its unique id.
    explicit RetrieveDeviceDataRequest(Device *device);
    //! For a device that has no object yet; the unique id is taken from the first answer.
    RetrieveDeviceDataRequest(const AbstractDeviceCommandFactory *factory, DeviceCommunicator *communicator);
    ~RetrieveDeviceDataRequest() override;

    const DeviceData &deviceData() const { return mDeviceData; }
    QByteArrayList descriptionEntries() const { return mDescriptionEntries; }
    //! After the request finished: the unique id of the device that answered.
    quint32 expectedUniqueId() const { return mExpectedUniqueId; }
    //! Where the commands go.
    QHostAddress address() const;

    void start() override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;

private:
    bool acceptUniqueId(quint32 uniqueId);

    const AbstractDeviceCommandFactory *mFactory;
    DeviceData mDeviceData;
    QByteArrayList mDescriptionEntries;
    int mExpectedAnswers = 0;
    int mAnswerCount = 0;
    quint32 mExpectedUniqueId = 0;
};

} // namespace Tebik
