/*
 * Checks a control panel definition in the two binary forms that devices store: a list entry with
 * identifier, name and device count, and one block per device with the controls and only that
 * device's connections. Most tests write a definition out with toListRecord and toDeviceBlock,
 * then rebuild it by constructing from the list entry and merging the blocks one after the other.
 * The first merged block supplies controls and colour, and later ones must agree with it. Expected
 * sizes and offsets are spelled out by hand, so a change of layout shows up even if writer and
 * reader change together. The last tests cover values, removal of a device and the order of
 * addresses.
 */
#include "tebik/device/cuscon/cuscondefinition.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/binpreset/livecommandcodes.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/illegalcusconvalue.h"

#include "scriptedcommunicator.h"
#include "testdevice.h"
#include "testutil.h"

#include <QRegularExpression>
#include <QtEndian>

#include <functional>

namespace {

using namespace Tebik;

// Addresses made here differ only in the input number, so a test can tell connections apart by
// that number alone.
const TIAddr gainOfInput(int input)
{
    return TIAddr{QStringLiteral("device"), QStringLiteral("input"), input, QStringLiteral("gain")};
}

// The two bands differ in their first two parameters and in the flag, so swapped or lost bands do
// not compare equal. In a device block they take 12 bytes each.
CusConEqValue twoBands()
{
    auto bands = std::make_shared<CusConEqValue::Bands>();
    bands->push_back({BiquadParam{100.0, 2, 1.0, -1.0}, true});
    bands->push_back({BiquadParam{200.0, 4, 1.0, -1.0}, false});
    return CusConEqValue(bands);
}

CusConCtlDefinition control(const char *name, CusConCtlType type, std::vector<CusConValueAddress> connections = {})
{
    CusConCtlDefinition c;
    c.name = name;
    c.type = type;
    c.connections = std::move(connections);
    // Only the parametric EQ gets default bands. The other types keep a null EQ default, and a
    // block that claims bands for a gain control is refused when merged.
    if (type == CusConCtlType::EqParametric)
        c.defaultValueEq = twoBands();
    return c;
}

//! The 64-byte list entry a device reports: the record and the display name.
QByteArray deviceListEntry(const CusConDefinition &definition)
{
    // Cut to 32 bytes and then padded to 32, the name always fills its half of the entry. "Panel"
    // becomes 5 characters and 27 zero bytes, and the record in front adds the other 32 bytes.
    QByteArray name = QByteArray::fromStdString(definition.displayName).left(32);
    return definition.toListRecord() + name + QByteArray(32 - name.size(), '\0');
}

//! The text of the exception the merge throws; empty when it throws none.
QString mergeFailure(CusConDefinition &definition, quint32 uid, const QByteArray &block,
                     const BinaryConverter &converter)
{
    try {
        // The definition is changed in place, and some changes remain when the merge throws.
        // Callers rely on this to check its state after a failure.
        definition.mergeDeviceBlock(uid, block, converter);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Repository and converter are made once for the whole suite and shared by its tests, which pass
// the converter on whenever they write or merge a block.
class CusConDefinitionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sRepo = new Tebil::DCRUniversal;
        // The converter is built on the repository, so it is created after it and deleted before
        // it.
        sConverter = new BinaryConverter(sRepo);
    }
    static void TearDownTestSuite()
    {
        delete sConverter;
        delete sRepo;
    }

    //! A red panel "Panel" with a gain control on devices 7 and 9.
    static CusConDefinition gainPanel()
    {
        CusConDefinition d(QStringLiteral("Panel"), QColor(Qt::red), "abc");
        // Adding the control also registers its devices: the definition then names 7 and 9 as data
        // sources and counts two devices involved.
        d.addControl(control("Level", CusConCtlType::Gain, {{7, gainOfInput(1)}, {9, gainOfInput(3)}}));
        return d;
    }

    static Tebil::DCRUniversal *sRepo;
    static BinaryConverter *sConverter;
};

Tebil::DCRUniversal *CusConDefinitionTest::sRepo = nullptr;
BinaryConverter *CusConDefinitionTest::sConverter = nullptr;

TEST_F(CusConDefinitionTest, NewDefinitionGetsARandomBase64Identifier)
{
    const CusConDefinition a(QStringLiteral("Stage \u00e9"), QColor(Qt::blue), QByteArray());
    const CusConDefinition b(QStringLiteral("Stage"), QColor(), QByteArray());
    // 16 bytes give 22 base64 characters once the padding is left off. Both definitions above pass
    // an empty identifier, which asks for a random one.
    const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/]{22}$"));
    EXPECT_TRUE(base64.match(QString::fromStdString(a.cusConId)).hasMatch()) << a.cusConId;
    EXPECT_NE(a.cusConId, b.cusConId);
    // The name is held as Latin-1, so the accented letter is the single byte E9 and not the two
    // bytes of UTF-8.
    EXPECT_EQ(a.displayName, std::string("Stage \xe9"));
    EXPECT_EQ(a.nameAsQString(), QStringLiteral("Stage \u00e9"));
    // The trailer of a device block is the 32-byte display name followed by 4 bytes of colour.
    EXPECT_EQ(a.trailerSize, 36);
    EXPECT_EQ(a.nDevicesInvolved, 0);
    EXPECT_TRUE(a.isConsistent);
    EXPECT_TRUE(a.dataSources.empty());

    const CusConDefinition given(QStringLiteral("Stage"), QColor(), "given-id");
    EXPECT_EQ(given.cusConId, "given-id");
    EXPECT_EQ(given.describe(), QStringLiteral("Stage (given-id)"));
}

TEST_F(CusConDefinitionTest, ListRecordHoldsDeviceCountIdentifierAndTrailerSize)
{
    CusConDefinition d(QStringLiteral("Panel"), QColor(), "abc");
    d.nDevicesInvolved = 2;
    // Byte 0 is the device count, six zero bytes follow, and the identifier starts at offset 7.
    // Its field ends at offset 30, where the trailer size stands in little-endian order: 0x0024 is
    // 36.
    QByteArray expected = QByteArray::fromHex("02000000000000616263");
    expected += QByteArray(30 - expected.size(), '\0');
    expected += QByteArray::fromHex("2400");
    EXPECT_EQ(d.toListRecord(), expected);

    // An identifier of more than 23 characters is cut to the field.
    d.cusConId = std::string(30, 'x');
    // The trailer size right behind the field must survive an identifier that is too long: of 30
    // characters 23 are written.
    EXPECT_EQ(d.toListRecord().mid(7, 23), QByteArray(23, 'x'));
    EXPECT_EQ(d.toListRecord().mid(30), QByteArray::fromHex("2400"));
}

TEST_F(CusConDefinitionTest, DeviceListEntryIsReadWithinItsFields)
{
    // Identifier and display name fill their fields without terminator.
    QByteArray entry(64, '\0');
    // The fields are filled to the last byte with different values, so a read past the end of one
    // would pick up bytes of the next. The trailer size 0x0023 is 35, unlike the default of 36.
    entry[0] = 3;
    entry.replace(7, 23, QByteArray(23, 'I'));
    entry.replace(30, 2, QByteArray::fromHex("2300"));
    entry.replace(32, 32, QByteArray(32, 'N'));
    const CusConDefinition full(entry);
    EXPECT_EQ(full.cusConId, std::string(23, 'I'));
    EXPECT_EQ(full.displayName, std::string(32, 'N'));
    EXPECT_EQ(full.trailerSize, 35);
    EXPECT_EQ(full.nDevicesInvolved, 3);
    // The list entry has no room for colour or controls; both arrive with the first device block.
    EXPECT_FALSE(full.displayColour.isValid());
    EXPECT_TRUE(full.controls.empty());
    EXPECT_TRUE(full.isConsistent);

    const CusConDefinition own(deviceListEntry(gainPanel()));
    EXPECT_EQ(own.cusConId, "abc");
    EXPECT_EQ(own.displayName, "Panel");
    EXPECT_EQ(own.trailerSize, 36);
    EXPECT_EQ(own.nDevicesInvolved, 2);

    // A cut entry reads as zero-filled.
    const CusConDefinition cut(entry.left(20));
    // Of the 20 bytes left, 7 come before the identifier, which leaves 13 of its characters.
    // Everything behind reads as zero.
    EXPECT_EQ(cut.cusConId, std::string(13, 'I'));
    EXPECT_EQ(cut.displayName, "");
    EXPECT_EQ(cut.trailerSize, 0);
}

TEST_F(CusConDefinitionTest, EachDeviceBlockHoldsOnlyThatDevicesConnections)
{
    const CusConDefinition d = gainPanel();
    EXPECT_EQ(d.nDevicesInvolved, 2);
    EXPECT_EQ(d.dataSources, (std::set<quint32>{7, 9}));

    const QByteArray block7 = d.toDeviceBlock(7, *sConverter);
    // A control has a head of 28 bytes and 8 bytes for each connection, and the trailer of 36 ends
    // the block, 72 bytes in all.
    ASSERT_EQ(block7.size(), 28 + 8 + 36);
    EXPECT_EQ(block7.left(24), QByteArray("Level") + QByteArray(19, '\0'));
    // After the 24-byte name come the type, 0 for a gain, then the number of connections on this
    // device and the number of EQ bands. The count is 1 although the control has two connections,
    // because the other belongs to device 9.
    EXPECT_EQ(block7.mid(24, 4), QByteArray::fromHex("00010000"));
    // An address is stored from its last step back to the first, each as a name code and an index:
    // gain with 0, then input with 1. The leading "device" is not written, and unused steps stay
    // zero.
    const QByteArray expectedAddress = QByteArray(1, char(lookupNameTable(QStringLiteral("gain")))) + '\0'
                                       + char(lookupNameTable(QStringLiteral("input"))) + '\1' + QByteArray(4, '\0');
    EXPECT_EQ(block7.mid(28, 8), expectedAddress);
    EXPECT_EQ(block7.mid(36, 32), QByteArray("Panel") + QByteArray(27, '\0'));
    // The colour sits behind the name, at 28 + 8 + 32 = 68, as alpha, red, green and blue in one
    // little-endian number. Opaque red is 0xFFFF0000.
    EXPECT_EQ(qFromLittleEndian<quint32>(block7.constData() + 68), 0xFFFF0000u);

    const QByteArray block9 = d.toDeviceBlock(9, *sConverter);
    ASSERT_EQ(block9.size(), 28 + 8 + 36);
    // Byte 31 is the index of the second stored step, 28 + 3, so it shows input 3 of device 9.
    EXPECT_EQ(quint8(block9.at(31)), 3);

    // A device without connections still gets the whole control list.
    const QByteArray block5 = d.toDeviceBlock(5, *sConverter);
    ASSERT_EQ(block5.size(), 28 + 36);
    EXPECT_EQ(block5.at(25), 0);
}

TEST_F(CusConDefinitionTest, MergingTheBlocksOfAllDevicesRebuildsTheDefinition)
{
    const CusConDefinition original = gainPanel();
    // At this point only identifier, name, trailer size and device count are known.
    CusConDefinition merged(deviceListEntry(original));

    merged.mergeDeviceBlock(7, original.toDeviceBlock(7, *sConverter), *sConverter);
    ASSERT_EQ(merged.controls.size(), 1u);
    EXPECT_EQ(merged.controls[0].name, "Level");
    EXPECT_EQ(merged.controls[0].type, CusConCtlType::Gain);
    EXPECT_EQ(merged.controls[0].connections, (std::vector<CusConValueAddress>{{7, gainOfInput(1)}}));
    EXPECT_EQ(merged.displayColour, QColor(Qt::red));

    merged.mergeDeviceBlock(9, original.toDeviceBlock(9, *sConverter), *sConverter);
    // The connections of device 9 are appended to those of device 7. They equal the original list
    // here because the blocks are merged in the order of its connections.
    EXPECT_EQ(merged.controls[0].connections, original.controls[0].connections);
    EXPECT_EQ(merged.dataSources, (std::set<quint32>{7, 9}));
    EXPECT_EQ(merged.nDevicesInvolved, 2);
    EXPECT_TRUE(merged.isConsistent);

    // Merging a device again replaces its connections.
    CusConDefinition moved = original;
    moved.controls[0].connections = {{9, gainOfInput(3)}, {7, gainOfInput(0)}, {7, gainOfInput(2)}};
    // The old connection of device 7 is taken out and its new ones go to the end, so device 9 now
    // comes first. The expected list is written in that order on purpose.
    merged.mergeDeviceBlock(7, moved.toDeviceBlock(7, *sConverter), *sConverter);
    EXPECT_EQ(merged.controls[0].connections,
              (std::vector<CusConValueAddress>{{9, gainOfInput(3)}, {7, gainOfInput(0)}, {7, gainOfInput(2)}}));
    EXPECT_TRUE(merged.isConsistent);
}

TEST_F(CusConDefinitionTest, EqDefaultsAndDeepAddressesSurviveBlockAndMerge)
{
    // Three steps below the device, two of them with an index, so three of the stored pairs are in
    // use.
    const TIAddr deep{QStringLiteral("device"), QStringLiteral("output"), 1, QStringLiteral("eq"), 4,
                      QStringLiteral("gain")};
    CusConDefinition d(QStringLiteral("EQ"), QColor(10, 20, 30, 40), "eq-id");
    d.addControl(control("Tone", CusConCtlType::EqParametric, {{7, deep}}));
    // A name of 24 characters fills its field without terminator.
    d.addControl(control("ABCDEFGHIJKLMNOPQRSTUVWX", CusConCtlType::Mute, {{7, gainOfInput(0)}}));

    const QByteArray block = d.toDeviceBlock(7, *sConverter);
    // The EQ control takes 28 + 8 bytes and two bands of 12, the mute control 28 + 8, and the
    // trailer 36: 132 bytes.
    ASSERT_EQ(block.size(), 28 + 8 + 2 * 12 + 28 + 8 + 36);
    EXPECT_EQ(quint8(block.at(26)), 2);
    // Stored backwards, gain and eq take the first two pairs, so output lands in the third at
    // offset 4 of the address. The pair behind it stays empty.
    EXPECT_EQ(quint8(block.at(28 + 4)), lookupNameTable(QStringLiteral("output")));
    EXPECT_EQ(block.mid(28 + 6, 2), QByteArray(2, '\0'));

    CusConDefinition merged(deviceListEntry(d));
    merged.mergeDeviceBlock(7, block, *sConverter);
    ASSERT_EQ(merged.controls.size(), 2u);
    EXPECT_EQ(merged.controls[0].defaultValueEq, twoBands());
    EXPECT_EQ(merged.controls[0].connections, d.controls[0].connections);
    EXPECT_EQ(merged.controls[1].name, "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(merged.controls[1].type, CusConCtlType::Mute);
    EXPECT_TRUE(merged.controls[1].defaultValueEq.isNull());
    EXPECT_EQ(merged.displayColour.rgba(), QColor(10, 20, 30, 40).rgba());
    EXPECT_TRUE(merged.isConsistent);
}

TEST_F(CusConDefinitionTest, AddressesTheRecordCannotCarryAreRefused)
{
    // One step deeper than the address of the test above, which still fits.
    const TIAddr tooDeep{QStringLiteral("device"), QStringLiteral("output"), QStringLiteral("eq"),
                         QStringLiteral("gain"), QStringLiteral("active")};
    // The block does not record the first step, so an address that starts elsewhere than at
    // "device" could not be told apart after reading.
    const TIAddr notOnDevice{QStringLiteral("context"), QStringLiteral("gain")};
    for (const TIAddr &address : {tooDeep, notOnDevice}) {
        CusConDefinition d(QStringLiteral("Panel"), QColor(), "id");
        d.addControl(control("Level", CusConCtlType::Gain, {{7, address}}));
        // The address is refused only when the block is written, since adding the control above
        // has not thrown.
        EXPECT_THROW(d.toDeviceBlock(7, *sConverter), TreeExportFailure) << address.toString().toStdString();
        // Other devices do not carry that connection.
        EXPECT_NO_THROW(d.toDeviceBlock(9, *sConverter));
    }
}

TEST_F(CusConDefinitionTest, LaterBlocksMustAgree)
{
    const CusConDefinition panel = gainPanel();
    const QByteArray good9 = panel.toDeviceBlock(9, *sConverter);

    CusConDefinition renamed = panel;
    renamed.controls[0].name = "Other";
    renamed.controls[0].connections.clear();
    CusConDefinition otherName = panel;
    otherName.displayName = "Elsewhere";
    CusConDefinition otherColour = panel;
    otherColour.displayColour = QColor(Qt::green);
    CusConDefinition moreControls = panel;
    moreControls.addControl(control("Extra", CusConCtlType::Delay, {{9, gainOfInput(5)}}));
    QByteArray bandsOnGain = good9;
    // Byte 26 is the band count. The 24 zero bytes go in at 36, behind the head and the one
    // address, where two bands of 12 belong, so the block stays well formed and only the type is
    // wrong for bands.
    bandsOnGain[26] = 2;
    bandsOnGain.insert(36, QByteArray(24, '\0'));
    QByteArray claimsTooMany = good9;
    // Five connections would need 40 bytes, but only 8 stand between the head and the trailer.
    claimsTooMany[25] = 5;
    const QByteArray noTrailer = good9.right(20);

    struct Case
    {
        const char *what;
        QByteArray block;
        QString failure;
        bool consistent;
    };
    // Disagreement shows in different ways. Differing control lists only clear the consistency
    // flag, while a differing name or colour, or bands on a gain control, clear it and throw. A
    // block whose connection count cannot be right throws but leaves the flag set.
    const Case cases[] = {
        {"agreeing block", good9, QString(), true},
        {"control renamed", renamed.toDeviceBlock(9, *sConverter), QString(), false},
        {"display name", otherName.toDeviceBlock(9, *sConverter),
         QStringLiteral("Display name mismatch in CusConDefinition: Elsewhere vs. Panel"), false},
        {"colour", otherColour.toDeviceBlock(9, *sConverter),
         QStringLiteral("Display colour mismatch in CusConDefinition: #00ff00 vs. #ff0000"), false},
        {"more controls", moreControls.toDeviceBlock(9, *sConverter), QString(), false},
        {"fewer controls", good9.right(36), QString(), false},
        {"bands on a gain control", bandsOnGain, QStringLiteral("nEqBands == 2 for type 0: not understood"), false},
        {"too many connections", claimsTooMany,
         QStringLiteral("Inconsistent CusCon definition: too many local connections claimed"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CusConDefinition merged(deviceListEntry(panel));
        // Device 7 goes first in each case and sets the controls, name and colour that the block
        // of device 9 is then measured against.
        merged.mergeDeviceBlock(7, panel.toDeviceBlock(7, *sConverter), *sConverter);
        ASSERT_TRUE(merged.isConsistent);
        EXPECT_EQ(mergeFailure(merged, 9, c.block, *sConverter), c.failure);
        EXPECT_EQ(merged.isConsistent, c.consistent);
        // A later block never changes the number of controls here, whether it brings an extra one
        // or none at all.
        EXPECT_EQ(merged.controls.size(), 1u);
        // Device 9 counts as a source even when its block was refused.
        EXPECT_EQ(merged.dataSources.count(9), 1u);
    }

    CusConDefinition merged(deviceListEntry(panel));
    // 20 bytes are fewer than the trailer of 36, so splitting it off fails even for the first
    // block, with nothing merged before to compare with.
    EXPECT_THROW(merged.mergeDeviceBlock(9, noTrailer, *sConverter), SplitOffParseFailed);
}

TEST_F(CusConDefinitionTest, ADisagreeingControlKeepsTheFollowingOnesInStep)
{
    CusConDefinition panel = gainPanel();
    // The second control exists on device 9 only and has bands, so it can be read correctly only
    // if the reader has stepped over the first control by its exact length.
    panel.addControl(control("Tone", CusConCtlType::EqParametric, {{9, gainOfInput(4)}}));
    CusConDefinition renamed = panel;
    renamed.controls[0].name = "Other";

    CusConDefinition merged(deviceListEntry(panel));
    merged.mergeDeviceBlock(7, panel.toDeviceBlock(7, *sConverter), *sConverter);
    EXPECT_EQ(mergeFailure(merged, 9, renamed.toDeviceBlock(9, *sConverter), *sConverter), QString());
    EXPECT_FALSE(merged.isConsistent);
    // The renamed control's address is skipped, not read as the next control.
    EXPECT_EQ(merged.controls[0].connections, (std::vector<CusConValueAddress>{{7, gainOfInput(1)}}));
    EXPECT_EQ(merged.controls[1].connections, (std::vector<CusConValueAddress>{{9, gainOfInput(4)}}));
}

TEST_F(CusConDefinitionTest, AShortTrailerCarriesNoColour)
{
    CusConDefinition panel = gainPanel();
    QByteArray entry = deviceListEntry(panel);
    // 0x0020 is 32, a trailer with the name alone. The block below loses its last 4 bytes, the
    // colour, to match the size announced here; with 36 announced the trailer would be taken from
    // the wrong place.
    entry.replace(30, 2, QByteArray::fromHex("2000"));
    CusConDefinition merged(entry);
    merged.mergeDeviceBlock(7, panel.toDeviceBlock(7, *sConverter).chopped(4), *sConverter);
    EXPECT_FALSE(merged.displayColour.isValid());
    EXPECT_EQ(merged.controls.size(), 1u);
    EXPECT_TRUE(merged.isConsistent);
}

TEST_F(CusConDefinitionTest, ValuesFollowTheControls)
{
    CusConDefinition d(QStringLiteral("Panel"), QColor(), "id");
    d.addControl(control("Level", CusConCtlType::Gain, {{7, gainOfInput(0)}}));
    d.addControl(control("Tone", CusConCtlType::EqParametric, {{9, gainOfInput(1)}}));
    d.addControl(control("Meter", CusConCtlType::LevelMeter));
    EXPECT_FALSE(d.hasMuteControl());

    const CusConValues empty = d.makeEmptyValues();
    EXPECT_FALSE(empty.isBypass);
    ASSERT_EQ(empty.ctlValues.size(), 3);
    EXPECT_EQ(empty.ctlValues[0], CusConValue::defaultFor(CusConCtlType::Gain, {}));
    EXPECT_EQ(empty.ctlValues[1].value.value<CusConEqValue>().bands(), d.controls[1].defaultValueEq.bands());
    // A level meter has no value to set, so its entry is invalid, yet it must be present for the
    // list to match the controls by position.
    EXPECT_FALSE(empty.ctlValues[2].value.isValid());
    EXPECT_TRUE(d.acceptsValues(empty));

    // Each variant breaks one rule and keeps the others: the number of values, the type of a
    // value, and the bands of an EQ value, which has none here where the control has two.
    CusConValues shortList = empty;
    shortList.ctlValues.removeLast();
    CusConValues wrongType = empty;
    wrongType.ctlValues[0] = CusConValue::defaultFor(CusConCtlType::Delay, {});
    CusConValues wrongBands = empty;
    wrongBands.ctlValues[1].value = QVariant::fromValue(CusConEqValue());
    for (const CusConValues &values : {shortList, wrongType, wrongBands})
        EXPECT_FALSE(d.acceptsValues(values));

    d.addControl(control("Mute", CusConCtlType::Mute));
    EXPECT_TRUE(d.hasMuteControl());
}

TEST_F(CusConDefinitionTest, RemovingADeviceDropsItsConnectionsInOrder)
{
    CusConDefinition d(QStringLiteral("Panel"), QColor(), "id");
    d.addControl(control("A", CusConCtlType::Gain, {{7, gainOfInput(0)}, {9, gainOfInput(1)}, {7, gainOfInput(2)},
                                                    {5, gainOfInput(3)}}));
    d.addControl(control("B", CusConCtlType::Delay, {{7, gainOfInput(4)}}));
    // Four connections in the first control and one in the second come from three different
    // devices.
    EXPECT_EQ(d.nDevicesInvolved, 3);

    ZuvTest::ScriptedCommunicator communicator;
    ZuvTest::TestDevice device7(&communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.77"))));
    // Connections are matched by the uid of the device, so it must equal the 7 used in the
    // definition.
    device7.uid = 7;
    EXPECT_EQ(d.controls[0].countAddressMatches(&device7, gainOfInput(2)), 1);
    // Input 1 is connected, but on device 9, so the address alone does not make a match.
    EXPECT_EQ(d.controls[0].countAddressMatches(&device7, gainOfInput(1)), 0);
    EXPECT_EQ(d.controls[0].countAddressMatches(nullptr, gainOfInput(2)), 0);

    d.removeDevice(7);
    EXPECT_EQ(d.dataSources, (std::set<quint32>{5, 9}));
    // Removal shrinks the set of data sources but leaves this count as it was.
    EXPECT_EQ(d.nDevicesInvolved, 3);
    EXPECT_EQ(d.controls[0].connections, (std::vector<CusConValueAddress>{{9, gainOfInput(1)}, {5, gainOfInput(3)}}));
    // A control that loses its last connection stays in the definition.
    EXPECT_TRUE(d.controls[1].connections.empty());
    EXPECT_EQ(d.controls[0].countAddressMatches(&device7, gainOfInput(2)), 0);
}

TEST(CusConValueAddress, OrdersByDeviceThenAddress)
{
    const CusConValueAddress a{7, gainOfInput(2)};
    const CusConValueAddress b{7, gainOfInput(3)};
    // The highest bit is set to show that uids compare as unsigned: read as signed, this one would
    // be negative and sort before 7. Its input number is the lowest of the three, so the device
    // must outweigh the address.
    const CusConValueAddress c{0x80000000u, gainOfInput(0)};
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b < c);
    EXPECT_FALSE(c < a);
    EXPECT_EQ(a, (CusConValueAddress{7, gainOfInput(2)}));
    EXPECT_NE(a, b);
}

} // namespace
