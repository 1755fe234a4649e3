#pragma once

#include "tebik/protocol/abstractdevicecommandfactory.h"

namespace Tebik {

/*!
 * Command factory of protocol-1 devices. Sequence numbers come from the
 * process-wide protocol-1 counter. Commands carry the component prefix only
 * on devices with two or more components. Operations that protocol 1 lacks
 * log "Unimplemented protocol message for" and return nothing.
 */
class V1DeviceCommandFactory : public AbstractDeviceCommandFactory
{
public:
    //! Command types.
    enum CommandType : quint16 {
        CmdDiscovery = 0x00, //!< also reboot and the switch into firmware update
        CmdPreset = 0x01,
        CmdDeviceData = 0x2D,
        CmdPresetList = 0x2E,
        CmdActivePreset = 0x2F,
        CmdErase = 0x31,
        CmdDeletePreset = 0x32,
        CmdConnectionPulse = 0x34,
    };
    //! Status bits of a command body.
    enum StatusBit : quint16 {
        StatusRequest = 0x0001,
        StatusBlockStart = 0x0004,
    };

    /*!
     * The devices reboot into firmware update only when the command carries
     * this word. It is a setting (under FirmwareUpdateWordKey, a number in
     * decimal or with 0x prefix) so that it can follow the firmware without
     * a new build; this is the value used when the setting is absent.
     */
    static constexpr quint16 DefaultFirmwareUpdateWord = 0x4B1D;
    static constexpr char FirmwareUpdateWordKey[] = "protocol/v1FirmwareUpdateWord";
    //! The setting, or the default when it is absent or not a 16-bit number.
    static quint16 firmwareUpdateWord();

    V1DeviceCommandFactory(const ConnectionInfo &connection, int componentCount);

    void setConnectionInfo(const ConnectionInfo &connection) override { mConnection = connection; }
    void setComponentCount(int count) override { mComponentCount = count; }
    ConnectionInfo connectionInfo() const override { return mConnection; }
    int protocolNo() const override { return 0; }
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

private:
    /*!
     * Builds the body (with the next sequence number) and wraps it for \a target.
     * Block data larger than one protocol-1 transfer carries gives a command
     * without header, which the UDP transport reports as timed out.
     */
    DeviceCommand makeCommand(quint16 type, quint16 status, quint16 value, const QByteArray &arguments,
                              quint8 target, const QByteArray &blockData = QByteArray()) const;
    DeviceCommand unimplemented() const;

    int mComponentCount;
    ConnectionInfo mConnection;
};

} // namespace Tebik
