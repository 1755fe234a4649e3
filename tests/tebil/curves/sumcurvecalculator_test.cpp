/*
 * Checks that output curves are summed as complex values with their time offsets applied, and that
 * an input's own processing is then laid over that sum. Curves of one constant value take the
 * place of the output calculators, so the expected results can be worked out by hand. A test hands
 * them to the sum calculator, then either runs it with computeNow and reads complexCurve, or asks
 * complexCurveOn for a grid of its own. The total calculator takes the sum as its source and the
 * preset tree for the settings of the input.
 */
#include "tebil/curves/sumcurvecalculator.h"

#include "tebik/preset/tree/treeitem.h"

#include "curvefixture.h"
#include "waituntil.h"

#include <QTest>
#include <cmath>

using namespace CurveTest;
using Tebil::FullCurveId;

namespace {

//! A flat curve of value v on the 48 kHz analysis grid with an offset in ms.
Tebik::ComplexCurve flat(std::complex<float> v, double offsetMs, quint64 bins = 8193, double sr = 48000.0)
{
    QList<std::complex<float>> values;
    for (quint64 k = 0; k < bins; ++k)
        values.append(v);
    // The last bin lies at half the sample rate: 48000 Hz with 8193 bins gives 24000 / 8192, about
    // 2.93 Hz from bin to bin.
    return Tebik::ComplexCurve(values, Tebik::SamplingMetaData(sr, bins, Tebik::SamplingMetaData::angularStepFor(sr, bins),
                                                              offsetMs));
}

std::shared_ptr<FixedCurve> net(int output, const Tebik::ComplexCurve &curve)
{
    return std::make_shared<FixedCurve>(FullCurveId{FullCurveId::Net, FullCurveId::Output, output}, Tebil::CurveData{},
                                        curve);
}

class SumCurves : public CurvePresets
{
protected:
    void SetUp() override
    {
        preset = load("default-hmx-2way.xml");
        ASSERT_TRUE(preset);
    }
    // Calculators receive this as a raw pointer. They are locals of the test bodies, so they are
    // gone before the fixture frees the preset.
    std::unique_ptr<Tebik::DPreset> preset;
};

} // namespace

TEST_F(SumCurves, AnalysisGridFollowsTheSampleRateAndBinZeroStaysEmpty)
{
    // Rate and number of intervals double together, 24000 / 8192 = 96000 / 32768, so the bins stay
    // about 2.93 Hz apart at all three rates.
    for (const auto &row : {std::make_pair(48000, 8193), std::make_pair(96000, 16385), std::make_pair(192000, 32769)}) {
        set(*preset, "/device/samplerate", row.first);
        Tebil::SumCurveCalculator sum({net(0, flat({1.0f, 0.0f}, 0.0))}, preset.get(), 0);
        computeNow(sum);
        const Tebik::ComplexCurve c = sum.complexCurve();
        EXPECT_EQ(c.values.size(), row.second) << row.first;
        EXPECT_EQ(c.samplingData.nSamples, quint64(row.second));
        EXPECT_DOUBLE_EQ(c.samplingData.angularStep, M_PI * row.first / (row.second - 1));
        EXPECT_EQ(c.values.at(0), std::complex<float>(0.0f, 0.0f));
    }
}

TEST_F(SumCurves, OutputsAddCoherentlyAtTheirOffsets)
{
    const std::complex<float> one(1.0f, 0.0f);
    // 1 kHz lies on bin 1000 * 8192 / 24000 of the 48 kHz grid only approximately; read it on a grid where it is a bin.
    const Tebik::SamplingMetaData grid(48000.0, 49, Tebik::SamplingMetaData::angularStepFor(48000.0, 49), 0.0);
    const int k1k = 2; // 2 * 24000 / 48 = 1000 Hz

    Tebil::SumCurveCalculator same({net(0, flat(one, 0.0)), net(1, flat(one, 0.0))}, preset.get(), 0);
    EXPECT_NEAR(std::abs(same.complexCurveOn(grid).values.at(k1k) - std::complex<float>(2.0f, 0.0f)), 0.0, 1e-5);

    // Half a millisecond is half a period at 1 kHz, so the second curve turns into -1 and cancels
    // the first.
    Tebil::SumCurveCalculator cancel({net(0, flat(one, 0.0)), net(1, flat(one, 0.5))}, preset.get(), 0);
    EXPECT_NEAR(std::abs(cancel.complexCurveOn(grid).values.at(k1k)), 0.0, 1e-5);

    // A single curve shows the direction of the rotation: 1 ms at 250 Hz turns 1 into +i, not -i.
    Tebil::SumCurveCalculator turned({net(0, flat(one, 1.0))}, preset.get(), 0);
    const Tebik::SamplingMetaData fine(48000.0, 97, Tebik::SamplingMetaData::angularStepFor(48000.0, 97), 0.0);
    const std::complex<float> v = turned.complexCurveOn(fine).values.at(1); // 250 Hz: a quarter turn
    EXPECT_NEAR(std::abs(v - std::complex<float>(0.0f, 1.0f)), 0.0, 1e-5);
}

TEST_F(SumCurves, ShortOutputCurveContributesNothingAboveItsLastBin)
{
    // 1025 bins at 12 kHz reach 6 kHz only.
    Tebil::SumCurveCalculator sum({net(0, flat({1.0f, 0.0f}, 0.0, 1025, 12000.0))}, preset.get(), 0);
    computeNow(sum);
    const Tebik::ComplexCurve c = sum.complexCurve();
    const double binHz = 24000.0 / 8192;
    // 5000 Hz truncates to bin 1706, about 4998 Hz and inside the short curve; 6100 Hz gives bin
    // 2082, which is already past 6 kHz.
    EXPECT_NEAR(std::abs(c.values.at(int(5000 / binHz))), 1.0, 1e-5);
    EXPECT_EQ(c.values.at(int(6100 / binHz)), std::complex<float>(0.0f, 0.0f));
    EXPECT_EQ(c.values.at(8192), std::complex<float>(0.0f, 0.0f));
}

TEST_F(SumCurves, SumOfAnInputWithoutOutputsIsZero)
{
    Tebil::SumCurveCalculator sum({}, preset.get(), 1);
    EXPECT_EQ(sum.curveId(), (FullCurveId{FullCurveId::Sum, FullCurveId::Input, 1}));
    computeNow(sum);
    for (const auto &v : sum.complexCurve().values)
        ASSERT_EQ(v, std::complex<float>(0.0f, 0.0f));
}

TEST_F(SumCurves, TotalAppliesTheInputChainAndOnlyItsInputInvalidatesIt)
{
    Tebik::TreeItem *input = preset->item(addr("/device/input[0]"));
    // With the EQs off, no gain, no delay and no inversion the input chain is neutral, so the
    // total can be compared with the sum for exact equality below.
    for (Tebik::TreeItem *eq : input->children(QStringLiteral("eq")))
        eq->setChildValue(QStringLiteral("active"), false);
    input->setChildValue(QStringLiteral("gain"), 0.0);
    input->setChildValue(QStringLiteral("delay"), 0);
    input->setChildValue(QStringLiteral("phase-inversion"), false);

    auto sum = std::make_shared<Tebil::SumCurveCalculator>(
        QList<std::shared_ptr<Tebil::CurveCalculator>>{net(0, flat({0.5f, 0.25f}, 0.0))}, preset.get(), 0);
    Tebil::TotalCurveCalculator total(sum, preset.get(), addr("/device/input[0]"));
    EXPECT_EQ(total.curveId(), (FullCurveId{FullCurveId::Net, FullCurveId::Input, 0}));
    EXPECT_EQ(total.resultTypes(), (QList<int>{0, 4, 3}));
    computeNow(total);
    EXPECT_EQ(total.complexCurve().values, sum->complexCurve().values);
    // 8193 bins from zero to half the sample rate correspond to 2 * (8193 - 1) = 16384 real
    // samples.
    EXPECT_EQ(total.impulseResponse().samples.size(), 2 * 8192);

    input->setChildValue(QStringLiteral("phase-inversion"), true);
    // The reset to state 0 may come some time after the preset change, hence the wait. The sum
    // must keep its state 2, because the settings of the input are no part of it.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return total.stateId() == 0; }, 5000));
    EXPECT_EQ(sum->stateId(), 2);
    computeNow(total);
    // Inversion makes the total the negative of the sum, so both add up to zero. Bin 0 would prove
    // nothing here, as it is empty either way.
    EXPECT_NEAR(std::abs(total.complexCurve().values.at(100) + sum->complexCurve().values.at(100)), 0.0, 1e-6);
}
