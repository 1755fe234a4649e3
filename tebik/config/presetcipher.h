#pragma once

#include <QByteArray>
#include <QString>

namespace Tebik {

/*!
 * Enciphered envelope of stored payloads (preset XML, definition descriptors):
 *
 *   0  int32 LE  plain length n
 *   4  uint16 LE CRC-16/T10-DIF of the plain bytes
 *   6  10 zero bytes
 *   16 AES-128-CBC cipher text with PKCS#7 padding, 16 * (n / 16 + 1) bytes
 *
 * The key is the MD5 digest of the key material, the IV is zero. Plain
 * payloads are never logged.
 */
class PresetCipher
{
public:
    static constexpr int headerSize = 16;

    //! Settings key of the preset key material; absent means the built-in value.
    static const QString keyMaterialSettingsKey;

    //! The preset key material: the setting, or the built-in value.
    static QByteArray keyMaterial();

    static QByteArray encrypt(const QByteArray &plain);
    static QByteArray encrypt(const QByteArray &plain, const QByteArray &keyMaterial);

    //! The plain bytes, or a null array when the check value does not match or
    //! the envelope has no complete header. Bytes after the last whole block
    //! are ignored; the length field is not consulted.
    static QByteArray decrypt(const QByteArray &envelope);
    static QByteArray decrypt(const QByteArray &envelope, const QByteArray &keyMaterial);

    //! CRC-16 with polynomial 0x8BB7, initial value 0, no reflection, no final XOR.
    static quint16 crc16(const char *data, int size);
    static quint16 crc16(const QByteArray &data) { return crc16(data.constData(), data.size()); }
};

} // namespace Tebik
