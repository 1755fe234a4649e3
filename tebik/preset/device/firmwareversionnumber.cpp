/*
 * Converts firmware versions between the packed 32-bit word, dotted text and four integers, with
 * major -1 as the mark of an invalid version.
 */
#include "tebik/preset/device/firmwareversionnumber.h"

#include <QStringList>

namespace Tebik {

// 0x02010011 gives 2.1.0.17. Each part ends up between 0 and 255, so the result is always valid.
FirmwareVersionNumber::FirmwareVersionNumber(quint32 word)
    : major(int((word >> 24) & 0xFF))
    , minor(int((word >> 16) & 0xFF))
    , patch(int((word >> 8) & 0xFF))
    , build(int(word & 0xFF))
{
}

FirmwareVersionNumber FirmwareVersionNumber::fromString(const QString &text)
{
    FirmwareVersionNumber v;
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return v;
    bool allOk = true;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        if (!ok) {
            values[i] = 0;
            allOk = false;
        }
    }
    v = FirmwareVersionNumber(values[0], values[1], values[2], values[3]);
    // Parts that did parse are kept: "2.x.0.17" becomes -1.0.0.17.
    if (!allOk)
        v.major = -1;
    return v;
}

quint32 FirmwareVersionNumber::toUInt() const
{
    // Reverses the word constructor for parts from 0 to 255; a larger part would carry into its
    // neighbour.
    return (quint32(major) << 24) + (quint32(minor) << 16) + (quint32(patch) << 8) + quint32(build);
}

QString FirmwareVersionNumber::toPlainString() const
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(QString::number(major), QString::number(minor), QString::number(patch), QString::number(build));
}

QString FirmwareVersionNumber::toString() const
{
    // Tested first, since a build of 130 would also pass the check for 100.
    if (build >= 128)
        return toPlainString() + QStringLiteral("-DEV");
    if (build >= 100)
        return toPlainString() + QStringLiteral("-beta");
    return toPlainString();
}

} // namespace Tebik
