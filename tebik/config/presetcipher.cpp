/*
 * Packs byte payloads into an enciphered envelope with a small header and unpacks them again. Both
 * directions derive the same 128-bit key from the key material, run BlockCipher in CBC mode and
 * compare or store a CRC of the plain bytes. The overloads without key material fetch it from the
 * setting first, so writer and reader must see the same setting.
 */
#include "tebik/config/presetcipher.h"

#include "tebik/config/blockcipher.h"
#include "tebik/preset/util/secretsetting.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QtEndian>

#include <array>

namespace Tebik {

namespace {

constexpr quint16 crcPolynomial = 0x8BB7;

// Runs each possible high byte through eight shift steps, top bit first, so that crc16 needs one
// lookup per byte. For entry 1, 0x0100 becomes 0x8000 after seven shifts, and the eighth shifts
// that bit out and leaves the polynomial 0x8BB7.
constexpr std::array<quint16, 256> makeCrcTable()
{
    std::array<quint16, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        quint16 crc = static_cast<quint16>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ crcPolynomial) : static_cast<quint16>(crc << 1);
        table[static_cast<std::size_t>(byte)] = crc;
    }
    return table;
}

constexpr std::array<quint16, 256> crcTable = makeCrcTable();

// Built-in value; deployments may replace it through the setting, but every
// writer and reader of envelopes must then agree on it.
const QByteArray builtInKeyMaterial = QByteArrayLiteral("Tv!9rB#q2Lx7@Wm4");

QByteArray keyFrom(const QByteArray &keyMaterial)
{
    // The digest has 16 bytes whatever the length of the material, which is what Key128 requires.
    return QCryptographicHash::hash(keyMaterial, QCryptographicHash::Md5);
}

} // namespace

const QString PresetCipher::keyMaterialSettingsKey = QStringLiteral("security/presetKeyMaterial");

QByteArray PresetCipher::keyMaterial()
{
    return secretSetting(keyMaterialSettingsKey, builtInKeyMaterial);
}

quint16 PresetCipher::crc16(const char *data, int size)
{
    quint16 crc = 0;
    for (int i = 0; i < size; ++i) {
        const auto index = static_cast<std::size_t>(((crc >> 8) ^ static_cast<uchar>(data[i])) & 0xFF);
        crc = static_cast<quint16>((crc << 8) ^ crcTable[index]);
    }
    return crc;
}

QByteArray PresetCipher::encrypt(const QByteArray &plain)
{
    return encrypt(plain, keyMaterial());
}

QByteArray PresetCipher::encrypt(const QByteArray &plain, const QByteArray &keyMaterial)
{
    const int n = plain.size();
    // Padding adds a whole block when the text fills its last one: 15 bytes need 16, but 16 bytes
    // need 32.
    const int cipherSize = BlockCipher::blockSize * (n / BlockCipher::blockSize + 1);
    // The zero fill matters, because header bytes 6 to 15 are not written afterwards.
    QByteArray envelope(headerSize + cipherSize, '\0');
    auto *bytes = reinterpret_cast<uchar *>(envelope.data());

    const QByteArray key = keyFrom(keyMaterial);
    BlockCipher engine;
    engine.setup(BlockCipher::Cbc, BlockCipher::Encipher, reinterpret_cast<const uchar *>(key.constData()),
                 BlockCipher::Key128, nullptr);
    // Empty input enciphers nothing: its block stays zero, as stored files have it.
    engine.encipherPadded(reinterpret_cast<const uchar *>(plain.constData()), n, bytes + headerSize);

    qToLittleEndian<qint32>(n, bytes);
    qToLittleEndian<quint16>(crc16(plain), bytes + 4);
    return envelope;
}

QByteArray PresetCipher::decrypt(const QByteArray &envelope)
{
    return decrypt(envelope, keyMaterial());
}

QByteArray PresetCipher::decrypt(const QByteArray &envelope, const QByteArray &keyMaterial)
{
    if (envelope.size() < headerSize) {
        qWarning("Enciphered payload too short: %d bytes.", int(envelope.size()));
        return QByteArray();
    }
    const auto *bytes = reinterpret_cast<const uchar *>(envelope.constData());
    const quint16 storedCrc = qFromLittleEndian<quint16>(bytes + 4);

    const QByteArray key = keyFrom(keyMaterial);
    BlockCipher engine;
    engine.setup(BlockCipher::Cbc, BlockCipher::Decipher, reinterpret_cast<const uchar *>(key.constData()),
                 BlockCipher::Key128, nullptr);
    // Rounds down to whole blocks: an envelope of 50 bytes has 34 after the header, of which 32
    // are deciphered.
    const int cipherSize = (envelope.size() - headerSize) / BlockCipher::blockSize * BlockCipher::blockSize;
    QByteArray plain(cipherSize, '\0');
    const int plainSize = engine.decipherPadded(bytes + headerSize, cipherSize, reinterpret_cast<uchar *>(plain.data()));
    // A result of zero or less becomes an empty array. Its CRC is 0, the value encrypt stores for
    // an empty payload.
    plain.resize(plainSize > 0 ? plainSize : 0);

    // A wrong key usually shows up here as well, since it yields other plain bytes.
    if (crc16(plain) != storedCrc) {
        qWarning("CRC mismatch. Preset is corrupted.");
        return QByteArray();
    }
    return plain;
}

} // namespace Tebik
