/*
 * Checks the path from preset tree items to filters and back. A fixture describes an input channel
 * and builds a tree on it; the tests fill in equalizer bands, crossovers, gain, delay and FIR
 * items, turn them into filter objects and compare these with known values or directly built
 * filters. Further tests read FIR design settings and windows, convert delays to seconds, look up
 * a preset's sample rate and multiply active items into a curve. Illegal enumeration values are
 * mostly expected to surface as exceptions that name the value and the tag.
 */
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/bypassfilter.h"
#include "tebik/dsp/delaytime.h"
#include "tebik/dsp/design/firdesignsettings.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/design/irwindow.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/dsp/design/targetresponse.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include "testutil.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace Tebik;

namespace {

constexpr double kPi = 3.14159265358979323846;

/*!
 * input > {eq[0..4] > {eqtype, frequency, gain, quality, active},
 *          filter[0..2] > {frequency, filtertype, characteristic, order, active},
 *          gain, delay?, delay-with-unit? > {delay-unit, delay-num}, phase-inversion?, fir?,
 *          crossover-fir? > {...}}
 * Enumerations that tests push out of range are plain integers here.
 */
class ItemFilters : public ::testing::Test
{
protected:
    // The description graph has to be complete before the root item is made from it in the last
    // statement. Nodes are shared between parents: frequency and active are children of both eq
    // and filter, so a changed limit or default applies to both.
    ItemFilters()
    {
        input = make("input", QMetaType::Void);
        eq = make("eq", QMetaType::Void);
        filter = make("filter", QMetaType::Void);
        auto *eqtype = make("eqtype", QMetaType::Int);
        eqtype->setDefaultValue(4);
        auto *frequency = make("frequency", QMetaType::Double);
        // Values that the tests compare exactly give whole numbers when multiplied by these
        // factors, such as 250.5 * 2 = 501 for a frequency or 2.25 * 400 = 900 for a quality. Keep
        // to such values when adding exact comparisons.
        frequency->setTransformFactor(2);
        frequency->minimum = 20;
        frequency->maximum = 24000;
        frequency->setDefaultValue(1000.0);
        auto *gain = make("gain", QMetaType::Double);
        gain->setTransformFactor(10000);
        gain->minimum = -80;
        gain->maximum = 20;
        auto *quality = make("quality", QMetaType::Double);
        quality->setTransformFactor(400);
        quality->setDefaultValue(0.7);
        auto *active = make("active", QMetaType::Bool);
        auto *filtertype = make("filtertype", QMetaType::Int);
        auto *characteristic = make("characteristic", TreeItemDescription::EnumType);
        // The position in this list is the number that addFilter stores and IirFilter takes: 0 is
        // Critical, 3 is Linkwitz-Riley. Reordering the names would select other filters.
        characteristic->setValueList({"Critical", "Bessel", "Butterworth", "Linkwitz-Riley"});
        characteristic->setDefaultValue(QStringLiteral("Bessel"));
        auto *order = make("order", QMetaType::Int);
        QStringList orders;
        // The list starts at 1, so a value and its position differ by one: order 4 sits at
        // position 3. One of the tests depends on this difference.
        for (int i = 1; i <= 16; ++i)
            orders << QString::number(i);
        order->setValueList(orders);
        order->setDefaultValue(QStringLiteral("2"));
        auto *delay = make("delay", QMetaType::Int);
        auto *delayWithUnit = make("delay-with-unit", QMetaType::Void);
        auto *delayUnit = make("delay-unit", QMetaType::Int);
        auto *delayNum = make("delay-num", QMetaType::Double);
        delayNum->setTransformFactor(10000);
        auto *phaseInversion = make("phase-inversion", QMetaType::Bool);
        auto *fir = make("fir", floatVectorTypeId());

        xfir = make("crossover-fir", QMetaType::Void);
        auto *smoothing = make("smoothing-oct-fraction", QMetaType::Double);
        auto *targetDelay = make("target-delay", QMetaType::Double);
        targetDelay->setTransformFactor(100);
        auto *taps = make("taps", QMetaType::Int);
        auto *equalize = make("equalize-measurement", QMetaType::Int);
        auto *targetSpl = make("target-spl", QMetaType::Double);
        auto *lowPassOnly = make("low-pass-only", QMetaType::Bool);
        auto *windowing = make("ir-windowing", QMetaType::Int);
        auto *windowParameter = make("window-parameter", QMetaType::Double);
        windowParameter->setTransformFactor(1000);
        auto *windowType = make("window-type", QMetaType::Int);
        auto *useOptimizer = make("use-optimizer", QMetaType::Bool);

        // Limits of 1, 1 make a child mandatory: it exists as soon as its parent does, which is
        // why the helpers can set values without adding children. Children that may occur 0 times
        // have to be added by the test that uses them.
        for (auto *c : {eqtype, frequency, gain, quality, active})
            eq->addChild(c, 1, 1);
        for (auto *c : {frequency, filtertype, characteristic, order, active})
            filter->addChild(c, 1, 1);
        delayWithUnit->addChild(delayUnit, 1, 1);
        delayWithUnit->addChild(delayNum, 1, 1);
        input->addChild(eq, 0, 4);
        input->addChild(filter, 0, 2);
        input->addChild(gain, 1, 1);
        input->addChild(delay, 0, 1);
        input->addChild(delayWithUnit, 0, 1);
        input->addChild(phaseInversion, 0, 1);
        input->addChild(fir, 0, 1);
        input->addChild(xfir, 0, 1);
        for (auto *c : {smoothing, targetDelay, taps, equalize, targetSpl, lowPassOnly, windowing, useOptimizer})
            xfir->addChild(c, 0, 1);
        // Two of each are allowed, and the window test fills both, addressing them by index 0 and
        // 1.
        xfir->addChild(windowParameter, 0, 2);
        xfir->addChild(windowType, 0, 2);

        root = std::make_unique<TreeItem>(input, true);
    }

    // Uses the tag as name and as XML tag alike. The returned pointer stays valid while the vector
    // grows, because only the unique_ptr moves and not the description it owns.
    TreeItemDescription *make(const char *tag, int type)
    {
        const QString t = QString::fromLatin1(tag);
        descriptions.push_back(std::make_unique<TreeItemDescription>(t, t, type));
        return descriptions.back().get();
    }

    // Adds a band to the root, which takes at most four. The arguments run type, frequency, gain,
    // quality, whereas the BiquadFilter constructor takes frequency, type, quality, gain; mixing
    // them up still compiles, as all are numbers.
    TreeItem *addEq(int type, double frequency, double gain, double quality, bool isActive)
    {
        TreeItem *item = root->addChild(QStringLiteral("eq"));
        item->setChildValue("eqtype", type);
        item->setChildValue("frequency", frequency);
        item->setChildValue("gain", gain);
        item->setChildValue("quality", quality);
        item->setChildValue("active", isActive);
        return item;
    }

    // Adds a crossover to the root, which takes at most two. The frequency comes fourth here but
    // first in the IirFilter constructor, which the tests use for their expected values.
    TreeItem *addFilter(int passType, int characteristic, int order, double frequency, bool isActive)
    {
        TreeItem *item = root->addChild(QStringLiteral("filter"));
        item->setChildValue("filtertype", passType);
        item->setChildValue("characteristic", characteristic);
        item->setChildValue("order", order);
        item->setChildValue("frequency", frequency);
        item->setChildValue("active", isActive);
        return item;
    }

    // Runs f and requires a TreeItemDataOutOfRange with exactly this text. Another exception type
    // is not caught here and leaves the helper, so GoogleTest reports it as a failure of the whole
    // test.
    static void expectOutOfRange(const std::function<void()> &f, const char *message)
    {
        try {
            f();
            ADD_FAILURE() << "no error, expected " << message;
        } catch (const TreeItemDataOutOfRange &e) {
            EXPECT_STREQ(e.what(), message);
        }
    }

    // Owns the descriptions that the raw pointers below refer to. It must stay declared before
    // root: members are destroyed in reverse order, so the tree goes first and its descriptions
    // are still there meanwhile.
    std::vector<std::unique_ptr<TreeItemDescription>> descriptions;
    TreeItemDescription *input = nullptr;
    TreeItemDescription *eq = nullptr;
    TreeItemDescription *filter = nullptr;
    TreeItemDescription *xfir = nullptr;
    std::unique_ptr<TreeItem> root;
};

SamplingMetaData gridOf(double fs)
{
    // 8193 points make 8192 steps, and steps of fs * pi / 8192 lead from 0 to fs * pi, the Nyquist
    // frequency in radians per second. At 48000 one step is about 18.41 rad/s.
    return SamplingMetaData(fs, 8193, fs * kPi / 8192, 0.0);
}

} // namespace

TEST_F(ItemFilters, InactiveItemsBecomeBypassOnTheStandardGrid)
{
    const TreeItem *band = addEq(4, 1000, 6, 1, false);
    const TreeItem *crossover = addFilter(0, 2, 4, 500, false);
    for (const TreeItem *item : {band, crossover}) {
        // The rate passed in is 96000, yet the bypass is expected on standardGrid() and not
        // compared with gridOf(96000.0) as active items are.
        const auto f = filterFromItem(item, 96000.0);
        ASSERT_NE(dynamic_cast<const BypassFilter *>(f.get()), nullptr);
        EXPECT_EQ(f->grid(), standardGrid());
        for (const auto &v : f->responses())
            ASSERT_EQ(v, std::complex<float>(1.0f, 0.0f));
    }
}

TEST_F(ItemFilters, EqItemBuildsBiquadOnTheGridOfItsRate)
{
    const TreeItem *band = addEq(6, 250.5, -4.5, 2.25, true);
    const auto f = filterFromItem(band, 96000.0);
    const auto *biquad = dynamic_cast<const BiquadFilter *>(f.get());
    ASSERT_NE(biquad, nullptr);
    EXPECT_EQ(biquad->grid(), gridOf(96000.0));
    EXPECT_EQ(biquad->param().eqtype, 6);
    EXPECT_EQ(biquad->param().frequency, 250.5);
    EXPECT_EQ(biquad->param().gain, -4.5);
    EXPECT_EQ(biquad->param().quality, 2.25);
    // Same numbers as in addEq above, but in constructor order: frequency, type, quality, gain.
    // Equal parameters and an equal grid have to give bit-identical responses, hence no tolerance.
    const BiquadFilter direct(250.5, 6, 2.25, -4.5, gridOf(96000.0));
    EXPECT_EQ(biquad->response(1234.0), direct.response(1234.0));
}

TEST_F(ItemFilters, EqtypeOutOfRangeNamesValueAndTag)
{
    TreeItem *band = addEq(4, 1000, 0, 1, true);
    band->setChildValue("eqtype", 11);
    // The message names the child that holds the illegal value, eqtype, and not the band around
    // it. The lambda reads the item when it is called, so each value has to be set before its
    // check.
    expectOutOfRange([&] { filterFromItem(band, 48000.0); }, "Illegal value 11 on item of tag eqtype");
    band->setChildValue("eqtype", -1);
    expectOutOfRange([&] { eqBiquadFromItem(band, 48000.0); }, "Illegal value -1 on item of tag eqtype");
}

TEST_F(ItemFilters, CrossoverReadsOrderValueNotItsListPosition)
{
    const TreeItem *crossover = addFilter(1, 3, 4, 800, true);
    // Order 4 is stored as the value 4 although it sits at position 3 of the list. Taking the
    // position instead would build a filter of order 3.
    ASSERT_EQ(crossover->childValue("order").toInt(), 4);
    const auto f = filterFromItem(crossover, 44100.0);
    const auto *iir = dynamic_cast<const IirFilter *>(f.get());
    ASSERT_NE(iir, nullptr);
    EXPECT_EQ(iir->order(), 4);
    EXPECT_EQ(iir->sections().size(), 2u);
    EXPECT_EQ(iir->passType(), 1);
    EXPECT_EQ(iir->characteristic(), 3);
    EXPECT_EQ(iir->frequency(), 800.0);
    EXPECT_EQ(iir->grid(), gridOf(44100.0));

    // All other children stay valid, so filtertype is the only possible reason for the error.
    TreeItem *bad = addFilter(0, 2, 2, 800, true);
    bad->setChildValue("filtertype", 2);
    expectOutOfRange([&] { crossoverIirFromItem(bad, 48000.0); }, "Illegal value 2 on item of tag filtertype");
    bad->setChildValue("filtertype", -1);
    expectOutOfRange([&] { filterFromItem(bad, 48000.0); }, "Illegal value -1 on item of tag filtertype");
}

TEST_F(ItemFilters, InvalidCharacteristicFailsInItsDescription)
{
    // A characteristic whose stored value is not in its list has no binary value.
    auto *badCharacteristic = make("characteristic", TreeItemDescription::EnumType);
    badCharacteristic->setValueList({QStringLiteral("Critical")});
    badCharacteristic->setDefaultValue(QStringLiteral("Nonsense"));
    auto *crossover = make("filter", QMetaType::Void);
    // Rebuilds the filter description with the same children except for the characteristic, which
    // is swapped for the broken one. The shared nodes still belong to the fixture, so they outlive
    // the local item below.
    for (const auto &spec : filter->childSpecs())
        crossover->addChild(spec.child->xmlTag() == QLatin1String("characteristic") ? badCharacteristic : spec.child, 1, 1);
    TreeItem item(crossover, true);
    item.setChildValue("active", true);
    // Makes sure that the default really yields an invalid value; otherwise the exception below
    // could have another cause.
    ASSERT_FALSE(item.childValue("characteristic").isValid());
    EXPECT_THROW(filterFromItem(&item, 48000.0), IllegalItemData);
}

TEST_F(ItemFilters, FiltersWriteBackIntoItems)
{
    // Starts inactive and with other values than the filter has, so each check below can succeed
    // only if writeToItem really wrote that child, including the active flag.
    TreeItem *band = addEq(0, 20, 0, 0.5, false);
    BiquadFilter(3150.5, 8, 1.25, -7.5, standardGrid()).writeToItem(band);
    EXPECT_EQ(band->childValue("active").toBool(), true);
    const auto biquad = eqBiquadFromItem(band, 48000.0);
    EXPECT_EQ(biquad->param().frequency, 3150.5);
    EXPECT_EQ(biquad->param().eqtype, 8);
    EXPECT_EQ(biquad->param().quality, 1.25);
    EXPECT_EQ(biquad->param().gain, -7.5);

    // Here too every child differs from the filter written into it: order 1 becomes 7, pass type 0
    // becomes 1, 100 Hz becomes 2500 Hz.
    TreeItem *crossover = addFilter(0, 0, 1, 100, false);
    IirFilter(2500.0, 1, 1, 7, standardGrid()).writeToItem(crossover);
    EXPECT_EQ(crossover->childValue("active").toBool(), true);
    EXPECT_EQ(crossover->childValue("order").toInt(), 7);
    const auto iir = crossoverIirFromItem(crossover, 48000.0);
    EXPECT_EQ(iir->order(), 7);
    EXPECT_EQ(iir->passType(), 1);
    EXPECT_EQ(iir->characteristic(), 1);
    EXPECT_EQ(iir->frequency(), 2500.0);
}

TEST_F(ItemFilters, GainDelayAndPolarityOfAChannel)
{
    // Neither delay item: no delay.
    root->setChildValue("gain", -6.0206);
    auto f = gainDelayPhaseFromItem(root.get(), 48000.0);
    EXPECT_EQ(f->delay(), 0.0);
    // The item holds decibels, the filter a linear factor: 10^(-6.0206 / 20) is about 0.5.
    EXPECT_TRUE(ZuvTest::nearRel(f->gain(), 0.5, 1e-5));
    EXPECT_EQ(f->phase(), 0.0);
    EXPECT_EQ(f->grid(), gridOf(48000.0));

    // Delay with unit: 0 means milliseconds, anything else millimetres of air at 20 degrees.
    TreeItem *withUnit = root->addChild(QStringLiteral("delay-with-unit"));
    withUnit->setChildValue("delay-unit", 1);
    withUnit->setChildValue("delay-num", 343.2146);
    // 343.2146 mm at 343.2146 m/s take 0.001 s.
    EXPECT_TRUE(ZuvTest::nearRel(gainDelayPhaseFromItem(root.get(), 48000.0)->delay(), 0.001, 1e-6));
    withUnit->setChildValue("delay-unit", 0);
    withUnit->setChildValue("delay-num", 2.5);
    EXPECT_DOUBLE_EQ(gainDelayPhaseFromItem(root.get(), 48000.0)->delay(), 0.0025);

    // A plain delay in samples wins over the delay with unit.
    root->addChild(QStringLiteral("delay"))->setValue(48);
    // The unit item still says 2.5 ms, so 0.001 shows that the samples win: 48 / 48000 is 1 ms. At
    // 96000 the same count lasts only half as long.
    EXPECT_DOUBLE_EQ(gainDelayPhaseFromItem(root.get(), 48000.0)->delay(), 0.001);
    EXPECT_DOUBLE_EQ(gainDelayPhaseFromItem(root.get(), 96000.0)->delay(), 0.0005);

    TreeItem *inversion = root->addChild(QStringLiteral("phase-inversion"));
    inversion->setValue(true);
    root->setChildValue("gain", 0.0);
    f = gainDelayPhaseFromItem(root.get(), 48000.0);
    EXPECT_EQ(f->phase(), kPi);
    // At frequency 0 a delay adds no phase and 0 dB is a factor of 1, which leaves cos(pi) = -1.
    // Only the real part is compared, since sin(kPi) is not exactly 0 in floating point.
    EXPECT_TRUE(ZuvTest::nearRel(f->response(0.0).real(), -1.0, 1e-15));
    // The item stays in the tree, so its value counts and not its mere presence.
    inversion->setValue(false);
    EXPECT_EQ(gainDelayPhaseFromItem(root.get(), 48000.0)->phase(), 0.0);
}

TEST_F(ItemFilters, InputChainTakesActiveEqsThenFiltersThenGain)
{
    addEq(4, 1000, 6, 1, true);
    addEq(4, 2000, -6, 1, false);
    addEq(7, 5000, 3, 0.7, true);
    addFilter(1, 2, 2, 80, true);
    addFilter(0, 2, 2, 16000, false);
    root->setChildValue("gain", -3.0);

    const auto chain = inputChainFromItem(root.get(), 96000.0);
    EXPECT_EQ(chain->grid(), standardGrid());
    // Two active bands, one active crossover and the gain stage. Inactive items are left out here
    // instead of turning into bypass filters, as filterFromItem would make them.
    ASSERT_EQ(chain->children().size(), 4u);
    // A dynamic_cast to a reference throws std::bad_cast on a wrong type, so an unexpected order
    // of children fails the test instead of reading through a null pointer.
    EXPECT_EQ(dynamic_cast<const BiquadFilter &>(*chain->children()[0]).param().frequency, 1000.0);
    EXPECT_EQ(dynamic_cast<const BiquadFilter &>(*chain->children()[1]).param().eqtype, 7);
    EXPECT_EQ(dynamic_cast<const IirFilter &>(*chain->children()[2]).frequency(), 80.0);
    EXPECT_EQ(chain->children()[3]->grid(), gridOf(96000.0));

    const double w = 2 * kPi * 1000.0;
    // Filters in series multiply their complex responses. The gain of -3 dB is a factor of about
    // 0.708, and with no delay or inversion item the last stage adds no phase.
    const std::complex<double> expected = BiquadFilter(1000, 4, 1, 6, gridOf(96000.0)).response(w)
                                          * BiquadFilter(5000, 7, 0.7, 3, gridOf(96000.0)).response(w)
                                          * IirFilter(80, 1, 2, 2, gridOf(96000.0)).response(w)
                                          * std::pow(10.0, -3.0 / 20.0);
    EXPECT_LE(std::abs(chain->response(w) - expected), 1e-12);
}

TEST_F(ItemFilters, FirTapsAreStoredLastTapFirst)
{
    TreeItem *fir = root->addChild(QStringLiteral("fir"));
    const SamplingMetaData grid = standardGrid();

    // An empty item is a one-tap identity.
    auto identity = firFilterFromItem(fir, grid, false);
    // Empty and identity stand for each other: reading an empty list gives the single tap 1, and
    // storing one tap writes an empty list further down.
    EXPECT_EQ(identity->taps(), std::vector<float>{1.0f});
    EXPECT_EQ(identity->latencySamples(), 0);

    fir->setValue(QVariant::fromValue(FloatVector{0.25f, 0.5f, 1.0f}));
    const auto f = firFilterFromItem(fir, grid, false);
    EXPECT_EQ(f->taps(), (std::vector<float>{1.0f, 0.5f, 0.25f}));
    // With false the latency of three taps is 1, the index of the middle tap; with true the same
    // taps report 0.
    EXPECT_EQ(f->latencySamples(), 1);
    EXPECT_EQ(firFilterFromItem(fir, grid, true)->latencySamples(), 0);

    // Storing reverses the taps again, so reading and then storing leaves the item's list
    // unchanged.
    storeFirTaps(f.get(), fir);
    EXPECT_EQ(fir->value().value<FloatVector>(), (FloatVector{0.25f, 0.5f, 1.0f}));

    // A single tap or no filter stores an empty list.
    storeFirTaps(makeIdentityFir(1, grid).get(), fir);
    EXPECT_TRUE(fir->value().value<FloatVector>().isEmpty());
    // Puts taps back in first, so that the null filter has something to clear.
    fir->setValue(QVariant::fromValue(FloatVector{2.0f, 3.0f}));
    storeFirTaps(nullptr, fir);
    EXPECT_TRUE(fir->value().value<FloatVector>().isEmpty());

    // A list of plain numbers converts as well.
    fir->setValue(QVariantList{1.5, -2.0});
    EXPECT_EQ(firFilterFromItem(fir, grid, true)->taps(), (std::vector<float>{-2.0f, 1.5f}));
}

TEST_F(ItemFilters, FirDesignSettingsDefaultsAndValues)
{
    TreeItem *x = root->addChild(QStringLiteral("crossover-fir"));
    const FirDesignSettings defaults = FirDesignSettings::fromItem(x);
    EXPECT_EQ(defaults.smoothingOctFraction, 3.0);
    // An absent target delay reads as -1, unlike a given value, which is converted from
    // milliseconds: 5.0 becomes 0.005 further down.
    EXPECT_EQ(defaults.targetDelay, -1.0);
    EXPECT_EQ(defaults.targetSpl, 0.0);
    EXPECT_EQ(defaults.taps, 1024);
    EXPECT_EQ(defaults.equalizeMeasurement, 0);
    EXPECT_FALSE(defaults.lowPassOnly);
    // Without an ir-windowing item windowing is on and the window is empty, the same result that
    // mode 1 gives in the next test.
    EXPECT_TRUE(defaults.windowing);
    EXPECT_TRUE(defaults.window.empty());
    EXPECT_FALSE(defaults.useOptimizer);

    x->addChild(QStringLiteral("smoothing-oct-fraction"))->setValue(6.0);
    x->addChild(QStringLiteral("target-delay"))->setValue(5.0);
    x->addChild(QStringLiteral("taps"))->setValue(512);
    x->addChild(QStringLiteral("equalize-measurement"))->setValue(1);
    x->addChild(QStringLiteral("target-spl"))->setValue(100.0);
    x->addChild(QStringLiteral("low-pass-only"))->setValue(true);
    // The setting is a mode number and not a flag; 0 is the one that switches windowing off.
    x->addChild(QStringLiteral("ir-windowing"))->setValue(0);
    x->addChild(QStringLiteral("use-optimizer"))->setValue(true);
    const FirDesignSettings s = FirDesignSettings::fromItem(x);
    EXPECT_EQ(s.smoothingOctFraction, 6.0);
    EXPECT_DOUBLE_EQ(s.targetDelay, 0.005);
    EXPECT_EQ(s.taps, 512);
    EXPECT_EQ(s.equalizeMeasurement, 1);
    EXPECT_EQ(s.targetSpl, 100.0);
    EXPECT_TRUE(s.lowPassOnly);
    EXPECT_FALSE(s.windowing);
    EXPECT_TRUE(s.useOptimizer);

    x->setChildValue("equalize-measurement", 3);
    expectOutOfRange([&] { FirDesignSettings::fromItem(x); }, "Illegal value 3 on item of tag equalize-measurement");
}

// Mode 0 means no windowing, 1 windowing without a window of its own, and 2 a window computed from
// the parameters, the types and the number of taps.
TEST_F(ItemFilters, IrWindowModes)
{
    TreeItem *x = root->addChild(QStringLiteral("crossover-fir"));
    TreeItem *mode = x->addChild(QStringLiteral("ir-windowing"));
    x->addChild(QStringLiteral("taps"))->setValue(64);
    for (int i = 0; i < 2; ++i) {
        x->addChild(QStringLiteral("window-parameter"))->setValue(1.0);
        x->addChild(QStringLiteral("window-type"))->setValue(0);
    }

    mode->setValue(0);
    IrWindow w = IrWindow::fromItem(x);
    EXPECT_FALSE(w.windowing);
    EXPECT_TRUE(w.window.empty());

    mode->setValue(1);
    w = IrWindow::fromItem(x);
    EXPECT_TRUE(w.windowing);
    EXPECT_TRUE(w.window.empty());

    mode->setValue(2);
    w = IrWindow::fromItem(x);
    EXPECT_TRUE(w.windowing);
    ASSERT_EQ(w.window.size(), 64u);
    // With both parameters 1 and both types 0 the result is a symmetric Hann window. 64 taps have
    // 63 intervals, so the divisor 63 makes the first and the last tap 0.
    for (unsigned i = 0; i < 64; ++i)
        ASSERT_NEAR(w.window[i], (1 - std::cos(2 * kPi * i / 63)) / 2, 1e-6) << i;
    const FirDesignSettings s = FirDesignSettings::fromItem(x);
    EXPECT_TRUE(s.windowing);
    EXPECT_EQ(s.window, w.window);

    // With both parameters 0 there is no taper left: the window is 1 right next to its ends, and
    // only the two end taps stay 0.
    x->child("window-parameter", 0)->setValue(0.0);
    x->child("window-parameter", 1)->setValue(0.0);
    w = IrWindow::fromItem(x);
    EXPECT_EQ(w.window.front(), 0.0f);
    EXPECT_EQ(w.window.back(), 0.0f);
    EXPECT_EQ(w.window[1], 1.0f);
    EXPECT_EQ(w.window[62], 1.0f);

    x->child("window-type", 1)->setValue(2);
    expectOutOfRange([&] { IrWindow::fromItem(x); }, "Illegal value 2 on item of tag window-type");
    // Makes the type legal again, so that the number of taps is the only illegal value in the next
    // check.
    x->child("window-type", 1)->setValue(1);
    x->child("taps")->setValue(-5);
    expectOutOfRange([&] { IrWindow::fromItem(x); }, "Illegal value -5 on item of tag taps");
    // taps is still -5 here, yet the message names ir-windowing, so the mode is checked before the
    // number of taps.
    mode->setValue(3);
    expectOutOfRange([&] { IrWindow::fromItem(x); }, "Illegal value 3 on item of tag ir-windowing");
    mode->setValue(-1);
    // FirDesignSettings reports the same error, so an illegal window mode also stops the reading
    // of the design settings.
    expectOutOfRange([&] { FirDesignSettings::fromItem(x); }, "Illegal value -1 on item of tag ir-windowing");
}

TEST_F(ItemFilters, MissingRequiredChildReachesTheCaller)
{
    const TreeItem *band = addEq(4, 1000, 0, 1, true);
    // An input item has no "active" child: asking for one fails in the tree.
    EXPECT_THROW(filterFromItem(root.get(), 48000.0), ChildNotFoundError);
    // The band has active and frequency but none of the children that only a crossover has. The
    // tree's own error has to come through instead of a filter with default values.
    EXPECT_THROW(crossoverIirFromItem(band, 48000.0), ChildNotFoundError);
}

TEST(ItemFiltersDelayTime, UnitsToSeconds)
{
    // Speed of sound in m/s for a temperature in degrees Celsius: 331.3 at 0 degrees and about
    // 343.21 at 20.
    const double c = 331.3 * std::sqrt(1 + 20 / 273.15);
    EXPECT_TRUE(ZuvTest::nearRel(c, 343.21462268256795, 1e-14));
    EXPECT_TRUE(ZuvTest::nearRel(DelayTime::speedOfSound(20.0), 343.2146, 1e-6));
    struct Case
    {
        double value;
        // Numbering of DelayUnit, which is not that of the delay-unit item: milliseconds are 1
        // here but 0 in the item.
        int unit;
        double seconds;
    };
    // Seconds, milliseconds, metres, feet, samples and millimetres. 10 feet are 3.048 m, and 96
    // samples at 48000 last 0.002 s. The unknown units 6 and -1 give a delay of 0 and no
    // exception.
    const Case cases[] = {
        {0.25, 0, 0.25},        {12.0, 1, 0.012},         {1.0, 2, 1 / c}, {10.0, 3, 3.048 / c},
        {96.0, 4, 0.002},       {343.2146, 5, 0.3432146 / c}, {5.0, 6, 0.0}, {5.0, -1, 0.0},
    };
    for (const Case &k : cases) {
        const DelayTime d(k.value, static_cast<DelayUnit>(k.unit), 20.0, 48000.0);
        EXPECT_TRUE(ZuvTest::nearRel(d.seconds, k.seconds, 1e-6, 1e-15)) << k.unit;
        EXPECT_EQ(d.temperature, 20.0);
        EXPECT_EQ(d.sampleRate, 48000.0);
    }
    EXPECT_TRUE(ZuvTest::nearRel(DelayTime(343.2146, DelayUnit::Millimetres, 20.0, 48000.0).seconds, 0.001, 1e-6));
    // Sound is slower in cold air, so a distance takes longer.
    EXPECT_GT(DelayTime(1.0, DelayUnit::Metres, 0.0, 48000.0).seconds, DelayTime(1.0, DelayUnit::Metres, 20.0, 48000.0).seconds);
}

TEST(ItemFiltersSampleRate, FromTheDeviceItemOr48000)
{
    // A null preset is allowed and gives the fallback rate.
    EXPECT_EQ(sampleRateOf(nullptr), 48000.0);

    // Declared before the preset that gets its address, so it is destroyed after it.
    PresetDescription description;
    description.setRootTag(QStringLiteral("configuration"));
    description.setHasRoutingMatrix(false);
    description.addItemDescription(QStringLiteral("Configuration"), QStringLiteral("configuration"), QMetaType::Void);
    description.addItemDescription(QStringLiteral("Device"), QStringLiteral("device"), QMetaType::Void);
    TreeItemDescription *rate =
        description.addItemDescription(QStringLiteral("Sample rate"), QStringLiteral("samplerate"), QMetaType::Int);
    rate->setValueList({QStringLiteral("44100"), QStringLiteral("48000"), QStringLiteral("96000")});
    rate->setDefaultValue(QStringLiteral("96000"));
    description.connectChild(QStringLiteral("configuration"), QStringLiteral("device"), 1, 1);
    // The sample rate is optional, which lets the test look at a device without one first.
    description.connectChild(QStringLiteral("device"), QStringLiteral("samplerate"), 0, 1);

    DPreset preset(&description);
    // 48000 is the fallback for a missing item, not the description's default, which is 96000.
    // That default counts only once the item has been added.
    EXPECT_EQ(sampleRateOf(&preset), 48000.0);
    preset.deviceItem()->addChild(QStringLiteral("samplerate"));
    EXPECT_EQ(sampleRateOf(&preset), 96000.0);
    preset.setValue(TIAddr{QStringLiteral("device"), QStringLiteral("samplerate")}, 44100);
    EXPECT_EQ(sampleRateOf(&preset), 44100.0);
}

TEST_F(ItemFilters, ActiveItemsMultiplyACurveInactiveOnesAreSkipped)
{
    // In Hz, so the expected values below need the factor 2 * pi that the response functions work
    // with. 400 Hz is also the centre of the inactive band, where wrongly applying it would show
    // most.
    const QList<double> frequencies{50.0, 400.0, 1000.0, 5000.0};
    const QList<std::complex<double>> original{{1.0, 0.5}, {2.0, 0.0}, {0.0, -1.0}, {0.25, 0.25}};

    QList<std::complex<double>> unchanged = original;
    // With no items the curve must come back bit for bit, hence the exact comparison.
    Tebil::applyFilterItemsToCurve(unchanged, frequencies, {}, 48000.0);
    EXPECT_EQ(unchanged, original);

    TreeItem *band = addEq(4, 1000, 6, 1, true);
    TreeItem *off = addEq(4, 400, -12, 2, false);
    TreeItem *crossover = addFilter(1, 2, 4, 200, true);
    QList<std::complex<double>> values = original;
    const QList<std::complex<double>> shared = values; // the call must not write through a shared copy
    Tebil::applyFilterItemsToCurve(values, frequencies, {band, off, crossover}, 48000.0);
    EXPECT_EQ(shared, original);

    const BiquadFilter bell(1000, 4, 1, 6, gridOf(48000.0));
    const IirFilter highPass(200, 1, 2, 4, gridOf(48000.0));
    for (int i = 0; i < frequencies.size(); ++i) {
        const double omega = 2 * kPi * frequencies[i];
        // Each point is multiplied by the two active responses, the inactive band adding no
        // factor. The products are built with filters on the 48000 grid, as that rate is passed to
        // the call.
        const std::complex<double> expected = original[i] * bell.response(omega) * highPass.response(omega);
        EXPECT_NEAR(std::abs(values[i] - expected), 0.0, 1e-12) << frequencies[i];
    }

    // A tree error stops the walk; what was multiplied stays multiplied.
    crossover->setChildValue("filtertype", 7);
    TreeItem *late = addEq(4, 100, 6, 1, true);
    band->setChildValue("eqtype", 11);
    // The valid item comes first in the list and is multiplied in before the illegal eqtype of
    // band throws. Callers that need all or nothing have to work on a copy.
    QList<std::complex<double>> partial = original;
    EXPECT_THROW(Tebil::applyFilterItemsToCurve(partial, frequencies, {late, band}, 48000.0), TreeItemDataOutOfRange);
    EXPECT_NE(partial, original);
}
