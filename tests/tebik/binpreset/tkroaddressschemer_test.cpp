#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/tkro/tkroaddressschemer.h"
#include "tebik/binpreset/tkro/tkrodeviceblock.h"
#include "tebik/binpreset/tkro/tkropresetbinaryfilemapper.h"
#include "tkrotestsupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace TkroTest;

namespace {

const Tebik::PresetDescription *tkroDescription()
{
    return repository().presetDescription(252);
}

TkroBin::AddressSchemer schemer(int outputs, QVector<quint16> outputTaps, quint16 inputTaps, quint16 blob,
                                QVector<quint8> peak = {}, QVector<quint8> rms = {})
{
    return TkroBin::AddressSchemer(tkroDescription(), outputs, outputTaps, inputTaps, blob, peak, rms, 16);
}

} // namespace

TEST(TkroLayout, AreaStartsWithTwoOutputs)
{
    const TkroBin::AddressSchemer s = schemer(2, {0, 0}, 0, 1);
    const struct
    {
        const char *area;
        quint32 actual;
        quint32 expected;
    } rows[] = {
        {"device", s.deviceBlockOffset(), 60},
        {"input records", s.inputsOffset(), 116},
        {"output records", s.outputsOffset(), 152},
        {"power limiter", s.powerLimiterOffset(), 256},
        {"hardware outputs", s.hardwareOutputsOffset(), 264},
        {"input EQ", s.inputEqAreaOffset(), 264},
        {"output biquads", s.outputBiquadAreaOffset(), 360},
        {"output filters", s.outputFilterAreaOffset(), 744},
        {"reserved", s.outputReservedOffset(), 792},
        {"peak bands", s.peakBandAreaOffset(), 824},
        {"RMS bands", s.rmsBandAreaOffset(), 872},
        {"second output biquads", s.outputBiquadOffset(1), 360 + 192},
        {"second output filters", s.outputFilterOffset(1), 744 + 24},
        {"second output peak bands", s.peakBandOffset(1), 824 + 24},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.area;
    EXPECT_EQ(s.inputEqBandCount(), 8);
    EXPECT_EQ(s.outputEqBandCount(), 16);
    EXPECT_EQ(s.limiterCount(), 4);
    EXPECT_EQ(s.inputCount(), 1);
    EXPECT_EQ(s.crcLength(), s.firAreaOffset());
}

TEST(TkroLayout, BlobAndFirPadPlacement)
{
    const struct
    {
        quint16 blob;
        quint16 inputTaps;
        quint32 firAfterBlob;
        quint32 sizeAfterFir;
    } rows[] = {
        {5, 0, 8, 0},   // 3 zero bytes follow a 5-byte blob
        {0, 0, 0, 0},   // no blob: the taps start where it would
        {4, 10, 4, 80}, // 10 input taps and a pad of the same length
        {4096, 3, 4096, 24},
    };
    for (const auto &row : rows) {
        const TkroBin::AddressSchemer s = schemer(1, {0}, row.inputTaps, row.blob);
        EXPECT_EQ(s.firAreaOffset() - s.blobOffset(), row.firAfterBlob) << row.blob;
        EXPECT_EQ(s.imageSize() - s.firAreaOffset(), row.sizeAfterFir) << row.inputTaps;
        EXPECT_EQ(s.firPadOffset(), s.firAreaOffset() + 4u * row.inputTaps);
    }
}

TEST(TkroLayout, FirOffsetsFollowTheInputTaps)
{
    const TkroBin::AddressSchemer s = schemer(3, {5, 0, 7}, 4, 1);
    EXPECT_EQ(s.totalTaps(), 16);
    EXPECT_EQ(s.outputFirOffset(0), s.firAreaOffset() + 16);
    EXPECT_EQ(s.outputFirOffset(1), s.firAreaOffset() + 36);
    EXPECT_EQ(s.outputFirOffset(2), s.firAreaOffset() + 36);
    EXPECT_EQ(s.imageSize(), s.firAreaOffset() + 4 * 16 + 4 * 4);
}

TEST(TkroLayout, SubBandOffsetsAndShortListsPadded)
{
    // Output 0 gives counts for its two peak bands, output 1 for none: padded with zeros.
    const TkroBin::AddressSchemer s = schemer(2, {0, 0}, 0, 1, {2, 0}, {1});
    EXPECT_EQ(s.peakSubBandOffset(0), s.peakSubBandAreaOffset());
    EXPECT_EQ(s.peakSubBandOffset(1), s.peakSubBandAreaOffset() + 24);
    EXPECT_EQ(s.peakSubBandOffset(2), s.peakSubBandOffset(1)); // zero count: same as the next band
    EXPECT_EQ(s.rmsSubBandAreaOffset(), s.peakSubBandAreaOffset() + 24);
    EXPECT_EQ(s.componentOffset(), s.rmsSubBandAreaOffset() + 12);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(s.peakSubBandCount(k), k == 0 ? 2 : 0);

    // The layout writes the counts into every band record, none outside the image.
    TkroBin::BinaryFile file(s.imageSize());
    Tebik::FileBlock header = file.header();
    header.initHeader(s);
    const TkroBin::DeviceBlock device = header.deviceBlock<TkroBin::DeviceBlock>();
    device.layout(s);
    EXPECT_EQ(device.output(0).peakBand(0).subBandCount(), 2);
    EXPECT_EQ(device.output(1).peakBand(1).subBandCount(), 0);
    EXPECT_EQ(device.output(0).rmsBand(0).subBandCount(), 1);
    EXPECT_EQ(device.output(1).rmsBand(1).eqOffset(), s.rmsSubBandOffset(3));
    EXPECT_EQ(device->totalTaps, 0);
    EXPECT_EQ(device->firOffset, s.firAreaOffset());
}

TEST(TkroLayout, RefusesTapTotalsBeyond16Bits)
{
    EXPECT_THROW(schemer(2, {40000, 30000}, 0, 1), Tebik::TreeExportFailure);
    EXPECT_THROW(schemer(2, {1}, 0, 1), Tebik::TreeExportFailure);
}

TEST(TkroLayout, RecordsOutsideTheImageAreRefused)
{
    const TkroBin::AddressSchemer s = schemer(2, {0, 0}, 0, 1);
    TkroBin::BinaryFile file(200); // too short for the output records
    Tebik::FileBlock header = file.header();
    header.initHeader(s);
    try {
        header.deviceBlock<TkroBin::DeviceBlock>().layout(s);
        FAIL() << "layout wrote past the image";
    } catch (const Tebik::TreeImportFailure &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("pointer<"))) << qPrintable(e.message());
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("> out of bounds")));
    }
}
