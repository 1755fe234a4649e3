/*
 * Checks the curves derived for one output: the net curve, the net filter with and without the
 * amplifier, and the measurement chosen by id. The calculators read their sources through shared
 * pointers, so the tests put fixed curves and an identity FIR upstream and compare against values
 * worked out by hand. One fixture sets output 0 to neutral, so that each test switches on just the
 * setting it is about; the other backs a measurement model with a project database. Invalidation
 * is tested as well: watched items act at once, while staleness passed from curve to curve needs
 * the event loop.
 */
#include "tebil/curves/outputcurvecalculators.h"

#include "tebil/curves/sumcurvecalculator.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/devpresets/rules/derivedvalues.h"

#include "tebik/curves/spkwriter.h"
#include "tebik/dsp/filters/filter.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/treeitem.h"

#include "curvefixture.h"
#include "postedevents.h"
#include "waituntil.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <sstream>

using namespace CurveTest;
using Tebil::FullCurveId;

namespace {

//! A FIR calculator stand-in holding one filter and its curve on a frequency list.
class FixedFir : public FixedCurve
{
public:
    // The base is built without data and the body fills it in. The responses come from the member,
    // since the fir argument is empty once it has been moved from.
    FixedFir(std::unique_ptr<Tebik::FirFilter> fir, const QList<double> &frequencies)
        : FixedCurve(FullCurveId{FullCurveId::Fir, FullCurveId::Output, 0}), filter(std::move(fir))
    {
        data.frequencies = frequencies;
        for (double f : frequencies)
            data.values.append(filter->response(2 * M_PI * f));
    }
    // Lends the filter out; it remains owned here, so the pointer is good for as long as this
    // calculator lives.
    const Tebik::FirFilter *firFilter() const override { return filter.get(); }
    Tebik::ComplexCurve complexCurveOn(const Tebik::SamplingMetaData &grid) const override
    {
        QList<std::complex<float>> v;
        // Bin k stands at k times the grid's angular step, which is already the unit response()
        // takes, so no factor of 2 * pi appears here.
        for (quint64 k = 0; k < grid.nSamples; ++k)
            v.append(std::complex<float>(filter->response(k * grid.angularStep)));
        return Tebik::ComplexCurve(v, grid);
    }
    std::unique_ptr<Tebik::FirFilter> filter;
};

// The offset goes into the sampling data alone; the values themselves are not rotated in phase to
// match it.
Tebik::ComplexCurve flatCurve(std::complex<float> v, quint64 bins, double offsetMs = 0.0)
{
    QList<std::complex<float>> values;
    for (quint64 k = 0; k < bins; ++k)
        values.append(v);
    return Tebik::ComplexCurve(values, Tebik::SamplingMetaData(48000.0, bins,
                                                              Tebik::SamplingMetaData::angularStepFor(48000.0, bins),
                                                              offsetMs));
}

const QList<double> frequencies{50.0, 500.0, 1000.0, 4000.0};

//! A curve that every change under a watched address touches, or that goes stale with the curve it reads.
class Concerned : public Tebil::CurveCalculatorBase
{
public:
    // The channel numbers 7 and 8 in the two constructors keep these ids apart from the curves of
    // output 0 under test.
    Concerned(Tebik::DPreset *preset, const Tebik::TIAddr &watched)
        : CurveCalculatorBase(FullCurveId{FullCurveId::Net, FullCurveId::Output, 7}, preset)
    {
        watchAddress(watched);
    }
    // Watches no address, hence the null preset: the one way for it to go stale is through the
    // curve it depends on.
    explicit Concerned(const std::shared_ptr<Tebil::CurveCalculator> &reads)
        : CurveCalculatorBase(FullCurveId{FullCurveId::Net, FullCurveId::Output, 8}, nullptr)
    {
        addDependency(reads);
    }
    QList<int> resultTypes() const override { return {}; }

protected:
    // Has nothing to work out and completes on the spot, so computeNow can bring it back to a
    // complete state before each change.
    void compute() override { notifyCompleted(); }
};

// Filters, bands, gain, delay, polarity, mute and post-FIR delay of output 0 are all set to values
// without effect, so a test's expected curve follows from its own changes alone.
class OutputCurves : public CurvePresets
{
protected:
    void SetUp() override
    {
        preset = load("default-hmx-2way.xml");
        ASSERT_TRUE(preset);
        output = preset->item(addr("/device/output[0]"));
        for (Tebik::TreeItem *f : output->children(QStringLiteral("filter")))
            f->setChildValue(QStringLiteral("active"), false);
        for (Tebik::TreeItem *f : output->children(QStringLiteral("eq")))
            f->setChildValue(QStringLiteral("active"), false);
        output->setChildValue(QStringLiteral("gain"), 0.0);
        output->setChildValue(QStringLiteral("delay"), 0);
        output->setChildValue(QStringLiteral("phase-inversion"), false);
        output->setChildValue(QStringLiteral("mute"), false);
        output->setChildValue(QStringLiteral("post-fir-delay"), 0);
        // 257 bins belong to the 512 taps of the FIR below: 512 / 2 + 1. The pre-FIR curves in the
        // tests use 8193 bins, so the size of a result tells which grid it is on.
        firGrid = Tebik::SamplingMetaData(48000.0, 257);
        fir = std::make_shared<FixedFir>(Tebik::makeIdentityFir(512, firGrid), frequencies);
    }
    std::unique_ptr<Tebik::DPreset> preset;
    Tebik::TreeItem *output = nullptr;
    Tebik::SamplingMetaData firGrid;
    std::shared_ptr<FixedFir> fir;
};

} // namespace

TEST_F(OutputCurves, MutedOutputIsZeroOnThePreFirGrid)
{
    output->setChildValue(QStringLiteral("mute"), true);
    auto preFir = std::make_shared<FixedCurve>(FullCurveId{FullCurveId::PreFir, FullCurveId::Output, 0},
                                               Tebil::CurveData{}, flatCurve({1.0f, 0.0f}, 8193));
    // The source curve is one throughout, so zeros in the result can come from nothing but the
    // mute.
    Tebil::OutputCurveCalculator net(preFir, fir, preset.get(), addr("/device/output[0]"));
    EXPECT_EQ(net.curveId(), (FullCurveId{FullCurveId::Net, FullCurveId::Output, 0}));
    computeNow(net);
    const Tebik::ComplexCurve c = net.complexCurve();
    // A muted output keeps the 8193 bins of its source and is not moved to the 257 bins of the
    // FIR.
    EXPECT_EQ(c.samplingData.nSamples, 8193u);
    ASSERT_EQ(c.values.size(), 8193);
    for (const auto &v : c.values)
        ASSERT_EQ(v, std::complex<float>(0.0f, 0.0f));
}

TEST_F(OutputCurves, NeutralOutputGivesThePreFirCurveOnTheFirGrid)
{
    // The time offset of 0.25 differs from the FIR grid's own, which makes visible whose offset
    // the net curve takes over.
    auto preFir = std::make_shared<FixedCurve>(FullCurveId{FullCurveId::PreFir, FullCurveId::Output, 0},
                                               Tebil::CurveData{}, flatCurve({0.5f, 0.5f}, 8193, 0.25));
    Tebil::OutputCurveCalculator net(preFir, fir, preset.get(), addr("/device/output[0]"));
    computeNow(net);
    const Tebik::ComplexCurve c = net.complexCurve();
    // Bins and step come from the FIR grid, the offset from the pre-FIR curve.
    EXPECT_EQ(c.samplingData.nSamples, firGrid.nSamples);
    EXPECT_DOUBLE_EQ(c.samplingData.angularStep, firGrid.angularStep);
    EXPECT_EQ(c.samplingData.offset, 0.25);
    EXPECT_NEAR(std::abs(c.values.at(100) - std::complex<float>(0.5f, 0.5f)), 0.0, 1e-5);
    // 257 bins turn into 2 * (257 - 1) = 512 real samples.
    EXPECT_EQ(net.impulseResponse().samples.size(), 2 * 256);

    output->setChildValue(QStringLiteral("phase-inversion"), true);
    computeNow(net);
    // Inversion negates the curve, so adding the original value has to give nearly zero.
    EXPECT_NEAR(std::abs(net.complexCurve().values.at(100) + std::complex<float>(0.5f, 0.5f)), 0.0, 1e-5);
}

TEST_F(OutputCurves, NetFilterAppliesPostFirDelayGainPolarityAndInputs)
{
    const QList<Tebik::TIAddr> inputs{addr("/device/input[0]")};
    // Computed once with neutral settings as a reference. Dividing by it later cancels the FIR and
    // the input chain, which leaves the output's own settings.
    Tebil::NetFilterCurveCalculator plain(fir, preset.get(), addr("/device/output[0]"), inputs);
    computeNow(plain);
    const Tebil::CurveData base = plain.result();
    ASSERT_EQ(base.frequencies, frequencies);

    // A post-fir-delay of 48 has to act as the 0.001 s used in the expected phase, which is 48
    // samples at 48 kHz.
    output->setChildValue(QStringLiteral("post-fir-delay"), 48);
    output->setChildValue(QStringLiteral("gain"), -6.0);
    output->setChildValue(QStringLiteral("phase-inversion"), true);
    computeNow(plain);
    const Tebil::CurveData changed = plain.result();
    for (int i = 0; i < frequencies.size(); ++i) {
        const std::complex<double> ratio = changed.values.at(i) / base.values.at(i);
        // The minus sign is the inversion and the exponential is -6 dB, about 0.501. At 500 Hz the
        // delay turns the phase by -pi, so both signs cancel and the ratio is +0.501; at 1000 Hz
        // it turns a full circle and the ratio is -0.501.
        const std::complex<double> expected = -std::exp(-6.0 * std::log(10.0) / 20.0) *
                                              std::polar(1.0, -2 * M_PI * frequencies.at(i) * 0.001);
        EXPECT_NEAR(std::abs(ratio - expected), 0.0, 1e-9) << frequencies.at(i);
    }
}

TEST_F(OutputCurves, NetFilterOfTwoInputsSumsTheirChains)
{
    const QList<Tebik::TIAddr> one{addr("/device/input[0]")};
    ASSERT_GE(preset->deviceItem()->childCount(QStringLiteral("input")), 1);
    // The second input has to exist before its address is looked up on the next line.
    preset->deviceItem()->setChildCount(QStringLiteral("input"), 2);
    // A different gain keeps the two chains apart; with equal chains, counting the first one twice
    // would pass unnoticed.
    preset->item(addr("/device/input[1]"))->setChildValue(QStringLiteral("gain"), -12.0);
    const QList<Tebik::TIAddr> two{addr("/device/input[0]"), addr("/device/input[1]")};
    Tebil::NetFilterCurveCalculator a(fir, preset.get(), addr("/device/output[0]"), one);
    Tebil::NetFilterCurveCalculator b(fir, preset.get(), addr("/device/output[0]"), two);
    computeNow(a);
    computeNow(b);
    const double fs = Tebik::sampleRateOf(preset.get());
    const auto second = Tebik::inputChainFromItem(preset->item(addr("/device/input[1]")), fs);
    const auto first = Tebik::inputChainFromItem(preset->item(addr("/device/input[0]")), fs);
    for (int i = 0; i < frequencies.size(); ++i) {
        const double w = 2 * M_PI * frequencies.at(i);
        // The curve for one input is a common part times the first chain. Dividing by that chain
        // and multiplying by the sum of both gives the curve for two, without computing the common
        // part here.
        const std::complex<double> expected =
            a.result().values.at(i) * (first->response(w) + second->response(w)) / first->response(w);
        EXPECT_NEAR(std::abs(b.result().values.at(i) - expected), 0.0, 1e-9);
    }
}

TEST_F(OutputCurves, EachCalculatorIgnoresTheChangesThatDoNotConcernIt)
{
    auto preFir = std::make_shared<FixedCurve>(FullCurveId{FullCurveId::PreFir, FullCurveId::Output, 0},
                                               Tebil::CurveData{}, flatCurve({1.0f, 0.0f}, 8193));
    auto netFilter = std::make_shared<Tebil::NetFilterCurveCalculator>(fir, preset.get(), addr("/device/output[0]"),
                                                                       QList<Tebik::TIAddr>{});
    Tebil::NetFilterPlusCurveCalculator plus(netFilter, preset.get(), addr("/device/output[0]"));
    Tebil::OutputCurveCalculator net(preFir, fir, preset.get(), addr("/device/output[0]"));
    EXPECT_EQ(plus.curveId(), (FullCurveId{FullCurveId::NetFilterPlusAmp, FullCurveId::Output, 0}));

    // One change and, for each of the three calculators, whether it must go stale from it.
    struct Row
    {
        QString address;
        QVariant value;
        bool netFilter, plus, net;
    };
    const Tebik::TreeItem *limiter = output->findChild(QStringLiteral("band-peaklimiter"));
    ASSERT_TRUE(limiter && !limiter->childItems().isEmpty());
    // The limiter's first child is looked up rather than named, so the row works with whichever
    // parameter the preset lists first.
    const QString limiterChild = QStringLiteral("/device/output[0]/band-peaklimiter[0]/") + limiter->childItems().first()->xmlTag();
    // The external gain matters past the net filter, maxw to the net curve alone, and the gain to
    // all three. The limiter row makes sure that watching an output does not mean reacting to
    // everything beneath it.
    const Row rows[] = {
        {QStringLiteral("/device/output[0]/extgain"), 3.0, false, true, true},
        {QStringLiteral("/device/output[0]/maxw"), 123.0, false, false, true},
        {QStringLiteral("/device/output[0]/gain"), -3.0, true, true, true},
        {limiterChild, QVariant(), false, false, false},
    };
    // Made after the calculators under test, so each change reaches them first.
    auto touched = std::make_shared<Concerned>(preset.get(), addr("/device/output[0]"));
    Concerned chained(touched);
    int announced = 0;
    QObject::connect(&chained, &Tebil::CurveCalculator::resultInvalidated, [&announced] { ++announced; });
    for (const Row &r : rows) {
        // Computing plus also brings the net filter it reads up to date, so all three calculators
        // are complete before the change and a state of 0 afterwards can be put down to this row.
        computeNow(plus);
        computeNow(net);
        computeNow(chained);
        // Reset after the computing, so that only an announcement caused by the change below ends
        // the wait.
        announced = 0;
        Tebik::TreeItem *item = preset->item(Tebik::TIAddr::fromString(r.address));
        // A row without a value raises the present one by 1, which guarantees an actual change;
        // setting an equal value might prove nothing.
        item->setValue(r.value.isValid() ? r.value : QVariant(item->value().toDouble() + 1.0));
        // A calculator watching the item goes stale at once, one reading it a turn of the event loop
        // later, and announces that a turn after. Once the chained curve has announced, every
        // invalidation that the change set off along a chain as long has arrived.
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return announced > 0; }, 5000)) << r.address.toStdString();
        EXPECT_EQ(netFilter->stateId() == 0, r.netFilter) << r.address.toStdString();
        // The curve with amplifier reads the net filter and so goes stale along with it, besides
        // the changes it watches itself.
        EXPECT_EQ(plus.stateId() == 0, r.plus || r.netFilter) << r.address.toStdString();
        EXPECT_EQ(net.stateId() == 0, r.net) << r.address.toStdString();
    }
}

TEST_F(OutputCurves, AmplifierGainFollowsTheOutputLevel)
{
    auto netFilter = std::make_shared<Tebil::NetFilterCurveCalculator>(fir, preset.get(), addr("/device/output[0]"),
                                                                       QList<Tebik::TIAddr>{});
    Tebil::NetFilterPlusCurveCalculator plus(netFilter, preset.get(), addr("/device/output[0]"));
    computeNow(plus);
    const double level = Tebil::outputLevelWithGain(*preset, addr("/device/output[0]"));
    // The level is in decibels and becomes a factor on the amplitude: 20 dB would give 10, 0 dB
    // gives 1.
    const double a = std::pow(10.0, level / 20.0);
    for (int i = 0; i < frequencies.size(); ++i)
        EXPECT_NEAR(std::abs(plus.result().values.at(i) - a * netFilter->result().values.at(i)), 0.0, 1e-9 * a);
    // The same factor must hold on a grid that neither curve was computed for. Magnitudes are
    // compared at one bin, with a wider tolerance for the single precision values.
    const Tebik::ComplexCurve on = plus.complexCurveOn(Tebik::SamplingMetaData(48000.0, 33));
    EXPECT_NEAR(std::abs(on.values.at(3)), a * std::abs(netFilter->complexCurveOn(Tebik::SamplingMetaData(48000.0, 33)).values.at(3)),
                1e-4 * a);
}

class MeasurementCurves : public CurvePresets
{
protected:
    void SetUp() override
    {
        // Both rows carry their id as curve value, so a result shows which row it was read from.
        // Row 4 has a stored offset of 1.5 and no distance; row 7 has an offset of 2.0 and a
        // distance of 0.343. They are inserted before the model is made.
        project.insert("measurements", 4, 4.0f, 1.5);
        project.insert("measurements", 7, 7.0f, 2.0, 0.343);
        model = std::make_unique<Tebil::MeasurementListModel>(QStringLiteral("measurements"), project.db);
        preset = load("default-hmx-2way.xml");
        ASSERT_TRUE(preset);
    }
    // The model works on the project's database, so it is given up while the project still exists.
    void TearDown() override { model.reset(); }
    ProjectFile project;
    std::unique_ptr<Tebil::MeasurementListModel> model;
    std::unique_ptr<Tebik::DPreset> preset;
};

TEST_F(MeasurementCurves, MicDistancePlacesTheCurveInTime)
{
    const Tebik::TIAddr idAddr = addr("/device/output[0]/measurement-id");
    Tebil::MeasurementCurveCalculator c(model.get(), preset.get(), idAddr);
    EXPECT_EQ(c.curveId(), (FullCurveId{FullCurveId::Measurement, FullCurveId::Output, 0}));

    preset->item(idAddr)->setValue(4);
    computeNow(c);
    EXPECT_EQ(c.complexCurve().values.size(), 1025);
    EXPECT_EQ(c.complexCurve().values.at(3), std::complex<float>(4.0f, 0.0f));
    // Without a microphone distance the offset stored with the measurement is used.
    EXPECT_DOUBLE_EQ(c.complexCurve().samplingData.offset, 1.5);
    EXPECT_EQ(c.impulseResponse().samples.size(), 2048);

    preset->item(idAddr)->setValue(7);
    // Choosing another id makes the curve stale, since the calculator watches the id item.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return c.stateId() == 0; }, 5000));
    computeNow(c);
    // The distance takes precedence over the stored 2.0: 0.343 / 343.2146 * 1000 is about 0.9994
    // ms.
    EXPECT_NEAR(c.complexCurve().samplingData.offset, 0.343 / 343.2146 * 1000.0, 1e-5);

    // An id without a row yields an empty curve, yet the calculation still completes.
    preset->item(idAddr)->setValue(99);
    computeNow(c);
    EXPECT_TRUE(c.complexCurve().values.isEmpty());
}

TEST_F(MeasurementCurves, OnlyTheDistanceOfTheRowInUseInvalidates)
{
    const Tebik::TIAddr idAddr = addr("/device/output[0]/measurement-id");
    preset->item(idAddr)->setValue(4);
    Tebil::MeasurementCurveCalculator c(model.get(), preset.get(), idAddr);
    computeNow(c);
    // Row 7 is not the one selected, so its new distance must leave the curve for row 4 complete.
    ASSERT_TRUE(model->setMeasurementMicDistance(7, 1.0));
    // The model tells of the change at once; whatever that put on its way has arrived.
    ZuvTest::deliverPostedEvents();
    EXPECT_EQ(c.stateId(), 2);
    // Chosen to come out even: 0.6864292 / 343.2146 * 1000 = 2.0 ms, clearly apart from the stored
    // 1.5.
    ASSERT_TRUE(model->setMeasurementMicDistance(4, 0.6864292));
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return c.stateId() == 0; }, 5000));
    computeNow(c);
    EXPECT_NEAR(c.complexCurve().samplingData.offset, 2.0, 1e-5);
}
