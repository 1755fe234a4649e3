// First-generation scenario amplifiers linked to a simulated amplifier
// module over loopback UDP that holds the presets of the installed DSP
// definition: the four items, the pending preset push, propagation in both
// directions, the base preset recall and the structure check of the live
// preset.
#include "mappedamplifierworld.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/livesyncer.h"
#include "tebil/devices/syncmanageramp.h"
#include "tebil/mock/hmxmockdevice.h"
#include "tebil/mock/virtualdevicespec.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"

#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/tree/dpreset.h"

#include "logcapture.h"

#include <QPointer>

namespace {

using MappedWorld::settled;
using Tebil::MappedAmplifier;
using Tebil::SyncCategory;
using ZuvTest::waitUntil;

constexpr quint32 AmpUid = 0x0A0B0E01u;

const Tebik::TIAddr &gainAddr()
{
    static const Tebik::TIAddr addr{QStringLiteral("device"), QStringLiteral("input"), 0, QStringLiteral("gain")};
    return addr;
}

class AmpMapped : public MappedWorld::World
{
protected:
    //! The definition installed and its presets stored on the simulated module, the first one running.
    bool makeDevice()
    {
        hmx = makeHmxModule(QStringLiteral("Amp One"), AmpUid);
        return hmx != nullptr;
    }

    /*!
     * The scenario amplifier "Main" on base preset 0, linked to the announced
     * module once the link is read; null when that does not happen.
     */
    MappedAmplifier *linkedAmp()
    {
        if (!makeDevice())
            return nullptr;
        const int id = devices->addAmplifier(65, int(AmpUid), 7, 4, QStringLiteral("Main"),
                                             Tebik::PresetInfoList::Index(0, false, 0));
        main = qobject_cast<Tebil::AmplifierObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
        if (!main)
            return nullptr;
        makeMapper(configuration.get());
        auto *mapped = qobject_cast<MappedAmplifier *>(mapper->findMappedDevice(main));
        device = announce(hmx.get());
        if (!mapped || !device)
            return nullptr;
        if (!waitUntil([&] { return settled(mapped->syncState()); }, 5000))
            return nullptr;
        sync = mapped->ampSyncManager();
        if (!sync)
            return nullptr;
        // The device table of the application keeps the preset lists read; here the world does.
        listHold = Tebil::SyncCategoryHold({SyncCategory::PresetList}, sync);
        sync->resyncCategory(SyncCategory::PresetList);
        const bool listed = waitUntil(
            [&] { return device->presetListSyncer()->presetInfoList().entries().size() >= 2; }, 5000);
        return listed && waitUntil([&] { return settled(mapped->syncState()); }, 5000) ? mapped : nullptr;
    }

    static bool syncedFromDevice(MappedAmplifier *mapped)
    {
        mapped->syncItems(true, true, true, true);
        return waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000);
    }

    std::unique_ptr<Tebil::HmxMockDevice> hmx;
    Tebil::AmplifierObject *main = nullptr;
    Tebik::Device *device = nullptr;
    Tebil::SyncManagerAmp *sync = nullptr;
    Tebil::SyncCategoryHold listHold;
};

TEST_F(AmpMapped, TheFourItemsComeFromTheDeviceAndEditsInSyncGoBack)
{
    ASSERT_TRUE(bound);
    MappedAmplifier *mapped = linkedAmp();
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->syncItemBits().size(), 4);
    ASSERT_TRUE(syncedFromDevice(mapped)) << mapped->syncState();
    EXPECT_EQ(main->name(), QStringLiteral("Amp One"));
    EXPECT_EQ(main->userInput(), Tebil::inputSelectionByte(device));
    EXPECT_TRUE(mapped->allSyncItemsInSync());
    EXPECT_FALSE(mapped->isBusy());

    // A master gain closer than the tolerance agrees and is not sent.
    const double gain = main->masterGain();
    const double sent = sync->masterGain();
    main->setValue(QStringLiteral("dsp.master_gain"), gain + 0.0005);
    EXPECT_TRUE(mapped->isSyncItemInSync(MappedAmplifier::MasterGainItem));
    EXPECT_DOUBLE_EQ(sync->masterGain(), sent);
    main->setValue(QStringLiteral("dsp.master_gain"), gain - 6.0);
    EXPECT_DOUBLE_EQ(sync->masterGain(), gain - 6.0);
    EXPECT_TRUE(waitUntil([&] { return mapped->isSyncItemInSync(MappedAmplifier::MasterGainItem); }, 5000));

    // A new name goes to the device.
    main->setName(QStringLiteral("Renamed"));
    EXPECT_TRUE(waitUntil([&] { return device->name() == QStringLiteral("Renamed"); }, 5000));
}

TEST_F(AmpMapped, APushWaitsForTheLinkAndIsSubmittedOnceItIsInSync)
{
    ASSERT_TRUE(bound);
    MappedAmplifier *mapped = linkedAmp();
    ASSERT_NE(mapped, nullptr);
    ASSERT_TRUE(syncedFromDevice(mapped));

    sync->setItemState(SyncCategory::Preset, Tebil::AbstractSyncManager::Syncing);
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::Syncing);
    mapped->syncUp();
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::Syncing);
    EXPECT_TRUE(mapped->isPresetPushPending());
    sync->setItemState(SyncCategory::Preset, Tebil::AbstractSyncManager::InSync);
    EXPECT_FALSE(mapped->isPresetPushPending());
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::InSync);

    // A link that falls out of sync is lost.
    sync->setItemState(SyncCategory::Preset, Tebil::AbstractSyncManager::OutOfSync);
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::SyncLost);
}

TEST_F(AmpMapped, PresetEditsFlowBothWaysExceptTheBaseIndexFromTheDevice)
{
    ASSERT_TRUE(bound);
    MappedAmplifier *mapped = linkedAmp();
    ASSERT_NE(mapped, nullptr);
    ASSERT_TRUE(syncedFromDevice(mapped));
    Tebik::DPreset *scenario = main->dspPreset();
    Tebik::DPreset *live = sync->preset();

    // Scenario to device: the edit reaches the live preset; the state is left to the link.
    scenario->setValue(gainAddr(), scenario->value(gainAddr()).toDouble() - 3.0);
    const QVariant edited = scenario->value(gainAddr());
    EXPECT_EQ(live->value(gainAddr()), edited);
    EXPECT_NE(mapped->syncState(), Tebil::Dad::ReadyToSync);
    EXPECT_TRUE(waitUntil([&] { return hmx->livePreset() && hmx->livePreset()->value(gainAddr()) == edited; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000)) << mapped->syncState();

    // Replacing the scenario preset as a whole needs a sync again.
    const std::unique_ptr<Tebik::DPreset> copy = scenario->clone();
    scenario->assign(*copy, true);
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);

    // From there a rename stays in the scenario, and a push sends the preset only.
    main->setName(QStringLiteral("Scenario name"));
    mapped->syncPresetUp();
    EXPECT_FALSE(mapped->isBusy());
    EXPECT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000)) << mapped->syncState();
    EXPECT_EQ(device->name(), QStringLiteral("Amp One"));
    EXPECT_FALSE(mapped->isSyncItemInSync(MappedAmplifier::NameItem));

    // Values changed in the live preset come into the scenario, except the
    // base preset index. The live syncer is cut off so that the edits stand
    // for values the device reported.
    QObject::disconnect(live, nullptr, sync->liveSyncer(), nullptr);
    live->setValue(gainAddr(), edited.toDouble() - 3.0);
    EXPECT_EQ(scenario->value(gainAddr()), live->value(gainAddr()));
    const QVariant scenarioBase = scenario->value(MappedAmplifier::basePresetIndexAddr());
    live->setValue(MappedAmplifier::basePresetIndexAddr(), 1);
    ASSERT_NE(live->value(MappedAmplifier::basePresetIndexAddr()), scenarioBase);
    EXPECT_EQ(scenario->value(MappedAmplifier::basePresetIndexAddr()), scenarioBase);
}

TEST_F(AmpMapped, TheBasePresetIndexOfTheScenarioIsRecalledOnTheDevice)
{
    ASSERT_TRUE(bound);
    MappedAmplifier *mapped = linkedAmp();
    ASSERT_NE(mapped, nullptr);
    ASSERT_TRUE(syncedFromDevice(mapped));
    const Tebik::PresetInfoList::Index second(1, false, 0);

    main->dspPreset()->setValue(MappedAmplifier::basePresetIndexAddr(), 1);
    EXPECT_TRUE(waitUntil([&] { return hmx->baseIndex() == second; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return device->presetListSyncer()->baseIndex() == std::optional(second); }, 5000));

    // A base preset the device does not list is not recalled.
    ZuvTest::LogCapture log;
    main->dspPreset()->setValue(MappedAmplifier::basePresetIndexAddr(), 9);
    if (main->dspPreset()->value(MappedAmplifier::basePresetIndexAddr()).toInt() == 9) {
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("is not in the device's preset list")));
        EXPECT_FALSE(log.contains(QtDebugMsg, QStringLiteral("Recalling preset by pos -1")));
    }
    EXPECT_EQ(hmx->baseIndex(), second);
}

TEST_F(AmpMapped, ALivePresetThatDoesNotFitItsBaseIsInconsistent)
{
    ASSERT_TRUE(bound);
    MappedAmplifier *mapped = linkedAmp();
    ASSERT_NE(mapped, nullptr);
    mapped->checkConsistency();
    EXPECT_TRUE(settled(mapped->syncState()));

    Tebik::DPreset *live = sync->preset();
    const Tebik::TIAddr deviceAddr{QStringLiteral("device")};
    live->setChildCount(deviceAddr, QStringLiteral("input"), live->childCount(deviceAddr, QStringLiteral("input")) + 1);
    mapped->checkConsistency();
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::Inconsistent);
}

} // namespace
