// DSP elements built from presets of the embedded descriptions (developer
// presets of type 6500, global presets 4001, the virtual matrix 6502) with a
// context the test fills, and from described presets for items no embedded
// description combines.

#include "tebil/simulation/amplifierfilterchains.h"

#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/rules/outputstructure.h"
#include "tebil/speakerdefs/components/channelfilterstack.h"
#include "tebil/speakerdefs/libraries/speakerlibpresetfinder.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/dsp/filters/bypassfilter.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/mutefilter.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"

#include "devpresetfixture.h"
#include "logcapture.h"

#include <gtest/gtest.h>

#include <cmath>

using DevPresetTest::addr;
using Tebil::ChannelFilterStack;

namespace {

// One volt expressed in dBu: 20 * log10(1 V / 0.7746 V) = 2.218. It is the clip level the tests
// expect for digital inputs.
constexpr double kOneVoltDbu = 2.218487487657987;

// A gain of 0 would give minus infinity here, so the tests of muted channels compare the linear
// gain instead.
double levelDb(const ChannelFilterStack &stack)
{
    return 20.0 * std::log10(stack.gainStage()->gain());
}

// Gives null for a filter of another class, such as the mute filter, so callers check the result
// first.
std::shared_ptr<ChannelFilterStack> stackOf(const std::shared_ptr<Tebik::Filter> &filter)
{
    return std::dynamic_pointer_cast<ChannelFilterStack>(filter);
}

class AmplifierFilterChains : public DevPresetTest::DevPresets
{
};

TEST_F(AmplifierFilterChains, DelayInSamplesOfThePresetRate)
{
    // The description holds just the items this case needs, which lets both delay items and the
    // bypass be combined freely.
    const auto d = DevPresetTest::describe({{"configuration", "device", QMetaType::Void},
                                            {"device", "samplerate", QMetaType::Int},
                                            {"device", "output", QMetaType::Void},
                                            {"output", "delay", QMetaType::Int},
                                            {"output", "delay192", QMetaType::Int},
                                            {"output", "bypass-delay", QMetaType::Int}});
    Tebik::DPreset p(d.get());
    p.item(addr("/device/samplerate"))->setValue(48000);
    struct Case
    {
        int delay, delay192, bypass;
        double samples;
    };
    // delay192 counts in samples at 192 kHz, four to one at 48 kHz, and the fraction is dropped:
    // 401 / 4 gives 100 and overrides the delay of 3, while 3 / 4 gives 0. With delay192 at 0 the
    // plain delay of 10 counts. The bypass gives 0 whatever the other two say.
    const Case cases[] = {{10, 41, 0, 10.0}, {10, 0, 0, 10.0}, {10, 41, 1, 0.0}, {3, 401, 0, 100.0}, {0, 3, 0, 0.0}};
    for (const Case &c : cases) {
        p.item(addr("/device/output/delay"))->setValue(c.delay);
        p.item(addr("/device/output/delay192"))->setValue(c.delay192);
        p.item(addr("/device/output/bypass-delay"))->setValue(c.bypass);
        const auto stack = Tebil::channelStackAt(p, Tebik::deviceOutputAddr(0), true, 1);
        EXPECT_DOUBLE_EQ(stack->delay(), c.samples / 48000.0) << c.delay << " " << c.delay192 << " " << c.bypass;
    }
}

TEST_F(AmplifierFilterChains, InputChainsWithoutInputDspKeepLevelDelayPolarityMuteAndGainStage)
{
    auto p = preset(4001);
    setInputTypes(*p, {E::Analog1});
    set(*p, "/device/analog-gain", 6.0);
    set(*p, "/device/input/gain", 3.0);
    set(*p, "/device/input/delay192", 96);
    set(*p, "/device/input/phase-inversion", true);
    // The two sections have to exist before their values can be set by index.
    p->item(addr("/device/input"))->setChildCount(QStringLiteral("eq"), 2);
    set(*p, "/device/input/eq[0]/active", true);
    set(*p, "/device/input/eq[1]/active", false);

    // With the input DSP switched off the equalizers are left out, even the active first one,
    // while level, delay and polarity still apply.
    const auto plain = Tebil::channelStackAt(*p, Tebik::deviceInputAddr(0), false, 1);
    EXPECT_TRUE(plain->eqFilters().empty());
    // 96 samples at 192 kHz are 24 samples at 48 kHz, or 0.5 ms.
    EXPECT_DOUBLE_EQ(plain->delay(), 24.0 / 48000.0);
    EXPECT_NEAR(plain->gainDb(), 3.0, 1e-12);
    EXPECT_TRUE(plain->isInverted());
    ASSERT_EQ(plain->children().size(), 2u) << "the stack's stage and the input gain stage";
    // The analog gain of 6 dB sits in a stage of its own at the end of the chain, so it does not
    // show up in the stack's gain of 3 dB.
    const auto *inputGain = dynamic_cast<const Tebik::GainDelayPhaseFilter *>(plain->children().back().get());
    ASSERT_TRUE(inputGain);
    EXPECT_NEAR(inputGain->gain(), std::pow(10.0, 6.0 / 20.0), 1e-12);

    const auto processed = Tebil::channelStackAt(*p, Tebik::deviceInputAddr(0), true, 1);
    EXPECT_EQ(processed->eqFilters().size(), 1u) << "only the active section";
    set(*p, "/device/input/bypass-eq", true);
    EXPECT_TRUE(Tebil::channelStackAt(*p, Tebik::deviceInputAddr(0), true, 1)->eqFilters().empty());

    set(*p, "/device/input/mute", true);
    // The mute holds without the input DSP too, and sets the gain to exactly 0 instead of a very
    // low level.
    EXPECT_EQ(Tebil::channelStackAt(*p, Tebik::deviceInputAddr(0), false, 1)->gainStage()->gain(), 0.0);
}

TEST_F(AmplifierFilterChains, InputGainStageFollowsTheUserInputSelection)
{
    // The three gains differ, so the resulting level tells which of them was used.
    auto p = preset(4001);
    set(*p, "/device/analog-gain", 1.0);
    set(*p, "/device/aes-gain", 2.0);
    set(*p, "/device/ultimo-gain", 3.0);
    struct Case
    {
        int type, userInput;
        double gainDb; // NaN: no gain stage
    };
    // NaN is unequal to everything, itself included, so the loop has to recognise it with
    // std::isnan.
    const double none = std::nan("");
    // A user input takes its gain from the selection: 1 gives the analog, 2 the AES and 3 the
    // ultimo gain. Fixed input types ignore the selection's meaning and use the gain of their own
    // class.
    const Case cases[] = {{E::User1, 1, 1.0},  {E::User1, 2, 2.0},  {E::User1, 3, 3.0},
                          {E::Analog3, 1, 1.0}, {E::Aes4, 1, 2.0},  {E::DanteSum34, 1, 3.0},
                          {E::Off, 1, none},    {E::Toslink1, 1, none}};
    for (const Case &c : cases) {
        setInputTypes(*p, {c.type});
        ZuvTest::LogCapture log;
        const auto stack = Tebil::channelStackAt(*p, Tebik::deviceInputAddr(0), false, c.userInput);
        if (std::isnan(c.gainDb)) {
            // Only the stack's own stage is left. A type without a gain item is noted at debug
            // level and does not fail the build.
            EXPECT_EQ(stack->children().size(), 1u) << c.type;
            EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("): No gain tag"))) << c.type;
            continue;
        }
        ASSERT_EQ(stack->children().size(), 2u) << c.type;
        const auto *stage = dynamic_cast<const Tebik::GainDelayPhaseFilter *>(stack->children().back().get());
        EXPECT_NEAR(20.0 * std::log10(stage->gain()), c.gainDb, 1e-12) << c.type << " " << c.userInput;
    }
}

TEST_F(AmplifierFilterChains, OutputLevelsFollowTheClassOfTheFeedingInput)
{
    mContext->set("adc-in-dbu", 22.88);
    auto p = preset(6500);
    setOutputTypes(*p, {E::Analog1});
    Tebil::setMaxOutputLevel(*p, Tebik::deviceOutputAddr(0), 30.0);
    ASSERT_NEAR(Tebil::maxOutputLevel(*p, Tebik::deviceOutputAddr(0)), 30.0, 1e-2);
    // The setter meets the 30 only to within 0.01, so the level actually stored is read back;
    // otherwise the tolerance of 1e-9 below could not hold.
    const double maxLevel = Tebil::maxOutputLevel(*p, Tebik::deviceOutputAddr(0));
    set(*p, "/device/output/extgain", 5.0);
    set(*p, "/device/output/gain", -2.0);
    struct Case
    {
        int type;
        double clip;
    };
    // The class of the feeding input decides the clip level that is subtracted. User1 counts as
    // analog here, because the stack is built with user input 1.
    for (const Case &c : {Case{E::Analog1, 22.88}, Case{E::Aes1, kOneVoltDbu}, Case{E::User1, 22.88}}) {
        // Both gains are set again after each change of type, so the sum below does not depend on
        // what the change does to the output.
        setOutputTypes(*p, {c.type});
        set(*p, "/device/output/extgain", 5.0);
        set(*p, "/device/output/gain", -2.0);
        const auto stack = Tebil::channelStackAt(*p, Tebik::deviceOutputAddr(0), true, 1);
        // For the analog input this is about -2 + 30 - 22.88 + 5 = 10.12 dB, for the AES input
        // about -2 + 30 - 2.218 + 5 = 30.78 dB.
        EXPECT_NEAR(levelDb(*stack), -2.0 + maxLevel - c.clip + 5.0, 1e-9) << c.type;
        // gainDb reports the preset's gain alone; the conversion between input and output level is
        // found in the gain stage only.
        EXPECT_NEAR(stack->gainDb(), -2.0, 1e-9);
    }
    // With user input 2 the user input is an AES input.
    setOutputTypes(*p, {E::User1});
    set(*p, "/device/output/extgain", 5.0);
    set(*p, "/device/output/gain", -2.0);
    EXPECT_NEAR(levelDb(*Tebil::channelStackAt(*p, Tebik::deviceOutputAddr(0), true, 2)),
                -2.0 + maxLevel - kOneVoltDbu + 5.0, 1e-9);
}

TEST_F(AmplifierFilterChains, BandPeakLimitersAreCappedByTheOutputsPower)
{
    auto p = preset(6500);
    set(*p, "/device/output/impedance", 8.0);
    set(*p, "/device/output/maxw", 50.0);
    // Each limiter differs in one respect: the first lies above the output's power and has its
    // weighting switched off, the second lies below the power and has its weighting on.
    p->item(addr("/device/output"))->setChildCount(QStringLiteral("band-peaklimiter"), 2);
    set(*p, "/device/output/band-peaklimiter[0]/threshold-vpk", 40.0);
    set(*p, "/device/output/band-peaklimiter[0]/active", true);
    set(*p, "/device/output/band-peaklimiter[1]/threshold-vpk", 10.0);
    set(*p, "/device/output/band-peaklimiter[1]/active", false);
    set(*p, "/device/output/band-peaklimiter[0]/eq/active", false);
    set(*p, "/device/output/band-peaklimiter[1]/eq/active", true);

    // Limiter 1 is not active but is still expected in the list.
    const auto limits = Tebil::bandPeakLimiters(*p, Tebik::deviceOutputAddr(0));
    ASSERT_EQ(limits.size(), 2u);
    // maxPower is a squared peak voltage. 40 V peak on 8 ohms is 1600 / 2 / 8 = 100 W, so the cap
    // of 50 W applies and gives 50 * 8 * 2 = 800.
    EXPECT_DOUBLE_EQ(limits[0].maxPower, 800.0) << "100 W capped to 50 W on 8 ohms";
    EXPECT_EQ(limits[0].id, 1);
    // 10 V peak is 6.25 W on 8 ohms, below the cap, so the plain square of the threshold stays.
    EXPECT_DOUBLE_EQ(limits[1].maxPower, 100.0);
    EXPECT_EQ(limits[1].id, 0);
    // A switched-off weighting is an empty serial filter, not a null pointer, so it can be applied
    // without a special case.
    EXPECT_TRUE(std::dynamic_pointer_cast<Tebik::SerialFilter>(limits[0].weighting)->children().empty());
    EXPECT_EQ(std::dynamic_pointer_cast<Tebik::SerialFilter>(limits[1].weighting)->children().size(), 1u);
}

TEST_F(AmplifierFilterChains, SinglePowerTableAmplifierMapsHardwareOutputsAndRoutesByInputType)
{
    // The context and the source both keep a pointer to this object, so it has to live as long as
    // the builds that use them.
    const Tebik::AmplifierCharacteristic model(65, Tebik::AmplifierRouting{});
    ASSERT_TRUE(model.hasSinglePowerTable());
    mContext->setAmplifier(&model);
    auto p = preset(6500);
    setInputTypes(*p, {E::Analog1, E::Aes1});
    setOutputTypes(*p, {E::AnalogSum, E::Aes1});
    const int hardwareOutputs = Tebil::maxOutputCount(*p);
    ASSERT_GE(hardwareOutputs, 2);
    // Two hardware outputs get a map entry; the remaining ones have none and serve as the unmapped
    // case below.
    p->deviceItem()->setChildCount(QStringLiteral("hardwareoutput"), 2);
    set(*p, "/device/hardwareoutput[0]/output-map", 1);
    set(*p, "/device/hardwareoutput[1]/output-map", 1);

    Tebil::AmplifierDspSource source{&model, 1, QStringLiteral("Amp"), {0, 2}};
    ZuvTest::LogCapture log;
    const Tebik::AudioSystem::DSP dsp = Tebil::amplifierDsp(source, *p, true);
    const auto &d = *dsp.internal;
    ASSERT_EQ(d.outputFilters.size(), std::size_t(hardwareOutputs));
    // The comparison is by pointer: the chain is built once and shared, not built again for each
    // hardware output.
    EXPECT_EQ(d.outputFilters[0], d.outputFilters[1]) << "two hardware outputs share output 1's chain";
    // Both maps name output 1, which is fed by Aes1, and Aes1 is the input with index 1.
    EXPECT_EQ(d.routing[0], std::vector<std::size_t>{1});
    // A hardware output without a map entry stays in the list, muted and without inputs, so list
    // positions keep matching the hardware outputs.
    for (int k = 2; k < hardwareOutputs; ++k) {
        EXPECT_TRUE(dynamic_cast<const Tebik::MuteFilter *>(d.outputFilters[std::size_t(k)].get())) << k;
        EXPECT_TRUE(d.routing[std::size_t(k)].empty());
    }
    ASSERT_EQ(d.inputLimits.size(), 2u);
    // The analog input clips at -0.15 - 2.218 = about -2.368, the digital one at 0.
    EXPECT_NEAR(d.inputLimits[0], -0.15 - kOneVoltDbu, 1e-12);
    EXPECT_EQ(d.inputLimits[1], 0.0);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Setting input clips to")));

    // Without the table every output is its own, routed by its members; a missing member is reported and left out.
    const Tebik::AmplifierCharacteristic plain(6, Tebik::AmplifierRouting{});
    ASSERT_FALSE(plain.hasSinglePowerTable());
    // Only the source is switched to the other model. The context still holds the first one, so
    // the builder is shown to go by the source.
    source.model = &plain;
    // Clearing the log makes sure that the message checked below comes from the second build.
    log.clear();
    const Tebik::AudioSystem::DSP own = Tebil::amplifierDsp(source, *p, true);
    ASSERT_EQ(own.internal->routing.size(), 2u);
    // AnalogSum stands for Analog1 and Analog2. The preset has Analog1 as input 0 and no Analog2,
    // so only index 0 is left in the routing.
    EXPECT_EQ(own.internal->routing[0], std::vector<std::size_t>{0}) << "Analog2 is not among the inputs";
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Inconsistent Preset: E::Inputtype(Analog2) not found in inputs!")))
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(own.internal->outputLimits.size(), 2u);
}

TEST_F(AmplifierFilterChains, OutOfRangeInputTypesFailTheBuild)
{
    const auto d = DevPresetTest::describe({{"configuration", "device", QMetaType::Void},
                                            {"device", "output", QMetaType::Void},
                                            {"output", "inputtype", QMetaType::Int},
                                            {"output", "maxv", QMetaType::Double},
                                            {"output", "extgain", QMetaType::Double}});
    Tebik::DPreset p(d.get());
    // The item itself accepts any integer; the value 40 is rejected only when the chain is built,
    // so the exception is expected there.
    p.item(addr("/device/output/inputtype"))->setValue(40);
    EXPECT_THROW(Tebil::channelStackAt(p, Tebik::deviceOutputAddr(0), true, 1), Tebik::TreeItemDataOutOfRange);
    // The limiters need the impedance to turn power into voltage, and this description has no such
    // item.
    EXPECT_THROW(Tebil::bandPeakLimiters(p, Tebik::deviceOutputAddr(0)), Tebik::ChildNotFoundError)
        << "an output without impedance";
}

TEST_F(AmplifierFilterChains, VirtualMatrixHasAnAnalogAndADigitalCopyOfEveryOutput)
{
    auto p = preset(6502);
    // Three outputs give six filters: 0 to 2 are the analog copies and 3 to 5 the digital ones, so
    // output k has its digital copy at k + 3.
    p->deviceItem()->setChildCount(QStringLiteral("output"), 3);
    const Tebil::VirtualMatrixDsp vm = Tebil::virtualMatrixDsp(*p);
    const auto &d = *vm.dsp.internal;
    ASSERT_EQ(d.outputFilters.size(), 6u);
    ASSERT_EQ(d.inputFilters.size(), 1u);
    EXPECT_TRUE(dynamic_cast<const Tebik::BypassFilter *>(d.inputFilters[0].get()));
    ASSERT_EQ(vm.analogGain.size(), 3u);
    ASSERT_EQ(vm.digitalGain.size(), 3u);
    // All copies read the single input, which is passed through unchanged.
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(d.routing[k], std::vector<std::size_t>{0});
    // Output 4 is the digital copy of output 1: the same filters up to its own gain stage.
    const auto &analog = static_cast<const Tebik::SerialFilter &>(*d.outputFilters[1]).children();
    const auto &digital = static_cast<const Tebik::SerialFilter &>(*d.outputFilters[4]).children();
    ASSERT_EQ(analog.size(), digital.size());
    // Equal pointers show that the filters are shared. The loop stops one short, as the last
    // filter is each copy's own gain stage.
    for (std::size_t i = 0; i + 1 < analog.size(); ++i)
        EXPECT_EQ(analog[i], digital[i]);

    // This is a copy of the stage on purpose, to show that setting its gain reaches the filter
    // already built into the DSP.
    Tebil::VirtualMatrixGainStage stage = vm.digitalGain[1];
    EXPECT_EQ(stage.gain(), 1.0);
    stage.setGain(2.0);
    EXPECT_EQ(vm.digitalGain[1].gain(), 2.0) << "copies of a stage share its slot";
    EXPECT_EQ(vm.analogGain[1].gain(), 1.0);
    // The digital stage is now at 2 and the analog one still at 1, so with shared filters before
    // them the responses differ by exactly that factor.
    EXPECT_NEAR(std::abs(d.outputFilters[4]->response(1000.0)), 2.0 * std::abs(d.outputFilters[1]->response(1000.0)),
                1e-12);
}

TEST_F(AmplifierFilterChains, SecondGenerationOutputsWithoutTheirSpeakerPresetAreMuted)
{
    // The outputs fail in two different ways: output 0 has a valid input but a speaker preset that
    // cannot be found, output 1 refers to input 7 of only two.
    auto p = preset(4001);
    setInputTypes(*p, {E::Analog1, E::Aes1});
    p->deviceItem()->setChildCount(QStringLiteral("output"), 2);
    set(*p, "/device/output[0]/input-ref", 1);
    set(*p, "/device/output[0]/speaker-component-channel-id", 0);
    set(*p, "/device/input[1]/speaker-preset-ref/product-line-id", QStringLiteral("line"));
    set(*p, "/device/input[1]/speaker-preset-ref/speaker-component-id", QStringLiteral("box"));
    set(*p, "/device/input[1]/speaker-preset-ref/preset-id", QStringLiteral("flat"));
    set(*p, "/device/output[1]/input-ref", 7);

    // The library has no content, so the reference "line.box.flat" finds nothing. It is declared
    // before the finder, which keeps a pointer to it.
    const Tebil::SpeakerLibrary library(nullptr);
    const Tebil::SpeakerLibPresetFinder finder(&library);
    ZuvTest::LogCapture log;
    const Tebik::AudioSystem::DSP dsp = Tebil::amplifier2Dsp(*p, finder, true);
    const auto &d = *dsp.internal;
    ASSERT_EQ(d.outputFilters.size(), 2u);
    EXPECT_TRUE(dynamic_cast<const Tebik::MuteFilter *>(d.outputFilters[0].get()));
    EXPECT_EQ(d.routing[0], std::vector<std::size_t>{1}) << "a muted output keeps its input";
    EXPECT_TRUE(dynamic_cast<const Tebik::MuteFilter *>(d.outputFilters[1].get()));
    EXPECT_TRUE(d.routing[1].empty()) << "an input-ref past the inputs";
    EXPECT_TRUE(d.inputLimits.empty());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Unknown reference to SCCI 0 in \"line.box.flat\"")))
        << log.lines().join('\n').toStdString();
    // Only output 0 causes this warning; output 1 has no input whose speaker preset could be
    // looked up.
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Unknown reference to SCCI")), 1);
}

TEST_F(AmplifierFilterChains, SpeakerChannelsTakeTheAmplifierChannelsLevels)
{
    auto amp = preset(4001);
    setInputTypes(*amp, {E::Analog1, E::Aes1});
    amp->deviceItem()->setChildCount(QStringLiteral("output"), 1);
    mContext->set("adc-in-dbu", 20.0);
    // The values belong to channel 1 of amplifier 0, so the output's amp-ref and amp-channel below
    // have to name just that pair for them to be used.
    mContext->mValues.insert(addr("/context/amp-ref[0]/amp-channel[1]/extgain"), 26.0);
    mContext->mValues.insert(addr("/context/amp-ref[0]/amp-channel[1]/dac-out-dbu"), 18.0);
    set(*amp, "/device/output/amp-ref", 0);
    set(*amp, "/device/output/amp-channel", 1);
    // Two presets take part: the speaker's own gain comes from this one, while input, amplifier
    // channel and mute come from the amplifier's preset.
    auto speaker = preset(6500);
    set(*speaker, "/device/output/gain", -4.0);

    // Input 0 is analog and clips at the context's 20 dBu, input 1 is AES and clips at one volt.
    for (int input : {0, 1}) {
        set(*amp, "/device/output/input-ref", input);
        const auto stack =
            Tebil::speakerChannelStack(*speaker, Tebik::deviceOutputAddr(0), *amp, Tebik::deviceOutputAddr(0));
        const double clip = input == 0 ? 20.0 : kOneVoltDbu;
        // The analog case gives -4 + 18 - 20 + 26 = 20 dB, the AES case -4 + 18 - 2.218 + 26 =
        // about 37.78 dB.
        EXPECT_NEAR(levelDb(*stack), -4.0 + 18.0 - clip + 26.0, 1e-9) << input;
    }
    set(*amp, "/device/output/mute", true);
    // The amplifier output's mute silences the channel although the speaker preset is not muted.
    EXPECT_EQ(Tebil::speakerChannelStack(*speaker, Tebik::deviceOutputAddr(0), *amp, Tebik::deviceOutputAddr(0))
                  ->gainStage()
                  ->gain(),
              0.0);
}

} // namespace

namespace {

TEST_F(AmplifierFilterChains, BeamSystemChannelsAllRunFromTheOneInputWithTheirDelayCorrection)
{
    auto p = preset(6500);
    setOutputTypes(*p, {E::User1, E::User1, E::User1});
    // 48 samples at 48 kHz make a delay of 1 ms on each channel.
    for (int o = 0; o < 3; ++o)
        p->item(Tebik::deviceOutputAddr(o))->setChildValue(QStringLiteral("delay"), 48);
    // Two corrections are given for three channels, so the last channel shows what happens when
    // the list is too short: it gets no correction.
    const Tebik::AudioSystem::DSP dsp = Tebil::beamSystemDsp(*p, {-1.04e-05, -1.04e-05}, false);
    const auto &d = *dsp.internal;
    ASSERT_EQ(d.inputFilters.size(), 1u);
    ASSERT_EQ(d.outputFilters.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(d.routing[k], std::vector<std::size_t>{0}) << k;
        const auto stack = stackOf(d.outputFilters[k]);
        // The assertion stops the test before a null stack is used, in case a channel came out as
        // another kind of filter.
        ASSERT_TRUE(stack);
        EXPECT_DOUBLE_EQ(stack->delay(), 0.001) << "the channel's own delay is kept";
        // The correction goes into the gain stage only: 0.001 - 0.0000104 = 0.0009896 s for the
        // first two channels, while the stack still reports the uncorrected delay.
        EXPECT_DOUBLE_EQ(stack->gainStage()->delay(), 0.001 + (k < 2 ? -1.04e-05 : 0.0)) << k;
        EXPECT_EQ(d.outputLimits[k].size(), 2u) << "the description's two band peak limiters";
    }
}

} // namespace
