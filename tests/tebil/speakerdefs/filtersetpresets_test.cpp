// Channel filter stacks and limiter definitions written into presets of the
// shipped descriptions: FIR design per output, output checks, output and
// limiter items, beam preset preparation and the test-apply of a component's
// DSP with a filter set from a definition archive.

#include "tebil/speakerdefs/components/filtersetpresets.h"

#include "tebil/speakerdefs/components/channelfilterstack.h"
#include "tebil/speakerdefs/components/dspdefinition.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/presetdescriptionreader.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include "archivefixture.h"
#include "logcapture.h"
#include "testutil.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <omp.h>

using namespace ArchiveFixture;
using Tebil::ChannelFilterStack;
using Tebil::SpeakerLimiter;
using Tebik::TIAddr;
using Tebik::TreeItem;

namespace {

// The filters these tests construct share this one sampling grid, so their responses can be
// multiplied and compared point by point at i * angularStep.
const Tebik::SamplingMetaData grid = Tebik::standardGrid();
constexpr double fs = 48000.0;

// A passType of 1 gives a high-pass and 0 a low-pass, as outputStack() uses them. Order 4 yields
// two second-order sections, which the output tests count on when they predict how many EQ items a
// crossover takes.
std::shared_ptr<Tebik::Filter> crossover(double f, int passType)
{
    return std::make_shared<Tebik::IirFilter>(f, passType, 3, 4, grid); // Linkwitz-Riley, two sections
}

std::shared_ptr<Tebik::BiquadFilter> bell(double f, double gain, double q = 2.0)
{
    return std::make_shared<Tebik::BiquadFilter>(f, 4, q, gain, grid);
}

// Adds const without copying: the list handed to designFirFromResponse() refers to the very object
// the test still holds, so later checks on the source show whether the design changed it.
std::shared_ptr<const ChannelFilterStack> constStack(std::shared_ptr<ChannelFilterStack> s)
{
    return s;
}

std::unique_ptr<Tebik::DPreset> preset(int configType)
{
    return repository().createOwnedPreset(configType);
}

TreeItem *output(const Tebik::DPreset &p, int i = 0)
{
    return p.item(Tebik::deviceOutputAddr(i));
}

double childDouble(const TreeItem *item, const char *tag, int n = 0)
{
    return item->childValue(QString::fromLatin1(tag), n).toDouble();
}

//! The array description with the output's EQ count fixed to [minimum, maximum] instead of 8.
std::unique_ptr<Tebik::PresetDescription> xwWithOutputEqs(Tebik::PresetDescriptionReader &reader, int minimum,
                                                          int maximum)
{
    QFile file(QStringLiteral(":/zux/xw.zux"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    // The pattern runs on into the band-peaklimiter child to single out the output's EQ entry from
    // other eq children with the same limits. QByteArray::replace() does nothing when there is no
    // match, so the check before it turns a changed resource, even in its spacing, into a failure
    // instead of a test on the unpatched description.
    const QByteArray outputEqs = "<child><xml-tag>eq</xml-tag><min-elements>8</min-elements><max-elements>8</max-elements>"
                                 "</child>\n    <child><xml-tag>band-peaklimiter";
    EXPECT_TRUE(text.contains(outputEqs));
    text.replace(outputEqs, QByteArray("<child><xml-tag>eq</xml-tag><min-elements>") + QByteArray::number(minimum)
                                + "</min-elements><max-elements>" + QByteArray::number(maximum)
                                + "</max-elements></child>\n    <child><xml-tag>band-peaklimiter");
    reader.readBaseFile(QStringLiteral(":/zux/system_base.zux"));
    auto description = std::make_unique<Tebik::PresetDescription>();
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    reader.read(buffer, *description);
    return description;
}

} // namespace

// --- FIR design per output ------------------------------------------------------------

TEST(FilterSetPresets, DesignedCopyCarriesFractionalDelayInItsFirAndKeepsWholeSamples)
{
    // designFirFromResponse() folds the source's gain and the fraction of a sample in its delay
    // into the FIR, while crossovers, EQs and whole samples stay outside it. Here 48.3 samples
    // split into a delay of 48 and 0.3 in the taps, and the -2.5 dB move to the taps, leaving the
    // gain at 0.
    auto source = std::make_shared<ChannelFilterStack>();
    source->addCrossover(crossover(120.0, 1));
    source->addEq(bell(2000.0, -4.0));
    source->setDelay(48.3 / fs);
    source->setGainDb(-2.5);

    const auto copies = Tebil::designFirFromResponse({constStack(source)});
    ASSERT_EQ(copies.size(), 1u);
    const ChannelFilterStack &copy = *copies[0];
    EXPECT_DOUBLE_EQ(copy.delay() * fs, 48.0);
    EXPECT_NEAR(copy.gainDb(), 0.0, 1e-12);
    // Both lists hold raw pointers, so equality means the same filter objects and not merely equal
    // settings.
    EXPECT_EQ(copy.crossoverFilters(), source->crossoverFilters()) << "crossovers stay shared";
    EXPECT_EQ(copy.eqFilters(), source->eqFilters());
    EXPECT_FALSE(source->firFilter()) << "the source is only read";
    const auto *fir = dynamic_cast<const Tebik::FirFilter *>(copy.firFilter().get());
    ASSERT_TRUE(fir);
    EXPECT_EQ(fir->taps().size(), 512u);
    // The latency is half the FIR's length, and the expected response below has to include it: at
    // 1 kHz, 256 samples at 48 kHz are 1920 degrees, or five turns and 120 degrees.
    EXPECT_EQ(fir->latencySamples(), 256);
    EXPECT_EQ(copy.fir(), fir) << "the designed FIR is in the copy's FIR slot";

    // The copy is the source delayed by the FIR's 256 samples: compare against the
    // product of the source's members in the band where the window's truncation of a
    // 0.3-sample fractional delay stays small.
    double worst = 0.0;
    // Starts at 1 because the high-pass has no response at zero frequency, and dividing by the
    // expected magnitude there would give 0/0. Taking every fifth point keeps the loop short.
    for (quint64 i = 1; i < grid.nSamples; i += 5) {
        const double w = static_cast<double>(i) * grid.angularStep;
        if (w / (2.0 * M_PI) > 18000.0)
            break;
        std::complex<double> expected = std::polar(1.0, -w * 256.0 / fs);
        for (const auto &member : source->children())
            expected *= member->response(w);
        const std::complex<double> got = copy.response(w);
        // The error is relative to the expected magnitude, so the stop band of the high-pass
        // counts as much as the pass band; the limit of 0.01 is 1 percent, about 0.09 dB in level.
        worst = std::max(worst, std::abs(got - expected) / std::abs(expected));
    }
    EXPECT_LT(worst, 0.01);

    ZuvTest::LogCapture log;
    Tebil::checkOutputStack(*source);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("output CFS has subsample delay: 48.3")))
        << log.lines().join('\n').toStdString();
    log.clear();
    Tebil::checkOutputStack(copy);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST(FilterSetPresets, InvertedGainMovesIntoNegatedTapsAndAnExistingFirIsReplaced)
{
    auto inverted = std::make_shared<ChannelFilterStack>();
    inverted->setGainDb(-6.0);
    inverted->setInverted(true);
    // Ten whole samples leave no fraction for the FIR to model, so the designed taps should show
    // one clear peak at the latency of 256: 10^(-6/20) is about 0.501, negated for the inversion.
    inverted->setDelay(10.0 / fs);

    auto withFir = std::make_shared<ChannelFilterStack>();
    std::vector<float> halfTaps(64, 0.0f);
    // An impulse of 0.5 at tap 0 halves the signal without delaying it; after the design the same
    // 0.5 sits at tap 256, where the new FIR's latency puts it.
    halfTaps[0] = 0.5f;
    const std::shared_ptr<Tebik::Filter> half = Tebik::firFromTaps(halfTaps, grid, true);
    withFir->setFir(half);

    const auto copies = Tebil::designFirFromResponse({constStack(inverted), constStack(withFir)});
    ASSERT_EQ(copies.size(), 2u);

    const ChannelFilterStack &a = *copies[0];
    EXPECT_NEAR(a.gainDb(), 0.0, 1e-12);
    EXPECT_FALSE(a.isInverted());
    EXPECT_TRUE(inverted->isInverted());
    const auto *firA = dynamic_cast<const Tebik::FirFilter *>(a.firFilter().get());
    ASSERT_TRUE(firA);
    EXPECT_NEAR(firA->taps()[256], -std::pow(10.0, -6.0 / 20.0), 1e-5) << "negated, about -6 dB";
    EXPECT_NEAR(20.0 * std::log10(std::abs(a.response(2.0 * M_PI * 1000.0))), -6.0, 0.01);
    EXPECT_EQ(a.children().size(), inverted->children().size() + 1) << "a stack without FIR gets one";

    const ChannelFilterStack &b = *copies[1];
    EXPECT_EQ(b.children().size(), withFir->children().size()) << "the designed FIR takes the old one's place";
    EXPECT_NE(b.firFilter(), withFir->firFilter());
    const auto *firB = dynamic_cast<const Tebik::FirFilter *>(b.firFilter().get());
    ASSERT_TRUE(firB);
    EXPECT_NEAR(firB->taps()[256], 0.5, 1e-5) << "the source's FIR is designed into the new one";

    ZuvTest::LogCapture log;
    Tebil::checkOutputStack(*inverted);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("output CFS doesn't have FIR defined")));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("output CFS has a non-zero gain (-6 dB) defined (not supported)")))
        << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("output CFS is phase inverted (not supported)")));
    EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("subsample"))) << "10 whole samples";
    log.clear();
    Tebil::checkOutputStack(a);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

// A team designs the channels of a larger array, each member on a grid of
// its own: every channel comes out as designed alone, in its place.
TEST(FilterSetPresets, ChannelsDesignedOnATeamAreThoseDesignedInOrder)
{
    // Nine channels don't divide evenly among four threads, and gain, polarity, delay and FIR vary
    // with i on different patterns. A result stored in the wrong slot or computed from a
    // neighbour's data would therefore show up as different taps.
    std::vector<std::shared_ptr<ChannelFilterStack>> sources;
    for (int i = 0; i < 9; ++i) {
        auto stack = std::make_shared<ChannelFilterStack>();
        stack->setGainDb(-0.7 * i);
        stack->setInverted(i % 3 == 1);
        // Channel 0 has exactly 3 samples; the others carry a fraction, such as 4.37 for channel 1
        // and 13.96 for channel 8.
        stack->setDelay((3.0 + 1.37 * i) / fs);
        if (i % 2 == 0) {
            std::vector<float> taps(64, 0.0f);
            taps[std::size_t(i)] = 0.25f + 0.05f * float(i);
            stack->setFir(Tebik::firFromTaps(taps, grid, true));
        }
        sources.push_back(std::move(stack));
    }
    Tebil::ConstStackList stacks;
    for (const auto &stack : sources)
        stacks.push_back(constStack(stack));
    // omp_set_num_threads() outlasts this test, so the former count is saved here and put back
    // before the first ASSERT, which could leave the function early and let later tests run with
    // the altered count.
    const int defaultThreads = omp_get_max_threads();
    omp_set_num_threads(1);
    const auto inOrder = Tebil::designFirFromResponse(stacks);
    omp_set_num_threads(4);
    const auto onTeam = Tebil::designFirFromResponse(stacks);
    omp_set_num_threads(defaultThreads);
    ASSERT_EQ(onTeam.size(), stacks.size());
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        SCOPED_TRACE(i);
        const auto *a = dynamic_cast<const Tebik::FirFilter *>(inOrder[i]->firFilter().get());
        const auto *b = dynamic_cast<const Tebik::FirFilter *>(onTeam[i]->firFilter().get());
        ASSERT_TRUE(a && b);
        // Compared exactly, not within a tolerance: the number of threads must not change even the
        // last bit of a tap.
        EXPECT_EQ(b->taps(), a->taps());
        EXPECT_EQ(onTeam[i]->delay(), inOrder[i]->delay());
        EXPECT_FALSE(onTeam[i]->isInverted());
    }
    // Without this, a design that gave the same taps for each channel would pass the loop above.
    // The pointers can't be null here, as the ASSERT in the loop has already tested them.
    const auto *second = dynamic_cast<const Tebik::FirFilter *>(onTeam[1]->firFilter().get());
    const auto *third = dynamic_cast<const Tebik::FirFilter *>(onTeam[2]->firFilter().get());
    EXPECT_NE(second->taps(), third->taps()) << "each channel its own design";
}

// --- stacks written into outputs -----------------------------------------------------

namespace {

//! Two Linkwitz-Riley crossovers of two sections each and three EQs; 2.1 ms delay, 1.5 dB after the DSP.
std::shared_ptr<ChannelFilterStack> outputStack(bool withFir)
{
    auto s = std::make_shared<ChannelFilterStack>();
    s->addCrossover(crossover(80.0, 1));
    s->addCrossover(crossover(1200.0, 0));
    s->addEq(bell(250.0, -3.0));
    s->addEq(bell(700.0, 2.0, 4.0));
    s->addEq(bell(5000.0, -1.5));
    s->setDelay(0.0021);
    s->setExtGain(1.5);
    s->setMaxOutputLevel(12.0);
    if (withFir) {
        // Declared as a pointer to the base Filter because the static type picks the setFir()
        // overload below.
        const std::shared_ptr<Tebik::Filter> fir = Tebik::makeIdentityFir(16, grid);
        s->setFir(fir); // the keeping overload: this FIR goes to the device
    }
    return s;
}

} // namespace

// Where the output has no filter items, a crossover is broken into its biquad sections and these
// occupy EQ items. The two crossovers take 2 + 2 items and the EQs 3, so 7 are used, leaving 1
// default item with a minimum of 8 and 3 with a minimum of 10.
TEST(FilterSetPresets, CrossoverSectionsBecomeEqItemsWhereTheOutputHasNoFilterItems)
{
    const auto stack = outputStack(true);
    for (const int minimum : {8, 10}) {
        SCOPED_TRACE(minimum);
        // The declaration order matters: the preset is built on a raw pointer to the description,
        // so it must be destroyed first, and reverse destruction order sees to that.
        Tebik::PresetDescriptionReader reader;
        const std::unique_ptr<Tebik::PresetDescription> description = xwWithOutputEqs(reader, minimum, 16);
        Tebik::DPreset p(description.get());
        TreeItem *out = output(p);
        ASSERT_FALSE(out->description()->allowsChild(QStringLiteral("filter")));
        // A new preset already contains the minimum number of EQ items, so the write has to
        // replace them rather than append to them.
        ASSERT_EQ(out->childCount(QStringLiteral("eq")), minimum);
        // Marks one existing item with a frequency that the stack doesn't use; it would show up in
        // the comparison if old items were kept.
        out->child(QStringLiteral("eq"), 0)->setChildValue(QStringLiteral("frequency"), 9999.0);

        Tebil::writeStackToOutput(*stack, out);

        const QList<TreeItem *> eqs = out->children(QStringLiteral("eq"));
        ASSERT_EQ(eqs.size(), minimum);
        const auto *hp = dynamic_cast<const Tebik::IirFilter *>(stack->crossoverFilters()[0]);
        const auto *lp = dynamic_cast<const Tebik::IirFilter *>(stack->crossoverFilters()[1]);
        ASSERT_EQ(hp->sections().size(), 2u);
        // The expected item order is high-pass sections, low-pass sections, then the EQs in the
        // order they were added. Hence index 4 is the 250 Hz bell.
        QList<const Tebik::BiquadFilter *> expected;
        for (const auto *iir : {hp, lp})
            for (const auto &section : iir->sections())
                expected << section.get();
        for (const Tebik::Filter *eq : stack->eqFilters())
            expected << dynamic_cast<const Tebik::BiquadFilter *>(eq);
        ASSERT_EQ(expected.size(), 7);
        const TreeItem defaultEq(p.itemDescription(QStringLiteral("eq")), true);
        for (int k = 0; k < 7; ++k) {
            SCOPED_TRACE(k);
            const Tebik::BiquadParam &param = expected[k]->param();
            EXPECT_TRUE(eqs[k]->childValue(QStringLiteral("active")).toBool());
            EXPECT_EQ(eqs[k]->childValue(QStringLiteral("eqtype")).toInt(), param.eqtype);
            EXPECT_NEAR(childDouble(eqs[k], "frequency"), param.frequency, 0.5);
            EXPECT_NEAR(childDouble(eqs[k], "quality"), param.quality, 0.01);
            if (k >= 4) {
                EXPECT_NEAR(childDouble(eqs[k], "gain"), param.gain, 0.05);
            }
        }
        EXPECT_EQ(childDouble(eqs[4], "frequency"), 250.0) << "no earlier EQ survives";
        for (int k = 7; k < minimum; ++k)
            EXPECT_TRUE(eqs[k]->subtreeEquals(defaultEq)) << "default items up to the minimum, " << k;
        // The item holds whole samples: 0.0021 s * 48000 is 100.8, and 101 shows that the value is
        // rounded and not cut to 100.
        EXPECT_EQ(out->childValue(QStringLiteral("delay")).toInt(), 101) << "100.8 samples";
        EXPECT_NEAR(childDouble(out, "extgain"), 1.5, 0.05);
        EXPECT_NEAR(childDouble(out, "maxv"), 0.7746 * std::pow(10.0, 12.0 / 20.0), 0.01);
        EXPECT_EQ(out->childValue(QStringLiteral("fir")).value<Tebik::FloatVector>().size(), 16);
    }
}

// The same crossovers and EQs need fewer items here: a crossover stays one filter item with its
// order and isn't split into sections, and the EQ list holds just the three bells.
TEST(FilterSetPresets, CrossoversBecomeFilterItemsWhereTheOutputHasThem)
{
    const std::unique_ptr<Tebik::DPreset> p = preset(252);
    TreeItem *out = output(*p);
    const auto stack = outputStack(false);

    Tebil::writeStackToOutput(*stack, out);

    const QList<TreeItem *> filters = out->children(QStringLiteral("filter"));
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0]->childValue(QStringLiteral("filtertype")).toInt(), 1);
    EXPECT_NEAR(childDouble(filters[0], "frequency"), 80.0, 0.5);
    EXPECT_EQ(filters[1]->childValue(QStringLiteral("filtertype")).toInt(), 0);
    EXPECT_EQ(filters[1]->childValue(QStringLiteral("order")).toInt(), 4);
    EXPECT_TRUE(filters[1]->childValue(QStringLiteral("active")).toBool());
    const QList<TreeItem *> eqs = out->children(QStringLiteral("eq"));
    ASSERT_EQ(eqs.size(), 3) << "the EQs only; this output has no minimum";
    EXPECT_NEAR(childDouble(eqs[1], "frequency"), 700.0, 0.5);
    EXPECT_NEAR(childDouble(eqs[1], "gain"), 2.0, 0.05);
    EXPECT_TRUE(out->childValue(QStringLiteral("fir")).value<Tebik::FloatVector>().isEmpty());
}

// --- limiters -----------------------------------------------------------------------

TEST(FilterSetPresets, LimiterBandsAreWrittenWithinTheItemsTheOutputHas)
{
    SpeakerLimiter limiter;
    limiter.ampMaxPower = 1200.0;
    limiter.speakerImpedance = 6.0;
    // Band b gets a threshold of 100 * (b + 1), also used as its first EQ's frequency, so the
    // values read back tell which band landed in which item.
    for (int b = 0; b < 3; ++b)
        limiter.bands << SpeakerLimiter::Band{100.0 * (b + 1), {bell(100.0 * (b + 1), 3.0), bell(900.0, 1.0)}};

    const std::unique_ptr<Tebik::DPreset> p = preset(252);
    TreeItem *out = output(*p);
    ZuvTest::LogCapture log;
    Tebil::writeLimitersToOutput(limiter, out);

    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("DSD defines too many peak limiters: 3 defined 2 allowed")))
        << log.lines().join('\n').toStdString();
    EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("RMS limiters")));
    EXPECT_NEAR(childDouble(out, "impedance"), 6.0, 0.01);
    EXPECT_NEAR(childDouble(out, "maxw"), 1200.0, 0.5);
    // These pointers are used again after the second write below, which works because the writer
    // reuses limiter items instead of recreating them.
    const QList<TreeItem *> peaks = out->children(QStringLiteral("band-peaklimiter"));
    ASSERT_EQ(peaks.size(), 2) << "the third band is dropped";
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        EXPECT_TRUE(peaks[j]->childValue(QStringLiteral("active")).toBool());
        EXPECT_NEAR(childDouble(peaks[j], "powerthreshold"), 100.0 * (j + 1), 0.5);
        const QList<TreeItem *> eqs = peaks[j]->children(QStringLiteral("eq"));
        ASSERT_EQ(eqs.size(), 2);
        EXPECT_NEAR(childDouble(eqs[0], "frequency"), 100.0 * (j + 1), 0.5);
        EXPECT_NEAR(childDouble(eqs[1], "gain"), 1.0, 0.05);
    }
    for (const TreeItem *rms : out->children(QStringLiteral("band-rmslimiter")))
        EXPECT_FALSE(rms->childValue(QStringLiteral("active")).toBool()) << "no rms_bands";

    // Fewer bands than items later: the surplus items go inactive, the RMS band is written whole.
    SpeakerLimiter smaller;
    // An empty EQ list is meaningful: the item's two EQs from the first write must go, since they
    // would otherwise still belong to the new band.
    smaller.bands << SpeakerLimiter::Band{50.0, {}};
    smaller.rmsBands << SpeakerLimiter::RmsBand{80.0, 2.0, 5.0, {bell(60.0, 2.0)}};
    log.clear();
    Tebil::writeLimitersToOutput(smaller, out);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_TRUE(peaks[0]->childValue(QStringLiteral("active")).toBool());
    EXPECT_EQ(peaks[0]->childCount(QStringLiteral("eq")), 0);
    EXPECT_FALSE(peaks[1]->childValue(QStringLiteral("active")).toBool());
    const TreeItem *rms = out->child(QStringLiteral("band-rmslimiter"), 0);
    EXPECT_TRUE(rms->childValue(QStringLiteral("active")).toBool());
    EXPECT_NEAR(childDouble(rms, "powerthreshold"), 80.0, 0.5);
    EXPECT_NEAR(childDouble(rms, "timeconstant"), 2.0, 0.01);
    EXPECT_NEAR(childDouble(rms, "release-rate"), 5.0, 0.01);
    EXPECT_EQ(rms->childCount(QStringLiteral("eq")), 1);
    EXPECT_FALSE(out->child(QStringLiteral("band-rmslimiter"), 1)->childValue(QStringLiteral("active")).toBool());
}

// --- beam presets ---------------------------------------------------------------------

TEST(FilterSetPresets, BeamPresetGetsHardwareInputsOutputsAndANeutralInputFir)
{
    const std::unique_ptr<Tebik::DPreset> array = preset(251);
    Tebil::prepareBeamPreset(array.get());
    const TreeItem *device = array->deviceItem();
    const QList<TreeItem *> inputs = device->children(QStringLiteral("xhardwareinput"));
    ASSERT_EQ(inputs.size(), 3);
    const int types[] = {2, 1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(inputs[i]->childValue(QStringLiteral("active")).toBool()) << i;
        EXPECT_EQ(inputs[i]->childValue(QStringLiteral("xw-inputtype")).toInt(), types[i]) << i;
    }
    const Tebik::FloatVector taps =
        array->value(TIAddr::fromString(QStringLiteral("/device/input/fir"))).value<Tebik::FloatVector>();
    ASSERT_EQ(taps.size(), 1024);
    EXPECT_EQ(taps.last(), 1.0f);
    // Together with the last tap of 1 this accounts for all 1024 taps. A single unit tap leaves
    // the level flat at every frequency.
    EXPECT_EQ(std::count(taps.begin(), taps.end(), 0.0f), 1023);

    // An amplifier description with hardware outputs but no hardware inputs.
    const std::unique_ptr<Tebik::DPreset> amp = preset(6500);
    ASSERT_EQ(amp->deviceItem()->childCount(QStringLiteral("hardwareoutput")), 1);
    // Preparation isn't rolled back on failure: the outputs are raised from 1 to 6 before the
    // input FIR is looked up, so a preset whose preparation threw is left partly changed.
    EXPECT_THROW(Tebil::prepareBeamPreset(amp.get()), Tebik::ChildNotFoundError) << "it has no input FIR";
    EXPECT_EQ(amp->deviceItem()->childCount(QStringLiteral("hardwareoutput")), 6) << "raised to the maximum first";
    EXPECT_EQ(amp->deviceItem()->childCount(QStringLiteral("xhardwareinput")), 0);
}

// --- test-apply of a component's DSP --------------------------------------------------

namespace {

// Loads one archive into a library per test, with filters, a filter set and a limiter, and builds
// DSP definitions that refer to them by name. The ids used in lookups, such as ab.fs, come from
// the archive's own ids with the leading ~ replaced by ab.
class ComponentDsp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QJsonObject descriptor = minimalDescriptor();
        descriptor["filters"] = QJsonArray{
            QJsonObject{{"filter_id", "xo"}, {"class", "dsp"}, {"strategy", "iir"}, {"type", 1}, {"freq", 90},
                        {"char", "linkwitz-riley"}, {"order", 4}},
            QJsonObject{{"filter_id", "lf"}, {"class", "dsp"}, {"strategy", "serial"},
                        {"filters", QJsonArray{QJsonObject{{"strategy", "gain_delay"}, {"gain_db", -2}, {"delay_ms", 1}},
                                               QJsonObject{{"strategy", "eq"}, {"type", 4}, {"freq", 60},
                                                           {"gain", 3}, {"q", 1.5}}}}}};
        // The map covers three outcomes of a $ reference: $hf leads to the filter xo, $mf leads to
        // a name that no filter has, and $lf has no entry although a filter called lf exists.
        descriptor["filtersets"] = QJsonArray{QJsonObject{
            {"filterset_id", "~.fs"}, {"name", "Set"}, {"filtermap", QJsonObject{{"hf", "xo"}, {"mf", "missing"}}}}};
        descriptor["limiters"] = QJsonArray{QJsonObject{
            {"limiter_id", "lim"},
            {"amp_max_power", 800},
            {"speaker_impedance", 8},
            {"bands", QJsonArray{QJsonObject{{"power_threshold", 300}, {"eqs", QJsonArray()}}}}}};
        const QString path = mDir.filePath(QStringLiteral("dsp.tvsd"));
        writeArchive(path, descriptor);
        mLibrary.loadDescriptor(path);
    }

    // Gives one channel per name, with the same limiter on each. A plain name refers to a filter
    // of the archive, and a leading $ sends it through the filter set's map first.
    Tebil::DspDefinition dsp(const QStringList &filters) const
    {
        Tebil::DspDefinition d;
        d.dsdId = QStringLiteral("ab");
        for (const QString &f : filters) {
            Tebil::DspDefinition::Channel c;
            c.filter = f;
            c.limiter = mLibrary.limiter(QStringLiteral("ab"), QStringLiteral("lim"));
            d.channels << c;
        }
        return d;
    }

    // Declared before the library so that it is destroyed after it, and the archive file exists as
    // long as the library does.
    QTemporaryDir mDir;
    Tebil::SpeakerLibrary mLibrary{nullptr};
};

} // namespace

TEST_F(ComponentDsp, EveryReferenceResolvesThroughTheFilterSet)
{
    ZuvTest::LogCapture log;
    // The name bypass is accepted although the archive defines no filter called that, so it needs
    // no entry in the filters or the map.
    EXPECT_NO_THROW(Tebil::checkFiltersetOnPreset(dsp({"$hf", "bypass", "lf"}), repository(), &mLibrary,
                                                  QStringLiteral("ab.fs"), 252));
    EXPECT_NO_THROW(Tebil::buildComponentDspPreset(dsp({"lf"}), repository(), &mLibrary, QString(), 252));
    EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("DSD defines")));
}

TEST_F(ComponentDsp, UnresolvedReferencesAndTreeErrorsReachTheCaller)
{
    // The message repeats the reference as the channel wrote it, so $mf is named and not the
    // filter it maps to. In the last case the filter set id is empty, which is why the expected
    // text ends in a space.
    const struct
    {
        QStringList filters;
        QString filterset;
        QString message;
    } cases[] = {
        {{"xo", "$mf"}, "ab.fs", "Referenced filter $mf is undefined in ab for filterset ab.fs"},
        {{"$lf"}, "ab.fs", "Referenced filter $lf is undefined in ab for filterset ab.fs"},
        {{"$hf"}, "ab.other", "Referenced filter $hf is undefined in ab for filterset ab.other"},
        {{"nothing"}, "", "Referenced filter nothing is undefined in ab for filterset "},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(messageOf([&] {
                      Tebil::checkFiltersetOnPreset(dsp(c.filters), repository(), &mLibrary, c.filterset, 252);
                  }),
                  "ConfigurationError: Couldn't parse \"filter\": " + c.message.toStdString());
    }
    // The array description has no filter-set item; the tree's error is the caller's.
    EXPECT_THROW(Tebil::checkFiltersetOnPreset(dsp({"xo"}), repository(), &mLibrary, QStringLiteral("ab.fs"), 251),
                 Tebik::TreeItemError);
    EXPECT_THROW(Tebil::checkFiltersetOnPreset(dsp({}), repository(), &mLibrary, QString(), 252),
                 Tebik::IllegalChildArraySizeError)
        << "an output count below the description's minimum";
}
