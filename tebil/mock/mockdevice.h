#pragma once

#include "tebik/device/device.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/devicecommand.h"

#include <QByteArray>

#include <memory>

namespace Tebik {

class DeviceConfigRepo;
class MockCommunicator;
class V2DeviceCommandFactory;

/*!
 * A device simulated inside the application. Requests, sync managers and
 * windows use it as any other device: they build commands with its protocol-2
 * factory and hand them to its MockCommunicator, which passes them one by one
 * to handleMessage() and reports the replies as a network exchanger would.
 *
 * A concrete device supplies its device data, description blobs, unique id
 * and preset list syncer, and answers messages in handleMessage(). It is
 * online from construction on and has one component.
 */
class MockDevice : public Device
{
    Q_OBJECT

public:
    //! A reply: header and block data (handed over whole, no block transfer).
    struct Reply
    {
        AbstractHeaderPtr header;
        QByteArray blockData;
    };

    /*!
     * Takes the preset preprocessor for the device type in the first block of
     * data from the repository and makes a binary converter over it. Both must
     * outlive the device.
     */
    MockDevice(const DeviceConfigRepo *repository, const DeviceData &data, QObject *parent);
    ~MockDevice() override;

    //! Empty: a simulated device has neither an address nor a port.
    ConnectionInfo connectionInfo() const override;
    //! One bit, set while online.
    QBitArray onlineComponents() const override;
    int componentCount() const override;
    QList<AbstractDeviceCommandFactory *> commandFactories() const override;
    AbstractRequest *createActivePresetIdRequest() override;
    //! The images go to components 0, 1, ...; the live slot gets no time-out of its own.
    AbstractRequest *createSubmitPresetRequest(const QList<QByteArray> &images, PresetInfoList::Index index,
                                               quint8 flags) override;
    AbstractRequest *createRetrievePresetRequest(PresetInfoList::Index index,
                                                 std::optional<quint8> component) override;
    //! flags is the component byte; the device does not read its data back afterwards.
    AbstractRequest *createSubmitDeviceDataRequest(const DeviceData &data, const QByteArray &extraBytes,
                                                   bool bytesOnly, quint8 flags) override;
    DeviceCommunicator *communicator() const override;
    //! Unchanged: a simulated device keeps the firmware word it is given.
    DeviceData::Block deviceDataBlockForSubmit(const DeviceData::Block &block, int component) override;

    /*!
     * Answers one command: the reply, or a thrown MockDeviceError (answered
     * with its status) or other Tebik::Exception (answered with INTERNAL).
     * Called from the communicator's dispatch step on the GUI thread only.
     */
    virtual Reply handleMessage(const DeviceCommand &command) = 0;
    /*!
     * handleMessage() with its failures turned into the error replies a device
     * sends: a MockDeviceError's status, INTERNAL for another Tebik::Exception.
     */
    Reply answer(const DeviceCommand &command);

    //! The delay before each queued command is answered.
    void setResponseInterval(int milliseconds);
    bool isOnline() const { return mOnline; }
    /*!
     * Commands reaching an offline device time out at their turn. A change
     * emits onlineStateChanged and, when coming online, receivedDeviceData.
     */
    void setOnline(bool online);
    /*!
     * Hands a new active preset reference to the preset list syncer, as the
     * device's answer to an active-preset read would. The device's own
     * recallNotificationReceived is not emitted.
     */
    void simulateRecallNotification(PresetInfoList::Index idx, PresetInfoList::Index baseIdx, bool dirty);

Q_SIGNALS:
    //! The device reported a recall (simulateRecallNotification), for a host that puts it on the wire.
    void recallNotified(Tebik::PresetInfoList::Index idx, Tebik::PresetInfoList::Index baseIdx, bool dirty);
    /*!
     * The device was asked to identify itself. A real device flashes its
     * lights; a simulated one has none, so its window shows the sign instead.
     */
    void identifying();

protected:
    /*!
     * The start of every reply: the request's header bytes (head and header
     * payload) with RES set, EXP cleared and this device's unique id.
     */
    BasicHeader replyHeader(const DeviceCommand &command) const;
    //! A reply made of a header and block data.
    static Reply reply(const BasicHeader &header, const QByteArray &blockData = QByteArray());

private:
    MockCommunicator *mCommunicator;
    std::unique_ptr<V2DeviceCommandFactory> mFactory;
    bool mOnline = true;
};

} // namespace Tebik
