#include "tebik/preset/util/secretsetting.h"

#include <QSettings>
#include <QVariant>

namespace Tebik {

QByteArray secretSetting(const QString &settingsKey, const QByteArray &defaultValue)
{
    const QSettings settings;
    const QVariant value = settings.value(settingsKey);
    if (!value.isValid())
        return defaultValue;
    const QByteArray bytes = value.toByteArray();
    return bytes.isEmpty() ? defaultValue : bytes;
}

} // namespace Tebik
