#include "tebik/config/presetcipher.h"

#include "testutil.h"

#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QtEndian>

namespace {

using Tebik::PresetCipher;

TEST(PresetCipherCrc, CheckValues)
{
    EXPECT_EQ(PresetCipher::crc16(QByteArray("123456789")), 0xD0DB);
    EXPECT_EQ(PresetCipher::crc16(QByteArray("abc")), 0x443B);
    EXPECT_EQ(PresetCipher::crc16(QByteArray()), 0);
}

TEST(PresetCipherEnvelope, Sizes)
{
    const struct
    {
        int plain;
        int envelope;
    } cases[] = {{0, 32}, {1, 32}, {15, 32}, {16, 48}, {17, 48}, {31, 48}, {32, 64}, {1000, 1024}};
    for (const auto &c : cases) {
        const QByteArray plain(c.plain, 'p');
        const QByteArray envelope = PresetCipher::encrypt(plain);
        ASSERT_EQ(envelope.size(), c.envelope) << c.plain;
        const auto *bytes = reinterpret_cast<const uchar *>(envelope.constData());
        EXPECT_EQ(qFromLittleEndian<qint32>(bytes), c.plain);
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes + 4), PresetCipher::crc16(plain));
        EXPECT_EQ(envelope.mid(6, 10), QByteArray(10, '\0'));
        if (c.plain > 0) {
            EXPECT_EQ(PresetCipher::decrypt(envelope), plain) << c.plain;
        }
    }
}

TEST(PresetCipherEnvelope, EmptyPlainHasZeroBlock)
{
    const QByteArray envelope = PresetCipher::encrypt(QByteArray());
    EXPECT_EQ(envelope, QByteArray(32, '\0'));
    EXPECT_TRUE(PresetCipher::decrypt(envelope).isEmpty());
}

TEST(PresetCipherEnvelope, RoundTripOfXmlWithBinaryBytes)
{
    static const char text[] = "<?xml version=\"1.0\"?>\n<configuration>\xC3\xA9\x00\x01</configuration>\n";
    const QByteArray plain(text, int(sizeof(text)) - 1);
    const QByteArray envelope = PresetCipher::encrypt(plain);
    EXPECT_FALSE(envelope.contains("configuration"));
    EXPECT_EQ(PresetCipher::decrypt(envelope), plain);
}

class PresetCipherTamper : public ::testing::Test
{
protected:
    const QByteArray plain = QByteArray("<?xml version=\"1.0\"?><configuration/>");
    const QByteArray envelope = PresetCipher::encrypt(plain);
};

TEST_F(PresetCipherTamper, ChangedCrcGivesWarningAndNull)
{
    QByteArray bad = envelope;
    bad[4] = char(bad[4] ^ 0x01);
    QTest::ignoreMessage(QtWarningMsg, "CRC mismatch. Preset is corrupted.");
    const QByteArray result = PresetCipher::decrypt(bad);
    EXPECT_TRUE(result.isNull());
}

TEST_F(PresetCipherTamper, ChangedCipherTextGivesNull)
{
    QByteArray bad = envelope;
    bad[20] = char(bad[20] ^ 0x40);
    QTest::ignoreMessage(QtWarningMsg, "CRC mismatch. Preset is corrupted.");
    EXPECT_TRUE(PresetCipher::decrypt(bad).isNull());
}

TEST_F(PresetCipherTamper, LengthFieldAndTrailingBytesAreIgnored)
{
    QByteArray lengthChanged = envelope;
    lengthChanged[0] = char(0x7F);
    lengthChanged[3] = char(0x7F);
    EXPECT_EQ(PresetCipher::decrypt(lengthChanged), plain);
    for (int extra = 1; extra <= 15; ++extra)
        EXPECT_EQ(PresetCipher::decrypt(envelope + QByteArray(extra, char(extra))), plain) << extra;
}

TEST_F(PresetCipherTamper, ShortInputGivesNullWithoutReading)
{
    for (int size : {0, 1, 6, 15}) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("too short"));
        EXPECT_TRUE(PresetCipher::decrypt(envelope.left(size)).isNull()) << size;
    }
    // A bare header deciphers nothing; its CRC decides.
    QTest::ignoreMessage(QtWarningMsg, "CRC mismatch. Preset is corrupted.");
    EXPECT_TRUE(PresetCipher::decrypt(envelope.left(16)).isNull());
}

TEST(PresetCipherKey, KeyMaterialArgumentAndSetting)
{
    const QByteArray plain("speaker_library descriptor");
    const QByteArray other("another-material");
    const QByteArray envelope = PresetCipher::encrypt(plain, other);
    EXPECT_EQ(PresetCipher::decrypt(envelope, other), plain);
    QTest::ignoreMessage(QtWarningMsg, "CRC mismatch. Preset is corrupted.");
    EXPECT_TRUE(PresetCipher::decrypt(envelope).isNull());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    const QByteArray builtIn = PresetCipher::keyMaterial();
    EXPECT_EQ(builtIn.size(), 16);
    QSettings().setValue(PresetCipher::keyMaterialSettingsKey, other);
    EXPECT_EQ(PresetCipher::keyMaterial(), other);
    EXPECT_EQ(PresetCipher::decrypt(envelope), plain);
    QSettings().remove(PresetCipher::keyMaterialSettingsKey);
    EXPECT_EQ(PresetCipher::keyMaterial(), builtIn);
    QSettings::setDefaultFormat(QSettings::NativeFormat);
}

} // namespace
