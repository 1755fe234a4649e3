#pragma once

#include "tebik/preset/device/firmwareversionnumber.h"
#include "tebik/preset/device/hostaddressmetatype.h"
#include "tebik/preset/util/latin1field.h"
#include "tebik/preset/device/modelidententry.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <array>

namespace Tebik {

/*!
 * The device data a device reports: one 68-byte little-endian block per
 * component, in component order; no blocks means no data. Accessors work on
 * the first block. On a value without blocks the getters read zeros and the
 * setters first add a zeroed block.
 */
class DeviceData : public QList<std::array<quint8, 68>>
{
    Q_GADGET
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(int firmwareVariant READ firmwareVariant)
    Q_PROPERTY(bool isValid READ isValid)
    Q_PROPERTY(quint16 serial READ serial WRITE setSerial)
    Q_PROPERTY(QHostAddress ip READ ip WRITE setIp)

public:
    static constexpr int BlockSize = 68;
    static constexpr int NameSize = 32;
    //! The block as exchanged with the device; bytes not interpreted travel along.
    using Block = std::array<quint8, BlockSize>;

    struct ComponentConsistency
    {
        bool namesEqual = true;
        quint16 optionFlagDifferences = 0;
        bool byte26Equal = true;
    };

    DeviceData() = default;
    explicit DeviceData(const QList<Block> &blocks)
        : QList<Block>(blocks)
    {
    }

    bool isValid() const { return !isEmpty(); }

    QString name() const;
    //! Throws IllegalDeviceName, changing nothing, unless checkName() is Acceptable.
    void setName(const QString &name);
    //! Acceptable for 1 to 31 Latin-1 characters.
    static ValidatorState checkName(const QString &name);

    quint16 serial() const;
    void setSerial(quint16 serial);
    QHostAddress ip() const;
    //! Stores the IPv4 number; any other address stores 0.
    void setIp(const QHostAddress &address);
    QHostAddress gateway() const;
    void setGateway(const QHostAddress &address);
    quint8 netmaskBits() const;
    void setNetmaskBits(int bits);
    FirmwareVersionNumber firmwareVersion() const;
    int firmwareVariant() const;
    quint16 deviceTypeId() const;
    quint8 channelCount() const;
    quint8 vendorId() const;
    void setVendorId(quint8 vendorId);
    quint8 byte3() const;
    quint8 byte26() const;
    quint16 word12() const;
    //! Another name of word12(): bit 0 keeps the device type id read-only.
    quint16 lockWord() const { return word12(); }
    quint16 optionFlags() const;
    void setOptionFlag(int bit, bool on);
    quint32 hardwareFlags() const;
    void setHardwareFlag(int bit, bool on);

    //! The first block, writable (detached from other copies).
    Block *rawBlock();
    //! The first block, or nullptr without blocks.
    const Block *constBlock() const;

    //! A value holding a copy of block n only (nothing when n is out of range).
    DeviceData component(int n) const;
    //! Requires at least one block.
    ComponentConsistency componentConsistency() const;
    bool firmwareVersionsEqual() const;
    bool hasConsistentFirmware() const { return firmwareVersionsEqual(); }

    //! Blocks compare by their interpreted fields; the gateway and netmask only
    //! count when the IP address is not 0.
    static bool blocksEqual(const Block &a, const Block &b);
    bool operator==(const DeviceData &other) const;
    bool operator!=(const DeviceData &other) const { return !(*this == other); }

    // Component description blobs (one per component); an index outside the
    // list reads as an empty blob.
    static int componentNameEntryLength(const QList<QByteArray> &blobs, int i);
    static ModelIdentEntry componentNameEntry(const QList<QByteArray> &blobs, int i);
    //! The model id, 0xFFFF without model ident.
    static quint16 componentTypeWord(const QList<QByteArray> &blobs, int i);
    //! The model name; a null string without model ident.
    static QString componentName(const QList<QByteArray> &blobs, int i);
    //! One model id per blob; empty when a device of type 256 or above sent
    //! another number of blobs than it claims components.
    static QList<quint16> componentModelIds(const DeviceData &data, const QList<QByteArray> &blobs);
    //! The common model name, "X (x3)" for several, empty when they differ.
    static QString componentsSummaryName(const QList<QByteArray> &blobs);

private:
    const Block &first0() const;
    Block &firstForWrite();
};

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::DeviceData)
