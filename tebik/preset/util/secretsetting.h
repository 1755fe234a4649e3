#pragma once

#include <QByteArray>
#include <QString>

namespace Tebik {

/*!
 * Secret material (keys, salts) is not compiled in as a fixed constant but read
 * from the application settings under \a settingsKey; \a defaultValue is what
 * the program uses when the setting is absent, so files written with the
 * default stay readable. A text setting is taken as its UTF-8 bytes.
 *
 * Read at every call: call it after the application object and its
 * organisation name exist, never from a static initialiser.
 */
QByteArray secretSetting(const QString &settingsKey, const QByteArray &defaultValue);

} // namespace Tebik
