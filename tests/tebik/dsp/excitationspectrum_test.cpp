#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace Tebik;

namespace {

std::shared_ptr<const ExcitationSpectrum> spectrumOf(std::complex<float> (*value)(int), const SamplingMetaData &grid)
{
    std::vector<std::complex<float>> values;
    for (quint64 i = 0; i < grid.nSamples; ++i)
        values.push_back(value(static_cast<int>(i)));
    return std::make_shared<const ExcitationSpectrum>(std::move(values), grid);
}

std::shared_ptr<const ExcitationSpectrum> flatSpectrum()
{
    return spectrumOf([](int) { return std::complex<float>(1.0f, 0.0f); }, standardGrid());
}

} // namespace

TEST(ExcitationSpectrumFilter, WithoutSpectrumRespondsOneAndCannotWeight)
{
    ExcitationSpectrumFilter filter(standardGrid(), OctaveBandSet(defaultBandSet));
    for (double omega : {0.0, 1000.0, 1e5, 1e9})
        EXPECT_EQ(filter.response(omega), std::complex<double>(1.0));
    EXPECT_EQ(filter.scale(), 1.0);
    EXPECT_EQ(filter.norm(), 1.0);
    EXPECT_TRUE(filter.bandPower().empty());
    EXPECT_EQ(filter.latency(), 0.0);
    EXPECT_THROW(filter.weightedPower(defaultBandSet, std::vector<double>(242, 1.0)), std::logic_error);
}

TEST(ExcitationSpectrumFilter, FlatSpectrumOnTheStandardGrid)
{
    ExcitationSpectrumFilter filter(standardGrid(), OctaveBandSet(defaultBandSet));
    const auto spectrum = flatSpectrum();
    EXPECT_EQ(spectrum->power, 8193.0);
    filter.setSpectrum(spectrum);

    EXPECT_DOUBLE_EQ(filter.norm(), 1.0 / std::sqrt(8193.0));
    EXPECT_DOUBLE_EQ(filter.scale(), 1.0 / std::sqrt(8193.0));
    ASSERT_EQ(filter.bandPower().size(), 241u);
    for (double p : filter.bandPower())
        ASSERT_NEAR(p, 1.0, 1e-12);

    const std::vector<double> &e = defaultBandSet.omegas;
    const double expected = (e.back() - e.front()) / standardGrid().angularStep / 8193.0;
    EXPECT_NEAR(filter.weightedPower(defaultBandSet, std::vector<double>(242, 1.0)), expected, 1e-12 * expected);
    EXPECT_DOUBLE_EQ(std::abs(filter.response(12345.0)), 1.0 / std::sqrt(8193.0));
    EXPECT_THROW(filter.response(1e9), std::out_of_range);
}

TEST(ExcitationSpectrumFilter, LinearPowerGivesTheBandCentres)
{
    ExcitationSpectrumFilter filter(standardGrid(), OctaveBandSet(defaultBandSet));
    filter.setSpectrum(spectrumOf([](int k) { return std::complex<float>(0.0f, std::sqrt(static_cast<float>(k))); },
                                  standardGrid()));
    const double delta = standardGrid().angularStep;
    const std::vector<double> &e = defaultBandSet.omegas;
    ASSERT_EQ(filter.bandPower().size(), 241u);
    // The lowest bands are narrower than a bin and hold none.
    ASSERT_LT((e[1] - e[0]) / delta, 1.0);
    for (std::size_t i = 0; i < 241; ++i) {
        const double expected = (e[i] + e[i + 1]) / (2.0 * delta);
        ASSERT_NEAR(filter.bandPower()[i], expected, 1e-5 * expected) << i;
    }
}

TEST(ExcitationSpectrumFilter, ScaleKeepsItsExtraFactorAcrossSpectra)
{
    ExcitationSpectrumFilter filter(standardGrid(), OctaveBandSet(defaultBandSet));
    filter.setSpectrum(flatSpectrum());
    // A spectrum at twice the level normalises to the same scaled response.
    const auto louder = spectrumOf([](int) { return std::complex<float>(2.0f, 0.0f); }, standardGrid());
    filter.setSpectrum(louder);
    EXPECT_DOUBLE_EQ(filter.norm(), 1.0 / (2.0 * std::sqrt(8193.0)));
    EXPECT_DOUBLE_EQ(filter.scale(), filter.norm());
    EXPECT_DOUBLE_EQ(std::abs(filter.response(5000.0)), 1.0 / std::sqrt(8193.0));
    EXPECT_EQ(filter.spectrum(), louder);
}

TEST(ExcitationSpectrumFilter, RefusesUnusableSpectraAndKeepsItsState)
{
    ExcitationSpectrumFilter filter(standardGrid(), OctaveBandSet(defaultBandSet));
    filter.setSpectrum(flatSpectrum());
    const auto kept = filter.spectrum();

    const auto silent = spectrumOf([](int) { return std::complex<float>(); }, standardGrid());
    const auto broken = spectrumOf([](int k) { return std::complex<float>(k == 7 ? NAN : 1.0f, 0.0f); }, standardGrid());
    EXPECT_THROW(filter.setSpectrum(nullptr), std::invalid_argument);
    EXPECT_THROW(filter.setSpectrum(silent), std::invalid_argument);
    EXPECT_THROW(filter.setSpectrum(broken), std::invalid_argument);
    // Too short for the band set: the upper bands reach beyond its bins.
    const auto shortSpectrum = spectrumOf([](int) { return std::complex<float>(1.0f, 0.0f); },
                                          SamplingMetaData(48000.0, 4097, standardGrid().angularStep, 0.0));
    EXPECT_THROW(filter.setSpectrum(shortSpectrum), std::out_of_range);

    EXPECT_EQ(filter.spectrum(), kept);
    EXPECT_DOUBLE_EQ(filter.scale(), 1.0 / std::sqrt(8193.0));
    EXPECT_EQ(filter.bandPower().size(), 241u);
}

TEST(ExcitationSpectrumFilter, BandWeightsOfSubsetsAndForeignSets)
{
    ExcitationSpectrumFilter filter(standardGrid(), OctaveBandSet(defaultBandSet));
    filter.setSpectrum(spectrumOf([](int k) { return std::complex<float>(std::sqrt(static_cast<float>(k)), 0.0f); },
                                  standardGrid()));
    const OctaveBandSet part(10, -100, 24);
    const std::vector<double> w = filter.bandWeights(part);
    ASSERT_EQ(w.size(), 9u);
    for (std::size_t i = 0; i < w.size(); ++i)
        EXPECT_DOUBLE_EQ(w[i], filter.scale() * filter.scale() * filter.bandPower()[33 + i]);
    EXPECT_TRUE(filter.bandWeights(OctaveBandSet(10, -100, 12)).empty());
    EXPECT_THROW(filter.weightedPower(OctaveBandSet(10, -100, 12), std::vector<double>(10, 1.0)), std::out_of_range);
    EXPECT_THROW(filter.weightedPower(part, std::vector<double>(3, 1.0)), std::out_of_range);
}

TEST(ExcitationContext, ChainPowerWeightsTheChainsSquaredMagnitude)
{
    ExcitationSpectrumFilter filter(standardGrid(), OctaveBandSet(defaultBandSet));
    filter.setSpectrum(flatSpectrum());
    const std::vector<double> ones(242, 1.0);
    const double flat = filter.weightedPower(defaultBandSet, ones);

    GainDelayPhaseFilter gain(standardGrid(), 0.0, 2.0);
    const ExcitationContext context{&filter, &gain, &defaultBandSet};
    EXPECT_NEAR(context.chainPower(), 4.0 * flat, 1e-12);
    EXPECT_NEAR(context.powerOf(std::vector<double>(242, 0.5)), 2.0 * flat, 1e-12);

    // A bell boost raises the weighted power by its mean squared magnitude.
    const BiquadFilter bell(1000.0, 4, 1.0, 6.0, standardGrid());
    const ExcitationContext boosted{&filter, &bell, &defaultBandSet};
    EXPECT_GT(boosted.chainPower(), flat);
    EXPECT_LT(boosted.chainPower(), 4.0 * flat);
}

TEST(TrapezoidMean, ConstantsAndSinglePoints)
{
    EXPECT_DOUBLE_EQ(trapezoidMean({1.0, 3.0, 10.0, 11.5}, {2.5, 2.5, 2.5, 2.5}), 2.5);
    EXPECT_DOUBLE_EQ(trapezoidMean({0.0, 1.0, 3.0}, {0.0, 1.0, 3.0}), 1.5);
    EXPECT_TRUE(std::isnan(trapezoidMean({5.0}, {1.0})));
    EXPECT_TRUE(std::isnan(trapezoidMean({}, {})));
}
