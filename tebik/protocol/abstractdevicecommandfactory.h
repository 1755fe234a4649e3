#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/protocol/connectioninfo.h"
#include "tebik/protocol/devicecommand.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace Tebik {

/*!
 * Builds the commands of every device operation, so that code above the
 * transport never assembles message bytes and need not know the protocol
 * generation. Operations that address every component return one command per
 * component. Operations are const because requests reach the factory through
 * a const pointer; the protocol-2 sequence counter still advances.
 */
class AbstractDeviceCommandFactory
{
public:
    //! Fixed-size record of a custom-control definition; bytes 7-29 hold its name.
    using CusConRecord = std::array<quint8, 32>;
    //! Four bytes sent in front of uploaded list data.
    using ListPrefix = std::array<quint8, 4>;

    AbstractDeviceCommandFactory() = default;
    AbstractDeviceCommandFactory(const AbstractDeviceCommandFactory &) = delete;
    AbstractDeviceCommandFactory &operator=(const AbstractDeviceCommandFactory &) = delete;

    virtual void setConnectionInfo(const ConnectionInfo &connection) = 0;
    virtual void setComponentCount(int count) = 0;
    virtual ConnectionInfo connectionInfo() const = 0;
    //! 0 for protocol 1, 1 for protocol 2.
    virtual int protocolNo() const = 0;

    //! Without a component, one command per component.
    virtual QList<DeviceCommand> retrievePreset(quint8 position, std::optional<quint8> component,
                                                quint8 crtFlags) const = 0;
    virtual DeviceCommand submitPreset(PresetInfoList::Index index, const QByteArray &image, quint8 option,
                                       quint8 component) const = 0;
    virtual DeviceCommand deletePreset(PresetInfoList::Index index, quint8 component) const = 0;
    virtual DeviceCommand recallPreset(PresetInfoList::Index index, quint8 recallFlag) const = 0;
    virtual QList<DeviceCommand> submitDeviceData(const DeviceData::Block &record, const QByteArray &description,
                                                  bool descriptionOnly, quint8 component) const = 0;
    virtual QList<DeviceCommand> retrieveDeviceData() const = 0;
    virtual QList<DeviceCommand> reorderPresets(const QByteArray &order, bool option) const = 0;
    virtual DeviceCommand retrieveActivePreset() const = 0;
    //! List flags: bit 0 preset mapping, 2 crossover info, 4 power-amp info; 3, 5 and 6 options.
    virtual QList<DeviceCommand> retrieveList(int listFlags) const = 0;
    //! Erase flags: bit 0 factory libraries, bit 1 user presets, bit 2 custom controls.
    virtual QList<DeviceCommand> erase(int eraseFlags) const = 0;
    //! \a monitoringPeriod in units of 10 ms, 0 for no monitoring.
    virtual DeviceCommand connectionPulse(quint16 timeoutMs, quint8 monitoringPeriod,
                                          bool forceTakeOver) const = 0;
    virtual DeviceCommand switchToFirmwareUpdateCmd(bool intoFirmwareUpdate) const = 0;
    //! Component 255 addresses every component.
    virtual QList<DeviceCommand> uploadFirmware(const QByteArray &image, bool option, quint8 component) const = 0;
    virtual DeviceCommand reboot() const = 0;
    virtual QList<DeviceCommand> retrieveCusConList() const = 0;
    virtual DeviceCommand submitCusConDefinition(quint8 option, const CusConRecord &record,
                                                 const QByteArray &definition) const = 0;
    virtual DeviceCommand retrieveCusConDefinition(const QString &name) const = 0;
    virtual DeviceCommand retrieveCusConValues(const QString &name) const = 0;
    virtual DeviceCommand submitCusConValues(const CusConRecord &record, const QByteArray &values) const = 0;
    virtual DeviceCommand eraseCusCon(const QString &name) const = 0;
    virtual DeviceCommand identify(quint8 component) const = 0;
    virtual DeviceCommand channelTest(quint8 firstChannel, quint8 secondChannel) const = 0;
    //! Only the first 8 entries are sent.
    virtual DeviceCommand failoverSimulation(const QList<quint16> &entries) const = 0;
    //! Component 255 addresses every component.
    virtual QList<DeviceCommand> uploadListData(quint8 component, const QByteArray &data, const ListPrefix &prefix,
                                                bool option) const = 0;
    virtual DeviceCommand returnToEncoderSetting() const = 0;

    virtual ~AbstractDeviceCommandFactory();
};

} // namespace Tebik
