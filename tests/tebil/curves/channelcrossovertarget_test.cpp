/*
 * Checks how the crossover target of an output is put together from its own settings, the xover
 * locks it shares with neighbouring outputs, and the target filters of the input feeding it. The
 * lock lookups are tested first, since makeChannelCrossoverTarget needs the partner's address to
 * widen an overlap. Each later test builds the same target by hand from Tebik parts and compares
 * the complex responses at a few frequencies. Presets are changed in place, so the steps within a
 * test build on one another.
 */
#include "tebil/curves/channelcrossovertarget.h"

#include "tebil/db/models/measurementlistmodel.h"

#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/design/crossovertarget.h"
#include "tebik/dsp/filters/filter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/treeitem.h"

#include "curvefixture.h"

#include <cmath>

using namespace CurveTest;

namespace {

// Angular frequencies in rad/s, spread from bass to treble so that a change at either crossover of
// a middle output shows up in at least one of them.
const double testOmegas[] = {2 * M_PI * 80.0, 2 * M_PI * 700.0, 2 * M_PI * 2500.0, 2 * M_PI * 9000.0};

// Compares the complex difference, not the magnitudes, so two targets with equal level but
// different phase or delay do not pass.
void expectSameResponse(const Tebik::CrossoverTarget &a, const Tebik::CrossoverTarget &b)
{
    for (double w : testOmegas)
        EXPECT_NEAR(std::abs(a.response(w) - b.response(w)), 0.0, 1e-12) << w;
}

class CrossoverTargets : public CurvePresets
{
};

} // namespace

TEST_F(CrossoverTargets, LocksAreFoundBySideAndNameTheirPartners)
{
    auto four = load("default-hmx-4way.xml");
    ASSERT_TRUE(four);
    // The arguments are output and side: side 0 looks for the lock towards the lower neighbour,
    // side 1 for the one towards the upper. Output 1 therefore gets lock 0, shared with output 0,
    // and lock 1, shared with output 2.
    EXPECT_EQ(Tebil::findXoverLock(*four, 1, 0), addr("/device/xover-lock[0]"));
    EXPECT_EQ(Tebil::findXoverLock(*four, 1, 1), addr("/device/xover-lock[1]"));
    EXPECT_EQ(Tebil::xoverLockPartnerFirAddr(*four, addr("/device/xover-lock[0]"), 0),
              addr("/device/output[0]/crossover-fir"));
    EXPECT_EQ(Tebil::xoverLockPartnerFirAddr(*four, addr("/device/xover-lock[1]"), 1),
              addr("/device/output[2]/crossover-fir"));
    // The outermost outputs have a neighbour on one side only. An empty address stands for "no
    // lock", here below output 0 and above output 3.
    EXPECT_TRUE(Tebil::findXoverLock(*four, 0, 0).isEmpty());
    EXPECT_TRUE(Tebil::findXoverLock(*four, 3, 1).isEmpty());

    // A second lock listing the same output in the same place does not count.
    set(*four, "/device/xover-lock[2]/output-map[0]", 1);
    // Output 1 is now in place 0 of both lock 1 and lock 2; the lower index wins.
    EXPECT_EQ(Tebil::findXoverLock(*four, 1, 1), addr("/device/xover-lock[1]"));

    auto one = load("default-hmx-1way.xml");
    ASSERT_TRUE(one);
    EXPECT_TRUE(Tebil::findXoverLock(*one, 0, 0).isEmpty());
    EXPECT_TRUE(Tebil::findXoverLock(*one, 0, 1).isEmpty());
}

TEST_F(CrossoverTargets, ActiveOverlapsWidenTowardsTheLowerAndUpperNeighbours)
{
    auto p = load("default-hmx-4way.xml");
    ASSERT_TRUE(p);
    const std::vector<std::shared_ptr<Tebik::Filter>> none;
    Tebik::ChannelCrossoverTarget plain(p.get(), addr("/device/output[1]/crossover-fir"));
    // Baseline while no overlap is switched on: the result must equal a target without neighbours.
    expectSameResponse(*Tebil::makeChannelCrossoverTarget(p.get(), 1, none), plain);

    for (const char *lock : {"/device/xover-lock[0]", "/device/xover-lock[1]"})
        p->item(addr(lock))->setChildValue(QStringLiteral("overlap-active"), true);
    set(*p, "/device/xover-lock[0]/overlap-ratio", 0.3);
    set(*p, "/device/xover-lock[1]/overlap-ratio", 0.8);
    // The ratio is stored once per lock but read from both sides. The lower neighbour gets it as
    // it is, 0.3, while the upper one gets the remainder, 1.0 - 0.8 = 0.2.
    Tebik::ChannelCrossoverTarget expected(p.get(), addr("/device/output[1]/crossover-fir"));
    expected.setLowerNeighbour(addr("/device/output[0]/crossover-fir"), 0.3);
    expected.setUpperNeighbour(addr("/device/output[2]/crossover-fir"), 1.0 - 0.8);
    const auto target = Tebil::makeChannelCrossoverTarget(p.get(), 1, none);
    expectSameResponse(*target, expected);
    // Without this check the comparison above would also pass if both targets ignored their
    // neighbours.
    bool differs = false;
    for (double w : testOmegas)
        differs = differs || std::abs(target->response(w) - plain.response(w)) > 1e-6;
    EXPECT_TRUE(differs) << "the overlaps must change the target";

    // An unset partner skips the overlap.
    set(*p, "/device/xover-lock[0]/output-map[0]", -1);
    // Place 0 of lock 0 named output 0, the lower partner. With -1 there, lock 0 is still active
    // but adds nothing, and the upper overlap of 0.2 remains.
    Tebik::ChannelCrossoverTarget upperOnly(p.get(), addr("/device/output[1]/crossover-fir"));
    upperOnly.setUpperNeighbour(addr("/device/output[2]/crossover-fir"), 0.2);
    expectSameResponse(*Tebil::makeChannelCrossoverTarget(p.get(), 1, none), upperOnly);
}

TEST_F(CrossoverTargets, InputTargetsHoldActiveBandsAndTheScaledTargetCurve)
{
    auto p = load("default-hmx-2way.xml");
    ASSERT_TRUE(p);
    Tebik::TreeItem *gt = p->item(addr("/device/input[0]/global-fir-target"));
    gt->setChildCount(QStringLiteral("eq"), 3);
    const QList<Tebik::TreeItem *> bands = gt->children(QStringLiteral("eq"));
    for (int i = 0; i < 3; ++i) {
        // Bands at 200 and 600 Hz are active, the one at 400 Hz is not, so a filter that ignored
        // the flag would differ from the product below.
        bands.at(i)->setChildValue(QStringLiteral("active"), i != 1);
        bands.at(i)->setChildValue(QStringLiteral("frequency"), 200.0 * (i + 1));
        bands.at(i)->setChildValue(QStringLiteral("gain"), 3.0);
    }
    // Id 0 selects no target curve, which is why a null list model can be passed here.
    gt->setChildValue(QStringLiteral("measurement-id"), 0);
    const double fs = Tebik::sampleRateOf(p.get());
    auto filters = Tebil::makeInputTargetFilters(*p, nullptr);
    // One filter per input, in input order; index 0 belongs to the input edited above.
    ASSERT_EQ(int(filters.size()), p->deviceItem()->childCount(QStringLiteral("input")));
    for (double w : testOmegas) {
        const std::complex<double> expected = Tebik::eqBiquadFromItem(bands.at(0), fs)->response(w) *
                                              Tebik::eqBiquadFromItem(bands.at(2), fs)->response(w);
        EXPECT_NEAR(std::abs(filters.at(0)->response(w) - expected), 0.0, 1e-12);
    }

    ProjectFile project;
    project.insert("extra_measurements", 5, 2.0f, 0.0);
    Tebil::MeasurementListModel targets(QStringLiteral("extra_measurements"), project.db);
    // With every band off, the target curve alone shapes the response.
    for (Tebik::TreeItem *b : bands)
        b->setChildValue(QStringLiteral("active"), false);
    gt->setChildValue(QStringLiteral("measurement-id"), 5);
    gt->setChildValue(QStringLiteral("offset-gain"), 6.0);
    filters = Tebil::makeInputTargetFilters(*p, &targets);
    // The measurement is flat at 2.0 and 6 dB is a factor of 10^(6/20) = 1.995262, so the filter
    // gives about 3.99.
    EXPECT_NEAR(std::abs(filters.at(0)->response(2 * M_PI * 1000.0)), 2.0 * 1.995262, 1e-3);

    // The first feeding input's target enters the output's target.
    const auto target = Tebil::makeChannelCrossoverTarget(p.get(), 0, filters);
    // The output's own target without any input, to show that the input filter enters as a plain
    // factor.
    Tebik::ChannelCrossoverTarget own(p.get(), addr("/device/output[0]/crossover-fir"));
    for (double w : testOmegas)
        EXPECT_NEAR(std::abs(target->response(w) - own.response(w) * filters.at(0)->response(w)), 0.0, 1e-9);
}
