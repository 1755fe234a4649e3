#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Tebik {

class DeviceData;
class TreeItem;

//! The 16-bit device type number of a device, on its own.
enum DeviceTypeId : quint32 {};

/*!
 * What kind of hardware a device is: vendor id (0xFF = not set), device type
 * and the model id of each component (0xFFFF for a component without model
 * ident). Ids read from configuration files or text hold one model id.
 */
struct DeviceSpecMini
{
    quint8 vendorId = 0xFF;
    DeviceTypeId deviceTypeId = DeviceTypeId(0);
    QList<quint16> modelIds;

    DeviceSpecMini() = default;
    DeviceSpecMini(quint8 vendor, DeviceTypeId type, const QList<quint16> &models)
        : vendorId(vendor), deviceTypeId(type), modelIds(models)
    {
    }

    static DeviceSpecMini fromDeviceData(const DeviceData &data, const QList<QByteArray> &blobs);
    /*!
     * From the preset item that carries the device specification: children
     * "vendor-id", "device-type-id" and every "model-id" in order. A null item
     * gives the empty id.
     */
    static DeviceSpecMini fromPreset(const TreeItem *item);
    //! Writes the id into such an item, with one "model-id" child per model id;
    //! the tree throws when the description does not allow that many.
    void writeToPreset(TreeItem *item) const;
    //! Parses "0xVV:TTTT:MMMM" (hex, either case); anything else gives the empty id.
    static DeviceSpecMini fromString(const QString &text);

    //! "0x04:00b0:0001"; the model shows as 0 for types from 256 on and the
    //! whole form as "0x??:????:????" without model ids.
    QString toString() const;
    //! One text per model id, each with its model id.
    QStringList toStringList() const;
    bool isNull() const { return vendorId == 0xFF && deviceTypeId == 0; }
    quint16 firstModelId() const { return modelIds.isEmpty() ? quint16(0xFFFF) : modelIds.first(); }
    //! Keys "vendorId", "deviceTypeId" and "modelIds".
    QVariantMap toVariantMap() const;

    bool operator==(const DeviceSpecMini &o) const
    {
        return vendorId == o.vendorId && deviceTypeId == o.deviceTypeId && modelIds == o.modelIds;
    }
    bool operator!=(const DeviceSpecMini &o) const { return !(*this == o); }
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
size_t qHash(const DeviceSpecMini &id, size_t seed = 0) noexcept;
#else
uint qHash(const DeviceSpecMini &id, uint seed = 0) noexcept;
#endif

//! "0x%1:%2:%3" with 2, 4 and 4 lower-case hex digits.
QString formatDeviceTypeId(int vendor, int deviceType, int modelId);
//! Devices of these types report their number of components themselves.
bool isDeviceTypeAtLeast256(int deviceType);
bool isDeviceTypeAbove21(const DeviceData &data);

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::DeviceTypeId)
Q_DECLARE_METATYPE(Tebik::DeviceSpecMini)
