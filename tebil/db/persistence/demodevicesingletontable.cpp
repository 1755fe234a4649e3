/*
 * Writes the demonstration device's equipment in one combined update and turns two of the stored
 * flags back into a list of input numbers, both through the inherited cached access to the row.
 */
#include "tebil/db/persistence/demodevicesingletontable.h"

namespace Tebil {

DemoDeviceSingletonTable::DemoDeviceSingletonTable(const QSqlDatabase &database, QObject *parent)
    : Tebik::SqlSingeltonTable(database, QStringLiteral("demo_devices"), parent)
{
}

DemoDeviceSingletonTable::~DemoDeviceSingletonTable() = default;

void DemoDeviceSingletonTable::setDemoDevice(const QString &name, bool hasAnalog2, bool hasAes,
                                             bool hasDante)
{
    QVariantMap values;
    values.insert(QStringLiteral("name"), name);
    values.insert(QStringLiteral("has_analog2"), hasAnalog2);
    values.insert(QStringLiteral("has_aes"), hasAes);
    values.insert(QStringLiteral("has_dante"), hasDante);
    setValues(values);
}

QList<quint8> DemoDeviceSingletonTable::inputList() const
{
    // Input 1 does not depend on a flag. With has_aes false and has_dante true the list is 1, 3,
    // so a position in it is not an identifier.
    QList<quint8> inputs{1};
    if (value(QStringLiteral("has_aes")).toBool())
        inputs << 2;
    if (value(QStringLiteral("has_dante")).toBool())
        inputs << 3;
    return inputs;
}

} // namespace Tebil
