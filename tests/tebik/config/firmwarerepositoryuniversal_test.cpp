#include "tebik/config/firmwarerepositoryuniversal.h"

#include "firmwareimages.h"
#include "testutil.h"

#include <QDir>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Tebik::DeviceData;
using Tebik::FirmwareVersionNumber;
using Tebil::FirmwareRepositoryUniversal;

namespace {

QStringList gWarnings;
QtMessageHandler gPrevious = nullptr;

void captureMessages(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        gWarnings.append(msg);
}

//! Collects warnings and critical messages while it lives.
struct MessageCapture
{
    MessageCapture()
    {
        gWarnings.clear();
        gPrevious = qInstallMessageHandler(captureMessages);
    }
    ~MessageCapture() { qInstallMessageHandler(gPrevious); }
    int count(const char *text) const
    {
        int n = 0;
        for (const QString &w : qAsConst(gWarnings))
            n += w.contains(QLatin1String(text)) ? 1 : 0;
        return n;
    }
};

DeviceData device(int vendor, int type, int variant)
{
    DeviceData d;
    d.setVendorId(quint8(vendor));
    DeviceData::Block *block = d.rawBlock();
    (*block)[0] = quint8(type & 0xFF);
    (*block)[1] = quint8(type >> 8);
    (*block)[28] = quint8(variant);
    return d;
}

FirmwareVersionNumber v(int a, int b, int c, int d) { return FirmwareVersionNumber(a, b, c, d); }

using ZuvTest::encipheredImage;

enum class Outcome { Firmware, Bootloader, MissesPart, DoesntObey };

struct NameCase
{
    const char *name;
    Outcome outcome;
    int vendor;  // firmware key or bootloader type (in variant)
    int variant;
    FirmwareVersionNumber version;
};

class FirmwareRepositoryNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(FirmwareRepositoryNames, IndexesOrRejectsByName)
{
    const NameCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = ZuvTest::writeFile(dir, QString::fromLatin1(c.name), "image");
    MessageCapture capture;
    const FirmwareRepositoryUniversal repo(dir.path(), dir.filePath(QStringLiteral("none")));

    // A device of type 65 adds 1 to its variant byte.
    const DeviceData dev = device(c.vendor, 65, c.variant - 1);
    switch (c.outcome) {
    case Outcome::Firmware:
        EXPECT_EQ(gWarnings, QStringList());
        EXPECT_FALSE(repo.isEmpty());
        EXPECT_EQ(repo.firmwarePath(dev), QFileInfo(path).absoluteFilePath());
        EXPECT_EQ(repo.latestFirmwareVersion(dev), c.version);
        break;
    case Outcome::Bootloader: {
        EXPECT_EQ(gWarnings, QStringList());
        EXPECT_TRUE(repo.isEmpty());
        const DeviceData blDev = device(4, c.variant, 0);
        EXPECT_EQ(repo.bootloaderPath(blDev, c.version), QFileInfo(path).absoluteFilePath());
        break;
    }
    case Outcome::MissesPart:
    case Outcome::DoesntObey:
        EXPECT_TRUE(repo.isEmpty());
        ASSERT_EQ(gWarnings.size(), 1);
        EXPECT_TRUE(gWarnings.first().contains(QString::fromLatin1(c.name)));
        EXPECT_TRUE(gWarnings.first().contains(QLatin1String(
            c.outcome == Outcome::MissesPart
                ? "misses at least one part of naming scheme \"<name>-<vendorId>-<variantId>-v<version>.sfwu\". Ignoring."
                : "doesn't obey naming scheme \"<name>-<vendorId>-<firmwareId>-v<version>.sfwu\". Ignoring.")))
            << gWarnings.first().toStdString();
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FirmwareRepository, FirmwareRepositoryNames,
    ::testing::Values(
        NameCase{"yx_zline-0x04-200-v0.104.5.2.sfwu", Outcome::Firmware, 4, 200, v(0, 104, 5, 2)},
        NameCase{"yx_zline-4-200-v0.104.5.2.sfwu", Outcome::Firmware, 4, 200, v(0, 104, 5, 2)},
        NameCase{"a-b-c-0x04-200-v1.0.0.0.sfwu", Outcome::Firmware, 4, 200, v(1, 0, 0, 0)},
        NameCase{"FW-0x04-200-V1.0.0.0.SFWU", Outcome::Firmware, 4, 200, v(1, 0, 0, 0)},
        NameCase{"fw-fe-7-v2.1.0.130.sfwu", Outcome::Firmware, 254, 7, v(2, 1, 0, 130)},
        NameCase{"fw- 0x1C - 12 -v1.2.3.4.sfwu", Outcome::Firmware, 28, 12, v(1, 2, 3, 4)},
        NameCase{"tessmodul-bl-273-v0.2.1.1.sfwu", Outcome::Bootloader, 0, 273, v(0, 2, 1, 1)},
        NameCase{"fw-0x00-200-v1.0.0.0.sfwu", Outcome::DoesntObey, 0, 200, {}},
        NameCase{"fw-0xFF-200-v1.0.0.0.sfwu", Outcome::DoesntObey, 255, 200, {}},
        NameCase{"fw-0x04-200-1.0.0.0.sfwu", Outcome::DoesntObey, 4, 200, {}},
        NameCase{"fw-0x04-200-v1.0.0.sfwu", Outcome::DoesntObey, 4, 200, {}},
        NameCase{"fw-0x04-2x0-v1.0.0.0.sfwu", Outcome::DoesntObey, 4, 200, {}},
        NameCase{"fw-0x04-200-v1.0.x.0.sfwu", Outcome::DoesntObey, 4, 200, {}},
        NameCase{"fw-BL-273-v0.2.0.0.sfwu", Outcome::DoesntObey, 4, 200, {}},
        NameCase{"fw-0x04-200-v1.0.0.0.bin", Outcome::MissesPart, 4, 200, {}},
        NameCase{"fw-200-v1.0.0.0.sfwu", Outcome::MissesPart, 4, 200, {}}));

TEST(FirmwareRepositorySurplus, KeepsHigherVersionWithOneWarning)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZuvTest::writeFile(dir, QStringLiteral("old-0x04-200-v1.0.0.0.sfwu"), "old");
    const QString newer = ZuvTest::writeFile(dir, QStringLiteral("new-0x04-200-v1.0.1.0.sfwu"), "new");
    MessageCapture capture;
    const FirmwareRepositoryUniversal repo(dir.path(), dir.path());
    EXPECT_EQ(capture.count("Found surplus firmware file for vendorId="), 1);
    EXPECT_EQ(capture.count("... using the one with highest version number"), 1);
    const DeviceData dev = device(4, 154, 0);
    EXPECT_EQ(repo.firmwarePath(dev), newer);
    EXPECT_EQ(repo.latestFirmwareVersion(dev), v(1, 0, 1, 0));
}

TEST(FirmwareRepositoryLookup, DeviceKeysAndMissingEntries)
{
    struct Case
    {
        int vendor, type, variant;
        int keyVendor, keyVariant;
    };
    const Case cases[] = {
        {4, 154, 0, 4, 200}, {4, 176, 3, 4, 203}, {4, 177, 0, 4, 300}, {4, 273, 5, 4, 105},
        {4, 65, 3, 4, 4},    {12, 65, 0, 1, 1},   {5, 65, 0, 1, 1},    {51, 65, 0, 1, 1},
        {47, 65, 0, 18, 1},  {9, 65, 0, 9, 1},    {18, 65, 0, 18, 1},  {4, 134, 255, 4, 256},
    };
    for (const Case &c : cases) {
        const FirmwareRepositoryUniversal::FirmwareKey key =
            FirmwareRepositoryUniversal::firmwareKey(device(c.vendor, c.type, c.variant));
        EXPECT_EQ(int(key.vendorId), c.keyVendor) << c.vendor << " " << c.type;
        EXPECT_EQ(key.variantId, c.keyVariant) << c.vendor << " " << c.type;
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = ZuvTest::writeFile(dir, QStringLiteral("amp-1-1-v3.1.0.0.sfwu"), "x");
    const FirmwareRepositoryUniversal repo(dir.path(), dir.path());
    EXPECT_EQ(repo.firmwarePath(device(12, 65, 0)), path);
    EXPECT_EQ(repo.firmwarePath(device(2, 65, 0)), QString());
    const FirmwareVersionNumber missing = repo.latestFirmwareVersion(device(2, 65, 0));
    EXPECT_EQ(missing, v(-1, -1, -1, -1));
    EXPECT_FALSE(repo.presetLibraryVersion(3).has_value());

    const FirmwareRepositoryUniversal none(dir.filePath(QStringLiteral("absent")), dir.filePath(QStringLiteral("absent")));
    EXPECT_TRUE(none.isEmpty());
}

TEST(FirmwareRepositoryLookup, BootloaderTypes)
{
    const std::pair<int, int> cases[] = {{128, 135}, {133, 135}, {134, 134}, {135, 135}, {136, 135},
                                         {137, 137}, {138, 135}, {153, 135}, {154, 154}, {155, 135},
                                         {157, 135}, {158, 158}, {176, 273}, {177, 177}, {273, 273}, {65, 65}};
    for (const auto &c : cases)
        EXPECT_EQ(FirmwareRepositoryUniversal::bootloaderTypeId(c.first), c.second) << c.first;
}

class FirmwareRepositoryBootloader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mOld = ZuvTest::writeFile(mDir, QStringLiteral("tessmodul-bl-273-v0.2.0.0.sfwu"), "a");
        mNew = ZuvTest::writeFile(mDir, QStringLiteral("tessmodul-bl-273-v0.2.1.1.sfwu"), "b");
        ZuvTest::writeFile(mDir, QStringLiteral("other-bl-135-v0.2.0.3.sfwu"), "c");
    }
    QTemporaryDir mDir;
    QString mOld;
    QString mNew;
};

TEST_F(FirmwareRepositoryBootloader, NeedsBootloaderAndPath)
{
    const FirmwareRepositoryUniversal repo(mDir.path(), mDir.path());
    const DeviceData amp = device(4, 176, 0); // bootloader type 273
    const DeviceData module = device(4, 130, 0); // bootloader type 135

    EXPECT_TRUE(repo.needsBootloader(amp, v(0, 2, 1, 0), v(0, 2, 0, 0)));
    EXPECT_TRUE(repo.needsBootloader(amp, v(0, 2, 1, 1), v(0, 2, 0, 0)));
    // Same release: only a higher build of it in the repository counts.
    EXPECT_FALSE(repo.needsBootloader(amp, v(0, 2, 0, 0), v(0, 2, 0, 0)));
    EXPECT_FALSE(repo.needsBootloader(amp, v(0, 2, 1, 0), v(0, 2, 1, 1)));
    EXPECT_TRUE(repo.needsBootloader(amp, v(0, 2, 1, 0), v(0, 2, 1, 0)));
    EXPECT_TRUE(repo.needsBootloader(module, v(0, 2, 0, 0), v(0, 2, 0, 0)));
    EXPECT_FALSE(repo.needsBootloader(module, v(0, 2, 0, 3), v(0, 2, 0, 3)));

    EXPECT_EQ(repo.bootloaderPath(amp, v(0, 2, 1, 0)), mNew);
    EXPECT_EQ(repo.bootloaderPath(amp, v(0, 2, 0, 9)), mOld);
    EXPECT_EQ(repo.bootloaderPath(amp, v(0, 3, 0, 0)), QString());
    EXPECT_EQ(repo.bootloaderPath(device(4, 177, 0), v(0, 2, 0, 0)), QString());
    EXPECT_FALSE(repo.bootloaderPath(module, v(0, 2, 0, 0)).isEmpty());
    EXPECT_TRUE(repo.isEmpty());
}

TEST(FirmwareRepositoryPresetLib, NamesTypesAndVersions)
{
    struct Case
    {
        const char *name;
        int type;  // -1: rejected
        int version;
    };
    const Case cases[] = {
        {"lib-t3-v7.plib", 3, 7},
        {"xx_lib-T3-V7.PLIB", 3, 7},
        {"old-lib-t4-v9.plib.bak", 4, 9},
        {"lib-3-v7.plib", -1, 0},
        {"lib-t5-v.plib", -1, 0},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ZuvTest::writeFile(dir, QString::fromLatin1(c.name), "lib");
        MessageCapture capture;
        const FirmwareRepositoryUniversal repo(dir.filePath(QStringLiteral("nofirmware")), dir.path());
        if (c.type < 0) {
            EXPECT_EQ(capture.count("does not match pattern"), 1) << c.name;
            for (int t = 0; t < 8; ++t)
                EXPECT_FALSE(repo.presetLibraryVersion(t).has_value()) << c.name;
        } else {
            EXPECT_EQ(gWarnings, QStringList()) << c.name;
            EXPECT_EQ(repo.presetLibraryVersion(c.type), std::optional<int>(c.version)) << c.name;
        }
    }

    // A later file of the same type replaces the earlier one, whatever the version;
    // so with two files only one of them is kept.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZuvTest::writeFile(dir, QStringLiteral("a-t2-v1.plib"), "1");
    ZuvTest::writeFile(dir, QStringLiteral("b-t2-v5.plib"), "5");
    const FirmwareRepositoryUniversal repo(dir.filePath(QStringLiteral("nofirmware")), dir.path());
    const std::optional<int> kept = repo.presetLibraryVersion(2);
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(*kept == 1 || *kept == 5);
}

class FirmwareRepositoryImage : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
    QTemporaryDir mDir;
};

TEST_F(FirmwareRepositoryImage, DeciphersImageMadeWithOwnKey)
{
    const FirmwareRepositoryUniversal repo(mDir.path(), mDir.path());
    const QByteArray key = FirmwareRepositoryUniversal::bootloaderKey();
    ASSERT_EQ(key.size(), 32);
    ASSERT_EQ(FirmwareRepositoryUniversal::bootloaderMarker().size(), 32);

    for (int size : {0, 1, 15, 16, 17, 1000}) {
        QByteArray plain(size, '\0');
        for (int i = 0; i < size; ++i)
            plain[i] = char(i * 7 + 3);
        // Through a real file, as the upload reads it.
        const QString path =
            ZuvTest::writeFile(mDir, QStringLiteral("img%1.bin").arg(size), encipheredImage(plain, key));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray image = repo.loadBootloaderImage(file.readAll());
        EXPECT_EQ(image, QByteArray("BLHEAD7U") + plain) << size;
    }

    // A header without payload: the 8 header bytes alone.
    const QByteArray headerOnly = encipheredImage(QByteArray(), key).left(48);
    EXPECT_EQ(repo.loadBootloaderImage(headerOnly), QByteArray("BLHEAD7U"));
}

TEST_F(FirmwareRepositoryImage, RejectsBadHeadersAndFailedDeciphering)
{
    const FirmwareRepositoryUniversal repo(mDir.path(), mDir.path());
    const QByteArray key = FirmwareRepositoryUniversal::bootloaderKey();
    const QByteArray good = encipheredImage(QByteArray("payload"), key);

    QByteArray wrongMarker = good;
    wrongMarker[40] = char(wrongMarker.at(40) ^ 1);
    QByteArray otherKey = key;
    otherKey[0] = char(otherKey.at(0) ^ 0x55);
    // The last whole block dropped: the padding of the block before no longer checks.
    QByteArray truncatedCipher = encipheredImage(QByteArray("payload payload payload"), key);
    truncatedCipher.chop(1);

    const struct
    {
        const char *what;
        QByteArray content;
    } cases[] = {
        {"empty", QByteArray()},
        {"47 bytes", good.left(47)},
        {"marker", wrongMarker},
        {"flags", encipheredImage(QByteArray("payload"), key, "BLHEAD7x", 1)},
        {"other key", encipheredImage(QByteArray("payload payload payload"), otherKey)},
        {"cut cipher", truncatedCipher},
    };
    for (const auto &c : cases) {
        MessageCapture capture;
        const QByteArray image = repo.loadBootloaderImage(c.content);
        EXPECT_TRUE(image.isNull()) << c.what;
    }
}

TEST_F(FirmwareRepositoryImage, DecryptImageChecksKeyAndIv)
{
    const QByteArray key = FirmwareRepositoryUniversal::bootloaderKey();
    const QByteArray image = encipheredImage(QByteArray("0123456789abcdefXYZ"), key);
    const QByteArray iv = image.mid(16, 16);
    EXPECT_EQ(FirmwareRepositoryUniversal::decryptImage(image.mid(48), key, iv), QByteArray("0123456789abcdefXYZ"));
    // Trailing bytes beyond the whole blocks are ignored.
    EXPECT_EQ(FirmwareRepositoryUniversal::decryptImage(image.mid(48) + "abc", key, iv),
              QByteArray("0123456789abcdefXYZ"));
    MessageCapture capture;
    EXPECT_TRUE(FirmwareRepositoryUniversal::decryptImage(image.mid(48), key.left(16), iv).isNull());
    EXPECT_TRUE(FirmwareRepositoryUniversal::decryptImage(image.mid(48), key, iv.left(8)).isNull());
    EXPECT_EQ(capture.count("Decrypt failed, errorcode:"), 2);
}

TEST_F(FirmwareRepositoryImage, KeyComesFromSetting)
{
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, mDir.path());
    const QByteArray builtIn = FirmwareRepositoryUniversal::bootloaderKey();
    const QByteArray other = QByteArray(32, '\x21');
    const FirmwareRepositoryUniversal repo(mDir.filePath(QStringLiteral("fw")), mDir.filePath(QStringLiteral("lib")));
    const QByteArray madeWithOther = encipheredImage(QByteArray("custom"), other);

    QSettings().setValue(FirmwareRepositoryUniversal::bootloaderKeySettingsKey, QString::fromLatin1(other.toBase64()));
    EXPECT_EQ(FirmwareRepositoryUniversal::bootloaderKey(), other);
    EXPECT_EQ(repo.loadBootloaderImage(madeWithOther), QByteArray("BLHEAD7Ucustom"));

    QSettings().remove(FirmwareRepositoryUniversal::bootloaderKeySettingsKey);
    EXPECT_EQ(FirmwareRepositoryUniversal::bootloaderKey(), builtIn);
    {
        MessageCapture capture;
        EXPECT_TRUE(repo.loadBootloaderImage(madeWithOther).isNull());
    }
    QSettings::setDefaultFormat(QSettings::NativeFormat);
}

} // namespace
