/*
 * Checks the layout of a device image from its counts down to its bytes: where areas start, which
 * offsets the header and records store, and how damaged images are refused. The schemer computes
 * offsets and size first, the file is allocated from that size, and header and device block then
 * write the offsets into it. Device views are made again from the stored offsets, so a test can
 * overwrite an offset and see the next access fail. The coefficient area comes last and lies
 * outside the checksum.
 */
#include "hmxtestsupport.h"
#include "testutil.h"

#include "tebik/binpreset/binarycrc.h"
#include "tebik/binpreset/hmx/hmxaddressschemer.h"
#include "tebik/binpreset/hmx/hmxdeviceblock.h"
#include "tebik/binpreset/hmx/hmxpresetbinaryfilemapper.h"

#include <QtEndian>

#include <vector>

using HmxBin::AddressSchemer;
using HmxBin::BinaryFile;
using HmxBin::DeviceBlock;

namespace {

// A zero-filled image with header and offsets written, as the writer lays it out.
struct LaidOutImage
{
    // Must stay in front of the file, since members are built in declaration order and the file
    // takes its size from the schemer.
    AddressSchemer schemer;
    BinaryFile file;

    // The taps are taken by value because the schemer empties the list it is given.
    LaidOutImage(const Tebik::PresetDescription *description, int inputs, int outputs, int hardware,
                 QVector<quint16> taps)
        : schemer(description, inputs, outputs, hardware, taps)
        , file(schemer.imageSize())
    {
        // device() finds the block through the offset in the header, so initHeader() has to run
        // before layout().
        Tebik::FileBlock header = file.header();
        header.initHeader(schemer);
        device().layout(schemer);
    }

    DeviceBlock device() { return file.header().deviceBlock<DeviceBlock>(); }
    quint32 u32(int at) const { return qFromLittleEndian<quint32>(file.data() + at); }
    quint16 u16(int at) const { return qFromLittleEndian<quint16>(file.data() + at); }
};

struct LayoutCase
{
    const char *name;
    int inputs;
    int outputs;
    int hardware;
    QVector<quint16> taps;
    std::vector<quint32> areaStarts; // areas 2 to 16
    quint32 imageSize;
};

class HmxLayoutAreas : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(HmxLayoutAreas, AreasAndImageSizeFollowTheCounts)
{
    const LayoutCase &c = GetParam();
    QVector<quint16> taps = c.taps;
    const AddressSchemer s(&HmxTest::descriptions().full, c.inputs, c.outputs, c.hardware, taps);
    EXPECT_TRUE(taps.isEmpty()) << "the schemer takes the tap list over";
    const std::vector<quint32> starts{s.deviceBlockOffset(),   s.inputsOffset(),         s.outputsOffset(),
                                      s.powerLimiterOffset(),  s.hardwareOutputsOffset(), s.inputEqOffset(0),
                                      s.outputEqOffset(0),     s.outputFilterOffset(0),  s.crossoverFirOffset(0),
                                      s.peakBandOffset(0),     s.rmsBandOffset(0),       s.peakBandEqOffset(0),
                                      s.rmsBandEqOffset(0),    s.nameOffset(),           s.firAreaOffset()};
    EXPECT_EQ(starts, c.areaStarts);
    EXPECT_EQ(s.imageSize(), c.imageSize);
    EXPECT_EQ(s.crcLength(), c.areaStarts.back());
}

// The first case adds up like this: 60 + 52 for the device block is 112, two inputs of 28 bytes
// reach 168, two outputs of 60 reach 288. After the 8-byte power limiter come two hardware outputs
// of 4 bytes up to 304, then 2 * 20 input EQ bands of 12 bytes up to 784. The image ends at 1848 +
// 512 * 4 = 3896; without coefficients it ends where that area would start.
INSTANTIATE_TEST_SUITE_P(
    Examples, HmxLayoutAreas,
    ::testing::Values(
        LayoutCase{"TwoByTwoWithCoefficients", 2, 2, 2, {512, 0},
                   {60, 112, 168, 288, 296, 304, 784, 1552, 1600, 1632, 1680, 1728, 1776, 1824, 1848}, 3896},
        LayoutCase{"OneByOneWithoutCoefficients", 1, 1, 1, {0},
                   {60, 112, 140, 200, 208, 212, 452, 836, 860, 876, 900, 924, 948, 972, 996}, 996},
        // Odd tap counts still end the image on a multiple of 4 (each word is 4 bytes).
        LayoutCase{"OddTapCount", 1, 1, 0, {3},
                   {60, 112, 140, 200, 208, 208, 448, 832, 856, 872, 896, 920, 944, 968, 992}, 1004}),
    [](const ::testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

TEST(HmxLayout, HeaderAndRecordsOfTheWorkedExample)
{
    LaidOutImage image(&HmxTest::descriptions().full, 2, 2, 2, {512, 0});
    const uchar *h = image.file.data();
    const std::vector<int> bytes52to59(h + 52, h + 60);
    EXPECT_EQ(bytes52to59, (std::vector<int>{20, 32, 0, 4, 2, 2, 1, 2}));
    EXPECT_EQ(image.u32(4), 3896u - 60u) << "payload size";
    EXPECT_EQ(image.u32(16), 1824u) << "name offset";
    EXPECT_EQ(image.u32(24), 60u) << "device block offset";

    // Device record at 60.
    EXPECT_EQ(image.u32(60 + 0), 1824u);
    EXPECT_EQ(image.u32(60 + 4), 112u);
    EXPECT_EQ(image.u32(60 + 8), 168u);
    EXPECT_EQ(image.u32(60 + 12), 288u);
    EXPECT_EQ(image.u32(60 + 16), 1848u);
    EXPECT_EQ(image.u32(60 + 20), 296u);
    EXPECT_EQ(image.u16(60 + 44), 512u) << "total coefficients";

    // Inputs point at their EQ arrays, 20 bands of 12 bytes apart.
    EXPECT_EQ(image.u32(112), 304u);
    EXPECT_EQ(image.u32(112 + 28), 304u + 240u);

    // Output 1: every offset, its band limiters' EQ records and its coefficients.
    const int out1 = 168 + 60;
    // Output 1 has no coefficients of its own; its offset lies behind the 512 words of output 0,
    // which is the image end, 3896.
    EXPECT_EQ(image.u32(out1 + 0), 1848u + 4u * 512u);
    EXPECT_EQ(image.u32(out1 + 4), 784u + 384u);
    EXPECT_EQ(image.u32(out1 + 8), 1552u + 24u);
    EXPECT_EQ(image.u32(out1 + 12), 1600u + 16u);
    EXPECT_EQ(image.u32(out1 + 16), 1632u + 24u);
    EXPECT_EQ(image.u32(out1 + 20), 1680u + 24u);
    EXPECT_EQ(image.u16(out1 + 54), 0u);
    EXPECT_EQ(image.u16(168 + 54), 512u);
    const int peakBand1OfOutput1 = 1632 + 24 + 12;
    // There are two bands of 12 bytes per output: band 1 of output 1 is k = 1 * 2 + 1 = 3, so its
    // EQ record is at 1728 + 36 = 1764.
    EXPECT_EQ(image.u32(peakBand1OfOutput1), 1728u + 12u * 3u) << "band k = o * np + j";
    const int rmsBand0OfOutput1 = 1680 + 24;
    EXPECT_EQ(image.u32(rmsBand0OfOutput1), 1776u + 12u * 2u);
}

// Coefficient offsets are running sums of the tap counts before them. With 0, 7 and 5 taps,
// outputs 0 and 1 start together, output 2 starts 7 * 4 = 28 bytes later, and the area takes 12 *
// 4 = 48 bytes.
TEST(HmxLayout, OutputWithoutCoefficientsSharesTheNextOutputsOffset)
{
    LaidOutImage image(&HmxTest::descriptions().full, 1, 3, 0, {0, 7, 5});
    const DeviceBlock device = image.device();
    EXPECT_EQ(device.output(0).firOffset(), device.output(1).firOffset());
    EXPECT_EQ(device.output(0).tapCount(), 0);
    EXPECT_EQ(device.output(2).firOffset(), device.output(1).firOffset() + 28);
    EXPECT_EQ(device.totalTaps(), 12);
    EXPECT_EQ(image.schemer.imageSize(), image.schemer.firAreaOffset() + 48);
}

TEST(HmxLayout, CountsTheImageCannotCarryAreRefused)
{
    const Tebik::PresetDescription *full = &HmxTest::descriptions().full;
    // The total is stored in 16 bits, so 65535 still fits and 40000 + 30000 = 70000 doesn't,
    // although each count alone would.
    QVector<quint16> fits{65535};
    EXPECT_NO_THROW(AddressSchemer(full, 1, 1, 0, fits));
    QVector<quint16> tooMany{40000, 30000};
    EXPECT_THROW(AddressSchemer(full, 1, 2, 0, tooMany), Tebik::TreeExportFailure);
    QVector<quint16> mismatch{1, 2};
    EXPECT_THROW(AddressSchemer(full, 1, 1, 0, mismatch), Tebik::TreeExportFailure);
    // The output count goes into one header byte, so 256 can't be stored.
    QVector<quint16> many(256, 0);
    EXPECT_THROW(AddressSchemer(full, 1, 256, 0, many), Tebik::TreeExportFailure);
}

TEST(HmxLayout, UserPresetCountsComeFromItsDescription)
{
    QVector<quint16> taps(3, 0);
    const AddressSchemer s(&HmxTest::descriptions().user, 2, 3, 0, taps);
    EXPECT_EQ(s.limiterCount(), 2);
    EXPECT_EQ(s.inputEqBandCount(), 20);
    EXPECT_EQ(s.filtersPerOutput(), 3);
    EXPECT_EQ(s.peakBandsPerOutput(), 1);
    EXPECT_EQ(s.rmsBandsPerOutput(), 1);
    EXPECT_EQ(s.byte59(), 0);
    EXPECT_EQ(s.imageSize(), s.nameOffset() + 24) << "no coefficient area";
}

TEST(HmxLayout, NameFieldKeepsATerminator)
{
    LaidOutImage image(&HmxTest::descriptions().full, 1, 1, 1, {0});
    const DeviceBlock device = image.device();
    const uchar *field = image.file.data() + image.schemer.nameOffset();

    const QString name23 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVW");
    device.setName(name23);
    EXPECT_EQ(field[23], 0);
    EXPECT_EQ(device.name(), name23);

    // Longer names keep 23 characters so that the field still reads back.
    device.setName(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"));
    EXPECT_EQ(device.name(), name23);

    // A shorter name must clear what the longer one left behind, up to the end of the field.
    device.setName(QStringLiteral("abc"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(field), 24), QByteArray("abc") + QByteArray(21, '\0'));
}

TEST(HmxLayout, BrokenNameFieldsAreRejectedOnReading)
{
    LaidOutImage image(&HmxTest::descriptions().full, 1, 1, 1, {0});
    uchar *field = image.file.data() + image.schemer.nameOffset();
    // 24 characters fill the field and leave no zero in it, which reading refuses rather than
    // running into the bytes behind.
    std::fill(field, field + 24, uchar('x'));
    try {
        image.device().name();
        FAIL() << "unterminated name accepted";
    } catch (const Tebik::TreeImportFailure &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Name misses 0 termination"));
    }

    // A name offset whose field ends one byte past the image.
    qToLittleEndian<quint32>(quint32(image.file.size() - 23), image.file.data() + 60);
    // The first word of the device record, at byte 60, is the name offset that was just replaced.
    // The field is checked for writing as well as for reading.
    try {
        image.device().name();
        FAIL() << "name field outside the image accepted";
    } catch (const Tebik::TreeImportFailure &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("arrayPointer<"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("> out of bounds")));
    }
    EXPECT_THROW(image.device().setName(QStringLiteral("x")), Tebik::TreeImportFailure);
}

TEST(HmxLayout, RecordsOutsideTheImageAreRejected)
{
    LaidOutImage image(&HmxTest::descriptions().full, 1, 1, 1, {4});
    // Inputs offset so that the 28-byte record ends one byte past the image.
    qToLittleEndian<quint32>(quint32(image.file.size() - 27), image.file.data() + 60 + 4);
    try {
        image.device().input(0);
        FAIL() << "input record outside the image accepted";
    } catch (const Tebik::TreeImportFailure &e) {
        EXPECT_EQ(e.message(), QStringLiteral("pointer<HmxBin::tInput> out of bounds"));
    }
    qToLittleEndian<quint32>(quint32(image.file.size() - 28), image.file.data() + 60 + 4);
    EXPECT_NO_THROW(image.device().input(0)) << "a record ending at the image end fits";

    // Coefficient words that would run past the image.
    const HmxBin::OutputBlock out = image.device().output(0);
    // The image was sized for 4 words at its very end, so a stored count of 5 asks for 4 bytes too
    // many. Reading reports an import failure, writing an export failure.
    out.setTapCount(5);
    EXPECT_THROW(out.firWords(), Tebik::TreeImportFailure);
    EXPECT_THROW(out.setFirWords(QVector<quint32>(5, 1u)), Tebik::TreeExportFailure);
    out.setTapCount(4);
    EXPECT_NO_THROW(out.setFirWords(QVector<quint32>(4, 1u)));
    EXPECT_THROW(out.setFirWords(QVector<quint32>(6, 1u)), Tebik::TreeExportFailure)
        << "never more words than the output's count";
}

TEST(HmxLayout, CrcStopsAtTheCoefficients)
{
    LaidOutImage image(&HmxTest::descriptions().full, 2, 2, 2, {512, 0});
    // Computed while the checksum field is still zero, over the bytes in front of the coefficient
    // area at 1848.
    const quint16 expected = Tebik::crc16CcittFalse(image.file.data(), 1848);
    Tebik::FileBlock header = image.file.header();
    header.storeCrc(image.schemer.crcLength());
    EXPECT_EQ(header.crc(), expected);
    // Coefficient bytes do not change it.
    image.file.data()[1848] = 0x55;
    // The field is inside the covered range, so it is cleared to give the second run the same
    // covered bytes as the first.
    header.setCrc(0);
    header.storeCrc(image.schemer.crcLength());
    EXPECT_EQ(header.crc(), expected);
}

} // namespace
