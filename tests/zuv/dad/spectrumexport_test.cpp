// Spectrum exports without widgets: SPK files read back with the SPK reader
// (bins, amplitudes, channels left out, refused channel counts, a target that
// cannot be written), and the CSV table parsed back under a foreign locale.

#include "zuv/dad/spectrumexport.h"

#include "tebik/curves/spkerrors.h"
#include "tebik/curves/spkreader.h"
#include "tebik/dsp/filters/filter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <fstream>
#include <memory>

namespace {

// The reader takes over the stream, so the file stays open as long as the reader lives. Binary
// mode keeps the bytes from being translated on platforms that convert line ends.
std::unique_ptr<Tebik::SpkReader> readSpk(const QString &path)
{
    auto stream = std::make_unique<std::ifstream>(path.toStdString(), std::ios::binary);
    return std::make_unique<Tebik::SpkReader>(std::move(stream));
}

// Gives an empty array both for an empty file and for one that cannot be opened, so callers
// compare with contents that are not empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

//! A full-resolution-like curve: 0 dB at 20 Hz, -6.0206 dB at 1 kHz, 12 dB at 20 kHz.
const QVector<QPointF> threePoints{{20.0, 0.0}, {1000.0, -6.0206}, {20000.0, 12.0}};

TEST(SpectrumExportGrid, Has8193BinsOf2_93HzAt48kHz)
{
    const Tebik::SamplingMetaData grid = Zuv::Dad::spectrumExportGrid();
    EXPECT_EQ(grid.sr, 48000.0);
    EXPECT_EQ(grid.nSamples, 8193u);
    // 48000 Hz / 16384 = 2.9297 Hz between bins, times 2 pi = 18.4078 rad/s. Bin 8192, the last
    // one, thus lies at 24 kHz.
    EXPECT_NEAR(grid.angularStep, 18.407769454627694, 1e-12);
}

TEST(SpkChannelOfCurve, EachBinTakesTheNearestPointsLevelAsAmplitude)
{
    const Tebik::SamplingMetaData grid = Zuv::Dad::spectrumExportGrid();
    const std::vector<std::complex<float>> channel = Zuv::Dad::spkChannelOfCurve(threePoints, grid);
    ASSERT_EQ(channel.size(), 8193u);
    // Below the lowest point and above the highest the curve is held.
    EXPECT_FLOAT_EQ(channel.front().real(), 1.0f);
    // The last bin at 24 kHz takes the 12 dB of the point at 20 kHz: 10^(12/20) = 3.98107.
    EXPECT_NEAR(channel.back().real(), 3.98107, 1e-4);
    // 1000 Hz lies between bins 341 (999.02 Hz) and 342 (1001.95 Hz).
    EXPECT_NEAR(channel[341].real(), 0.5, 1e-4);
    EXPECT_NEAR(channel[342].real(), 0.5, 1e-4);
    // Bin 174 (509.77 Hz) lies nearer to 20 Hz, bin 175 (512.70 Hz) nearer to 1 kHz.
    EXPECT_FLOAT_EQ(channel[174].real(), 1.0f);
    // Nearness is measured in hertz: the middle between 20 and 1000 Hz is 510 Hz. On a logarithmic
    // axis it would be about 141 Hz, and bin 174 would take the level of 1 kHz.
    EXPECT_NEAR(channel[175].real(), 0.5, 1e-4);
    for (const std::complex<float> &value : channel)
        ASSERT_EQ(value.imag(), 0.0f);
    // A curve without points gives no bins at all, not a channel at 0 dB.
    EXPECT_TRUE(Zuv::Dad::spkChannelOfCurve({}, grid).empty());
}

TEST(WriteSpectraSpk, WritesOneChannelPerSpectrumAndLeavesEmptyOnesOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("areas.spk"));
    const QVector<QPointF> steps{{707.95, 80.0}, {1412.54, 80.0}};
    // The empty spectrum stands in the middle, so the second channel of the file has to be the
    // third spectrum.
    Zuv::Dad::writeSpectraSpk(path, {threePoints, {}, steps});

    std::unique_ptr<Tebik::SpkReader> reader = readSpk(path);
    ASSERT_EQ(reader->channels, 2);
    EXPECT_EQ(reader->sampling.nSamples, 8193u);
    EXPECT_NEAR(reader->sampling.angularStep, 18.407769454627694, 1e-9);
    const std::vector<std::complex<float>> first = reader->readChannel();
    EXPECT_FLOAT_EQ(first.front().real(), 1.0f);
    // readChannel() moves on to the next channel with each call, so the order of the reads
    // matters. Both ends of the grid lie outside the two points and hold their level: 80 dB is
    // 10^(80/20) = 10000.
    const std::vector<std::complex<float>> second = reader->readChannel();
    EXPECT_NEAR(second.front().real(), 10000.0, 0.01);
    EXPECT_NEAR(second.back().real(), 10000.0, 0.01);
}

TEST(WriteSpectraSpk, ARefusedOrFailedExportKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("positions.spk"));
    {
        // The block closes the file, so the old contents are on disk before the export is tried.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    QList<QVector<QPointF>> tooMany;
    // 256 channels are more than the writer accepts. It has to refuse them before it replaces the
    // file already there.
    for (int i = 0; i < 256; ++i)
        tooMany.append(threePoints);
    EXPECT_THROW(Zuv::Dad::writeSpectraSpk(path, tooMany), Tebik::SpkWriteError);
    EXPECT_EQ(fileBytes(path), QByteArrayLiteral("old contents"));

    const QString missingFolder = dir.filePath(QStringLiteral("gone/positions.spk"));
    // A try block instead of EXPECT_THROW, because the message with the path is compared too.
    try {
        Zuv::Dad::writeSpectraSpk(missingFolder, {threePoints});
        FAIL() << "wrote into a missing folder";
    } catch (const Tebik::SpkWriteError &error) {
        EXPECT_EQ(std::string(error.what()), "Could not open " + missingFolder.toStdString() + ".");
    }
    EXPECT_FALSE(QFile::exists(missingFolder));
}

//! Gain 0.5 everywhere with a quarter turn of phase.
class HalfGain : public Tebik::Filter
{
public:
    HalfGain()
        : Tebik::Filter(Tebik::SamplingMetaData(96000.0, 16385))
    {
    }
    // Ignores the frequency, so one bin is enough to check the values. The factor 0.5i halves the
    // amplitude and turns the phase by 90 degrees.
    std::complex<double> response(double) const override { return {0.0, 0.5}; }
};

TEST(WriteFilterSpk, WritesTheComplexResponseOnTheFiltersOwnGrid)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fir.spk"));
    Zuv::Dad::writeFilterSpk(path, HalfGain());
    std::unique_ptr<Tebik::SpkReader> reader = readSpk(path);
    ASSERT_EQ(reader->channels, 1);
    EXPECT_EQ(reader->sampling.nSamples, 16385u);
    EXPECT_EQ(reader->sampling.sr, 96000.0);
    const std::vector<std::complex<float>> values = reader->readChannel();
    // The imaginary part has to survive, unlike in the channels made from level curves, which are
    // real. Exact comparison works because 0.5 has an exact float value.
    EXPECT_EQ(values.at(100), std::complex<float>(0.0f, 0.5f));
}

TEST(WriteSpectraCsv, WritesAFrequencyColumnAndOneColumnPerSpectrumInTheCLocale)
{
    // A default-constructed QLocale is a copy of the current default, kept to restore it after the
    // export.
    const QLocale previous;
    // German numbers have a decimal comma and a dot between thousands, so a writer that followed
    // the default locale would give 1.234,50 for the third spectrum.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spectra.csv"));
    const QList<Zuv::Dad::NamedSpectrum> spectra{
        {QStringLiteral("P1"), {{707.946, 80.0}, {1412.538, 80.0}}},
        {QStringLiteral("Area 1"), {{707.946, 71.256}, {1412.538, 71.256}}},
        {QStringLiteral("Group"), {{707.946, 1234.5}, {1412.538, -3.0}}},
    };
    ASSERT_TRUE(Zuv::Dad::writeSpectraCsv(path, spectra));
    QLocale::setDefault(previous);

    const QStringList lines = QString::fromUtf8(fileBytes(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header and one line per frequency; the empty part after a final line break is skipped by
    // the split.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("f [Hz]\tP1\tArea 1\tGroup"));
    // Two decimals, rounded: 707.946 becomes 707.95 and 71.256 becomes 71.26.
    EXPECT_EQ(lines[1], QStringLiteral("707.95\t80.00\t71.26\t1234.50"));
    EXPECT_EQ(lines[2].split(QLatin1Char('\t')).size(), 4);
    EXPECT_EQ(lines[2], QStringLiteral("1412.54\t80.00\t71.26\t-3.00"));
}

TEST(WriteSpectraCsv, ATargetThatCannotBeWrittenFailsAndAShortSpectrumKeepsTheOldFile)
{
    QTemporaryDir dir;
    EXPECT_FALSE(Zuv::Dad::writeSpectraCsv(dir.filePath(QStringLiteral("gone/spectra.csv")), {{"P1", threePoints}}));

    const QString path = dir.filePath(QStringLiteral("spectra.csv"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    // One point against three: the columns would not have the same length, so the table is refused
    // as a whole.
    EXPECT_FALSE(Zuv::Dad::writeSpectraCsv(path, {{"P1", threePoints}, {"short", {{20.0, 1.0}}}}));
    EXPECT_EQ(fileBytes(path), QByteArrayLiteral("old contents"));
}

} // namespace
