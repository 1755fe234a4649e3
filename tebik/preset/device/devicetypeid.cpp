/*
 * Builds device type ids from device data, preset items or text, and turns them back into preset
 * items, text, variant maps and hash values. Equality compares the whole model list, so the order
 * in which the models are collected is part of the id. Every text form comes from
 * formatDeviceTypeId(), except the placeholder for an id without models.
 */
#include "tebik/preset/device/devicetypeid.h"

#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/tree/treeitem.h"

#include <QRegularExpression>

namespace Tebik {

// Without blocks, vendor and type read as 0, so the result is not isNull(). When
// componentModelIds() rejects the number of blobs, the id has no models.
DeviceSpecMini DeviceSpecMini::fromDeviceData(const DeviceData &data, const QList<QByteArray> &blobs)
{
    return DeviceSpecMini(data.vendorId(), DeviceTypeId(data.deviceTypeId()),
                          DeviceData::componentModelIds(data, blobs));
}

DeviceSpecMini DeviceSpecMini::fromPreset(const TreeItem *item)
{
    if (!item)
        return DeviceSpecMini();
    QList<quint16> models;
    for (const TreeItem *model : item->children(QStringLiteral("model-id")))
        models.append(quint16(model->value().toUInt()));
    return DeviceSpecMini(quint8(item->childValue(QStringLiteral("vendor-id")).toInt()),
                          DeviceTypeId(item->childValue(QStringLiteral("device-type-id")).toInt()), models);
}

void DeviceSpecMini::writeToPreset(TreeItem *item) const
{
    const QString modelTag = QStringLiteral("model-id");
    item->setChildValue(QStringLiteral("vendor-id"), int(vendorId));
    item->setChildValue(QStringLiteral("device-type-id"), int(deviceTypeId));
    // Sized before the loop, which then addresses the children by index.
    item->setChildCount(modelTag, modelIds.size());
    for (int i = 0; i < modelIds.size(); ++i)
        item->child(modelTag, i)->setValue(int(modelIds.at(i)));
}

DeviceSpecMini DeviceSpecMini::fromString(const QString &text)
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral("0x([\\da-fA-F]{2}):([\\da-fA-F]{4}):([\\da-fA-F]{4})")));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return DeviceSpecMini();
    // 0x04:00b0:0001 gives vendor 4, type 176 and model 1. The pattern fixes the digit counts, so
    // the casts cut nothing off.
    return DeviceSpecMini(quint8(m.captured(1).toUInt(nullptr, 16)), DeviceTypeId(m.captured(2).toUInt(nullptr, 16)),
                          {quint16(m.captured(3).toUInt(nullptr, 16))});
}

QString DeviceSpecMini::toString() const
{
    if (modelIds.isEmpty())
        return QStringLiteral("0x??:????:????");
    return formatDeviceTypeId(vendorId, int(deviceTypeId),
                              isDeviceTypeAtLeast256(int(deviceTypeId)) ? 0 : modelIds.first());
}

// Unlike toString(), this keeps the model for types from 256 on: vendor 29, type 273 and models 1
// and 2 give 0x1d:0111:0001 and 0x1d:0111:0002.
QStringList DeviceSpecMini::toStringList() const
{
    QStringList result;
    result.reserve(modelIds.size());
    for (quint16 model : modelIds)
        result.append(formatDeviceTypeId(vendorId, int(deviceTypeId), model));
    return result;
}

QVariantMap DeviceSpecMini::toVariantMap() const
{
    return QVariantMap{{QStringLiteral("vendorId"), int(vendorId)},
                       {QStringLiteral("deviceTypeId"), int(deviceTypeId)},
                       {QStringLiteral("modelIds"), QVariant::fromValue(modelIds)}};
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
// Mixes exactly the fields that operator== compares, so equal ids get equal hashes for the same
// seed.
size_t qHash(const DeviceSpecMini &id, size_t seed) noexcept
#else
uint qHash(const DeviceSpecMini &id, uint seed) noexcept
#endif
{
    auto h = seed;
    // Inside this namespace Tebik::qHash hides Qt's global overloads, hence the leading :: in the
    // loop.
    for (quint16 v : id.modelIds)
        h ^= ::qHash(v) + 0x9E3779B9u + (h << 6) + (h >> 2);
    return h ^ decltype(h)(quint32(id.vendorId) + (quint32(id.deviceTypeId) << 8));
}

QString formatDeviceTypeId(int vendor, int deviceType, int modelId)
{
    return QStringLiteral("0x%1:%2:%3")
        .arg(vendor, 2, 16, QLatin1Char('0'))
        .arg(deviceType, 4, 16, QLatin1Char('0'))
        .arg(modelId, 4, 16, QLatin1Char('0'));
}

bool isDeviceTypeAtLeast256(int deviceType)
{
    return deviceType >= 256;
}

// Data without blocks reads as type 0 and gives false.
bool isDeviceTypeAbove21(const DeviceData &data)
{
    return data.deviceTypeId() > 21;
}

} // namespace Tebik
