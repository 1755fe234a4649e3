#include "tebik/preset/device/devicedata.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/device/firmwareversionnumber.h"
#include "tebik/preset/util/latin1field.h"
#include "tebik/preset/device/vendorid.h"

#include "testutil.h"

#include <QMetaProperty>
#include <QVariant>

#include <cstring>

using namespace Tebik;

namespace {

//! A block with every interpreted field set to a distinct value.
DeviceData::Block filledBlock()
{
    DeviceData::Block b{};
    for (int i = 0; i < DeviceData::BlockSize; ++i)
        b[i] = quint8(i + 1);
    return b;
}

} // namespace

TEST(DeviceDataLayout, FieldsAtTheirLittleEndianOffsets)
{
    const DeviceData d(QList<DeviceData::Block>{filledBlock()});
    EXPECT_TRUE(d.isValid());
    EXPECT_EQ(d.deviceTypeId(), 0x0201);
    EXPECT_EQ(d.netmaskBits(), 3);
    EXPECT_EQ(d.byte3(), 4);
    EXPECT_EQ(d.firmwareVersion(), FirmwareVersionNumber(8, 7, 6, 5));
    EXPECT_EQ(d.serial(), 0x0a09);
    EXPECT_EQ(d.optionFlags(), 0x0c0b);
    EXPECT_EQ(d.word12(), 0x0e0d);
    EXPECT_EQ(d.gateway(), QHostAddress(0x1211100fu));
    EXPECT_EQ(d.ip(), QHostAddress(0x16151413u));
    EXPECT_EQ(d.hardwareFlags(), 0x1a191817u);
    EXPECT_EQ(d.byte26(), 27);
    EXPECT_EQ(d.channelCount(), 28);
    EXPECT_EQ(d.firmwareVariant(), 29);
    EXPECT_EQ(d.name(), QString::fromLatin1("\x22\x23\x24\x25\x26\x27\x28\x29\x2a\x2b\x2c\x2d\x2e\x2f\x30\x31"
                                             "\x32\x33\x34\x35\x36\x37\x38\x39\x3a\x3b\x3c\x3d\x3e\x3f\x40\x41"));
    EXPECT_EQ(d.vendorId(), 66);
}

TEST(DeviceDataLayout, SettersWriteOnlyTheirField)
{
    DeviceData d(QList<DeviceData::Block>{filledBlock()});
    d.setSerial(0xBEEF);
    d.setIp(QHostAddress(QStringLiteral("192.168.1.20")));
    d.setGateway(QHostAddress(QStringLiteral("192.168.1.1")));
    d.setNetmaskBits(24);
    d.setVendorId(4);
    d.setOptionFlag(0, false);
    d.setOptionFlag(15, true);
    d.setHardwareFlag(3, true);
    d.setHardwareFlag(0, true);
    d.setName(QStringLiteral("Amp"));

    DeviceData::Block expected = filledBlock();
    const quint8 changes[][2] = {{8, 0xEF}, {9, 0xBE}, {18, 20}, {19, 1}, {20, 168}, {21, 192},
                                 {14, 1},   {15, 1},   {16, 168}, {17, 192}, {2, 24},  {65, 4},
                                 {10, 0x0a}, {11, 0x8c}, {22, 0x1f}};
    for (const auto &c : changes)
        expected[c[0]] = c[1];
    std::memset(expected.data() + 33, 0, 32);
    std::memcpy(expected.data() + 33, "Amp", 3);
    EXPECT_TRUE(*d.constBlock() == expected);
    EXPECT_EQ(d.ip().toString(), QStringLiteral("192.168.1.20"));

    d.setIp(QHostAddress(QStringLiteral("::1")));
    EXPECT_EQ(d.ip(), QHostAddress(quint32(0)));
}

TEST(DeviceDataName, AcceptsOneTo31Latin1Characters)
{
    struct Case
    {
        QString name;
        ValidatorState state;
    };
    const Case cases[] = {
        {QString(), ValidatorState::Intermediate},
        {QString(31, QLatin1Char('a')), ValidatorState::Acceptable},
        {QString(32, QLatin1Char('a')), ValidatorState::Invalid},
        {QStringLiteral("caf\u00e9"), ValidatorState::Acceptable},
        {QStringLiteral("price \u20ac"), ValidatorState::Invalid},
        {QStringLiteral("\u20ac"), ValidatorState::Invalid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(DeviceData::checkName(c.name), c.state);
        EXPECT_EQ(fitsLatin1Field(c.name, 32), c.state);
        DeviceData d;
        d.setName(QStringLiteral("old"));
        if (c.state == ValidatorState::Acceptable) {
            d.setName(c.name);
            EXPECT_EQ(d.name(), c.name);
        } else {
            EXPECT_THROW(d.setName(c.name), IllegalDeviceName);
            EXPECT_EQ(d.name(), QStringLiteral("old"));
        }
    }
}

TEST(DeviceDataName, LongestNameLeavesOneNulAndOverwritesOldName)
{
    DeviceData d(QList<DeviceData::Block>{filledBlock()});
    d.setName(QString(31, QLatin1Char('x')));
    EXPECT_EQ(d.constBlock()->at(33 + 31), 0);
    EXPECT_EQ(d.constBlock()->at(65), 66);
    d.setName(QStringLiteral("ab"));
    EXPECT_EQ(d.name(), QStringLiteral("ab"));
    for (int i = 33 + 2; i < 65; ++i)
        EXPECT_EQ(d.constBlock()->at(i), 0) << i;
    try {
        d.setName(QString(32, QLatin1Char('y')));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Illegal device name \"%1\".").arg(QString(32, QLatin1Char('y'))));
    }
}

TEST(DeviceDataEquality, GatewayCountsOnlyWithStaticAddress)
{
    DeviceData a;
    a.setSerial(5);
    DeviceData b = a;
    b.setGateway(QHostAddress(QStringLiteral("10.0.0.1")));
    b.setNetmaskBits(8);
    EXPECT_EQ(a, b);
    a.setIp(QHostAddress(QStringLiteral("10.0.0.5")));
    b.setIp(QHostAddress(QStringLiteral("10.0.0.5")));
    EXPECT_NE(a, b);
    a.setGateway(QHostAddress(QStringLiteral("10.0.0.1")));
    EXPECT_NE(a, b);
    a.setNetmaskBits(8);
    EXPECT_EQ(a, b);
}

TEST(DeviceDataEquality, UninterpretedBytesAndNameTailDoNotCount)
{
    DeviceData a(QList<DeviceData::Block>{DeviceData::Block{}});
    a.setName(QStringLiteral("dev"));
    DeviceData b = a;
    for (int offset : {3, 29, 30, 31, 32, 66, 67, 33 + 4})
        (*b.rawBlock())[offset] = 0x55;
    EXPECT_EQ(a, b);

    for (int offset : {0, 1, 4, 7, 8, 10, 12, 18, 22, 25, 26, 27, 28, 33, 35, 65}) {
        DeviceData c = a;
        (*c.rawBlock())[offset] ^= 0x01;
        EXPECT_NE(a, c) << offset;
    }
    // A full 32-character field has no NUL, so its last byte counts.
    DeviceData full = a;
    std::memset(full.rawBlock()->data() + 33, 'n', 32);
    DeviceData fullOther = full;
    (*fullOther.rawBlock())[64] = 'm';
    EXPECT_NE(full, fullOther);
    EXPECT_EQ(full.name(), QString(32, QLatin1Char('n')));

    DeviceData twoBlocks = a;
    twoBlocks.append(*a.constBlock());
    EXPECT_NE(a, twoBlocks);
    EXPECT_NE(a, DeviceData());
}

TEST(DeviceDataSharing, SettersDetachCopies)
{
    DeviceData a;
    a.setHardwareFlag(0, true);
    const DeviceData copy = a;
    DeviceData b = a;
    b.setHardwareFlag(3, true);
    (*b.rawBlock())[0] = 7;
    EXPECT_EQ(a.hardwareFlags(), 1u);
    EXPECT_EQ(a.deviceTypeId(), 0);
    EXPECT_EQ(b.hardwareFlags(), 9u);
    EXPECT_EQ(copy, a);
}

TEST(DeviceDataSharing, EmptyValueReadsZeros)
{
    const DeviceData d;
    EXPECT_FALSE(d.isValid());
    EXPECT_EQ(d.constBlock(), nullptr);
    EXPECT_EQ(d.deviceTypeId(), 0);
    EXPECT_TRUE(d.name().isEmpty());
    EXPECT_TRUE(d.firmwareVersionsEqual());
}

TEST(DeviceDataComponents, ConsistencyAndComponentCopies)
{
    DeviceData d;
    for (quint16 flags : {0x0001, 0x0001, 0x0003}) {
        DeviceData::Block b{};
        b[10] = quint8(flags);
        b[26] = 4;
        std::memcpy(b.data() + 33, "same", 4);
        b[4] = 9;
        d.append(b);
    }
    auto c = d.componentConsistency();
    EXPECT_TRUE(c.namesEqual);
    EXPECT_EQ(c.optionFlagDifferences, 0x0002);
    EXPECT_TRUE(c.byte26Equal);
    EXPECT_TRUE(d.firmwareVersionsEqual());

    (*(d.begin() + 2))[26] = 5;
    (*(d.begin() + 1))[35] = 'X';
    (*(d.begin() + 1))[5] = 1;
    c = d.componentConsistency();
    EXPECT_FALSE(c.namesEqual);
    EXPECT_FALSE(c.byte26Equal);
    EXPECT_FALSE(d.firmwareVersionsEqual());

    const DeviceData second = d.component(1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second.name(), QStringLiteral("saXe"));
    c = second.componentConsistency();
    EXPECT_TRUE(c.namesEqual && c.byte26Equal && c.optionFlagDifferences == 0);
}

TEST(DeviceDataGadget, PropertiesAndVariantEquality)
{
    const QMetaObject &mo = DeviceData::staticMetaObject;
    const char *names[] = {"name", "firmwareVariant", "isValid", "serial", "ip"};
    ASSERT_EQ(mo.propertyCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(mo.property(i).name(), names[i]);
    EXPECT_TRUE(mo.property(0).isWritable());
    EXPECT_FALSE(mo.property(1).isWritable());
    EXPECT_FALSE(mo.property(2).isWritable());

    DeviceData d;
    d.setSerial(77);
    EXPECT_EQ(mo.property(3).readOnGadget(&d).toInt(), 77);
    EXPECT_TRUE(mo.property(0).writeOnGadget(&d, QStringLiteral("Gadget")));
    EXPECT_EQ(d.name(), QStringLiteral("Gadget"));
    EXPECT_TRUE(mo.property(4).writeOnGadget(&d, QVariant::fromValue(QHostAddress(QStringLiteral("1.2.3.4")))));
    EXPECT_EQ(d.ip().toString(), QStringLiteral("1.2.3.4"));

    DeviceData other = d;
    (*other.rawBlock())[3] = 1; // diagnostic bits do not count
    EXPECT_TRUE(QVariant::fromValue(d) == QVariant::fromValue(other));
    other.setSerial(78);
    EXPECT_FALSE(QVariant::fromValue(d) == QVariant::fromValue(other));
}

TEST(FirmwareVersionNumberWord, ReadsPrintsAndConvertsBack)
{
    struct Case
    {
        quint32 word;
        const char *text;
    };
    const Case cases[] = {
        {0x0201000Au, "2.1.0.10"},
        {0x02010063u, "2.1.0.99"},
        {0x02010064u, "2.1.0.100-beta"},
        {0x0201007Fu, "2.1.0.127-beta"},
        {0x02010080u, "2.1.0.128-DEV"},
        {0xFFFEFDFFu, "255.254.253.255-DEV"},
        {0u, "0.0.0.0"},
    };
    for (const Case &c : cases) {
        const FirmwareVersionNumber v(c.word);
        EXPECT_EQ(v.toString(), QString::fromLatin1(c.text));
        EXPECT_EQ(v.toUInt(), c.word);
        EXPECT_EQ(FirmwareVersionNumber::fromString(v.toPlainString()), v);
    }
    EXPECT_EQ(FirmwareVersionNumber(0x0201000Au).toPlainString(), QStringLiteral("2.1.0.10"));
}

TEST(FirmwareVersionNumberText, ParseEdgeCases)
{
    struct Case
    {
        const char *text;
        FirmwareVersionNumber expected;
    };
    const Case cases[] = {
        {"1.2.3", {-1, -1, -1, -1}},     {"1.2.3.4.5", {-1, -1, -1, -1}}, {"", {-1, -1, -1, -1}},
        {"1.2.x.4", {-1, 2, 0, 4}},      {"1.2..4", {-1, 2, 0, 4}},        {"10.20.30.40", {10, 20, 30, 40}},
        {"1.2.3.99999999999", {-1, 2, 3, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const FirmwareVersionNumber v = FirmwareVersionNumber::fromString(QString::fromLatin1(c.text));
        EXPECT_EQ(v, c.expected) << v.toPlainString().toStdString();
        EXPECT_EQ(v.isValid(), c.expected.major != -1);
    }
}

TEST(FirmwareVersionNumberOrder, LexicographicInvalidFirst)
{
    const QList<FirmwareVersionNumber> ascending{
        FirmwareVersionNumber::fromString(QStringLiteral("x.9.9.9")), {0, 0, 0, 0}, {1, 0, 0, 200},
        {1, 2, 0, 0}, {1, 2, 3, 0}, {1, 2, 3, 4}, {2, 0, 0, 0}};
    for (int i = 0; i < ascending.size(); ++i) {
        for (int j = 0; j < ascending.size(); ++j) {
            const auto &a = ascending.at(i);
            const auto &b = ascending.at(j);
            EXPECT_EQ(a < b, i < j) << i << " " << j;
            EXPECT_EQ(a <= b, i <= j);
            EXPECT_EQ(a > b, i > j);
            EXPECT_EQ(a >= b, i >= j);
            EXPECT_EQ(a == b, i == j);
            EXPECT_EQ(a != b, i != j);
        }
    }
    EXPECT_TRUE(QVariant::fromValue(FirmwareVersionNumber(1, 2, 3, 4)).canConvert<FirmwareVersionNumber>());
}

TEST(DeviceDataVendorId, TextAndDebugForms)
{
    EXPECT_EQ(VendorId(10).toString(), QStringLiteral("0x0a"));
    EXPECT_EQ(VendorId(255).toString(), QStringLiteral("0xff"));
    QString text;
    QDebug(&text) << VendorId(0x1f) << VendorId(0);
    EXPECT_EQ(text.trimmed(), QStringLiteral("VendorId(0x1f) VendorId(0x00)"));
}
