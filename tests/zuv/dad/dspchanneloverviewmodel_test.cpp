// The DSP channel list over amplifiers whose presets are the repository's
// own user presets of their device types, and the channels that feed a
// loudspeaker system through the routing.

#include "dspchannelworld.h"

#include "zuv/dad/autoeq/dspchanneloverviewmodel.h"

#include "tebil/devpresets/outputlayout.h"

#include "tebik/config/devicefamily.h"

#include <gtest/gtest.h>

namespace {

using DspChannelWorld::FirAmplifier;
using Zuv::Dad::DspChannelOverviewModel;

class DspChannels : public DspChannelWorld::World
{
};

TEST_F(DspChannels, ListChannelsWithEqBandsDeviceByDeviceInPresetOrder)
{
    // Four inputs with bands and outputs without; type 257's user preset has bands on its input and output.
    FirAmplifier *four = addAmplifier(QStringLiteral("Four"), 65, *channelPreset(6501, 4, 6));
    FirAmplifier *two = addAmplifier(QStringLiteral("Two"), 257, *channelPreset(251));
    ASSERT_TRUE(four && two);
    ASSERT_EQ(four->dspPreset()->childCount(Tebik::deviceOutputAddr(0), QStringLiteral("eq")), 0);
    ASSERT_TRUE(four->dspPreset() && two->dspPreset());
    DspChannelOverviewModel model(dspDevices, nullptr);

    struct Row
    {
        Tebil::DeviceObject *device;
        Tebik::TIAddr channel;
    };
    const QList<Row> expected{{four, Tebik::deviceInputAddr(0)}, {four, Tebik::deviceInputAddr(1)},
                              {four, Tebik::deviceInputAddr(2)}, {four, Tebik::deviceInputAddr(3)},
                              {two, Tebik::deviceInputAddr(0)},  {two, Tebik::deviceOutputAddr(0)}};
    ASSERT_EQ(model.rowCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        const QModelIndex index = model.index(row);
        const Row &e = expected.at(row);
        EXPECT_EQ(index.data(DspChannelOverviewModel::DeviceRole).value<Tebil::DeviceObject *>(), e.device) << row;
        EXPECT_EQ(index.data(DspChannelOverviewModel::ChannelRole).value<Tebik::TIAddr>(), e.channel) << row;
        EXPECT_EQ(index.data().toString(),
                  e.device->name() + QStringLiteral(": ") + Tebil::channelName(*e.device->dspPreset(), e.channel))
            << row;
        EXPECT_EQ(model.deviceAt(row), e.device);
        EXPECT_EQ(model.channelAddressAt(row), e.channel);
        // Without a mapped device there is no sync state.
        EXPECT_FALSE(index.data(DspChannelOverviewModel::SyncStateRole).isValid());
    }
    EXPECT_FALSE(model.index(0).data(Qt::DecorationRole).isValid());
    EXPECT_EQ(model.deviceAt(expected.size()), nullptr);

    // Removing every band of an input drops its row at the next refresh only.
    four->dspPreset()->setChildCount(Tebik::deviceInputAddr(1), QStringLiteral("eq"), 0);
    EXPECT_EQ(model.rowCount(), expected.size());
    model.refresh();
    EXPECT_EQ(model.rowCount(), expected.size() - 1);
    EXPECT_EQ(model.channelAddressAt(1), Tebik::deviceInputAddr(2));
}

TEST_F(DspChannels, InputFirsFollowTheUserPresetDescriptionOfTheDeviceType)
{
    FirAmplifier *fir = addAmplifier(QStringLiteral("Fir"), 1025, *channelPreset(251, 1));
    FirAmplifier *plain = addAmplifier(QStringLiteral("Plain"), 65, *channelPreset(6501, 1));
    ASSERT_TRUE(fir && plain);
    const Tebik::DeviceConfigRepo *repository = manager->configRepo();
    EXPECT_TRUE(Zuv::Dad::channelHasInputFir(repository, fir, Tebik::deviceInputAddr(0)));
    EXPECT_FALSE(Zuv::Dad::channelHasInputFir(repository, plain, Tebik::deviceInputAddr(0)));
    EXPECT_FALSE(Zuv::Dad::channelHasInputFir(repository, nullptr, Tebik::deviceInputAddr(0)));
    EXPECT_FALSE(Zuv::Dad::channelHasInputFir(repository, fir, Tebik::TIAddr()));
    EXPECT_EQ(Tebil::firTapCountForDeviceType(fir->deviceTypeId()), 1024);
}

TEST_F(DspChannels, FeedingChannelsOfAPartlyRoutedSystemAreStillNamed)
{
    FirAmplifier *amp = addAmplifier(QStringLiteral("Amp"), 65, *channelPreset(6501, 3, 2));
    Tebil::LoudspeakerSystemObject *line = addSystem(QStringLiteral("line"), {{"box", 0}, {"box", 1}, {"box", 2}});
    ASSERT_TRUE(amp && line);
    ASSERT_GE(line->inPortIds().size(), 3);
    EXPECT_TRUE(Tebil::feedingDspChannels(line).isEmpty());

    connect(amp, 2, line, 0);
    connect(amp, 0, line, 1);
    // One port left unrouted: the strict search finds nothing, this one both inputs, in port order.
    EXPECT_TRUE(Tebil::feedingChannels(line).isEmpty());
    EXPECT_EQ(Tebil::feedingDspChannels(line), (QList<Tebil::DspChannelRef>{{amp, Tebik::deviceInputAddr(2)},
                                                                           {amp, Tebik::deviceInputAddr(0)}}));
    // The same input on two ports counts once.
    connect(amp, 2, line, 2);
    EXPECT_EQ(Tebil::feedingDspChannels(line).size(), 2);
    EXPECT_TRUE(Tebil::feedingDspChannels(nullptr).isEmpty());
}

} // namespace
