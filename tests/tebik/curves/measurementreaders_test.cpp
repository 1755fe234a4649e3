/*
 * Feeds the MLSSA and CLIO readers with files built in memory by the MeasurementFiles helpers and
 * checks the sampling grid, the values and the exact error texts. The constructors parse and check
 * the header; readData then delivers the spectrum. For CRP files readData also has to window the
 * samples and transform them, so those results are compared with a direct DFT computed here.
 * Truncated files and header values on both sides of a limit show which step refuses what.
 */
#include "measurementfiles.h"

#include "tebik/curves/clioreaders.h"
#include "tebik/curves/mlssafrqreader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <sstream>

using namespace Tebik;
namespace MF = MeasurementFiles;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::unique_ptr<std::istream> streamOf(const QByteArray &bytes)
{
    // The size is passed explicitly because the bytes contain zeros, at which a plain C string
    // would end.
    return std::make_unique<std::istringstream>(std::string(bytes.constData(), std::size_t(bytes.size())));
}

// Returns the message of the expected exception type, or a fixed text if nothing is thrown. An
// exception of another type passes through and fails the test, so the type is checked along with
// the message.
template<typename Error, typename Make>
std::string errorOf(Make make)
{
    try {
        make();
    } catch (const Error &e) {
        return e.what();
    }
    return "no error";
}

// Real and imaginary parts differ in size and sign from bin to bin, so a swapped pair or a shifted
// index shows up.
float reOf(int i) { return float(i) + 0.5f; }
float imOf(int i) { return -float(i); }

// --- MLSSA ---

TEST(MlssaFrqReader, ReadsGridAndScalesValues)
{
    std::vector<std::complex<float>> stored(8193);
    stored[0] = {1000.0f, -500.0f};
    stored[8192] = {3.0f, 4.0f};
    MlssaFrqReader reader(streamOf(MF::frq(0.0029296875f, 8193, stored)));
    // The rate is 2000 * (N - 1) * step: 2000 * 8192 * 0.0029296875 = 48000. This step is 3/1024,
    // which float holds exactly, so the comparison can be exact.
    EXPECT_EQ(reader.sampling.sr, 48000.0);
    EXPECT_EQ(reader.sampling.nSamples, 8193u);
    EXPECT_DOUBLE_EQ(reader.sampling.angularStep, kPi * 48000.0 / 8192.0);
    EXPECT_EQ(reader.sampling.offset, 0.0);
    const auto values = reader.readData();
    ASSERT_EQ(values.size(), 8193u);
    // Stored values are multiplied by 0.001, so 1000 and -500 become 1 and -0.5.
    EXPECT_EQ(values[0], std::complex<float>(1.0f, -0.5f));
    EXPECT_EQ(values[8192], std::complex<float>(3.0f * 0.001f, 4.0f * 0.001f));
}

TEST(MlssaFrqReader, RateIsTheSinglePrecisionProduct)
{
    // 2000 * 8192 * 0.003 is 49152.00043 in double; the format's tools form it in float.
    MlssaFrqReader reader(streamOf(MF::frq(0.003f, 8193, {})));
    EXPECT_EQ(reader.sampling.sr, 49152.0);
    EXPECT_EQ(reader.sampling.sr, double(float(16384000) * 0.003f));
    // N = 1: no bin spacing, rate 0; the one value is read normally.
    MlssaFrqReader one(streamOf(MF::frq(0.5f, 1, {{2000.0f, 0.0f}})));
    EXPECT_EQ(one.sampling.sr, 0.0);
    EXPECT_EQ(one.readData(), std::vector<std::complex<float>>({{2.0f, 0.0f}}));
}

TEST(MlssaFrqReader, ShortDataPartGivesZerosFromTheCut)
{
    // The header announces 17 values but only three follow. Missing data is no error here: the
    // result keeps its 17 entries, and a number that is only partly there counts as zero while the
    // real part before it is kept.
    QByteArray bytes = MF::frq(0.5f, 17, {{1000.0f, 2000.0f}, {3000.0f, 4000.0f}, {5000.0f, 6000.0f}});
    bytes.chop(2); // cuts the last imaginary part
    const auto values = MlssaFrqReader(streamOf(bytes)).readData();
    ASSERT_EQ(values.size(), 17u);
    EXPECT_EQ(values[1], std::complex<float>(3000.0f * 0.001f, 4000.0f * 0.001f));
    EXPECT_EQ(values[2], std::complex<float>(5000.0f * 0.001f, 0.0f));
    for (std::size_t i = 3; i < values.size(); ++i)
        EXPECT_EQ(values[i], std::complex<float>()) << i;
}

TEST(MlssaFrqReader, RefusesBadHeaders)
{
    QByteArray bigEndian = MF::frq(0.5f, 17, {});
    bigEndian[0] = char(0xFF);
    bigEndian[1] = char(0xFF);
    bigEndian[2] = char(0xBC);
    bigEndian[3] = char(0xDE);
    // The step 3e38 is itself a finite float, but 2000 * 16 * 3e38 is beyond the float range, so
    // the resulting rate has to be checked and not just the step.
    const struct
    {
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {bigEndian, "Wrong IdentificationTag."},
        {QByteArray("\xDE\xBC", 2), "Wrong IdentificationTag."},
        {MF::frq(0.5f, 17, {}).left(9), "Failed to read MLSSA FRQ header."},
        {MF::frq(0.0f, 17, {}), "Failed to read MLSSA FRQ header."},
        {MF::frq(-1.0f, 17, {}), "Failed to read MLSSA FRQ header."},
        {MF::frq(0.5f, 0, {}), "Failed to read MLSSA FRQ header."},
        {MF::frq(0.5f, -3, {}), "Failed to read MLSSA FRQ header."},
        {MF::frq(0.5f, 10000001, {}), "Failed to read MLSSA FRQ header."},
        {MF::frq(std::numeric_limits<float>::infinity(), 17, {}), "Failed to read MLSSA FRQ header."},
        {MF::frq(std::numeric_limits<float>::quiet_NaN(), 17, {}), "Failed to read MLSSA FRQ header."},
        {MF::frq(3e38f, 17, {}), "Failed to read MLSSA FRQ header."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf<MlssaReadError>([&] { MlssaFrqReader r(streamOf(c.bytes)); }), c.message) << c.message;
}

TEST(MlssaFrqReader, OpensFilesByPath)
{
    QTemporaryDir dir;
    const std::string missing = (dir.path() + QStringLiteral("/none.frq")).toStdString();
    // The message repeats the path as it was given.
    EXPECT_EQ(errorOf<MlssaReadError>([&] { MlssaFrqReader r(missing); }), "Could not open " + missing + ".");
    QFile file(dir.filePath(QStringLiteral("a.frq")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(MF::frq(0.0029296875f, 17, {{1000.0f, 0.0f}}));
    // Closing flushes QFile's buffer, so the reader finds the complete file.
    file.close();
    MlssaFrqReader reader(file.fileName().toStdString());
    EXPECT_EQ(reader.sampling.nSamples, 17u);
    EXPECT_EQ(reader.readData()[0], std::complex<float>(1.0f, 0.0f));
}

// --- CLIO MLS ---

TEST(ClioMlsReader, VersionSelectsTheRateField)
{
    // Version 626 takes the rate from offset 812, version 627 from offset 816. Each pass
    // overwrites the field that the other version uses. A size of 16384 gives 16384 / 2 + 1 = 8193
    // bins.
    for (quint32 version : {626u, 627u}) {
        QByteArray bytes = MF::mls(version, 16384, 48000, reOf, imOf);
        // The other rate field holds nonsense that must not be used.
        if (version == 627)
            MF::putU16(bytes, 812, 1);
        else
            MF::putU32(bytes, 816, 1);
        ClioMlsReader reader(streamOf(bytes));
        EXPECT_EQ(reader.sampling.sr, 48000.0) << version;
        EXPECT_EQ(reader.sampling.nSamples, 8193u);
        EXPECT_DOUBLE_EQ(reader.sampling.angularStep, kPi * 48000.0 / 8192.0);
        const auto values = reader.readData();
        ASSERT_EQ(values.size(), 8193u);
        EXPECT_EQ(values[0], std::complex<float>(0.5f, 0.0f));
        // Unlike the MLSSA values, these come out unscaled.
        EXPECT_EQ(values[8192], std::complex<float>(8192.5f, -8192.0f));
    }
}

TEST(ClioMlsReader, RefusesBadHeaders)
{
    QByteArray cut = MF::mls(626, 64, 48000, reOf, imOf).left(820);
    const struct
    {
        QByteArray bytes;
        std::string message;
    } cases[] = {
        // The size is checked before the version.
        {MF::mls(900, 15, 48000, reOf, imOf), "Failed to read CLIO MLS header: 15 is not a valid size"},
        {MF::mls(900, 16385, 48000, reOf, imOf), "Failed to read CLIO MLS header: 16385 is not a valid size"},
        {MF::mls(628, 64, 48000, reOf, imOf), "Unsupported file version. RelBackComp= 628"},
        {MF::mls(627, 64, 31999, reOf, imOf), "Failed to read CLIO MLS header: 31999 is not a valid sampling rate"},
        {MF::mls(626, 64, 31999, reOf, imOf),
         "Failed to read CLIO MLS header: 31999 is not a valid sampling rate. Version RelBackComp=626"},
        // Cut inside the header block: end-of-file and fail, numbered 1 + 2.
        {cut, "Failed to read CLIO MLS header: file readstate = 3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf<ClioMlsReadError>([&] { ClioMlsReader r(streamOf(c.bytes)); }), c.message);
    // 32000 is the lowest accepted rate, one above the refused 31999.
    EXPECT_EQ(ClioMlsReader(streamOf(MF::mls(627, 64, 32000, reOf, imOf))).sampling.sr, 32000.0);
}

TEST(ClioMlsReader, RefusesDataTheFileDoesNotHold)
{
    const QByteArray bytes = MF::mls(626, 64, 48000, reOf, imOf);
    // The header block, 12 bytes for each of the 64 samples and 4 bytes for each of the 33 bins:
    // 956 + 768 + 132 = 1856. Exactly that many bytes are enough, and one fewer is refused.
    const int needed = 956 + 12 * 64 + 4 * 33;
    EXPECT_EQ(ClioMlsReader(streamOf(bytes.left(needed))).readData().size(), 33u);
    EXPECT_EQ(errorOf<ClioMlsReadError>([&] { ClioMlsReader(streamOf(bytes.left(needed - 1))).readData(); }),
              "Failed to read CLIO MLS data.");
    // A huge size in a small file fails before anything is allocated.
    QByteArray huge = bytes;
    // Offset 808 holds the size. In 32-bit arithmetic the needed length would wrap round to 932
    // bytes, less than this file has, so the length check must calculate in a wider type.
    MF::putU32(huge, 808, 0xFFFFFFFEu);
    EXPECT_EQ(errorOf<ClioMlsReadError>([&] { ClioMlsReader(streamOf(huge)).readData(); }),
              "Failed to read CLIO MLS data.");
}

// --- CLIO Pocket CRP ---

std::vector<std::complex<double>> directDft(const std::vector<float> &x)
{
    // Plain O(c²) sum with a negative exponent and no scaling, kept simple so that it can serve as
    // the reference. For real input the bins 0 to c/2 hold the whole information.
    const std::size_t c = x.size();
    std::vector<std::complex<double>> out(c / 2 + 1);
    for (std::size_t k = 0; k <= c / 2; ++k)
        for (std::size_t n = 0; n < c; ++n)
            out[k] += double(x[n]) * std::polar(1.0, -2.0 * kPi * double(k * n) / double(c));
    return out;
}

std::vector<float> testSamples(std::size_t c, std::size_t peak)
{
    std::vector<float> x(c);
    for (std::size_t i = 0; i < c; ++i)
        x[i] = float(std::sin(0.37 * double(i)) * 0.3 + 0.1);
    // The other samples lie between -0.2 and 0.4, so this one is the clear maximum that the
    // automatic window looks for.
    x[peak] = 2.0f;
    return x;
}

TEST(ClioCrpReader, PlainWindowIsTheDirectTransform)
{
    const std::vector<float> x = testSamples(64, 5);
    // Mode 0 with a window over the full 64 samples changes nothing, so the result must be the
    // bare transform.
    ClioCrpReader reader(streamOf(MF::crp(64, 48000, 0, 0, 64, x)));
    const SamplingMetaData s = reader.samplingMetaData();
    EXPECT_EQ(s.sr, 48000.0);
    EXPECT_EQ(s.nSamples, 33u);
    EXPECT_DOUBLE_EQ(s.angularStep, kPi * 48000.0 / 32.0);
    const auto values = reader.readData();
    const auto expected = directDft(x);
    ASSERT_EQ(values.size(), 33u);
    for (std::size_t k = 0; k < values.size(); ++k) {
        // The tolerance allows for single-precision results against a reference computed in
        // double.
        EXPECT_NEAR(values[k].real(), expected[k].real(), 1e-4) << k;
        EXPECT_NEAR(values[k].imag(), expected[k].imag(), 1e-4) << k;
    }
    // For real samples the first and the last bin have no imaginary part; it must be exactly zero,
    // without rounding residue.
    EXPECT_EQ(values.front().imag(), 0.0f);
    EXPECT_EQ(values.back().imag(), 0.0f);
}

TEST(ClioCrpReader, EmptyWindowGivesZeros)
{
    // Start 10 equals the stop and start 20 lies after it. Both are accepted as windows that keep
    // no sample, because they still lie inside the 32 samples.
    for (quint32 start : {10u, 20u}) {
        const auto values = ClioCrpReader(streamOf(MF::crp(32, 48000, 0, start, 10, testSamples(32, 3)))).readData();
        for (const auto &v : values)
            EXPECT_EQ(v, std::complex<float>());
    }
    EXPECT_EQ(ClioCrpReader(streamOf(MF::crp(4096, 48000, 0, 0, 4096, testSamples(4096, 9)))).readData().size(),
              2049u);
}

TEST(ClioCrpReader, AutoHalfHannFallsFromThePeak)
{
    const std::size_t c = 32;
    const std::vector<float> x = testSamples(c, 10);
    // Builds a reader for the given mode and limits and returns its weights for x, whose peak is
    // at sample 10. The stop is exclusive, so a stop of 10 leaves the peak just outside the window
    // and is still accepted.
    const auto windowOf = [&](quint8 mode, quint32 start, quint32 stop) {
        ClioCrpReader reader(streamOf(MF::crp(c, 48000, mode, start, stop, x)));
        return reader.analysisWindow(x);
    };
    // Peak at the stop or just before it: nothing falls, as the plain window.
    EXPECT_EQ(windowOf(1, 2, 10), windowOf(0, 2, 10));
    EXPECT_EQ(windowOf(1, 2, 11), windowOf(0, 2, 11));
    // The weight stays 1 from the start to the peak at 10 and then falls to 0 at sample 13, the
    // last one before the stop. After the peak, sample i gets sin²((i - 6) * pi / 7).
    const auto w = windowOf(1, 2, 14);
    for (std::size_t i = 0; i < c; ++i) {
        if (i < 2 || i >= 14) {
            EXPECT_EQ(w[i], 0.0f) << i;
        } else if (i <= 10) {
            EXPECT_EQ(w[i], 1.0f) << i;
        }
    }
    EXPECT_NEAR(w[11], std::pow(std::sin(5 * kPi / 7), 2), 1e-6);
    EXPECT_NEAR(w[12], std::pow(std::sin(6 * kPi / 7), 2), 1e-6);
    EXPECT_NEAR(w[13], 0.0, 1e-6);
    // The same two weights as plain decimals, so that a slip shared by the formula and the reader
    // does not go unnoticed.
    EXPECT_NEAR(w[11], 0.611, 1e-3);
    EXPECT_NEAR(w[12], 0.188, 1e-3);
}

TEST(ClioCrpReader, EqualPeaksTakeTheEarlier)
{
    std::vector<float> x = testSamples(32, 10);
    // Same magnitude as the peak at 10, with the opposite sign.
    x[20] = -2.0f;
    ClioCrpReader reader(streamOf(MF::crp(32, 48000, 1, 0, 14, x)));
    // Peak 10 lies inside 0..14; the later equal one (20) would be outside.
    const auto w = reader.analysisWindow(x);
    EXPECT_EQ(w[10], 1.0f);
    // The fall must begin directly after sample 10, which shows that this peak was chosen.
    EXPECT_LT(w[11], 1.0f);
}

TEST(ClioCrpReader, RefusesBadFiles)
{
    // The peak at 40 lies outside the windows 0 to 30 and 41 to 64 used below.
    const std::vector<float> x = testSamples(64, 40);
    const struct
    {
        QByteArray bytes;
        std::string message;
        // True if the constructor alone must throw. Otherwise readData is called as well, since
        // missing samples, a peak outside the window and an unknown mode are reported there.
        bool inHeader;
    } cases[] = {
        {MF::crp(48, 48000, 0, 0, 48, x),
         "Failed to import CLIO CRP: chirpSize of 48 is not supported - must be a multiple of 32", true},
        {MF::crp(0, 48000, 0, 0, 0, x),
         "Failed to import CLIO CRP: chirpSize of 0 is not supported - must be a multiple of 32", true},
        {MF::crp(64, 31999, 0, 0, 64, x), "Failed to read CLIO CRP header: 31999 is not a valid sampling rate",
         true},
        {MF::crp(64, 48000, 0, 0, 64, x).left(830), "Failed to read CLIO CRP header: 0 is not a valid sampling rate",
         true},
        {MF::crp(64, 48000, 0, 0, 64, x).left(846), "Failed to read CLIO CRP header: file readstate = 3", true},
        {MF::crp(64, 48000, 0, 65, 64, x), "Failed to read CLIO CRP header: window 65 to 64 lies outside the 64 samples",
         true},
        {MF::crp(64, 48000, 1, 0, 1000, x),
         "Failed to read CLIO CRP header: window 0 to 1000 lies outside the 64 samples", true},
        {MF::crp(64, 48000, 0, 0, 64, x).left(1110 + 4 * 63), "Failed to read CLIO CRP data.", false},
        {MF::crp(0x7FFFFFE0u, 48000, 0, 0, 64, x), "Failed to read CLIO CRP data.", false},
        {MF::crp(64, 48000, 1, 0, 30, x), "Auto HalfHann: Maximum outside window", false},
        {MF::crp(64, 48000, 1, 41, 64, x), "Auto HalfHann: Maximum outside window", false},
        {MF::crp(64, 48000, 'x', 0, 64, x), "Failed to read CLIO CRP: x is not supported", false},
    };
    for (const auto &c : cases) {
        // In the row cut to 1110 + 4 * 63 bytes the header is whole and just the last of the 64
        // samples is missing, so the data message is expected. The row with size 0x7FFFFFE0 has a
        // valid multiple of 32 but far too few samples behind it.
        const std::string message = errorOf<ClioCrpReadError>([&] {
            ClioCrpReader reader(streamOf(c.bytes));
            if (!c.inHeader)
                reader.readData();
        });
        EXPECT_EQ(message, c.message);
    }
}

} // namespace
