#pragma once

#include "tebik/device/requests/basicrequest.h"
#include "tebik/preset/device/devicedata.h"

#include <QByteArray>
#include <QPointer>

namespace Tebik {

class Device;
class RetrieveDeviceDataRequest;

/*!
 * Writes a device data block followed by extra bytes, or only the extra
 * bytes, to a device. Each block is prepared by the device before it leaves,
 * so fields the device owns (such as its firmware version) stay as they are.
 */
class SubmitDeviceDataRequest : public BasicRequest
{
    Q_OBJECT

public:
    //! Block mode: the first block of \a data, then \a extraBytes. Component 255 addresses every component.
    SubmitDeviceDataRequest(Device *device, const DeviceData &data, const QByteArray &extraBytes, quint8 component);
    //! Payload-only mode: just \a extraBytes.
    SubmitDeviceDataRequest(Device *device, const QByteArray &extraBytes, quint8 component);
    ~SubmitDeviceDataRequest() override;

    bool isPayloadOnly() const { return mPayloadOnly; }
    quint8 component() const { return mComponent; }

    //! The read the device starts once this request has ended; not owned.
    RetrieveDeviceDataRequest *readBackRequest() const;
    void setReadBackRequest(RetrieveDeviceDataRequest *request);

    void start() override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;

private:
    QPointer<Device> mDevice;
    DeviceData::Block mBlock{};
    QByteArray mExtraBytes;
    bool mPayloadOnly;
    quint8 mComponent;
    int mExpectedAnswers = 0;
    int mAnswerCount = 0;
    QPointer<RetrieveDeviceDataRequest> mReadBackRequest;
};

} // namespace Tebik
