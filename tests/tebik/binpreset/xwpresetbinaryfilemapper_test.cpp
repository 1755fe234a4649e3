/*
 * Checks the mapper that turns a preset tree into an XW image and back, down to single bytes, flag
 * bits and error messages. An image has a 60-byte header, followed by device, input and output
 * records that point by offsets from the image start to shared regions behind them. The tests
 * export presets made by XwTest with treeToBinary(), then look at the bytes or alter them before
 * binaryToTree() reads them. Literal offsets such as 96 and 124 depend on the record sizes and on
 * there being one input. Tests that need another layout extend a description first and build the
 * mapper from it afterwards.
 */
#include "tebik/binpreset/xw/xwpresetbinaryfilemapper.h"

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/genericbinaryfile.h"
#include "tebik/binpreset/xw/xwaddressschemer.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

#include "testutil.h"
#include "xwtestsupport.h"

#include <QtEndian>

using namespace Tebik;

namespace {

// Works at unaligned offsets too, but without a bounds check: the caller must know that four bytes
// follow.
quint32 u32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 u16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint8 u8(const QByteArray &b, int at)
{
    return quint8(b.at(at));
}
// Writes the low byte first and in place: 0x8001 with width 2 becomes 01, 80. The width must not
// exceed 4, or the shift would pass the 32 bits of v.
void putLe(QByteArray &b, int at, quint32 v, int width)
{
    for (int i = 0; i < width; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void put16(QByteArray &b, int at, quint16 v)
{
    putLe(b, at, v, 2);
}
void put32(QByteArray &b, int at, quint32 v)
{
    putLe(b, at, v, 4);
}

// The flags are a 16-bit word and the format version a 32-bit one, both inside the header. The
// device record begins where the header ends, and its offset is itself stored at byte 24.
constexpr int headerFlagsAt = 50;
constexpr int formatVersionAt = 8;
constexpr int deviceAt = 60;

class XwMapper : public ::testing::Test
{
protected:
    XwMapper()
        : mapper(XwTest::repository().presetDescription(251))
    {
    }

    // The number of outputs decides where the regions behind the output records begin, so offsets
    // worked out for one count don't hold for another.
    QByteArray image(int outputs = 4) const { return mapper.treeToBinary(*XwTest::xwPreset(251, outputs)); }

    XwBin::PresetBinaryFileMapper mapper;
};

// Returns the message of a refused export, or an empty string if it went through. Just
// TreeExportFailure is caught; an exception of an unrelated type reaches the test and fails it.
QString exportFailure(const XwBin::PresetBinaryFileMapper &mapper, const DPreset &preset)
{
    try {
        mapper.treeToBinary(preset);
    } catch (const TreeExportFailure &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// The starts stand in the order of the list that the test below builds. Two equal starts in a row
// mean that the first of the two regions is empty, as the output records are at 124 in the case
// without outputs.
struct XwLayoutCase
{
    int outputs;
    QList<quint32> regions; // the 14 region starts
    quint32 imageSize;
};

class XwMapperLayout : public ::testing::TestWithParam<XwLayoutCase>
{
};

TEST_P(XwMapperLayout, RegionsHeaderAndOffsets)
{
    const XwLayoutCase &c = GetParam();
    const PresetDescription *description = XwTest::repository().presetDescription(251);
    // With four outputs the starts add up from the sizes: records of 4 * 32 bytes lead from 124 to
    // 252, EQ bands of 4 * 96 from 380 to 764, taps of 4 * 2048 from 5500 to 13692, and six names
    // of 24 bytes end at 13836.
    const XwBin::AddressSchemer schemer(description, c.outputs);
    const QList<quint32> regions{schemer.deviceBlockOffset(), schemer.inputsOffset(), schemer.outputsOffset(),
                                 schemer.powerLimiterOffset(), schemer.hardwareInputsOffset(),
                                 schemer.inputEqOffset(0), schemer.outputEqOffset(0), schemer.bandLimiterEqOffset(0, 0),
                                 schemer.bandLimiterTableOffset(0), schemer.beamOffset(), schemer.mountAngleOffset(),
                                 schemer.inputDataOffset(0), schemer.outputFirOffset(0), schemer.nameOffset()};
    EXPECT_EQ(regions, c.regions);
    EXPECT_EQ(schemer.imageSize(), c.imageSize);

    // The preset has type 360 although the mapper uses the description for 251, so the 360
    // expected at byte 28 comes from the preset.
    auto preset = XwTest::xwPreset(360, c.outputs);
    const XwBin::PresetBinaryFileMapper mapper(description);
    const QByteArray img = mapper.treeToBinary(*preset);
    ASSERT_EQ(quint32(img.size()), c.imageSize);
    EXPECT_EQ(u32(img, 0), 0u);
    // The stored size leaves out the 60-byte header: an image of 13836 bytes holds 13776 here.
    EXPECT_EQ(u32(img, 4), c.imageSize - 60);
    EXPECT_EQ(u32(img, formatVersionAt), 2u);
    EXPECT_EQ(u32(img, 16), c.regions[13]);
    EXPECT_EQ(u32(img, 20), 0u);
    EXPECT_EQ(u32(img, 24), 60u);
    EXPECT_EQ(u32(img, 28), 360u);
    EXPECT_EQ(u16(img, 44), 0xFFFF);
    EXPECT_EQ(u16(img, 48), 0);
    EXPECT_EQ(u16(img, headerFlagsAt), 0x8000);
    const QList<int> counts{u8(img, 52), u8(img, 53), u8(img, 54), u8(img, 55),
                            u8(img, 56), u8(img, 57), u8(img, 58), u8(img, 59)};
    EXPECT_EQ(counts, (QList<int>{8, 8, 0, 4, 1, c.outputs, 1, 0}));

    // Device record: seven offsets, then the counts.
    const QList<quint32> deviceOffsets{u32(img, 60), u32(img, 64), u32(img, 68), u32(img, 72),
                                       u32(img, 76), u32(img, 80), u32(img, 84)};
    // The offsets don't follow the order of the regions. Later tests pick them by position: names
    // at 64, outputs at 60 + 12 and the beam area at 60 + 16.
    EXPECT_EQ(deviceOffsets, (QList<quint32>{c.regions[10], c.regions[13], c.regions[1], c.regions[2], c.regions[9],
                                             c.regions[3], c.regions[4]}));
    EXPECT_EQ(u8(img, deviceAt + 29), 3); // samplerate index of 96000
    EXPECT_EQ(u8(img, deviceAt + 30), 7);
    EXPECT_EQ(u8(img, deviceAt + 31), 0);
    EXPECT_EQ(u8(img, deviceAt + 33), 3);
    EXPECT_EQ(u8(img, deviceAt + 34), 1);
    EXPECT_EQ(u8(img, deviceAt + 35), 3);

    // Input 0 points at its bands, at the band-limiter table (no limiter area) and at its taps.
    const int in = int(c.regions[1]);
    EXPECT_EQ(u32(img, in + 4), c.regions[5]);
    EXPECT_EQ(u32(img, in + 8), c.regions[8]);
    EXPECT_EQ(u32(img, in + 12), c.regions[11]);
    for (int o = 0; o < c.outputs; ++o) {
        const int out = int(c.regions[2]) + 32 * o;
        // Two name slots come before those of the outputs; the first is the device name that
        // patchName() replaces.
        EXPECT_EQ(u32(img, out), c.regions[13] + 24u * (2 + o));
        EXPECT_EQ(u32(img, out + 4), c.regions[6] + 96u * o);
        EXPECT_EQ(u32(img, out + 8), c.regions[8] + 48u * o);
        EXPECT_EQ(u32(img, out + 12), c.regions[12] + 2048u * o);
        // A table entry of 12 bytes begins with the offset of its own 12-byte EQ band. Output 1,
        // band 2 is entry 4 + 2 = 6 and points 72 bytes into that region.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(u32(img, int(c.regions[8]) + 48 * o + 12 * k), c.regions[7] + 12u * (4 * o + k));
    }
}

INSTANTIATE_TEST_SUITE_P(
    XwMapperOutputs, XwMapperLayout,
    ::testing::Values(XwLayoutCase{4,
                                   {60, 96, 124, 252, 260, 284, 380, 764, 956, 1148, 1404, 1404, 5500, 13692},
                                   13836},
                      XwLayoutCase{0, {60, 96, 124, 124, 132, 156, 252, 252, 252, 252, 508, 508, 4604, 4604}, 4652}));

class XwMapperRoundTrip : public ::testing::TestWithParam<int>
{
};

TEST_P(XwMapperRoundTrip, PresetImagePresetKeepsTheTree)
{
    const int configType = GetParam();
    const auto mapper = XwTest::repository().createBinaryMapper(configType);
    ASSERT_TRUE(mapper);
    const auto preset = XwTest::xwPreset(configType, 3);
    const QByteArray img = mapper->treeToBinary(*preset);
    const std::unique_ptr<DPreset> back = mapper->binaryToTree(img);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->configTypeId(), configType);
    EXPECT_EQ(back->description(), preset->description());
    EXPECT_TRUE(back->deviceItem()->subtreeEquals(*preset->deviceItem()));
    // Spot checks of values that compare loosely in the tree.
    EXPECT_EQ(back->deviceItem()->child("input")->childValue("fir").value<FloatVector>(), XwTest::taps(1024, 0.001f));
    EXPECT_EQ(back->deviceItem()->child("output", 2)->childValue("name").toString(), QStringLiteral("Out 3"));
    EXPECT_EQ(back->deviceItem()->childValue("beam-blob").toString(), QStringLiteral("tilt=2;spread=30"));
    // Exporting the tree that was read must give the same bytes, which also catches a difference
    // the tree comparison lets pass.
    EXPECT_EQ(mapper->treeToBinary(*back), img);
}

INSTANTIATE_TEST_SUITE_P(XwMapperConfigTypes, XwMapperRoundTrip, ::testing::Values(250, 251, 360));

TEST_F(XwMapper, HardwareInputsAndFlagBits)
{
    auto preset = XwTest::xwPreset(251, 1);
    preset->deviceItem()->child("output")->setChildValue("ignoredbypowerlimiter", true);
    const QByteArray img = mapper.treeToBinary(*preset);
    // Stereo channel 0, 1, 2 -> no bit, bit 2, bit 3; active / AES switch bits; input type byte.
    const int hw = 260 - 128 + 32; // one output record
    // The hardware inputs start at 260 with four outputs; taking off the 128 bytes of their
    // records and adding 32 for one gives 164. A hardware input record has 8 bytes, with its flags
    // at 2 and its type at 4.
    EXPECT_EQ(u16(img, hw + 2), 0x0001);
    EXPECT_EQ(u16(img, hw + 8 + 2), 0x0002 | 0x0004);
    EXPECT_EQ(u16(img, hw + 16 + 2), 0x0001 | 0x0008);
    EXPECT_EQ(u8(img, hw + 16 + 4), 2);
    // The value -3.0 is stored in tenths with 800 added, giving 770, so that it stays positive in
    // an unsigned word.
    EXPECT_EQ(u16(img, hw + 8), quint16(-3.0 * 10 + 800));
    // Input: in use, pilot, attenuate, mute, phase; output: in use, ignored by power limiter, not muted.
    EXPECT_EQ(u16(img, 96 + 20), 0x8000 | 0x4000 | 0x2000 | 0x0400 | 0x0001);
    EXPECT_EQ(u16(img, 96), 36000);
    EXPECT_EQ(u8(img, 96 + 2), 20);
    EXPECT_EQ(u16(img, 124 + 28), 0x8000 | 0x1000);
}

TEST_F(XwMapper, RecordWithoutInUseBitIsSkipped)
{
    QByteArray img = image(4);
    // Clears the top bit, which marks the second output as in use, and leaves the rest of the
    // record. The reader closes the gap, so index 1 is now Out 3.
    put16(img, 124 + 32 * 1 + 28, u16(img, 124 + 32 + 28) & 0x7FFF);
    const auto back = mapper.binaryToTree(img);
    const QList<TreeItem *> outputs = back->deviceItem()->children("output");
    ASSERT_EQ(outputs.size(), 3);
    EXPECT_EQ(outputs.at(1)->childValue("name").toString(), QStringLiteral("Out 3"));

    // The preset keeps its mandatory input, with default values instead of the image's.
    put16(img, 96 + 20, 0);
    const auto withoutInput = mapper.binaryToTree(img);
    const TreeItem *input = withoutInput->deviceItem()->child("input");
    EXPECT_FALSE(input->childValue("mute").toBool());
    EXPECT_EQ(input->childValue("delay").toInt(), 0);
}

// Says what the reader takes from an image of a given version: the band limiters count from
// version 1 on, the pilots from version 2.
struct VersionCase
{
    quint32 version;
    bool pilotsRead;
    bool bandLimitersRead;
};

class XwMapperFormatVersion : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(XwMapperFormatVersion, ReadRules)
{
    const VersionCase c = GetParam();
    const XwBin::PresetBinaryFileMapper mapper(XwTest::repository().presetDescription(251));
    QByteArray img = mapper.treeToBinary(*XwTest::xwPreset(251, 2));
    // The bytes are still those written as version 2 and just the number changes, so a difference
    // comes from the reader's rules and not from the content.
    put32(img, formatVersionAt, c.version);
    const auto back = mapper.binaryToTree(img);
    const TreeItem *input = back->deviceItem()->child("input");
    EXPECT_EQ(input->childValue("pilot-active").toBool(), c.pilotsRead);
    // Compares two truth values: where pilots aren't read, the number in the image must not
    // arrive, whatever default stands there instead.
    EXPECT_EQ(input->childValue("pilot-frequency").toDouble() == 18000.0, c.pilotsRead);
    const TreeItem *peak = back->deviceItem()->child("output", 1)->child("band-peaklimiter", 1);
    EXPECT_EQ(peak->childValue("attack-rate").toDouble() == 51.0, c.bandLimitersRead);
    // The version rules don't touch this value, so all three versions must read it.
    EXPECT_EQ(back->deviceItem()->child("output", 1)->childValue("maxw").toDouble(), 801.0);
}

INSTANTIATE_TEST_SUITE_P(XwMapperVersions, XwMapperFormatVersion,
                         ::testing::Values(VersionCase{0, false, false}, VersionCase{1, false, true},
                                           VersionCase{2, true, true}));

TEST_F(XwMapper, UnreadableImagesLeaveThePresetAlone)
{
    struct Case
    {
        quint16 flags;
        const char *message;
    };
    // The first word lacks the bit 0x8000 that a valid image needs; the second has it, but 0x4000
    // with it leads to the other refusal.
    for (const Case &c : {Case{0x0000, "File not valid"}, Case{0xC000, "Biquads already calculated"}}) {
        QByteArray img = image(2);
        put16(img, headerFlagsAt, c.flags);
        auto preset = XwTest::xwPreset(251, 5);
        XwBin::BinaryFile file(img);
        try {
            mapper.fillTree(*preset, file);
            ADD_FAILURE() << c.message;
        } catch (const TreeImportFailure &e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
        // The preset has five outputs and the image two, so a count of five shows that the flags
        // were checked before the outputs were replaced.
        EXPECT_EQ(preset->deviceItem()->childCount("output"), 5);
    }
}

TEST_F(XwMapper, BeamTextsFollowTheNameRule)
{
    // The beam area has 256 bytes here, so 255 characters and the closing zero fill it exactly.
    auto preset = XwTest::xwPreset(251, 1);
    preset->deviceItem()->setChildValue("beam-blob", QString(255, QLatin1Char('b')));
    EXPECT_EQ(mapper.binaryToTree(mapper.treeToBinary(*preset))->deviceItem()->childValue("beam-blob").toString(),
              QString(255, QLatin1Char('b')));

    // At most 255 Latin-1 bytes and a zero: a longer text is cut, and the image reads back.
    preset->deviceItem()->setChildValue("beam-blob", QString(256, QLatin1Char('b')));
    const QByteArray img = mapper.treeToBinary(*preset);
    const int beamAt = int(u32(img, 60 + 16));
    EXPECT_EQ(u8(img, beamAt + 254), 'b');
    EXPECT_EQ(u8(img, beamAt + 255), 0); // the terminator ends the field
    EXPECT_EQ(u8(img, beamAt + 256), 0); // nothing written past it
    EXPECT_EQ(mapper.binaryToTree(img)->deviceItem()->childValue("beam-blob").toString(),
              QString(255, QLatin1Char('b')));

    // An image from elsewhere without the terminator is still refused.
    QByteArray foreign = img;
    foreign[beamAt + 255] = 'b';
    try {
        mapper.binaryToTree(foreign);
        ADD_FAILURE() << "read an unterminated beam text";
    } catch (const TreeImportFailure &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Name misses 0 termination"));
    }
}

TEST_F(XwMapper, PatchNameKeepsCrcAndTheRest)
{
    const QByteArray img = image(2);
    // Replaces the 24 bytes of the device name in a new array, and the word at 44 still holds
    // 0xFFFF. The comparisons below leave out just those 24 bytes, so a change elsewhere would
    // show.
    const QByteArray patched = mapper.patchName(img, QStringLiteral("Foyer"));
    EXPECT_EQ(u16(patched, 44), 0xFFFF);
    const auto back = mapper.binaryToTree(patched);
    EXPECT_EQ(back->deviceItem()->childValue("name").toString(), QStringLiteral("Foyer"));
    const int nameAt = int(u32(img, 64));
    EXPECT_EQ(patched.left(nameAt), img.left(nameAt));
    EXPECT_EQ(patched.mid(nameAt + 24), img.mid(nameAt + 24));
}

TEST_F(XwMapper, ContentBeyondTheLayoutIsRefused)
{
    struct Case
    {
        const char *what;
        std::function<void(DPreset &)> change;
    };
    // Each case is one more than fits: the input area has 4096 bytes for 1024 taps, that of an
    // output 2048 bytes for 512, and the number of outputs is a single byte, which ends at 255.
    const QList<Case> cases{
        {"input FIR", [](DPreset &p) { p.deviceItem()->child("input")->setChildValue("fir", QVariant::fromValue(XwTest::taps(1025, 1))); }},
        {"output FIR", [](DPreset &p) { p.deviceItem()->child("output", 1)->setChildValue("fir", QVariant::fromValue(XwTest::taps(513, 1))); }},
        {"outputs", [](DPreset &p) { p.deviceItem()->setChildCount("output", 256); }},
    };
    for (const Case &c : cases) {
        auto preset = XwTest::xwPreset(251, 2);
        c.change(*preset);
        EXPECT_FALSE(exportFailure(mapper, *preset).isEmpty()) << c.what;
    }
    // The areas themselves are usable to their end.
    auto full = XwTest::xwPreset(251, 255);
    EXPECT_EQ(mapper.binaryToTree(mapper.treeToBinary(*full))->deviceItem()->childCount("output"), 255);
}

TEST(XwMapperExtendedDescription, InputLimitersHaveNoPlace)
{
    auto description = XwTest::loadXwDescription();
    TreeItemDescription *peak = description->addItemDescription(QStringLiteral("Peak limiter"), QStringLiteral("peaklimiter"),
                                                                PresetDescriptionReader::typeCodeForName(QStringLiteral("void")));
    Q_UNUSED(peak);
    for (const char *tag : {"attack-rate", "release-rate", "powerthreshold", "active", "lookahead"})
        description->connectChild(QStringLiteral("peaklimiter"), QLatin1String(tag), 1, 1);
    description->connectChild(QStringLiteral("input"), QStringLiteral("peaklimiter"), 0, 1);
    const XwBin::PresetBinaryFileMapper mapper(description.get());

    DPreset preset(description.get());
    preset.setConfigTypeId(251);
    XwTest::fillXwPreset(preset, 2);
    // A limiter that the description allows but the preset doesn't contain does no harm: this
    // export works and keeps the usual layout, as its size shows at the end. Just the limiter item
    // added afterwards makes the export fail.
    const QByteArray without = mapper.treeToBinary(preset);
    preset.deviceItem()->child("input")->addChild(QStringLiteral("peaklimiter"));
    EXPECT_EQ(exportFailure(mapper, preset), QStringLiteral("Input 0: the image has no place for the peaklimiter item"));
    // Starts from the image size for four outputs. An output takes with it its record, EQ bands,
    // limiter bands, limiter table, taps and name, 2296 bytes together, so two fewer leave 9244.
    EXPECT_EQ(without.size(), 13836 - 2 * (32 + 96 + 48 + 48 + 2048 + 24));
}

TEST(XwMapperExtendedDescription, BeamAreaFollowsTheBeamParameters)
{
    struct Case
    {
        int beamParameters;
        bool beamTextFits;
    };
    // A beam parameter takes 12 bytes of the area. 21 of them give 252, too few for the 256-byte
    // text, while 22 give 264.
    for (const Case c : {Case{5, false}, Case{21, false}, Case{22, true}}) {
        auto description = XwTest::loadXwDescription();
        if (!description->itemDescription(QStringLiteral("beam-parameter")))
            description->addItemDescription(QStringLiteral("Beam parameter"), QStringLiteral("beam-parameter"),
                                            QMetaType::Int);
        // The maximum set here, and not the number of parameters in a preset, sizes the area: the
        // schemer gets just the description and the output count.
        description->connectChild(QStringLiteral("device"), QStringLiteral("beam-parameter"), 0, c.beamParameters);
        const XwBin::PresetBinaryFileMapper mapper(description.get());
        DPreset preset(description.get());
        preset.setConfigTypeId(250);
        XwTest::fillXwPreset(preset, 1);
        const XwBin::AddressSchemer schemer(description.get(), 1);
        EXPECT_EQ(schemer.beamAreaSize(), quint32(12 * c.beamParameters));
        if (c.beamTextFits) {
            const QByteArray img = mapper.treeToBinary(preset);
            EXPECT_EQ(u8(img, 60 + 31), c.beamParameters);
            EXPECT_EQ(mapper.binaryToTree(img)->deviceItem()->childValue("beam-blob").toString(),
                      QStringLiteral("tilt=2;spread=30"));
        } else {
            EXPECT_EQ(exportFailure(mapper, preset),
                      QStringLiteral("Beam area of %1 bytes cannot hold the 256-byte beam text").arg(12 * c.beamParameters));
        }
    }
}

TEST_F(XwMapper, DamagedImagesFailCleanly)
{
    const QByteArray good = image(2);
    struct Case
    {
        const char *what;
        std::function<void(QByteArray &)> damage;
    };
    // The values hit the limits in different ways. A device block 10 bytes before the end has no
    // room for its 36, and the FIR offset leaves 100 bytes for 2048. At 0xFFFFFFF0, adding a
    // 32-byte record in 32 bits would wrap round to 16 and seem to fit, so the reader has to
    // refuse it by other means than that sum.
    const QList<Case> cases{
        {"truncated", [](QByteArray &b) { b.truncate(5000); }},
        {"header only", [](QByteArray &b) { b.truncate(60); }},
        {"device block past end", [](QByteArray &b) { put32(b, 24, quint32(b.size()) - 10); }},
        {"outputs offset past end", [](QByteArray &b) { put32(b, 60 + 12, 0xFFFFFFF0u); }},
        {"output count too large", [](QByteArray &b) { b[57] = char(200); }},
        {"hardware inputs too many", [](QByteArray &b) { b[60 + 33] = char(250); }},
        {"EQ bands too many", [](QByteArray &b) { b[52] = char(255); }},
        {"output FIR offset past end", [](QByteArray &b) { put32(b, 124 + 12, quint32(b.size()) - 100); }},
        {"name without terminator", [](QByteArray &b) { b.replace(int(u32(b, 64)), 24, QByteArray(24, 'x')); }},
    };
    for (const Case &c : cases) {
        // Taking a new copy for each case keeps the damage from adding up. The first write
        // detaches the copy, so good stays unchanged.
        QByteArray img = good;
        c.damage(img);
        // Names the base class, so a case passes whichever derived exception reports the damage.
        EXPECT_THROW(mapper.binaryToTree(img), Tebik::Exception) << c.what;
    }
}

TEST(XwMapperExtendedDescription, InputFiltersReserveTheFirstBands)
{
    auto description = XwTest::loadXwDescription();
    description->addItemDescription(QStringLiteral("Filter"), QStringLiteral("filter"),
                                    PresetDescriptionReader::typeCodeForName(QStringLiteral("void")));
    description->connectChild(QStringLiteral("filter"), QStringLiteral("order"), 1, 1);
    description->connectChild(QStringLiteral("filter"), QStringLiteral("filtertype"), 1, 1);
    // The filter is optional on an input. It has no region of its own but takes the first places
    // of the input's EQ band array.
    description->connectChild(QStringLiteral("input"), QStringLiteral("filter"), 0, 1);
    const XwBin::PresetBinaryFileMapper mapper(description.get());

    DPreset preset(description.get());
    preset.setConfigTypeId(251);
    XwTest::fillXwPreset(preset, 1);
    TreeItem *input = preset.deviceItem()->child("input");
    // A biquad covers two orders, so order 5 needs two full ones and a third for the rest.
    input->addChild(QStringLiteral("filter"))->setChildValue(QStringLiteral("order"), 5); // three biquads
    // Removes the bands the helper put in, so that just the two added below are in use.
    input->clearChildren(QStringLiteral("eq"));
    for (int j = 0; j < 2; ++j)
        XwTest::fillEq(input->addChild(QStringLiteral("eq")), j);

    const QByteArray img = mapper.treeToBinary(preset);
    const int bands = int(u32(img, 96 + 4));
    // A band has 12 bytes with its flag word at 4. The filter occupies 0 to 2 without these two
    // bits, so the EQ bands stand at 3 and 4 and the last three places are free.
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(u16(img, bands + 12 * j + 4) & 0xC000, (j == 3 || j == 4) ? 0xC000 : 0) << j;
    const auto back = mapper.binaryToTree(img);
    // The two stored bands come first; the preset fills up to its minimum with default bands.
    const TreeItem *readInput = back->deviceItem()->child("input");
    EXPECT_TRUE(readInput->child("eq", 0)->subtreeEquals(*input->child("eq", 0)));
    EXPECT_TRUE(readInput->child("eq", 1)->subtreeEquals(*input->child("eq", 1)));

    // Filters and EQ bands together beyond the band array are refused.
    for (int j = 2; j < 6; ++j)
        XwTest::fillEq(input->addChild(QStringLiteral("eq")), j);
    // Three filter bands and now six EQ bands make nine, one more than the array holds.
    EXPECT_EQ(exportFailure(mapper, preset), QStringLiteral("Input 0 needs more than the 8 EQ bands of the image"));
}
