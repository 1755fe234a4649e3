// The custom-control EQ functions that need no manager: default EQs, the
// channels of a device and the bands a list of controls books on a channel.
#include "managerfixture.h"

#include "tebik/dsp/filters/biquadfilter.h"

using namespace ManagerTest;

namespace {

// The frequencies are spaced evenly on a logarithmic scale and rounded to two significant digits:
// four bands step by the cube root of 100, so 464.2 becomes 460 and 2154 becomes 2200. A single
// band has no range to spread over and sits at the geometric middle, 1000 Hz.
TEST(CusConEq, DefaultEqsSpreadBellBandsFrom100HzTo10kHz)
{
    const struct
    {
        int n;
        QList<double> frequencies;
    } cases[] = {
        {1, {1000}},
        {2, {100, 10000}},
        {3, {100, 1000, 10000}},
        {4, {100, 460, 2200, 10000}},
        {5, {100, 320, 1000, 3200, 10000}},
        {7, {100, 220, 460, 1000, 2200, 4600, 10000}},
    };
    for (const auto &c : cases) {
        const Tebik::CusConEqValue value = Tebil::Cus::defaultEqValue(c.n);
        ASSERT_FALSE(value.isNull()) << c.n;
        ASSERT_EQ(value.nBands(), c.n);
        for (int i = 0; i < c.n; ++i) {
            // bands() gives a pointer to the list, which is why the null and count checks above
            // are ASSERTs: a failure there ends the test before this access.
            const Tebik::EqBand &band = (*value.bands())[size_t(i)];
            EXPECT_EQ(band.first.frequency, c.frequencies[i]) << c.n << " bands, band " << i;
            EXPECT_EQ(band.first.eqtype, int(Tebik::BiquadType::Bell));
            EXPECT_EQ(band.first.quality, 0.7);
            EXPECT_EQ(band.first.gain, 0.0);
            EXPECT_TRUE(band.second);
        }
    }
    // No bands is a set, empty list, not an unset value.
    const Tebik::CusConEqValue none = Tebil::Cus::defaultEqValue(0);
    EXPECT_FALSE(none.isNull());
    EXPECT_EQ(none.nBands(), 0);
}

TEST(CusConEq, ChannelsAreFourInputsAndTheOutputsOfTheDeviceType)
{
    // Without a device the list is empty; not even the four inputs are given.
    EXPECT_TRUE(Tebil::Cus::channelAddresses(nullptr, CusConCtlType::Gain).isEmpty());
    const struct
    {
        int deviceType;
        int outputs;
    } cases[] = {{154, 4}, {176, 0}, {177, 0}, {128, 6}, {140, 6}, {157, 6}, {134, 0}, {137, 0}, {273, 0}};
    for (const auto &c : cases) {
        const std::unique_ptr<Amp2> device = makeAmp2(0x5EED0236u, c.deviceType);
        QList<Tebik::TIAddr> expected;
        for (int i = 0; i < 4; ++i)
            expected.append(inputAddr(i));
        for (int i = 0; i < c.outputs; ++i)
            expected.append(outputAddr(i));
        // The same list must come back for all three kinds, even NOTSET, and with the inputs ahead
        // of the outputs, since the lists compare in order.
        for (CusConCtlType kind : {CusConCtlType::Gain, CusConCtlType::EqParametric, CusConCtlType::NOTSET})
            EXPECT_EQ(Tebil::Cus::channelAddresses(device.get(), kind), expected) << c.deviceType;
    }
}

TEST(CusConEq, ControlsBookTheBandsOfTheirDefaultEqOncePerConnection)
{
    const std::unique_ptr<Amp2> device = makeAmp2(0x5EED0237u);
    const std::unique_ptr<Amp2> other = makeAmp2(0x5EED0238u);
    const quint32 uid = device->uniqueId();
    const std::vector<Tebik::CusConCtlDefinition> controls = {
        control("Twice", CusConCtlType::EqParametric, {{uid, inputAddr(3)}, {uid, inputAddr(3)}, {uid, inputAddr(2)}},
                2),
        control("Other device", CusConCtlType::EqParametric, {{other->uniqueId(), inputAddr(3)}}, 3),
        control("Deeper address", CusConCtlType::EqParametric,
                {{uid, inputAddr(3).child(QStringLiteral("eq"))}}, 3),
        control("Gain", CusConCtlType::Gain, {{uid, inputAddr(3)}}),
        control("Once", CusConCtlType::EqParametric, {{uid, inputAddr(3)}}, 5),
    };
    // "Twice" counts its 2 bands for both of its equal connections and "Once" adds 5, which gives
    // 9. The other device, the deeper address and the Gain control add nothing: the address has to
    // match exactly, not as a prefix.
    EXPECT_EQ(Tebil::Cus::eqBandsInControls(controls, device.get(), inputAddr(3)), 2 * 2 + 5);
    EXPECT_EQ(Tebil::Cus::eqBandsInControls(controls, device.get(), inputAddr(2)), 2);
    EXPECT_EQ(Tebil::Cus::eqBandsInControls(controls, other.get(), inputAddr(3)), 3);
    // A null device or an empty list of controls books nothing.
    EXPECT_EQ(Tebil::Cus::eqBandsInControls(controls, nullptr, inputAddr(3)), 0);
    EXPECT_EQ(Tebil::Cus::eqBandsInControls({}, device.get(), inputAddr(3)), 0);
}

} // namespace
