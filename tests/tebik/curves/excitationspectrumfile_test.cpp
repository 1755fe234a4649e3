/*
 * Writes small spk files with SpkWriter, reads them back through readExcitationSpectrum and hands
 * the result to an ExcitationSpectrumFilter. The reader is stateful: successive calls take
 * successive channels. The spectrum carries its values, the file's grid and its total power, from
 * which the filter derives its scale.
 */
#include "tebik/curves/excitationspectrumfile.h"
#include "tebik/curves/spkerrors.h"
#include "tebik/curves/spkreader.h"
#include "tebik/curves/spkwriter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <stdexcept>

using namespace Tebik;

namespace {

std::unique_ptr<SpkReader> writeAndOpen(const QString &path, const SamplingMetaData &grid,
                                        const std::vector<std::vector<std::complex<float>>> &channels)
{
    {
        // The inner block destroys the writer before the reader opens the same path.
        SpkWriter writer(path.toStdString(), grid, static_cast<int>(channels.size()));
        for (const auto &channel : channels)
            writer.writeData(channel);
    }
    return std::make_unique<SpkReader>(std::make_unique<std::ifstream>(path.toStdString(), std::ios::binary));
}

} // namespace

TEST(ExcitationSpectrumFile, TakesTheChannelAndTheFilesGrid)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SamplingMetaData grid(96000.0, 4097);
    std::vector<std::complex<float>> first, second;
    for (int k = 0; k < 4097; ++k) {
        first.emplace_back(1.0f / std::sqrt(1.0f + k), 0.5f);
        second.emplace_back(2.0f, 0.0f);
    }
    const auto reader = writeAndOpen(dir.filePath("pink.spk"), grid, {first, second});

    const auto a = readExcitationSpectrum(*reader);
    EXPECT_EQ(a->values, first);
    EXPECT_EQ(a->meta, reader->sampling);
    EXPECT_EQ(a->meta.sr, 96000.0);
    double power = 0.0;
    for (const auto &x : first)
        power += x.real() * x.real() + x.imag() * x.imag();
    // The power is the plain sum of squared magnitudes over the bins, with no weighting or
    // averaging.
    EXPECT_DOUBLE_EQ(a->power, power);

    const auto b = readExcitationSpectrum(*reader);
    // The second call takes the second channel, where each of the 4097 values is 2, so the power
    // is 4 * 4097 = 16388. A third call finds no channel left and throws.
    EXPECT_DOUBLE_EQ(b->power, 4.0 * 4097);
    EXPECT_THROW(readExcitationSpectrum(*reader), SpkReadError);

    // On its own grid the file's spectrum normalises to a total power of 1.
    ExcitationSpectrumFilter filter(grid, OctaveBandSet(defaultBandSet));
    filter.setSpectrum(b);
    // The scale acts on amplitudes, so it enters squared: here it is 1 / sqrt(16388), about
    // 0.0078.
    EXPECT_DOUBLE_EQ(filter.scale() * filter.scale() * b->power, 1.0);
}

TEST(ExcitationSpectrumFile, SilentFileIsRefusedBySetSpectrum)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto reader = writeAndOpen(dir.filePath("silent.spk"), standardGrid(),
                                     {std::vector<std::complex<float>>(8193)});
    ExcitationSpectrumFilter filter(standardGrid(), OctaveBandSet(defaultBandSet));
    EXPECT_THROW(filter.setSpectrum(readExcitationSpectrum(*reader)), std::invalid_argument);
    // A refused spectrum leaves the filter as it was built, with no spectrum and a response of 1.
    EXPECT_EQ(filter.spectrum(), nullptr);
    EXPECT_EQ(filter.response(1000.0), std::complex<double>(1.0));
}
