#pragma once

#include "tebik/config/abstractbootloaderrepository.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/device/firmwareversionnumber.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMultiHash>
#include <QObject>
#include <QString>

#include <optional>

namespace Tebil {

/*!
 * Index of the firmware, bootloader and preset-library files the application
 * can upload. Both directories are listed once, by the constructor; the
 * repository is read-only afterwards.
 *
 * File names: "<name>-<vendorId>-<variantId>-v<version>.sfwu" for firmware
 * (vendor id hexadecimal, 1 to 254), "bl" in the vendor field for bootloaders
 * (the variant field holds the bootloader type), and any name holding
 * "<word>-t<type>-v<version>.plib" for preset libraries.
 */
class FirmwareRepositoryUniversal : public QObject, public Tebik::AbstractBootloaderRepository
{
    Q_OBJECT

public:
    struct FirmwareKey
    {
        uchar vendorId = 0;
        int variantId = 0;

        bool operator<(const FirmwareKey &o) const
        {
            return vendorId != o.vendorId ? vendorId < o.vendorId : variantId < o.variantId;
        }
        bool operator==(const FirmwareKey &o) const { return vendorId == o.vendorId && variantId == o.variantId; }
    };

    struct BootloaderKey
    {
        int typeId = 0;
        Tebik::FirmwareVersionNumber version;

        bool operator==(const BootloaderKey &o) const { return typeId == o.typeId && version == o.version; }
    };

    struct PresetLibraryEntry
    {
        QString path;
        int version = 0;
    };

    //! Settings key of the bootloader payload key (44 Base64 characters).
    static const QString bootloaderKeySettingsKey;

    FirmwareRepositoryUniversal(const QString &firmwareDir, const QString &presetLibDir, QObject *parent = nullptr);

    bool isEmpty() const { return mFirmwareFiles.isEmpty(); }
    QString firmwarePath(const Tebik::DeviceData &device) const;
    //! All parts -1 when no firmware fits the device.
    Tebik::FirmwareVersionNumber latestFirmwareVersion(const Tebik::DeviceData &device) const;
    std::optional<int> presetLibraryVersion(int libraryType) const;

    bool needsBootloader(const Tebik::DeviceData &device, Tebik::FirmwareVersionNumber required,
                         Tebik::FirmwareVersionNumber current) const override;
    QString bootloaderPath(const Tebik::DeviceData &device, Tebik::FirmwareVersionNumber required) const override;
    QByteArray loadBootloaderImage(const QByteArray &fileContent) const override;

    //! AES-256-CBC with PKCS#7 padding over the whole 16-byte blocks of
    //! \a payload; null on failure (also for a key that is not 32 bytes or an
    //! IV that is not 16).
    static QByteArray decryptImage(const QByteArray &payload, const QByteArray &key, const QByteArray &iv);

    //! The key of the firmware file a device takes (vendor mapping, variant offset by type).
    static FirmwareKey firmwareKey(const Tebik::DeviceData &device);
    static int bootloaderTypeId(int deviceTypeId);
    //! The 32 bytes every enciphered bootloader image carries at offset 16.
    static QByteArray bootloaderMarker();
    //! The decoded payload key: the setting when present, else the built-in value.
    static QByteArray bootloaderKey();

    static constexpr int bootloaderHeaderSize = 48;

private:
    void indexFirmwareFile(const QFileInfo &file);
    void indexPresetLibrary(const QFileInfo &file);
    static QByteArray decipher(const QByteArray &payload, const QByteArray &key, const QByteArray &iv, bool *ok);

    QDir mFirmwareDir;
    QDir mPresetLibDir;
    QMap<FirmwareKey, QString> mFirmwareFiles;
    QMap<FirmwareKey, Tebik::FirmwareVersionNumber> mLatestVersions;
    QHash<BootloaderKey, QString> mBootloaderFiles;
    QMultiHash<int, Tebik::FirmwareVersionNumber> mBootloaderVersions;
    QMap<int, PresetLibraryEntry> mPresetLibraries;
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
size_t qHash(const FirmwareRepositoryUniversal::BootloaderKey &key, size_t seed = 0) noexcept;
#else
uint qHash(const FirmwareRepositoryUniversal::BootloaderKey &key, uint seed = 0) noexcept;
#endif

} // namespace Tebil
