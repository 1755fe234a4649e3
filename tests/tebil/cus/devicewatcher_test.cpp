// What the custom controllers of a type-154 module do to its channels, as the
// device watcher and the EQ functions answer it, over the real manager,
// synchronisers and device manager.
// The watcher's header comes first: it compiles on its own.
#include "tebil/cus/devicewatcher.h"

#include "managerfixture.h"

#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/serialfilter.h"

#include "logcapture.h"

#include <QSignalSpy>

using namespace ManagerTest;
using Tebil::Cus::CusValueAddress;
using Tebil::Cus::DeviceWatcher;
using ZuvTest::LogCapture;
using ZuvTest::waitUntil;

namespace {

constexpr double Pi = 3.14159265358979323846;
// Each connection of a control names a device by one of these ids, which is how one definition can
// reach different channels on the module and the amplifier.
constexpr quint32 UidModule = 0x5EED0234u;
constexpr quint32 UidAmp = 0x5EED0235u;

Tebik::CusConValue value(CusConCtlType kind, const QVariant &v, bool isBypass = false)
{
    Tebik::CusConValue result;
    result.type = kind;
    result.value = v;
    result.isBypass = isBypass;
    return result;
}

// A gain value carries its own mute flag, so a Gain control can mute a channel too. Note the
// order: the value is built as {isMute, dB}, the reverse of the parameters.
Tebik::CusConValue gain(double dB, bool isMute = false, bool isBypass = false)
{
    return value(CusConCtlType::Gain, QVariant::fromValue(Tebik::CusConGainValue{isMute, dB}), isBypass);
}

Tebik::CusConValue mute(Tebik::CusConMuteValue state)
{
    return value(CusConCtlType::Mute, QVariant::fromValue(state));
}

Tebik::CusConValue eq(const Tebik::CusConEqValue &bands, bool isBypass = false)
{
    return value(CusConCtlType::EqParametric, QVariant::fromValue(bands), isBypass);
}

// Works on a copy of the default bands, so the default value itself stays untouched. Only the gain
// changes; the bands keep their default frequencies, which the tests rely on: 100 and 10000 Hz for
// two bands, 1000 Hz for one.
Tebik::CusConEqValue eqWithGain(int nBands, double gainDb)
{
    auto bands = std::make_shared<Tebik::CusConEqValue::Bands>(*Tebil::Cus::defaultEqValue(nBands).bands());
    for (Tebik::EqBand &band : *bands)
        band.first.gain = gainDb;
    return Tebik::CusConEqValue(bands);
}

// Positions of mix's controls, used as ctlPos in the addresses. The order must match both the
// control list of the definition and mixValues.ctlValues, so a control added in the middle has to
// be added in all three places. Mu2 is 7, which makes 8 the first position past the end.
enum MixPos { Lvl, DlA, DlB, Mu, Lv2, Eq, Eq2, Mu2 };

/*!
 * Two controllers on a type-154 module ("mix" also on an amplifier):
 * mix: gain on input 0 (connected twice on the module, once on the amplifier),
 *      two delays on input 1, mute then gain on input 2, a 2-band EQ on input 3
 *      (connected twice), a 1-band EQ on output 0, a mute on input 1;
 * side (bypassed as a whole on the module): delay on input 0, gain and a
 *      1-band EQ on input 3.
 */
class Channels : public ManagerFixture
{
protected:
    Channels()
    {
        const auto on = [](const Tebik::TIAddr &channel) { return std::make_pair(UidModule, channel); };
        // Naming the same channel twice applies the control twice: Lvl at 2.5 dB gives input 0 a
        // gain of 5.0 dB, and the two bands of Eq appear as four on input 3. Only Lvl has a
        // connection to the amplifier.
        mix = definition("mix", QStringLiteral("Mix"),
                         {control("Lvl", CusConCtlType::Gain, {on(inputAddr(0)), on(inputAddr(0)), {UidAmp, inputAddr(0)}}),
                          control("DlA", CusConCtlType::Delay, {on(inputAddr(1))}),
                          control("DlB", CusConCtlType::Delay, {on(inputAddr(1))}),
                          control("Mu", CusConCtlType::Mute, {on(inputAddr(2))}),
                          control("Lv2", CusConCtlType::Gain, {on(inputAddr(2))}),
                          control("Eq", CusConCtlType::EqParametric, {on(inputAddr(3)), on(inputAddr(3))}, 2),
                          control("Eq2", CusConCtlType::EqParametric, {on(outputAddr(0))}, 1),
                          control("Mu2", CusConCtlType::Mute, {on(inputAddr(1))})});
        side = definition("side", QStringLiteral("Side"),
                          {control("Dl", CusConCtlType::Delay, {on(inputAddr(0))}),
                           control("Lv", CusConCtlType::Gain, {on(inputAddr(3))}),
                           control("Eq", CusConCtlType::EqParametric, {on(inputAddr(3))}, 1)});
        // One value per control, in the order of MixPos. DlB and Eq2 are bypassed one by one,
        // while side below is bypassed as a whole; the tests compare both ways.
        mixValues.ctlValues = {gain(2.5),
                               value(CusConCtlType::Delay, 100),
                               value(CusConCtlType::Delay, 40, true),
                               mute(Tebik::CusConMuteValue::Muted),
                               gain(-3.0),
                               eq(eqWithGain(2, 4.0)),
                               eq(Tebil::Cus::defaultEqValue(1), true),
                               mute(Tebik::CusConMuteValue::NotMuted)};
        // With the controller bypassed, neither the 7 samples, the 6 dB with its mute, nor the -2
        // dB band may take effect, though its controls still count as present.
        sideValues.isBypass = true;
        sideValues.ctlValues = {value(CusConCtlType::Delay, 7), gain(6.0, true), eq(eqWithGain(1, -2.0))};
    }

    void SetUp() override
    {
        auto made = makeModule(UidModule);
        install(*made, mix);
        install(*made, side);
        auto amp = makeAmp2(UidAmp);
        install(*amp, mix);
        // The answers are stored before the device is handed over, because the pointer is empty
        // after the move and the manager may read values from then on.
        setValues(*made, mixValues, sideValues);
        module = &add(std::move(made));
        ASSERT_TRUE(awaitList(*module));
        // The local variable hides the member of the same name, hence this->amp. Both members only
        // point at devices whose ownership went to add().
        this->amp = &add(std::move(amp));
        ASSERT_TRUE(awaitList(*this->amp));
        ASSERT_TRUE(settle());
    }

    void setValues(Module &device, const Tebik::CusConValues &forMix, const Tebik::CusConValues &forSide)
    {
        // The answers are keyed by controller id and encoded with the device's own converter, so
        // the synchronisers decode them as they would a real reply.
        device.valueAnswers.insert("mix", SyncerTest::converterOf(device).cusConValuesToTlv(forMix));
        device.valueAnswers.insert("side", SyncerTest::converterOf(device).cusConValuesToTlv(forSide));
    }

    //! A watcher of the module whose values have been read.
    std::unique_ptr<DeviceWatcher> watchModule()
    {
        // Making the watcher subscribes to the values of the controllers it follows, and that
        // starts the reading. The wait ends once both synchronisers hold values for the module, so
        // the queries that follow do not depend on timing.
        auto watcher = std::make_unique<DeviceWatcher>(cus.get(), module);
        // A non-fatal check, since ASSERT_TRUE cannot be used in a function that returns a value.
        // After a timeout the watcher is still returned and the test goes on with a recorded
        // failure.
        EXPECT_TRUE(waitUntil(
            [&] {
                return !cus->syncer("mix")->valuesOnDevice(module).ctlValues.isEmpty()
                       && !cus->syncer("side")->valuesOnDevice(module).ctlValues.isEmpty();
            },
            3000));
        return watcher;
    }

    std::shared_ptr<Tebik::CusConDefinition> mix;
    std::shared_ptr<Tebik::CusConDefinition> side;
    Tebik::CusConValues mixValues;
    Tebik::CusConValues sideValues;
    Module *module = nullptr;
    Amp2 *amp = nullptr;
};

// --- without a manager

TEST(DeviceWatcherWithoutManager, DoesNothingAndAnswersAsForADeviceWithoutControllers)
{
    // The device is real and only the manager is null, so each answer below comes from the missing
    // manager and not from a missing device.
    const std::unique_ptr<Amp2> device = makeAmp2(UidAmp);
    DeviceWatcher watcher(nullptr, device.get());
    QSignalSpy definitions(&watcher, &DeviceWatcher::cusConDefinitionsChanged);
    QSignalSpy states(&watcher, &DeviceWatcher::cusConValueStateChanged);
    QSignalSpy values(&watcher, &DeviceWatcher::cusConValuesChanged);
    watcher.refresh();
    // Whatever a refresh posted would be delivered now.
    QCoreApplication::processEvents();

    const Tebik::TIAddr channel = inputAddr(0);
    EXPECT_TRUE(watcher.watchedIds().isEmpty());
    EXPECT_EQ(watcher.delaySamples(channel), 0);
    EXPECT_EQ(watcher.gainAndMute(channel), std::make_pair(false, 0.0));
    EXPECT_EQ(watcher.levelControlKind(channel), 0);
    EXPECT_FALSE(watcher.hasDelayControl(channel));
    EXPECT_FALSE(watcher.isLevelControlled(CusValueAddress{"mix", -1}, channel));
    EXPECT_TRUE(watcher.eqBands(channel).isEmpty());
    EXPECT_EQ(watcher.eqFilter(channel), nullptr);
    EXPECT_EQ(watcher.usedEqBands(channel), 0);
    // The spies were connected before refresh(), and the event loop has run since, so a signal
    // sent at once or posted for later would have been counted.
    EXPECT_EQ(definitions.count() + states.count() + values.count(), 0);
}

// --- channel queries

TEST_F(Channels, AnswerWhatTheControllersDoToEachChannel)
{
    const std::unique_ptr<DeviceWatcher> watcher = watchModule();
    EXPECT_EQ(watcher->watchedIds().size(), 2);

    const struct
    {
        Tebik::TIAddr channel;
        int delay;
        bool muted;
        double gain;
        // 0 means no level control on the channel, 1 a mute control only, 2 a gain control,
        // whether or not a mute is there as well. Bypass does not lower it: side's bypassed gain
        // gives input 3 a 2.
        int levelKind;
        bool hasDelay;
        int bands;
        int activeBands;
        // Counted from the controls' definitions, so inactive bands are included. On input 3 that
        // is 2 + 2 from mix and 1 from side, making 5, of which 4 are active.
        int usedBands;
    } cases[] = {
        // Twice 2.5 dB; the bypassed side's delay counts as a control but adds nothing.
        {inputAddr(0), 0, false, 5.0, 2, true, 0, 0, 0},
        // The bypassed DlB adds nothing; Mu2 is not muted, so a mute control only.
        {inputAddr(1), 100, false, 0.0, 1, true, 0, 0, 0},
        // Mute before gain still reads as a gain control.
        {inputAddr(2), 0, true, -3.0, 2, false, 0, 0, 0},
        // Mix's EQ twice, then side's band inactive; side's muting gain is bypassed with its controller.
        {inputAddr(3), 0, false, 0.0, 2, false, 5, 4, 5},
        // A bypassed EQ control keeps its band, inactive.
        {outputAddr(0), 0, false, 0.0, 0, false, 1, 0, 1},
        {outputAddr(1), 0, false, 0.0, 0, false, 0, 0, 0},
    };
    for (const auto &c : cases) {
        const QString where = c.channel.toString();
        EXPECT_EQ(watcher->delaySamples(c.channel), c.delay) << where.toStdString();
        const std::pair<bool, double> gainAndMute = watcher->gainAndMute(c.channel);
        EXPECT_EQ(gainAndMute.first, c.muted) << where.toStdString();
        EXPECT_DOUBLE_EQ(gainAndMute.second, c.gain) << where.toStdString();
        EXPECT_EQ(watcher->levelControlKind(c.channel), c.levelKind) << where.toStdString();
        EXPECT_EQ(watcher->hasDelayControl(c.channel), c.hasDelay) << where.toStdString();
        const QList<Tebik::EqBand> bands = watcher->eqBands(c.channel);
        EXPECT_EQ(bands.size(), c.bands) << where.toStdString();
        // The second member of a band says whether it is active. Bands of a bypassed control or
        // controller stay in the list with this flag off.
        EXPECT_EQ(std::count_if(bands.begin(), bands.end(), [](const Tebik::EqBand &b) { return b.second; }),
                  c.activeBands)
            << where.toStdString();
        EXPECT_EQ(watcher->usedEqBands(c.channel), c.usedBands) << where.toStdString();
        const std::unique_ptr<Tebik::SerialFilter> filter = watcher->eqFilter(c.channel);
        // A filter exists as soon as the channel has bands, active or not, but only active bands
        // become its children. Output 0 shows the difference: one inactive band gives a filter
        // with no children, not a null pointer.
        EXPECT_EQ(filter != nullptr, c.bands > 0) << where.toStdString();
        if (filter) {
            EXPECT_EQ(int(filter->children().size()), c.activeBands) << where.toStdString();
        }
    }

    // The bands of input 3 in order: mix's two bands twice (4 dB), then side's (-2 dB).
    const QList<Tebik::EqBand> bands = watcher->eqBands(inputAddr(3));
    // Has to be fatal, because the loop below indexes all five bands.
    ASSERT_EQ(bands.size(), 5);
    const double frequencies[] = {100, 10000, 100, 10000, 1000};
    const double gains[] = {4, 4, 4, 4, -2};
    // The numbers have been through the encoded answer of the module, so they are compared within
    // a tolerance.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(ZuvTest::nearRel(bands[i].first.frequency, frequencies[i], 0.01)) << i;
        EXPECT_NEAR(bands[i].first.gain, gains[i], 0.01) << i;
        EXPECT_EQ(bands[i].first.eqtype, int(Tebik::BiquadType::Bell)) << i;
    }
    const std::unique_ptr<Tebik::SerialFilter> filter = watcher->eqFilter(inputAddr(3));
    ASSERT_EQ(filter->children().size(), 4u);
    // The children are held by their base type, so the cast is needed to reach the parameters. The
    // front child belongs to the first active band, here bands[0], whose frequency it must carry
    // unchanged.
    const auto *first = dynamic_cast<const Tebik::BiquadFilter *>(filter->children().front().get());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->param().frequency, bands[0].first.frequency);
    EXPECT_EQ(first->grid(), Tebik::standardGrid());
    // Four active 4 dB bands on the chain: 8 dB where the two band centres add up their gains.
    EXPECT_NEAR(20 * std::log10(std::abs(filter->response(2 * Pi * 100))), 8.0, 0.3);
}

TEST_F(Channels, ControlReferencesNameTheKindAndTheChannel)
{
    const std::unique_ptr<DeviceWatcher> watcher = watchModule();
    // The table holds pointers to member functions, so delay, level and EQ queries share one loop.
    // A ctlPos of -1 in the reference asks for any control of that controller. Bypass makes no
    // difference to these answers, and both Gain and Mute controls count as level controls.
    const struct
    {
        const char *what;
        bool (DeviceWatcher::*query)(const CusValueAddress &, const Tebik::TIAddr &) const;
        CusValueAddress ref;
        Tebik::TIAddr channel;
        bool controlled;
    } cases[] = {
        {"any delay of mix on input 1", &DeviceWatcher::isDelayControlled, {"mix", -1}, inputAddr(1), true},
        {"bypassed delay DlB", &DeviceWatcher::isDelayControlled, {"mix", DlB}, inputAddr(1), true},
        {"gain Lvl is no delay", &DeviceWatcher::isDelayControlled, {"mix", Lvl}, inputAddr(1), false},
        {"DlA not on input 0", &DeviceWatcher::isDelayControlled, {"mix", DlA}, inputAddr(0), false},
        {"position past the controls", &DeviceWatcher::isDelayControlled, {"mix", 8}, inputAddr(1), false},
        {"unknown controller", &DeviceWatcher::isDelayControlled, {"gone", -1}, inputAddr(1), false},
        {"bypassed controller side", &DeviceWatcher::isDelayControlled, {"side", -1}, inputAddr(0), true},
        {"mute Mu", &DeviceWatcher::isLevelControlled, {"mix", Mu}, inputAddr(2), true},
        {"gain Lv2", &DeviceWatcher::isLevelControlled, {"mix", Lv2}, inputAddr(2), true},
        {"mix has no level control on input 3", &DeviceWatcher::isLevelControlled, {"mix", -1}, inputAddr(3), false},
        {"side's gain on input 3", &DeviceWatcher::isLevelControlled, {"side", -1}, inputAddr(3), true},
        {"EQ of mix", &DeviceWatcher::isEqControlled, {"mix", Eq}, inputAddr(3), true},
        {"bypassed EQ on output 0", &DeviceWatcher::isEqControlled, {"mix", -1}, outputAddr(0), true},
        {"no EQ on input 0", &DeviceWatcher::isEqControlled, {"mix", -1}, inputAddr(0), false},
    };
    // The get() is needed because std::unique_ptr has no ->* operator.
    for (const auto &c : cases)
        EXPECT_EQ((watcher.get()->*c.query)(c.ref, c.channel), c.controlled) << c.what;

    // The amplifier's watcher sees only the amplifier's connection of mix.
    DeviceWatcher ampWatcher(cus.get(), amp);
    // Side is not installed on the amplifier, so only mix is followed there. The checks below need
    // no wait for values, since they ask about the connections in the definition: Lv2 and the
    // delays are connected to the module alone and must not show up here.
    EXPECT_EQ(ampWatcher.watchedIds(), QList<QByteArray>{"mix"});
    EXPECT_TRUE(ampWatcher.isLevelControlled({"mix", Lvl}, inputAddr(0)));
    EXPECT_FALSE(ampWatcher.isLevelControlled({"mix", Lv2}, inputAddr(2)));
    EXPECT_EQ(ampWatcher.levelControlKind(inputAddr(0)), 2);
    EXPECT_FALSE(ampWatcher.hasDelayControl(inputAddr(1)));
}

TEST_F(Channels, AShortValueListContributesNothingForTheMissingPositions)
{
    Tebik::CusConValues shortMix = mixValues;
    // Keeps the values of Lvl and DlA only. The definition still has eight controls, so positions
    // 2 to 7 exist without a value.
    shortMix.ctlValues = shortMix.ctlValues.mid(0, 2);
    // Must come before the watcher is made, because its subscription is what reads the answers.
    setValues(*module, shortMix, sideValues);
    const std::unique_ptr<DeviceWatcher> watcher = watchModule();
    // Makes sure the short list arrived as it is; if it were filled up or refused, the checks
    // below would prove nothing.
    ASSERT_EQ(cus->syncer("mix")->valuesOnDevice(module).ctlValues.size(), 2);
    EXPECT_EQ(watcher->delaySamples(inputAddr(1)), 100);
    EXPECT_EQ(watcher->gainAndMute(inputAddr(0)), std::make_pair(false, 5.0));
    // Mu and Lv2 are the controls of input 2 and both lack a value, so the channel reads as
    // unmuted at 0 dB instead of muted at -3 dB.
    EXPECT_EQ(watcher->gainAndMute(inputAddr(2)), std::make_pair(false, 0.0));
    EXPECT_EQ(watcher->eqBands(inputAddr(3)).size(), 1) << "only side's band";
    EXPECT_EQ(watcher->usedEqBands(inputAddr(3)), 5) << "counted from the definition";
}

TEST_F(Channels, EqBandsNeedTheValuesOfEveryControllerOfTheDevice)
{
    // Nobody subscribes: no values are read.
    LogCapture log;
    // An empty list stands for values not known yet. A partial list is not returned, as it would
    // look like a complete but different EQ.
    EXPECT_TRUE(Tebil::Cus::eqBandsOnChannel(cus.get(), module, inputAddr(3)).isEmpty());
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Values empty for Mix (mix) returning {}")));
    EXPECT_EQ(Tebil::Cus::eqFilterOnChannel(cus.get(), module, inputAddr(3)), nullptr);
    EXPECT_EQ(Tebil::Cus::usedEqBands(cus.get(), module, inputAddr(3)), 5) << "needs no values";

    // Side's values alone are not enough, although only mix places bands here... and the other way round.
    cus->syncer("side")->subscribeValues();
    // Waits for side's values to arrive, so the empty result below can only be due to mix, which
    // has not been read.
    ASSERT_TRUE(waitUntil([&] { return !cus->syncer("side")->valuesOnDevice(module).ctlValues.isEmpty(); }, 3000));
    EXPECT_TRUE(Tebil::Cus::eqBandsOnChannel(cus.get(), module, inputAddr(3)).isEmpty());
    cus->syncer("mix")->subscribeValues();
    ASSERT_TRUE(waitUntil([&] { return !cus->syncer("mix")->valuesOnDevice(module).ctlValues.isEmpty(); }, 3000));
    // The same call now gives 2 + 2 + 1 bands, as both controllers of the module have values.
    EXPECT_EQ(Tebil::Cus::eqBandsOnChannel(cus.get(), module, inputAddr(3)).size(), 5);

    // Without a manager the free functions give the same neutral answers as the watcher: no bands,
    // no filter, a count of 0.
    EXPECT_TRUE(Tebil::Cus::eqBandsOnChannel(nullptr, module, inputAddr(3)).isEmpty());
    EXPECT_EQ(Tebil::Cus::eqFilterOnChannel(nullptr, module, inputAddr(3)), nullptr);
    EXPECT_EQ(Tebil::Cus::usedEqBands(nullptr, module, inputAddr(3)), 0);
    // Each subscribeValues() made by hand above is paired with one call here, since no watcher
    // does it in this test.
    cus->syncer("mix")->unsubscribeValues();
    cus->syncer("side")->unsubscribeValues();
}

// --- following the controllers

TEST_F(Channels, FollowsTheDevicesListAndPassesOnItsChanges)
{
    DeviceWatcher watcher(cus.get(), module);
    QSignalSpy definitions(&watcher, &DeviceWatcher::cusConDefinitionsChanged);
    QSignalSpy values(&watcher, &DeviceWatcher::cusConValuesChanged);
    QSignalSpy states(&watcher, &DeviceWatcher::cusConValueStateChanged);
    ASSERT_TRUE(waitUntil([&] { return !cus->syncer("mix")->valuesOnDevice(module).ctlValues.isEmpty(); }, 3000));
    // The wait above covers mix only; this lets the rest of the traffic finish before the spies
    // are cleared and counted.
    ASSERT_TRUE(settle());
    EXPECT_GT(states.count(), 0) << "the values of the module were read";

    // The same list again changes nothing the watcher follows.
    definitions.clear();
    // The module answers with the entries it had before, so the request runs through the whole
    // path and the only thing tested is that no change is reported.
    cus->requestList(module);
    ASSERT_TRUE(awaitList(*module));
    ASSERT_TRUE(settle());
    EXPECT_EQ(definitions.count(), 0);

    // A confirmed change on the module is passed on with its address.
    values.clear();
    cus->syncer("mix")->setSendInterval(10);
    cus->syncer("mix")->setValue(DlA, 120);
    // Waits for the signal and not just for the new value, as the address it carries is what the
    // next lines check.
    ASSERT_TRUE(waitUntil([&] { return !values.isEmpty(); }, 3000));
    // QSignalSpy keeps each argument as a QVariant, so the address has to be taken out by its
    // type.
    const auto addr = values.first().at(0).value<CusValueAddress>();
    EXPECT_EQ(addr.cusConId, QByteArray("mix"));
    EXPECT_EQ(addr.ctlPos, int(DlA));
    // DlA went from 100 to 120, and the bypassed DlB with its 40 still adds nothing, so the
    // channel's delay is exactly 120.
    EXPECT_EQ(watcher.delaySamples(inputAddr(1)), 120);

    // A list without side lets it go at once.
    module->entries = QList<QByteArray>{listEntry(*mix)};
    definitions.clear();
    cus->requestList(module);
    ASSERT_TRUE(awaitList(*module));
    // There is no settle() between the answer and this check: the watcher must have dropped side
    // by the time the list has been taken in.
    EXPECT_EQ(watcher.watchedIds(), QList<QByteArray>{"mix"});
    // At least one signal is required, but the number is left open, so the watcher may report the
    // change in more than one step.
    EXPECT_GE(definitions.count(), 1);
    EXPECT_FALSE(watcher.isLevelControlled({"side", -1}, inputAddr(3)));
}

TEST_F(Channels, ADestroyedSynchroniserIsNoLongerFollowed)
{
    DeviceWatcher watcher(cus.get(), module);
    // Confirms that side is followed at first; otherwise the negative checks at the end would hold
    // even if nothing had been let go.
    ASSERT_TRUE(watcher.isLevelControlled({"side", -1}, inputAddr(3)));
    QSignalSpy definitions(&watcher, &DeviceWatcher::cusConDefinitionsChanged);
    // A QPointer turns null when the object is destroyed, which lets the test wait for the
    // deletion without touching a dangling pointer.
    QPointer<DeviceSyncer> sideSyncer = cus->syncer("side");
    sideSyncer->eraseEverywhere();
    // The synchroniser is not gone yet when eraseEverywhere() returns, so the test waits until it
    // has really been destroyed.
    ASSERT_TRUE(waitUntil([&] { return sideSyncer.isNull(); }, 3000));
    EXPECT_GE(definitions.count(), 1);
    EXPECT_EQ(watcher.watchedIds(), QList<QByteArray>{"mix"});
    EXPECT_FALSE(watcher.isLevelControlled({"side", -1}, inputAddr(3)));
    EXPECT_FALSE(watcher.isDelayControlled({"side", 0}, inputAddr(0)));
    // Of the five bands on input 3 the one placed by side is gone, which leaves mix's two bands
    // counted twice.
    EXPECT_EQ(watcher.usedEqBands(inputAddr(3)), 4);
}

TEST_F(Channels, KeepsTheValuesOfEveryFollowedControllerReadWhileItLives)
{
    auto watcher = watchModule();
    // Lets the first reads finish, so that the counter taken next does not miss one that is still
    // under way.
    ASSERT_TRUE(settle());
    // A list answer reads the definitions again, and the values too while someone subscribes.
    int reads = module->valueReads;
    cus->requestList(module);
    ASSERT_TRUE(awaitList(*module));
    // One value read for each followed controller, mix and side. The comparison is exact, so a
    // controller that is read twice or not at all fails.
    ASSERT_TRUE(waitUntil([&] { return module->valueReads == reads + 2; }, 3000));

    // Destroying the watcher must give back its subscriptions; there is no separate call for it.
    watcher.reset();
    ASSERT_TRUE(settle());
    // Taken again only after settling, so a read still running when the watcher went away is not
    // blamed on the new list request.
    reads = module->valueReads;
    cus->requestList(module);
    ASSERT_TRUE(awaitList(*module));
    // Settled, no synchroniser reads anything any more: a value read of the answer would have been made by now.
    ASSERT_TRUE(settle());
    EXPECT_EQ(module->valueReads, reads) << "the subscriptions went with the watcher";
}

} // namespace
