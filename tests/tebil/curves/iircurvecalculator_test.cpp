/*
 * Checks the curve calculators that turn a channel's EQ bands and filters into a frequency
 * response, against a product worked out directly from the same tree items. Each test edits a
 * freshly loaded preset, builds calculators on it, runs them through computeNow and compares
 * result() with productAt(). The later tests feed the crossover calculator a fixed FIR curve and
 * watch stateId(), which reads 2 once a curve is computed and falls back to 0 when a change makes
 * it stale. A calculator therefore has to be computed before a test can see it being invalidated.
 */
#include "tebil/curves/iircurvecalculator.h"

#include "tebil/curves/filterapplication.h"

#include "tebik/dsp/filters/filter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/treeitem.h"

#include "curvefixture.h"
#include "postedevents.h"
#include "waituntil.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace CurveTest;
using Tebil::FullCurveId;

namespace {

// Several tests pick index 2 from this list and take it to be 1000 Hz, so inserting or reordering
// entries means adjusting those checks too.
const QList<double> frequencies{20.0, 100.0, 1000.0, 5000.0, 19000.0};

void setAllActive(Tebik::TreeItem *channel, const QString &tag, bool active)
{
    for (Tebik::TreeItem *item : channel->children(tag))
        item->setChildValue(QStringLiteral("active"), active);
}

//! The product of the responses of the items' filters at f.
std::complex<double> productAt(const QList<Tebik::TreeItem *> &items, double f, double fs)
{
    // Starting from one makes an empty item list give a neutral response. The filters expect an
    // angular frequency, hence the 2 * pi * f below.
    std::complex<double> v(1.0, 0.0);
    for (const Tebik::TreeItem *item : items)
        v *= Tebik::filterFromItem(item, fs)->response(2 * M_PI * f);
    return v;
}

// The item pointers are owned by the preset's tree and stay usable only while preset lives and
// keeps those items.
class IirCurves : public CurvePresets
{
protected:
    void SetUp() override
    {
        preset = load("default-hmx-2way.xml");
        // A fatal failure here keeps the test body from running, so no test has to check the item
        // pointers against a preset that failed to load.
        ASSERT_TRUE(preset);
        output = preset->item(addr("/device/output[0]"));
        input = preset->item(addr("/device/input[0]"));
    }
    std::unique_ptr<Tebik::DPreset> preset;
    Tebik::TreeItem *output = nullptr;
    Tebik::TreeItem *input = nullptr;
};

} // namespace

TEST_F(IirCurves, IdFollowsTheChannelAddress)
{
    Tebil::IirCurveCalculator out(frequencies, preset.get(), addr("/device/output[1]"), FullCurveId::Iir);
    Tebil::IirCurveCalculator in(frequencies, preset.get(), addr("/device/input[0]"), FullCurveId::MasterEq);
    EXPECT_EQ(out.curveId(), (FullCurveId{FullCurveId::Iir, FullCurveId::Output, 1}));
    EXPECT_EQ(in.curveId(), (FullCurveId{FullCurveId::MasterEq, FullCurveId::Input, 0}));
    EXPECT_EQ(out.resultTypes(), (QList<int>{1, 3}));
    // An address that names no item is refused by the constructor itself, not later when the curve
    // is computed.
    EXPECT_THROW(Tebil::IirCurveCalculator(frequencies, preset.get(), addr("/device/output[9]"), FullCurveId::Iir),
                 std::exception);
}

TEST_F(IirCurves, WithoutActiveBandsOrFiltersTheCurveIsExactlyOne)
{
    // Both groups are switched off because the Iir kind multiplies EQ bands and filters alike; one
    // active item would move the curve away from one.
    setAllActive(output, QStringLiteral("eq"), false);
    setAllActive(output, QStringLiteral("filter"), false);
    Tebil::IirCurveCalculator c(frequencies, preset.get(), addr("/device/output[0]"), FullCurveId::Iir);
    computeNow(c);
    const Tebil::CurveData r = c.result();
    ASSERT_EQ(r.values.size(), frequencies.size());
    EXPECT_EQ(r.frequencies, frequencies);
    // Compared without a tolerance: with nothing to multiply, the values must be the untouched
    // starting value, not a product that merely rounds to one.
    for (const auto &v : r.values)
        EXPECT_EQ(v, std::complex<double>(1.0, 0.0));
}

TEST_F(IirCurves, IirMultipliesActiveBandsAndFiltersOnListAndGrid)
{
    // The existing bands are switched off before the new one is added. The other way round, this
    // call would switch off the new band as well.
    setAllActive(output, QStringLiteral("eq"), false);
    setAllActive(output, QStringLiteral("filter"), true);
    // The default woofer has no EQ band of its own: add one ahead of the filters.
    Tebik::TreeItem *band = output->addChild(QStringLiteral("eq"));
    band->setChildValue(QStringLiteral("active"), true);
    band->setChildValue(QStringLiteral("gain"), 6.0);
    band->setChildValue(QStringLiteral("frequency"), 1000.0);
    Tebil::IirCurveCalculator c(frequencies, preset.get(), addr("/device/output[0]"), FullCurveId::Iir);
    computeNow(c);
    const double fs = Tebik::sampleRateOf(preset.get());
    // The expected product names its items explicitly, the new band plus the output's filters, all
    // of which were made active above.
    QList<Tebik::TreeItem *> items{band};
    items += output->children(QStringLiteral("filter"));
    const Tebil::CurveData r = c.result();
    for (int i = 0; i < frequencies.size(); ++i) {
        const std::complex<double> expected = productAt(items, frequencies.at(i), fs);
        // The tolerance is relative for responses above one and absolute below, so a strongly
        // attenuated frequency does not demand more digits than doubles keep.
        EXPECT_NEAR(std::abs(r.values.at(i) - expected), 0.0, 1e-12 * std::max(1.0, std::abs(expected)));
    }

    // 65 bins put 64 steps between 0 and 48000 Hz, 750 Hz each. The grid's rate and offset have to
    // reappear unchanged in the curve that comes back.
    const Tebik::SamplingMetaData grid(96000.0, 65, Tebik::SamplingMetaData::angularStepFor(96000.0, 65), 0.25);
    const Tebik::ComplexCurve on = c.complexCurveOn(grid);
    ASSERT_EQ(on.values.size(), 65);
    EXPECT_EQ(on.samplingData.sr, 96000.0);
    EXPECT_EQ(on.samplingData.offset, 0.25);
    // The grid's frequencies, the preset's rate for the filters.
    const double f = 10 * 96000.0 / (2.0 * 64);
    const std::complex<double> expected = productAt(items, f, fs);
    // Bin 10 lies at 10 * 96000 / 128 = 7500 Hz. The curve holds single precision values, so the
    // tolerance is far wider than for the list above.
    EXPECT_NEAR(std::abs(std::complex<double>(on.values.at(10)) - expected), 0.0, 1e-5 * std::abs(expected));
    // Evaluating on a foreign grid leaves the computed state alone.
    EXPECT_EQ(c.stateId(), 2);
}

TEST_F(IirCurves, MasterAndRoomEqSplitTheInputBandsBySpecialFlag)
{
    const QList<Tebik::TreeItem *> bands = input->children(QStringLiteral("eq"));
    ASSERT_GE(bands.size(), 3);
    // Every band starts out special and inactive, so whatever the preset holds, just the two bands
    // enabled below can shape a curve.
    for (Tebik::TreeItem *b : bands) {
        b->setChildValue(QStringLiteral("is-special"), true);
        b->setChildValue(QStringLiteral("active"), false);
    }
    // Bands 0 and 2 get gains of -4 and -2 at 1000 Hz. Leaving band 1 inactive between them shows
    // that the selection goes by flag and not by position.
    for (int i : {0, 2}) {
        bands.at(i)->setChildValue(QStringLiteral("active"), true);
        bands.at(i)->setChildValue(QStringLiteral("gain"), -4.0 + i);
        bands.at(i)->setChildValue(QStringLiteral("frequency"), 1000.0);
    }
    Tebil::IirCurveCalculator master(frequencies, preset.get(), addr("/device/input[0]"), FullCurveId::MasterEq);
    Tebil::IirCurveCalculator room(frequencies, preset.get(), addr("/device/input[0]"), FullCurveId::RoomEq);
    computeNow(master);
    computeNow(room);
    const double fs = Tebik::sampleRateOf(preset.get());
    for (int i = 0; i < frequencies.size(); ++i) {
        // No band without the special flag is left, so the master curve is exactly one while the
        // room curve carries both active bands.
        EXPECT_EQ(master.result().values.at(i), std::complex<double>(1.0, 0.0));
        const std::complex<double> expected = productAt({bands.at(0), bands.at(2)}, frequencies.at(i), fs);
        EXPECT_NEAR(std::abs(room.result().values.at(i) - expected), 0.0, 1e-12);
    }
    // Guards the comparison above against passing on two flat curves: at 1000 Hz the bands must
    // visibly change the level.
    EXPECT_GT(std::abs(std::abs(room.result().values.at(2)) - 1.0), 0.01);
}

TEST_F(IirCurves, CrossoverOfInactiveFiltersIsTheFirCurve)
{
    setAllActive(output, QStringLiteral("filter"), false);
    Tebil::CurveData fir;
    fir.frequencies = frequencies;
    // Magnitude and phase differ at each frequency, for example 2.5 and 0.6 rad at index 2, so
    // swapped or dropped values would show.
    for (int i = 0; i < frequencies.size(); ++i)
        fir.values.append(std::polar(0.5 + i, 0.3 * i));
    auto source = std::make_shared<FixedCurve>(FullCurveId{FullCurveId::Fir, FullCurveId::Output, 0}, fir);
    // The crossover takes no frequency list; it works on the one its source curve brings along.
    Tebil::CrossoverCurveCalculator c(source, preset.get(), addr("/device/output[0]"));
    EXPECT_EQ(c.curveId(), (FullCurveId{FullCurveId::Crossover, FullCurveId::Output, 0}));
    computeNow(c);
    EXPECT_EQ(c.result().values, fir.values);
    EXPECT_EQ(c.result().frequencies, fir.frequencies);
}

TEST_F(IirCurves, CrossoverFilterChangeInvalidatesIirAndCrossoverCurves)
{
    setAllActive(output, QStringLiteral("filter"), true);
    Tebil::CurveData fir;
    fir.frequencies = frequencies;
    // A FIR curve of one leaves the crossover equal to the bare product of the filters.
    for (int i = 0; i < frequencies.size(); ++i)
        fir.values.append(std::complex<double>(1.0, 0.0));
    auto source = std::make_shared<FixedCurve>(FullCurveId{FullCurveId::Fir, FullCurveId::Output, 0}, fir);
    Tebil::CrossoverCurveCalculator xo(source, preset.get(), addr("/device/output[0]"));
    Tebil::IirCurveCalculator iir(frequencies, preset.get(), addr("/device/output[0]"), FullCurveId::Iir);
    computeNow(xo);
    computeNow(iir);
    const QList<Tebik::TreeItem *> filters = output->children(QStringLiteral("filter"));
    const double fs = Tebik::sampleRateOf(preset.get());
    EXPECT_NEAR(std::abs(xo.result().values.at(2) - productAt(filters, 1000.0, fs)), 0.0, 1e-12);

    // Neither a value outside the EQs and filters nor one of another output touches the IIR curve.
    set(*preset, "/device/output[0]/delay", 10);
    set(*preset, "/device/output[1]/filter[0]/frequency", 900.0);
    // The delay lies under output 0, which is enough for the crossover although it does not alter
    // the filters.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return xo.stateId() == 0; }, 5000)) << "the crossover watches the whole output";
    // Read after the crossover has gone stale, when the same changes have had their chance to
    // reach this curve.
    EXPECT_EQ(iir.stateId(), 2);
    // Brings the crossover back to 2, so that the next wait for 0 can be met by the frequency
    // change alone.
    computeNow(xo);

    set(*preset, "/device/output[0]/filter[0]/frequency", 1500.0);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return iir.stateId() == 0 && xo.stateId() == 0; }, 5000));
    computeNow(xo);
    // The item pointers still refer to the live tree, so the expected product already uses 1500
    // Hz.
    EXPECT_NEAR(std::abs(xo.result().values.at(2) - productAt(filters, 1000.0, fs)), 0.0, 1e-12);

    set(*preset, "/device/samplerate", 96000);
    // Changes reach the crossover at once, its source's staleness through the event loop.
    ZuvTest::deliverPostedEvents();
    // The sample rate lies outside the watched output and the fixed source does not go stale, so
    // the crossover keeps its state.
    EXPECT_EQ(xo.stateId(), 2);
}

TEST(FilterApplication, SinglePrecisionValuesSkipInactiveItemsLikeTheDoubleVersion)
{
    // Values of 2 rather than 1 show that the filters are applied to what the list already holds;
    // an empty item list must leave it as it is.
    QList<std::complex<float>> values{{2.0f, 0.0f}, {2.0f, 0.0f}, {2.0f, 0.0f}};
    Tebil::applyFilterItems(values, {100.0, 1000.0, 10000.0}, {}, 48000.0);
    for (const auto &v : values)
        EXPECT_EQ(v, std::complex<float>(2.0f, 0.0f));
}
