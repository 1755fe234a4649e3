#include "tebik/config/firmwarerepositoryuniversal.h"

#include "tebik/config/blockcipher.h"
#include "tebik/preset/util/secretsetting.h"

#include <QDebug>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace Tebil {

namespace {

// Not secret: it only tells an enciphered image from other data.
const QByteArray markerHex = QByteArrayLiteral("90bb36313000ae36a92ae368c60f4d88453519419386081f2932344a9a0fb6b1");

// Built-in default of the payload key; the images the application ships are
// enciphered with it, so a replacement in the settings must match the images.
const QByteArray builtInBootloaderKey = QByteArrayLiteral("2rC+HkC1u47vhR1K1bfCUojUOBxoAkTKXu/Q8jpybDw=");

const QRegularExpression &presetLibPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\w+\\-t(\\d+)-v(\\d+)\\.plib"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool sameRelease(const Tebik::FirmwareVersionNumber &a, const Tebik::FirmwareVersionNumber &b)
{
    return a.major == b.major && a.minor == b.minor && a.patch == b.patch;
}

} // namespace

const QString FirmwareRepositoryUniversal::bootloaderKeySettingsKey = QStringLiteral("security/bootloaderKey");

FirmwareRepositoryUniversal::FirmwareRepositoryUniversal(const QString &firmwareDir, const QString &presetLibDir,
                                                         QObject *parent)
    : QObject(parent)
    , mFirmwareDir(firmwareDir)
    , mPresetLibDir(presetLibDir)
{
    const QFileInfoList firmware = mFirmwareDir.entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo &file : firmware)
        indexFirmwareFile(file);
    const QFileInfoList libraries = mPresetLibDir.entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo &file : libraries)
        indexPresetLibrary(file);
}

void FirmwareRepositoryUniversal::indexFirmwareFile(const QFileInfo &file)
{
    const QString fileName = file.fileName();
    const QStringList parts = file.completeBaseName().split(QLatin1Char('-'));
    if (parts.size() < 4 || file.suffix().toLower() != QLatin1String("sfwu")) {
        qWarning() << "Firmware file" << fileName
                   << "misses at least one part of naming scheme \"<name>-<vendorId>-<variantId>-v<version>.sfwu\". "
                      "Ignoring.";
        return;
    }
    const QString versionPart = parts.at(parts.size() - 1).trimmed();
    const QString variantPart = parts.at(parts.size() - 2).trimmed();
    const QString vendorPart = parts.at(parts.size() - 3).trimmed();

    const bool isBootloader = vendorPart == QLatin1String("bl");
    bool variantOk = false;
    const int variantId = variantPart.toInt(&variantOk, 10);
    bool vendorOk = false;
    const int vendorId = vendorPart.toInt(&vendorOk, 16);
    const bool vendorValid = vendorOk && vendorId >= 1 && vendorId <= 254;

    const bool hasV = versionPart.startsWith(QLatin1Char('v'), Qt::CaseInsensitive);
    Tebik::FirmwareVersionNumber version;
    if (hasV)
        version = Tebik::FirmwareVersionNumber::fromString(versionPart.mid(1));
    const bool versionValid = version.major >= 0 && version.minor >= 0 && version.patch >= 0 && version.build >= 0;

    if (variantOk && hasV && versionValid) {
        if (isBootloader) {
            qDebug() << "Indexing bootloader file" << fileName << "(Version:" << version.toPlainString()
                     << ", typeId:" << variantId << ")";
            mBootloaderFiles.insert(BootloaderKey{variantId, version}, file.absoluteFilePath());
            mBootloaderVersions.insert(variantId, version);
            return;
        }
        if (vendorValid) {
            const FirmwareKey key{static_cast<uchar>(vendorId), variantId};
            const auto stored = mLatestVersions.constFind(key);
            if (stored != mLatestVersions.constEnd()) {
                qWarning() << "Found surplus firmware file for vendorId=" << vendorPart << ", variantId=" << variantId
                           << "... using the one with highest version number";
                if (*stored > version)
                    return;
            }
            qDebug() << "Indexing firmware file" << fileName << "(Version:" << version.toString()
                     << ", vendorId:" << vendorPart << ", variantId:" << variantId << ")";
            mFirmwareFiles.insert(key, file.absoluteFilePath());
            mLatestVersions.insert(key, version);
            return;
        }
    }
    qWarning() << "Firmware file" << fileName
               << "doesn't obey naming scheme \"<name>-<vendorId>-<firmwareId>-v<version>.sfwu\". Ignoring.";
}

void FirmwareRepositoryUniversal::indexPresetLibrary(const QFileInfo &file)
{
    const QString fileName = file.fileName();
    const QRegularExpressionMatch match = presetLibPattern().match(fileName);
    if (!match.hasMatch()) {
        qWarning() << "PresetLib file" << fileName << "does not match pattern" << presetLibPattern().pattern()
                   << ". Ignoring.";
        return;
    }
    const int type = int(match.captured(1).toUInt());
    const int version = match.captured(2).toInt();
    qDebug() << "Indexing PresetLIb file" << fileName << "version =" << version;
    mPresetLibraries.insert(type, PresetLibraryEntry{file.absoluteFilePath(), version});
}

FirmwareRepositoryUniversal::FirmwareKey FirmwareRepositoryUniversal::firmwareKey(const Tebik::DeviceData &device)
{
    static const int mappedToOne[] = {5,  6,  7,  8,  10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21,
                                      22, 23, 24, 25, 26, 30, 31, 32, 33, 34, 37, 44, 46, 51};
    int vendor = device.vendorId();
    if (std::find(std::begin(mappedToOne), std::end(mappedToOne), vendor) != std::end(mappedToOne))
        vendor = 1;
    else if (vendor == 47)
        vendor = 18;

    int offset = 1;
    switch (device.deviceTypeId()) {
    case 154:
    case 176:
        offset = 200;
        break;
    case 177:
        offset = 300;
        break;
    case 273:
        offset = 100;
        break;
    default:
        break;
    }
    return FirmwareKey{static_cast<uchar>(vendor), device.firmwareVariant() + offset};
}

int FirmwareRepositoryUniversal::bootloaderTypeId(int deviceTypeId)
{
    if ((deviceTypeId >= 128 && deviceTypeId <= 133) || deviceTypeId == 135 || deviceTypeId == 136
        || (deviceTypeId >= 138 && deviceTypeId <= 153) || (deviceTypeId >= 155 && deviceTypeId <= 157))
        return 135;
    if (deviceTypeId == 176 || deviceTypeId == 273)
        return 273;
    return deviceTypeId;
}

QByteArray FirmwareRepositoryUniversal::bootloaderMarker()
{
    return QByteArray::fromHex(markerHex);
}

QByteArray FirmwareRepositoryUniversal::bootloaderKey()
{
    return QByteArray::fromBase64(Tebik::secretSetting(bootloaderKeySettingsKey, builtInBootloaderKey));
}

QString FirmwareRepositoryUniversal::firmwarePath(const Tebik::DeviceData &device) const
{
    return mFirmwareFiles.value(firmwareKey(device));
}

Tebik::FirmwareVersionNumber FirmwareRepositoryUniversal::latestFirmwareVersion(const Tebik::DeviceData &device) const
{
    return mLatestVersions.value(firmwareKey(device));
}

std::optional<int> FirmwareRepositoryUniversal::presetLibraryVersion(int libraryType) const
{
    const auto it = mPresetLibraries.constFind(libraryType);
    if (it == mPresetLibraries.constEnd())
        return std::nullopt;
    return it->version;
}

bool FirmwareRepositoryUniversal::needsBootloader(const Tebik::DeviceData &device,
                                                  Tebik::FirmwareVersionNumber required,
                                                  Tebik::FirmwareVersionNumber current) const
{
    if (!sameRelease(required, current))
        return true;
    const QList<Tebik::FirmwareVersionNumber> versions =
        mBootloaderVersions.values(bootloaderTypeId(device.deviceTypeId()));
    for (const Tebik::FirmwareVersionNumber &v : versions) {
        if (sameRelease(v, required) && v > current)
            return true;
    }
    return false;
}

QString FirmwareRepositoryUniversal::bootloaderPath(const Tebik::DeviceData &device,
                                                    Tebik::FirmwareVersionNumber required) const
{
    const int type = bootloaderTypeId(device.deviceTypeId());
    // values() lists the most recently indexed version first.
    const QList<Tebik::FirmwareVersionNumber> versions = mBootloaderVersions.values(type);
    for (const Tebik::FirmwareVersionNumber &v : versions) {
        if (sameRelease(v, required))
            return mBootloaderFiles.value(BootloaderKey{type, v});
    }
    return QString();
}

QByteArray FirmwareRepositoryUniversal::loadBootloaderImage(const QByteArray &fileContent) const
{
    if (fileContent.size() < bootloaderHeaderSize) {
        qDebug() << "too small file";
        return QByteArray();
    }
    const QByteArray marker = bootloaderMarker();
    if (fileContent.mid(16, marker.size()) != marker) {
        qDebug() << "unexpected header data";
        return QByteArray();
    }
    if (fileContent.at(8) != 0 || fileContent.at(9) != 0) {
        qDebug() << "unexpected header flags";
        return QByteArray();
    }
    bool ok = false;
    const QByteArray plain = decipher(fileContent.mid(bootloaderHeaderSize), bootloaderKey(), fileContent.mid(16, 16), &ok);
    // A failed decipher must not pass for an image made of the header alone.
    if (!ok)
        return QByteArray();
    QByteArray image = fileContent.left(8);
    image[7] = 'U';
    image.append(plain);
    return image;
}

QByteArray FirmwareRepositoryUniversal::decryptImage(const QByteArray &payload, const QByteArray &key,
                                                     const QByteArray &iv)
{
    bool ok = false;
    const QByteArray plain = decipher(payload, key, iv, &ok);
    return ok ? plain : QByteArray();
}

QByteArray FirmwareRepositoryUniversal::decipher(const QByteArray &payload, const QByteArray &key,
                                                 const QByteArray &iv, bool *ok)
{
    *ok = false;
    int code = Tebik::BlockCipher::BadKeyLength;
    if (key.size() == 32 && iv.size() == Tebik::BlockCipher::blockSize) {
        Tebik::BlockCipher engine;
        code = engine.setup(Tebik::BlockCipher::Cbc, Tebik::BlockCipher::Decipher,
                            reinterpret_cast<const uchar *>(key.constData()), Tebik::BlockCipher::Key256,
                            reinterpret_cast<const uchar *>(iv.constData()));
        if (code == Tebik::BlockCipher::Success) {
            const int n = payload.size() / Tebik::BlockCipher::blockSize * Tebik::BlockCipher::blockSize;
            QByteArray plain(n, '\0');
            code = engine.decipherPadded(reinterpret_cast<const uchar *>(payload.constData()), n,
                                         reinterpret_cast<uchar *>(plain.data()));
            if (code >= 0) {
                plain.truncate(code);
                *ok = true;
                return plain;
            }
        }
    }
    qCritical() << "Decrypt failed, errorcode:" << code;
    return QByteArray();
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
size_t qHash(const FirmwareRepositoryUniversal::BootloaderKey &key, size_t seed) noexcept
#else
uint qHash(const FirmwareRepositoryUniversal::BootloaderKey &key, uint seed) noexcept
#endif
{
    return ::qHash(key.typeId, seed) ^ ::qHash(key.version.toUInt(), seed);
}

} // namespace Tebil
