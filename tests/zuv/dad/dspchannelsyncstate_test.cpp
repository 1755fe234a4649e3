// The sync state of the DSP channel list's rows: a scenario amplifier linked
// to a simulated amplifier over loopback UDP by the real device mapper.

#include "mappedamplifierworld.h"

#include "zuv/dad/autoeq/dspchanneloverviewmodel.h"

#include "tebil/mock/amp2mockdevice.h"
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/mapping/abstractmappeddevice.h"

#include "tebik/config/defaultpresets.h"

#include <gtest/gtest.h>

namespace {

using Zuv::Dad::DspChannelOverviewModel;

class DspChannelSync : public MappedWorld::World
{
};

TEST_F(DspChannelSync, AMappedAmplifierRefreshesExactlyItsOwnRows)
{
    ASSERT_TRUE(bound);
    constexpr quint32 uid = 0x0A0B0D07u;
    const Tebik::DeviceSpecMini type(4, Tebik::DeviceTypeId(176), {1});
    Tebik::DeviceData data = HostTest::deviceDataOf(176);
    data.setName(QStringLiteral("Amp 1"));
    data.setVendorId(4);
    Tebil::Amp2MockDevice physical(data, &repository(), type, uid);
    physical.setLivePreset(*Tebil::createDefaultPresetForType(&repository(), type));

    // The amplifier is the last device of the list.
    const int id = devices->addAmplifier2(176, int(uid), 1, 4, QStringLiteral("Main"),
                                          Tebik::PresetInfoList::Index(255, false, 0));
    auto *amp = qobject_cast<Tebil::Amplifier2Object *>(devices->deviceObjectAt(devices->rowOfId(id)));
    ASSERT_TRUE(amp && amp->dspPreset());
    Tebil::DeviceMapper &deviceMapper = makeMapper(configuration.get());
    Tebil::AbstractMappedDevice *mapped = deviceMapper.findMappedDevice(amp);
    ASSERT_TRUE(mapped);

    // Bands on the first two inputs of the amplifier's preset.
    Tebik::DPreset *preset = amp->dspPreset();
    for (int input = 0; input < 2; ++input)
        preset->setChildCount(Tebik::deviceInputAddr(input), QStringLiteral("eq"), 4);

    DspChannelOverviewModel model(devices, &deviceMapper);
    QList<int> ampRows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QVariant state = model.index(row).data(DspChannelOverviewModel::SyncStateRole);
        if (model.deviceAt(row) == amp) {
            ampRows << row;
            EXPECT_EQ(state.toInt(), int(mapped->syncState())) << row;
        } else {
            // The virtual matrix is not mapped.
            EXPECT_FALSE(state.isValid()) << row;
        }
    }
    ASSERT_EQ(ampRows.size(), 2);
    ASSERT_EQ(ampRows.last(), model.rowCount() - 1);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(announce(&physical));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !changed.isEmpty(); }, 5000));
    for (const QList<QVariant> &signal : changed) {
        EXPECT_EQ(signal.at(0).toModelIndex().row(), ampRows.first());
        EXPECT_EQ(signal.at(1).toModelIndex().row(), ampRows.last());
        EXPECT_EQ(signal.at(2).value<QVector<int>>(), QVector<int>{DspChannelOverviewModel::SyncStateRole});
    }
    EXPECT_EQ(model.index(ampRows.last()).data(DspChannelOverviewModel::SyncStateRole).toInt(),
              int(mapped->syncState()));

    // A refresh drops the old connections: one change, one signal.
    model.refresh();
    changed.clear();
    Q_EMIT mapped->stateChanged(mapped->syncState());
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
