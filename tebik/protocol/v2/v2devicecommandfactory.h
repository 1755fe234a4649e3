#pragma once

#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebik/protocol/v2/basicheader.h"

namespace Tebik {

//! Command factory of protocol-2 devices: every message carries EXP and a sequence number of its own.
class V2DeviceCommandFactory : public AbstractDeviceCommandFactory
{
public:
    //! Message types.
    enum MessageType : quint8 {
        MsgDiscovery = 0,
        MsgLiveCommandGroup = 1,
        MsgDeviceData = 2,
        MsgLists = 3,
        MsgActivePreset = 4,
        MsgDeletePreset = 5,
        MsgPreset = 6,
        MsgErase = 7,
        MsgConnectionPulse = 9,
        MsgMonitoringData = 10,
        MsgFirmwareUpload = 11,
        MsgReboot = 12,
        MsgCusConDefinition = 13,
        MsgCusConLiveCommand = 14,
        MsgCusConErase = 15,
        MsgCusConValues = 16,
        MsgIdentify = 17,
        MsgChannelTest = 18,
    };

    //! Component byte: every component.
    static constexpr quint8 AllComponents = 255;
    //! Component byte: the device as a whole.
    static constexpr quint8 WholeDevice = 254;

    V2DeviceCommandFactory(const ConnectionInfo &connection, int componentCount, qint32 firstSeqNumber = 0);

    void setConnectionInfo(const ConnectionInfo &connection) override { mConnection = connection; }
    void setComponentCount(int count) override { mComponentCount = count; }
    ConnectionInfo connectionInfo() const override { return mConnection; }
    int protocolNo() const override { return 1; }
    int componentCount() const { return mComponentCount; }

    QList<DeviceCommand> retrievePreset(quint8 position, std::optional<quint8> component,
                                        quint8 crtFlags) const override;
    DeviceCommand submitPreset(PresetInfoList::Index index, const QByteArray &image, quint8 option,
                               quint8 component) const override;
    DeviceCommand deletePreset(PresetInfoList::Index index, quint8 component) const override;
    DeviceCommand recallPreset(PresetInfoList::Index index, quint8 recallFlag) const override;
    QList<DeviceCommand> submitDeviceData(const DeviceData::Block &record, const QByteArray &description,
                                          bool descriptionOnly, quint8 component) const override;
    QList<DeviceCommand> retrieveDeviceData() const override;
    QList<DeviceCommand> reorderPresets(const QByteArray &order, bool option) const override;
    DeviceCommand retrieveActivePreset() const override;
    QList<DeviceCommand> retrieveList(int listFlags) const override;
    QList<DeviceCommand> erase(int eraseFlags) const override;
    DeviceCommand connectionPulse(quint16 timeoutMs, quint8 monitoringPeriod, bool forceTakeOver) const override;
    DeviceCommand switchToFirmwareUpdateCmd(bool intoFirmwareUpdate) const override;
    QList<DeviceCommand> uploadFirmware(const QByteArray &image, bool option, quint8 component) const override;
    DeviceCommand reboot() const override;
    QList<DeviceCommand> retrieveCusConList() const override;
    DeviceCommand submitCusConDefinition(quint8 option, const CusConRecord &record,
                                         const QByteArray &definition) const override;
    DeviceCommand retrieveCusConDefinition(const QString &name) const override;
    DeviceCommand retrieveCusConValues(const QString &name) const override;
    DeviceCommand submitCusConValues(const CusConRecord &record, const QByteArray &values) const override;
    DeviceCommand eraseCusCon(const QString &name) const override;
    DeviceCommand identify(quint8 component) const override;
    DeviceCommand channelTest(quint8 firstChannel, quint8 secondChannel) const override;
    DeviceCommand failoverSimulation(const QList<quint16> &entries) const override;
    QList<DeviceCommand> uploadListData(quint8 component, const QByteArray &data, const ListPrefix &prefix,
                                        bool option) const override;
    DeviceCommand returnToEncoderSetting() const override;

    //! One finished command per component for a header that the caller built.
    QList<DeviceCommand> commandsForAllComponents(const BasicHeader &header,
                                                  const QByteArray &blockData = QByteArray()) const;
    /*!
     * The finishing step of every message: the block size in front of the
     * payload when there is block data, then the next sequence number. Block
     * data beyond what one transfer can number (65535 blocks of 512 bytes)
     * gives a command without header and uses no sequence number.
     */
    DeviceCommand finishCommand(BasicHeader header, const QByteArray &blockData = QByteArray()) const;

    //! CRT flags word (bytes 0 and 1) that selects the list of \a listFlags.
    static quint16 listCrtFlags(int listFlags);

private:
    int mComponentCount;
    ConnectionInfo mConnection;
    mutable qint32 mSeqCounter;
};

} // namespace Tebik
