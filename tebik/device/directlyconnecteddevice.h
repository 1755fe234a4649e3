#pragma once

#include "tebik/device/device.h"
#include "tebik/device/devicenotificationprocessor.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v2/livecmdgroup.h"

#include <memory>

namespace Tebik {

class RetrieveDeviceDataRequest;

/*!
 * A real device reached through an exchanger, over UDP or a serial line. It
 * holds the device data read from the device, makes the device's requests
 * through its one command factory, and turns what the device sends unasked
 * into signals. Messages are taken only from the device's own transport
 * address: the unique id inside a message is no proof of its sender.
 */
class DirectlyConnectedDevice : public Device
{
    Q_OBJECT

public:
    //! \a protocolVersion 1 for protocol 2.
    DirectlyConnectedDevice(DeviceCommunicator *communicator, const ConnectionInfo &connection, quint32 uniqueId,
                            int protocolVersion, QObject *parent = nullptr);
    ~DirectlyConnectedDevice() override;

    ConnectionInfo connectionInfo() const override { return mConnection; }
    DeviceData deviceData() const override { return mData; }
    QByteArrayList descriptionEntries() const override { return mDescriptions; }
    QBitArray onlineComponents() const override { return QBitArray(1, mOnline); }
    int componentCount() const override { return mComponents; }
    QList<AbstractDeviceCommandFactory *> commandFactories() const override;
    quint32 uniqueId() const override { return mUniqueId; }
    AbstractRequest *createActivePresetIdRequest() override;
    AbstractRequest *createSubmitPresetRequest(const QList<QByteArray> &images, PresetInfoList::Index index,
                                               quint8 flags) override;
    AbstractRequest *createRetrievePresetRequest(PresetInfoList::Index index,
                                                 std::optional<quint8> component) override;
    AbstractRequest *createSubmitDeviceDataRequest(const DeviceData &data, const QByteArray &extraBytes,
                                                   bool bytesOnly, quint8 flags) override;
    DeviceCommunicator *communicator() const override { return mCommunicator; }
    void handleAncillaryNotification(Tebik::AbstractHeaderPtr header) override;
    DeviceData::Block deviceDataBlockForSubmit(const DeviceData::Block &block, int component) override;

    //! Called once after the first device-data read, which went through a one-component factory.
    void init(const DeviceData &data, BinaryConverter *converter, AbstractPresetPreprocessor *preprocessor,
              int componentCount, const QByteArrayList &descriptionEntries, PresetListSyncer *syncer);
    //! Like init, for a later read; emits nothing.
    void updateDeviceData(const DeviceData &data, const QByteArrayList &descriptionEntries, int componentCount);
    //! Reads the data of every component; the device takes it over when the read succeeds.
    RetrieveDeviceDataRequest *requestDeviceData();
    void setCommunicator(DeviceCommunicator *communicator);
    void setOnline(bool online);
    bool isOnline() const { return mOnline; }
    void setConnection(const ConnectionInfo &info, int protocolVersion);
    void setNotificationProcessor(std::unique_ptr<DeviceNotificationProcessor> processor);
    //! 0 for protocol 1, 1 for protocol 2.
    int protocolNo() const;

Q_SIGNALS:
    void liveCmdGroupReceived(Tebik::LiveCmdGroup liveCmds);

private Q_SLOTS:
    void onNonResponse(Tebik::BasicHeader header, Tebik::ConnectionInfo sender);
    void onActionGlitch(Tebik::BasicHeader header, Tebik::ConnectionInfo sender);
    void onDeviceDataReceived();

private:
    void connectCommunicator();
    void handleNotification(const BasicHeader &header);
    void handleRecall(const QByteArray &payload);

    DeviceCommunicator *mCommunicator;
    ConnectionInfo mConnection;
    quint32 mUniqueId;
    DeviceData mData;
    QByteArrayList mDescriptions;
    std::unique_ptr<AbstractDeviceCommandFactory> mFactory;
    std::unique_ptr<DeviceNotificationProcessor> mNotificationProcessor;
    int mComponents = 0;
    bool mOnline = true;
};

//! Switches the device into (or out of) firmware update; not started, its local interface pinned.
SimpleCommandRequest *createSwitchToFirmwareUpdateRequest(Device *device, bool on);

} // namespace Tebik
