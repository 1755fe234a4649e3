/*
 * Checks the texts and small values shown for a device: vendor, address, problems, preset library
 * state, hardware features, serial, gain and MAC address. Most tests write raw bytes into a
 * DeviceData block or into description blobs and compare what the Tebil functions make of them.
 * The preset library test goes further and drives a real list syncer through scripted answers, so
 * its steps build on each other and must keep their order.
 */
#include "tebil/devconfig/devicetexts.h"

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/preset/util/htmllist.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/protocol/connectioninfo.h"

#include "logcapture.h"
#include "ptypair.h"
#include "scriptedcommunicator.h"
#include "syncerdevice.h"

#include <QHostAddress>

#include <gtest/gtest.h>

using Tebik::DeviceData;
using Tebik::PresetInfoList;

namespace {

DeviceData data(int type, const Tebik::FirmwareVersionNumber &fw = {1, 0, 0, 0}, int vendor = 1)
{
    DeviceData d;
    DeviceData::Block &b = *d.rawBlock();
    b[0] = quint8(type & 0xFF);
    b[1] = quint8(type >> 8);
    const quint32 word = fw.toUInt();
    for (int i = 0; i < 4; ++i)
        b[4 + i] = quint8(word >> (8 * i));
    b[65] = quint8(vendor);
    return d;
}

QByteArray entry(quint8 tag, const QByteArray &body)
{
    return QByteArray(1, char(tag)) + char(body.size() + 2) + body;
}

class DeviceTexts : public ::testing::Test
{
protected:
    ZuvTest::ScriptedCommunicator mCommunicator;
    ZuvTest::TestDevice mDevice{&mCommunicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.93"))), 2};
};

} // namespace

TEST(VendorTexts, KnownNamesWinOverFallbacks)
{
    // A number without a name is shown in hex without padding, so 29 becomes 0x1d and 4 becomes
    // 0x4. Entries inserted into the maps are looked up first and so replace even the name that 1
    // has by default.
    Tebil::VendorInformation info;
    EXPECT_EQ(info.vendorName(29), "0x1d");
    EXPECT_EQ(info.vendorName(4), "0x4");
    EXPECT_EQ(info.vendorName(1), "Morvenhal");
    EXPECT_EQ(info.vendorName(255), "NOT SET");
    EXPECT_EQ(info.vendorPrefix(29), "");
    info.names.insert(29, QStringLiteral("Twenty-nine"));
    info.names.insert(1, QStringLiteral("First"));
    info.prefixes.insert(29, QStringLiteral("TN"));
    EXPECT_EQ(info.vendorName(29), "Twenty-nine");
    EXPECT_EQ(info.vendorName(1), "First");
    EXPECT_EQ(info.vendorPrefix(29), "TN");
}

TEST_F(DeviceTexts, AddressTextShowsPortAddressOrState)
{
    EXPECT_EQ(Tebil::deviceAddressText(&mDevice), "127.0.0.93");
    // Clearing bit 1 alone is enough for Offline; bit 0 is not touched.
    mDevice.online.setBit(1, false);
    EXPECT_EQ(Tebil::deviceAddressText(&mDevice), "Offline");

    ZuvTest::TestDevice simulated(&mCommunicator, Tebik::ConnectionInfo());
    EXPECT_EQ(Tebil::deviceAddressText(&simulated), "Virtual");

    // A pseudo-terminal has no port info, but a location.
    ZuvTest::PtyPair pty;
    const Tebik::ConnectionInfo serial = Tebik::ConnectionInfo::fromSerialLocation(pty.location);
    ZuvTest::TestDevice wired(&mCommunicator, serial);
    EXPECT_EQ(Tebil::deviceAddressText(&wired), serial.serialPortName());
    EXPECT_FALSE(serial.serialPortName().isEmpty());
}

TEST_F(DeviceTexts, LargeMemoryFlagNeedsRecentModuleFirmware)
{
    EXPECT_EQ(Tebil::effectiveFeatureFlags(nullptr), 0u);
    const struct
    {
        int type;
        Tebik::FirmwareVersionNumber fw;
        quint32 flags;
    } rows[] = {{130, {1, 0, 3, 9}, 0x007}, {130, {1, 0, 4, 0}, 0x107}, {65, {1, 0, 3, 9}, 0x107}};
    for (const auto &row : rows) {
        mDevice.data = data(row.type, row.fw);
        for (int bit : {0, 1, 2, 8})
            mDevice.data.setHardwareFlag(bit, true);
        EXPECT_EQ(Tebil::effectiveFeatureFlags(&mDevice), row.flags) << row.type;
    }
}

TEST(DeviceProblems, DiagnosticBitsAndNames)
{
    const QString failed = "Device failed to discover other components.";
    // Byte 3 holds the diagnostic bits. 0x41 sets bits 0 and 6: bit 0 has its own text, while bit
    // 6 has none and brings in the line that prints the whole byte in binary, the known bit
    // included. 0x3D sets bits 0, 2, 3, 4 and 5, which all have texts, so no binary line follows.
    DeviceData d = data(130);
    (*d.rawBlock())[3] = 0x41;
    EXPECT_EQ(Tebil::deviceProblems(d), (QStringList{failed, "Device reports diagnostic state 0b01000001"}));

    (*d.rawBlock())[3] = 0x3D;
    EXPECT_EQ(Tebil::deviceProblems(d),
              (QStringList{failed, "The current preset on device is not appropriate for its type.",
                           "Device reports an inconsistent flash state.",
                           "Device is currently set to maintenance mode.", "Device is in emergency mode."}));

    (*d.rawBlock())[3] = 0;
    // Byte 3 is zero by now, so any text has to come from comparing the components. Two equal
    // blocks give none, and a different name in the second block gives one.
    DeviceData two = d;
    two.append(d.first());
    EXPECT_TRUE(Tebil::deviceProblems(two).isEmpty());
    DeviceData renamed = data(130);
    renamed.setName(QStringLiteral("Other"));
    two[1] = renamed.first();
    EXPECT_EQ(Tebil::deviceProblems(two), QStringList{"Device name is inconsistent among components."});
}

TEST(PresetLibraryTexts, VersionTexts)
{
    // No version at all and the reported value 255 are different cases with different texts.
    EXPECT_EQ(Tebil::presetLibraryVersionText(std::nullopt), "-");
    EXPECT_EQ(Tebil::presetLibraryVersionText(uchar(255)), "invalid");
    EXPECT_EQ(Tebil::presetLibraryVersionText(uchar(7)), "v7");
}

TEST(PresetLibraryTexts, StateAndProblemsFollowTheSyncer)
{
    EXPECT_EQ(Tebil::presetLibraryStateText(nullptr, "none"), "?");
    EXPECT_TRUE(Tebil::presetLibraryProblems(nullptr).isEmpty());

    ZuvTest::ScriptedCommunicator communicator;
    ZuvTest::SyncerDevice device(&communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.94"))), 1);
    // Only devices with a preset library are asked about it.
    device.data = data(130);
    EXPECT_EQ(Tebil::presetLibraryProblemText(&device), "");
    // Type 176 has a preset library. Before any list has been read, the state text is the caller's
    // fallback and the problem is that no version was reported.
    device.data = data(176, {1, 0, 0, 0}, 4);
    auto *syncer = new Tebik::PresetListSyncerUserBase(&device);
    device.setPresetListSyncer(syncer);
    EXPECT_EQ(Tebil::presetLibraryStateText(syncer, "none"), "none");
    EXPECT_EQ(Tebil::presetLibraryProblemText(&device), "Device does not report preset lib version");

    // A list read gives names A, B, C and, in its version block, the version 255.
    syncer->retrievePresetList();
    // The request has to be under way before the answers are scripted. The list request gets its
    // block, but the request for the active preset times out, so the test sets the active
    // reference itself further down.
    ZuvTest::pump();
    ZuvTest::ScriptedAnswers side(communicator);
    QByteArray block = ZuvTest::hex("50 00 FF 00 04 FF 00 00");
    const char *names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
        block.append(ZuvTest::listRecord(PresetInfoList::Index{quint8(i), false, 0}, names[i]));
    side.block(QStringLiteral("list"), block);
    side.timeout(QStringLiteral("active"));
    ASSERT_EQ(syncer->presetInfoList().names(0), (QStringList{"A", "B", "C"}));

    // The first reference is the active preset and the second the one it is based on; index 2 is C
    // and index 0 is A. The flag adds the star and the base name. Without it, and with both
    // references on index 1, the text is just B.
    syncer->setActivePresetReference({2, false, 0}, {0, false, 0}, true);
    EXPECT_EQ(Tebil::presetLibraryStateText(syncer, "none"), "C* (based on A)");
    syncer->setActivePresetReference({1, false, 0}, {1, false, 0}, false);
    EXPECT_EQ(Tebil::presetLibraryStateText(syncer, "none"), "B");
    // A reference past the list has no name.
    syncer->setActivePresetReference({9, false, 0}, {0, false, 0}, false);
    EXPECT_EQ(Tebil::presetLibraryStateText(syncer, "none"), "none");

    // The last expectation depends on this version: 255 is what turns the library text from not
    // reported into missing or incomplete. The device's own problems come before it in the HTML
    // list.
    ASSERT_EQ(syncer->presetLibVersion(), std::optional<quint8>(255));
    (*device.data.rawBlock())[3] = 0x01;
    EXPECT_EQ(Tebil::presetLibraryProblemText(&device),
              Tebik::htmlList({"Device failed to discover other components.",
                               "Preset Library on device is missing or incomplete"}));
}

TEST(HardwareFeatures, NamesAndFlagsPerFamily)
{
    // A bit has no meaning without the type: bit 8 is HDMI on 273 but DSP v4 on 130. The three
    // flags are independent, as 176/2 is listed without being visible and 273/4 is visible without
    // being listed. An unknown bit or type gives an empty name with all flags false.
    const struct
    {
        int type, bit;
        const char *name;
        bool visible, readOnly, listed;
    } rows[] = {{176, 2, "Dante4ChSums", false, true, true}, {177, 4, "NoAnalog", true, true, true},
                {273, 4, "Analog|AES Switch", true, false, false}, {273, 8, "HDMI", true, false, true},
                {273, 9, "", false, false, false},             {130, 8, "DSP v4", true, true, false},
                {65, 0, "Analog 2", true, false, true},        {257, 0, "", false, false, false}};
    for (const auto &row : rows) {
        const Tebil::HardwareFeature f = Tebil::hardwareFeature(row.type, row.bit);
        EXPECT_EQ(f.name, row.name) << row.type << "/" << row.bit;
        EXPECT_EQ(f.visible, row.visible) << row.type << "/" << row.bit;
        EXPECT_EQ(f.readOnly, row.readOnly) << row.type << "/" << row.bit;
        EXPECT_EQ(f.listed, row.listed) << row.type << "/" << row.bit;
    }
}

TEST(ComponentEntries, VendorSerialByVendor)
{
    // Offsets in this body are two less than in the finished entry, because entry() puts tag and
    // length in front. The text at 30 therefore starts at byte 32 of the entry.
    QByteArray serial(48, '\0');
    serial.replace(30, 5, "SN123");
    serial[26] = 1;            // byte 28 of the entry
    serial[28] = char(0x39);   // number 0x0539
    serial[29] = char(0x05);
    // The component index picks the blob: only the second one holds a tag-4 entry, behind a tag-2
    // entry that must be skipped. Vendor 4 reads the text from it and vendor 1 the number, low
    // byte first: 39 05 is 0x0539.
    const QByteArrayList entries{entry(1, "\x01"), entry(2, "xx") + entry(4, serial)};

    Tebil::VendorSerial s = Tebil::componentVendorSerial(data(130, {1, 0, 0, 0}, 4), entries, 1);
    EXPECT_EQ(s.kind, Tebil::VendorSerial::Text);
    EXPECT_EQ(s.text, "SN123");

    s = Tebil::componentVendorSerial(data(130), entries, 1);
    EXPECT_EQ(s.kind, Tebil::VendorSerial::Number);
    EXPECT_EQ(s.number, 0x0539);

    // With this byte cleared, vendor 1 gets no serial although the number bytes are still there.
    // The list in entries was built earlier and keeps the old value, so the check with index 5
    // fails only because there is no such blob.
    serial[26] = 0;
    EXPECT_EQ(Tebil::componentVendorSerial(data(130), {entry(4, serial)}, 0).kind, Tebil::VendorSerial::None);
    // A cut entry, or a component without blob, gives nothing.
    EXPECT_EQ(Tebil::componentVendorSerial(data(130, {1, 0, 0, 0}, 4), {entry(4, serial).left(20)}, 0).kind,
              Tebil::VendorSerial::None);
    EXPECT_EQ(Tebil::componentVendorSerial(data(130), entries, 5).kind, Tebil::VendorSerial::None);
}

TEST_F(DeviceTexts, MasterGainAndMacFromTheEntries)
{
    Tebil::DCRUniversal repo;
    const Tebik::PresetDescription *description = repo.presetDescription(6501);
    ASSERT_NE(description, nullptr);
    const Tebik::TreeItemDescription *gain = description->itemDescription(QStringLiteral("gain"));
    // The gain is encoded with the same description that is later passed to the reader, so the
    // test does not fix the scale. The code fills the first two bytes, low byte first, and the
    // third byte is the mute flag.
    const int code = gain->binaryValue(-6.0);
    QByteArray body(4, '\0');
    qToLittleEndian<quint16>(quint16(code), body.data());
    body[2] = 1;
    const QByteArray mac1 = entry(6, QByteArray::fromHex("001122334455"));
    const QByteArray mac2 = entry(6, QByteArray::fromHex("0a0b0c0d0e0f"));
    // The second blob has two tag-6 entries, and the later one is expected as the result. The
    // first blob has none and a third blob does not exist, so components 0 and 2 give an invalid
    // address.
    mDevice.descriptions = {entry(2, "ab") + entry(3, body), mac1 + mac2};

    const Tebil::MasterGainExtension m = Tebil::masterGainExtension(&mDevice, description);
    EXPECT_DOUBLE_EQ(m.gain, -6.0);
    EXPECT_TRUE(m.mute);

    const Tebil::MacAddress mac = Tebil::componentMacAddress(&mDevice, 1);
    EXPECT_TRUE(mac.valid);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(mac.bytes.data()), 6), QByteArray::fromHex("0a0b0c0d0e0f"));
    EXPECT_FALSE(Tebil::componentMacAddress(&mDevice, 0).valid);
    EXPECT_FALSE(Tebil::componentMacAddress(&mDevice, 2).valid);

    // Without a tag-3 entry the result is 0.0 and unmuted, which looks like a real setting; only
    // the warning tells the two apart.
    mDevice.descriptions = {entry(2, "ab")};
    ZuvTest::LogCapture log;
    const Tebil::MasterGainExtension none = Tebil::masterGainExtension(&mDevice, description);
    EXPECT_EQ(none.gain, 0.0);
    EXPECT_FALSE(none.mute);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Received no Master Gain Extension from device")));
    EXPECT_EQ(Tebil::masterGainExtension(nullptr, description).gain, 0.0);
}

TEST(PresetNames, SanitizedForTheDevice)
{
    // Outer blanks go, each slash becomes one underscore, and a name with nothing left becomes
    // (unnamed). Inner blanks and parentheses stay. Longer names are cut to 22 characters, so 30
    // letters become 22.
    const struct
    {
        QString in, out;
    } rows[] = {{"  Stage/Left ", "Stage_Left"},
                {"///", "___"},
                {"   ", "(unnamed)"},
                {"(Main) Hall 2", "(Main) Hall 2"},
                {QString(30, QLatin1Char('a')), QString(22, QLatin1Char('a'))}};
    for (const auto &row : rows)
        EXPECT_EQ(Tebil::sanitizePresetName(row.in), row.out) << row.in.toStdString();
    EXPECT_FALSE(Tebil::hasFixedEqCount(4001));
    EXPECT_FALSE(Tebil::hasFixedEqCount(6502));
    EXPECT_TRUE(Tebil::hasFixedEqCount(6501));
}

TEST(PresetIndexKinds, ByBankAndUpFlag)
{
    using Index = PresetInfoList::Index;
    // Kind 0 needs bank 0 and kind 2 still accepts bank 15 but not 16. The parentheses around
    // Index{...} are needed because the macro would split at the commas inside the braces.
    EXPECT_TRUE((Index{3, false, 0}).isOfKind(0));
    EXPECT_FALSE((Index{3, false, 1}).isOfKind(0));
    EXPECT_TRUE((Index{3, true, 4}).isOfKind(1));
    EXPECT_TRUE((Index{3, false, 15}).isOfKind(2));
    EXPECT_FALSE((Index{3, false, 16}).isOfKind(2));
    EXPECT_FALSE((Index{3, true, 0}).isOfKind(3));
}
