// Second-generation scenario amplifiers linked to a simulated amplifier over
// loopback UDP: the preset-library state with its upload observed on the
// device, live propagation in both directions, and the comparison of the
// scenario's custom controllers with the device's.
#include "mappedamplifierworld.h"

#include "tebil/devices/syncmanageramp2.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/scenario/cuscon/dabcusconmodels.h"
#include "tebil/scenario/file/systemprojectmanager.h"

#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/device/cuscon/submitcuscondefinitionrequest.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/protocol/v2/livecmdgroup.h"

#include <QColor>
#include <QSettings>
#include <QSqlQuery>

namespace {

using MappedWorld::settled;
using Tebil::MappedAmplifier2;
using Tebil::SyncCategory;
using Tebil::Dad::SyncState;
using ZuvTest::waitUntil;

// The simulated device and the scenario's amplifier both carry this id, which lets the mapping
// match them. It fits a positive int, so the cast in addScenarioAmp() keeps its value.
constexpr quint32 AmpUid = 0x0A0B0D01u;
const Tebik::PresetInfoList::Index LiveSlot(255, false, 0);

// The address of the first input's gain, the one value these tests edit. It is built on the first
// call, so it does not depend on the order in which static objects are initialised.
const Tebik::TIAddr &gainAddr()
{
    static const Tebik::TIAddr addr{QStringLiteral("device"), QStringLiteral("input"), 0, QStringLiteral("gain")};
    return addr;
}

// Fixture for one simulated amplifier and its scenario counterpart. The constructor only prepares
// the simulated device; linkedAmp() fills the other pointers, so main, device and sync are not to
// be used before it has returned a mapping.
class Amp2Mapped : public MappedWorld::World
{
protected:
    Amp2Mapped()
    {
        const Tebik::DeviceSpecMini typeId(4, Tebik::DeviceTypeId(176), {1});
        Tebik::DeviceData data = HostTest::deviceDataOf(176);
        // Differs from the scenario name "Main", so a sync that takes the device's name can be
        // seen: main is called "Amp 1" afterwards.
        data.setName(QStringLiteral("Amp 1"));
        data.setVendorId(4);
        amp = std::make_unique<Tebil::Amp2MockDevice>(data, &repository(), typeId, AmpUid);
        // Starts the device on the default preset for its type, which gives the tests a gain to
        // read, edit and compare.
        amp->setLivePreset(*Tebil::createDefaultPresetForType(&repository(), typeId));
    }

    Tebil::Amplifier2Object *addScenarioAmp(const QString &name)
    {
        const int id = devices->addAmplifier2(176, int(AmpUid), 1, 4, name, LiveSlot);
        // The model returns an id while objects are fetched by row, hence the detour through
        // rowOfId(). The cast gives null if the row holds another kind of object.
        return qobject_cast<Tebil::Amplifier2Object *>(devices->deviceObjectAt(devices->rowOfId(id)));
    }

    /*!
     * The scenario amplifier "Main", mapped with the configuration and
     * linked to the announced device once its preset and library version are
     * read; null when that does not happen.
     */
    MappedAmplifier2 *linkedAmp(Tebil::ScenarioConfiguration *mapperConfiguration, bool withCusConManager = true)
    {
        // The scenario amplifier has to exist before the mapper is asked for its mapping, and the
        // mapping is fetched before the device is announced.
        main = addScenarioAmp(QStringLiteral("Main"));
        if (!main)
            return nullptr;
        makeMapper(mapperConfiguration, withCusConManager);
        auto *mapped = qobject_cast<MappedAmplifier2 *>(mapper->findMappedDevice(main));
        device = announce(amp.get());
        if (!mapped || !device)
            return nullptr;
        // Taken once the device is announced. The pointer is tested only after the wait, together
        // with the result.
        sync = mapped->physicalAmp();
        // Settling alone is not enough, because the library tests also need the device's answer
        // about its version. A device without a library still passes this wait: its version then
        // reads "invalid".
        const bool ready = waitUntil(
            [&] { return settled(mapped->syncState()) && device->presetListSyncer()->presetLibVersion(); }, 5000);
        return ready && sync ? mapped : nullptr;
    }

    //! Takes the device's side and waits for InSync.
    static bool syncedFromDevice(MappedAmplifier2 *mapped)
    {
        // The first flag takes the name from the device, the second the preset. With false as the
        // second flag the scenario's preset is pushed to the device instead.
        mapped->syncItems(true, true);
        return waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000);
    }

    /*!
     * Changes the first input's gain at the device's front panel, which the
     * device reports as a notification; the value as the device keeps it.
     */
    QVariant changeGainOnDevice(double gain)
    {
        // The edit is made on a clone, because the device itself must change through the command;
        // writing to its live preset directly would bypass the path under test. The clone also
        // supplies the return value, so callers compare with the gain as a preset stores it and
        // not with the number they asked for.
        const std::unique_ptr<Tebik::DPreset> changed = amp->livePreset()->clone();
        changed->setValue(gainAddr(), gain);
        const Tebik::LiveCmdGroup group({Tebik::LiveCmdGroup::liveCmdForItem(gainAddr(), *changed, 0)});
        // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(host.changeOnDevice(group));
        return changed->value(gainAddr());
    }

    // The fixture owns the simulated device. The three raw pointers below own nothing and stay
    // null until linkedAmp() sets them.
    std::unique_ptr<Tebil::Amp2MockDevice> amp;
    Tebil::Amplifier2Object *main = nullptr;
    Tebik::Device *device = nullptr;
    Tebil::SyncManagerAmp2 *sync = nullptr;
};

TEST(MappedAmplifier2Texts, OnlyThreeLibraryStatesHaveANotice)
{
    using Tebil::Dad::PresetLibState;
    const QList<QPair<PresetLibState, QString>> cases{
        {Tebil::Dad::PLUpToDate, QString()},
        {Tebil::Dad::UpdateAvailable, QStringLiteral("Preset lib needs an update")},
        {Tebil::Dad::NewerThanApp,
         QStringLiteral("Preset lib on device seems to be newer than this application version")},
        {Tebil::Dad::NoLibInstalled, QString()},
        {Tebil::Dad::NoVersionReported, QString()},
        {Tebil::Dad::DeviceModelNoLib, QString()},
        {Tebil::Dad::AppHasNoLib, QStringLiteral("Application has no preset lib for this device")},
        {Tebil::Dad::NoPhysicalDevice, QString()},
    };
    // All cases share one assertion, so the number of the state is printed to tell which one
    // failed.
    for (const auto &c : cases)
        EXPECT_EQ(MappedAmplifier2::presetLibStateText(c.first), c.second) << int(c.first);
}

// Takes the device through three comparisons with the application's library: no library against 3,
// then 3 against 5, then 3 against 2. The first leads to an upload, the second reports an update,
// and the third must leave the device alone.
TEST_F(Amp2Mapped, AMissingLibraryIsUploadedAndTheStateAndDiagnosticsFollowTheDevicesVersion)
{
    ASSERT_TRUE(bound);
    Tebil::ScenarioConfiguration *v3 = configurationWithPresetLib(3);
    MappedAmplifier2 *mapped = linkedAmp(v3);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->presetLibState(), Tebil::Dad::NoLibInstalled);
    EXPECT_EQ(mapped->devicePresetLibVersionText(), QStringLiteral("invalid"));
    EXPECT_EQ(mapped->appPresetLibVersionText(), QStringLiteral("v3"));
    // A set bit means that the item needs no sync. It is clear here because the application has
    // version 3 and the device has none.
    EXPECT_FALSE(mapped->syncItemBits().testBit(MappedAmplifier2::PresetLibItem));
    EXPECT_EQ(mapped->diagnosticMsgs(), sync->diagnosticMsgs()) << "a missing library has no notice of its own";

    // The link has to be in sync already, so that the Syncing state seen below can come from the
    // library upload alone.
    ASSERT_EQ(sync->overallLinkState(), Tebil::AbstractSyncManager::InSync);
    QSignalSpy diagnostics(mapped, &MappedAmplifier2::diagnosticMsgsChanged);
    mapped->syncItems(true, true);
    ASSERT_NE(mapped->presetLibUpload(), nullptr);
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::Syncing) << "the link is in sync, the upload still runs";
    // The upload pointer returns to null when the upload ends, which says nothing about success;
    // the version on the device is checked for that.
    ASSERT_TRUE(waitUntil([&] { return mapped->presetLibUpload() == nullptr; }, 15000));
    EXPECT_EQ(amp->libraryVersion(), 3);
    // The state follows the version the device reports, which may arrive after the upload has
    // ended, so this needs a wait of its own.
    ASSERT_TRUE(waitUntil(
        [&] { return mapped->presetLibState() == Tebil::Dad::PLUpToDate && settled(mapped->syncState()); }, 5000))
        << mapped->presetLibState();
    EXPECT_TRUE(mapped->syncItemBits().testBit(MappedAmplifier2::PresetLibItem));
    EXPECT_EQ(mapped->devicePresetLibVersionText(), QStringLiteral("v3"));
    EXPECT_GE(diagnostics.count(), 1);

    // The application's library is newer now: the device's counts as outdated.
    Tebil::ScenarioConfiguration *v5 = configurationWithPresetLib(5);
    // A second mapping of the same amplifier and device, differing only in the application's
    // library version. The mapper did not create it, so the device is attached by hand.
    auto newer = std::make_unique<MappedAmplifier2>(main, mapper.get(), v5, manager->cusConModel(), &cusManager);
    newer->attachPhysicalDevice(device);
    EXPECT_EQ(newer->presetLibState(), Tebil::Dad::UpdateAvailable);
    // The link has no messages of its own here, so the single notice expected next must come from
    // comparing 3 with 5.
    EXPECT_TRUE(sync->diagnosticMsgs().isEmpty()) << sync->diagnosticMsgs().join('|').toStdString();
    EXPECT_EQ(newer->diagnosticMsgs(), QStringList{QStringLiteral("Preset lib needs an update")});
    EXPECT_FALSE(newer->syncItemBits().testBit(MappedAmplifier2::PresetLibItem));
    newer.reset();

    // An older application library never replaces the device's.
    Tebil::ScenarioConfiguration *v2 = configurationWithPresetLib(2);
    auto older = std::make_unique<MappedAmplifier2>(main, mapper.get(), v2, manager->cusConModel(), &cusManager);
    older->attachPhysicalDevice(device);
    EXPECT_EQ(older->presetLibState(), Tebil::Dad::NewerThanApp);
    // The bit is set although 3 and 2 differ: a sync has nothing to do for this item, since the
    // device's newer library is kept. Starting an upload directly is refused as well.
    EXPECT_TRUE(older->syncItemBits().testBit(MappedAmplifier2::PresetLibItem));
    EXPECT_FALSE(older->startPresetLibUpload());
    older->syncItems(true, true);
    EXPECT_EQ(older->presetLibUpload(), nullptr);
    EXPECT_EQ(amp->libraryVersion(), 3);
    // value(0) gives an empty string for an empty list, so a lost notice fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(older->diagnosticMsgs().value(0),
              QStringLiteral("Preset lib on device seems to be newer than this application version"));
}

TEST_F(Amp2Mapped, WithoutAnApplicationLibraryTheLibraryItemAgreesAndCustomControlsAreCompared)
{
    ASSERT_TRUE(bound);
    // With -1 the configuration has no library for the device; the version text is then "-" and no
    // upload is started by the sync below.
    MappedAmplifier2 *mapped = linkedAmp(configurationWithPresetLib(-1));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->presetLibState(), Tebil::Dad::AppHasNoLib);
    EXPECT_EQ(mapped->appPresetLibVersionText(), QStringLiteral("-"));
    EXPECT_TRUE(mapped->diagnosticMsgs().contains(QStringLiteral("Application has no preset lib for this device")));
    EXPECT_EQ(mapped->speakerPresetRefState(), 0);
    EXPECT_EQ(mapped->miniSpecQML().value(QStringLiteral("deviceTypeId")).toInt(), 176);
    ASSERT_TRUE(syncedFromDevice(mapped));
    EXPECT_EQ(main->name(), QStringLiteral("Amp 1"));
    EXPECT_EQ(mapped->presetLibUpload(), nullptr);
    // Two empty sets agree. This is the baseline for the controller added next.
    EXPECT_TRUE(mapped->cusConDefinitionsInSync()) << "no controllers on either side";
    EXPECT_TRUE(mapped->cusConValuesInSync());

    // A controller connected to the amplifier that the device does not carry.
    QSqlQuery insert(manager->database());
    ASSERT_TRUE(insert.exec(
        QStringLiteral("INSERT INTO cuscon_dab(ccid, display_name, colour) VALUES ('cc-main', 'Main', '#ff0000')")));
    Tebil::DabCusConModel *cusCons = manager->cusConModel();
    // The row was inserted by SQL behind the model's back, so the model has to read the table
    // again before it knows the controller.
    cusCons->reload();
    ASSERT_EQ(cusCons->cusCons().size(), 1);
    Tebil::DabCusConCtlObject *level =
        cusCons->cusCons().first()->addCtl(Tebik::CusConCtlType::Gain, QStringLiteral("Level"), QPoint());
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(mapped->cusConDefinitionsInSync()) << "not connected to the amplifier yet";
    // The connection is what makes the controller count for this amplifier. From here on the
    // definitions differ, because the device carries no such controller.
    level->addConnection(main, 1);
    EXPECT_FALSE(mapped->cusConDefinitionsInSync());
    EXPECT_FALSE(mapped->cusConValuesInSync()) << "no syncer knows the controller";
    // Decides the state explicitly, so the next check does not depend on when the new connection
    // is noticed.
    mapped->updateState();
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);

    // Without a custom-control manager neither item can agree.
    auto blind = std::make_unique<MappedAmplifier2>(main, mapper.get(), configuration.get(), nullptr, nullptr);
    EXPECT_EQ(blind->speakerPresetRefState(), 1) << "nothing read yet";
    blind->attachPhysicalDevice(device);
    EXPECT_FALSE(blind->cusConDefinitionsInSync());
    EXPECT_FALSE(blind->cusConValuesInSync());
    EXPECT_EQ(blind->syncState(), Tebil::Dad::ReadyToSync);
}

TEST_F(Amp2Mapped, CustomControlsTheScenarioLeavesAloneKeepASyncInSyncInBothDirections)
{
    ASSERT_TRUE(bound);
    // Put on the device before linking, so the device carries a controller that the scenario knows
    // nothing about.
    ASSERT_TRUE(installDeviceCusCon(*amp, AmpUid, "panel"));
    MappedAmplifier2 *mapped = linkedAmp(configurationWithPresetLib(-1));
    ASSERT_NE(mapped, nullptr);
    cusManager.requestList(device);
    // Without this wait the next checks could pass merely because the device's controller had not
    // been listed yet.
    ASSERT_TRUE(waitUntil([&] { return !cusManager.cusConIdsOf(device).isEmpty(); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return settled(mapped->syncState()); }, 5000));
    EXPECT_TRUE(mapped->cusConDefinitionsInSync()) << "the scenario assigns no custom controls to the amplifier";

    // An edit in the scenario goes to the device (the name comes from it); its custom controller stays as it is.
    Tebik::DPreset *scenario = main->dspPreset();
    scenario->setValue(gainAddr(), scenario->value(gainAddr()).toDouble() + 3.0);
    // Read back from the preset, so that later comparisons use the value as stored. The state has
    // to change during setValue() itself, as the next line checks it without waiting.
    const QVariant edited = scenario->value(gainAddr());
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);
    mapped->syncItems(true, false);
    EXPECT_TRUE(waitUntil([&] { return amp->livePreset()->value(gainAddr()) == edited; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000)) << mapped->syncState();
    EXPECT_EQ(amp->cusCons().size(), 1);

    // Taken from the device, the state is InSync too, and stays so when it is decided again.
    scenario->setValue(gainAddr(), edited.toDouble() - 6.0);
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);
    mapped->syncItems(true, true);
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000));
    mapped->updateState();
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::InSync);
    EXPECT_EQ(scenario->value(gainAddr()), edited);
}

// No sync carries custom controls; the submission brings those the scenario assigns onto the device,
// whether the device carries other controllers, none, or the same ones with other values.
struct SubmissionCase
{
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores
    // and has to be unique among the cases.
    const char *what;
    // The device starts with a controller of its own, "panel", which must be gone after the
    // submission.
    bool deviceHasItsOwn;
    bool installedBefore; //!< the scenario's controller is on the device already, with other values
};

class Amp2CusConSubmission : public Amp2Mapped, public ::testing::WithParamInterface<SubmissionCase>
{
protected:
    // Wraps the number in the value type of gain controls, since setCtlValue() takes a QVariant.
    static void setGain(Tebil::DabCusConCtlObject *control, double dB)
    {
        Tebik::CusConGainValue value;
        value.gain = dB;
        control->setCtlValue(QVariant::fromValue(value));
    }
};

TEST_P(Amp2CusConSubmission, BringsTheScenariosAssignedControlsOntoTheDeviceToInSync)
{
    const SubmissionCase &c = GetParam();
    ASSERT_TRUE(bound);
    if (c.deviceHasItsOwn) {
        ASSERT_TRUE(installDeviceCusCon(*amp, AmpUid, "panel"));
    }
    MappedAmplifier2 *mapped = linkedAmp(configurationWithPresetLib(-1));
    ASSERT_NE(mapped, nullptr);
    // Name, preset and library agree after this, which leaves the custom controls as the one
    // difference the test looks at.
    ASSERT_TRUE(syncedFromDevice(mapped));
    Tebil::DabCusConCtlObject *level = assignScenarioCusCon(main, "cc-main");
    ASSERT_NE(level, nullptr);
    setGain(level, -6.0);
    Tebil::DabCusConObject *cusCon = level->cusCon();
    ASSERT_NE(cusCon, nullptr);
    // Submits the controller at -6 first and then moves the scenario to -3, so both sides know the
    // same controller but hold different values.
    if (c.installedBefore) {
        ASSERT_TRUE(mapped->submitCusCons());
        ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 10000));
        setGain(level, -3.0);
    }
    // The state is decided only after the device's list has been requested again, the mapping is
    // idle and queued events are delivered. Otherwise a late answer could change it between the
    // checks.
    cusManager.requestList(device);
    ASSERT_TRUE(waitUntil([&] { return settled(mapped->syncState()) && !mapped->isBusy(); }, 5000));
    QCoreApplication::processEvents();
    mapped->updateState();
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);
    EXPECT_TRUE(mapped->cusConsDiffer());

    // A sync leaves them as they are.
    mapped->syncItems(true, true);
    // Waits for a settled state rather than InSync, because the custom controls still differ and
    // InSync is not reached by a sync.
    ASSERT_TRUE(waitUntil([&] { return settled(mapped->syncState()); }, 5000));
    mapped->updateState();
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);
    const QBitArray bits = mapped->syncItemBits();
    EXPECT_TRUE(bits.testBit(MappedAmplifier2::NameItem) && bits.testBit(MappedAmplifier2::PresetItem)
                && bits.testBit(MappedAmplifier2::PresetLibItem))
        << "only the custom controls differ";

    // Created before the submission starts, so that the end signal cannot be missed.
    QSignalSpy ended(mapped, &MappedAmplifier2::cusConSubmissionEnded);
    ASSERT_TRUE(mapped->submitCusCons());
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::Syncing);
    EXPECT_FALSE(mapped->submitCusCons()) << "one submission at a time";
    ASSERT_TRUE(waitUntil([&] { return ended.count() == 1; }, 10000));
    EXPECT_TRUE(ended.first().at(0).toBool());
    EXPECT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 10000)) << mapped->syncState();
    EXPECT_FALSE(mapped->cusConsDiffer());
    // Comparing the whole key list checks two things at once: the scenario's controller has
    // arrived, and "panel" is no longer there in the case that began with it.
    EXPECT_EQ(amp->cusCons().keys(), QList<QByteArray>{cusCon->cusConId()});
    // The expected gain is -6, or -3 in the case that installed the controller beforehand.
    EXPECT_EQ(amp->cusCons().value(cusCon->cusConId()).values, cusCon->values());
    mapped->updateState();
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::InSync);
}

INSTANTIATE_TEST_SUITE_P(Cases, Amp2CusConSubmission,
                         ::testing::Values(SubmissionCase{"OwnControllerOnTheDevice", true, false},
                                           SubmissionCase{"NoneOnTheDevice", false, false},
                                           SubmissionCase{"SameControllerOtherValues", false, true}),
                         [](const ::testing::TestParamInfo<SubmissionCase> &info) {
                             return std::string(info.param.what);
                         });

TEST_F(Amp2Mapped, ReopeningTheJustSavedScenarioOfALinkedAmplifierLeavesItUnmodified)
{
    ASSERT_TRUE(bound);
    // Sends default-constructed QSettings to ini files in the test's own directory, away from the
    // user's settings. Both calls act on the whole process, and setPath() does not affect
    // QSettings objects that exist already, so they come before the project manager.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, appData.path());
    ASSERT_TRUE(installDeviceCusCon(*amp, AmpUid, "panel"));
    MappedAmplifier2 *mapped = linkedAmp(configurationWithPresetLib(-1));
    ASSERT_NE(mapped, nullptr);
    cusManager.requestList(device);
    ASSERT_TRUE(waitUntil([&] { return !cusManager.cusConIdsOf(device).isEmpty(); }, 5000));
    mapped->syncItems(true, true);
    ASSERT_TRUE(waitUntil([&] { return settled(mapped->syncState()); }, 5000));
    Tebik::DPreset *scenario = main->dspPreset();
    scenario->setValue(gainAddr(), scenario->value(gainAddr()).toDouble() + 3.0);
    mapped->syncItems(true, false);
    // Waits for the value on the device and then for a settled state, so that no sync is still
    // running when the project is saved.
    ASSERT_TRUE(waitUntil([&] { return amp->livePreset()->value(gainAddr()) == scenario->value(gainAddr()); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return settled(mapped->syncState()); }, 5000));

    Tebil::SystemProjectManager projects(manager.get(), QDir(appData.path()));
    const QString file = QDir(appData.path()).filePath(QStringLiteral("new-scenario.tvp"));
    ASSERT_TRUE(projects.saveProjectAs(file));
    // The baseline: the project is unmodified right after saving, so a modified one at the end can
    // be put down to opening and linking again.
    ASSERT_FALSE(projects.projectDirty());
    ASSERT_TRUE(projects.openFile(file, false));
    ASSERT_EQ(devices->amplifier2Objects().size(), 1);
    // The amplifier and its mapping are looked up afresh, since main and mapped stem from the
    // scenario before the open.
    Tebil::Amplifier2Object *reopened = devices->amplifier2Objects().first();
    auto *relinked = qobject_cast<MappedAmplifier2 *>(mapper->findMappedDevice(reopened));
    ASSERT_NE(relinked, nullptr);
    // What the mapping reads again after the open does not count as an edit.
    ASSERT_TRUE(waitUntil([&] { return settled(relinked->syncState()); }, 5000)) << relinked->syncState();
    // Checked only once the link has settled, because an edit caused by reading the device again
    // would not show earlier.
    EXPECT_FALSE(projects.projectDirty());
}

TEST_F(Amp2Mapped, LiveModeCarriesEditsBothWaysWithoutEchoes)
{
    ASSERT_TRUE(bound);
    MappedAmplifier2 *mapped = linkedAmp(configurationWithPresetLib(-1));
    ASSERT_NE(mapped, nullptr);
    ASSERT_TRUE(syncedFromDevice(mapped));
    Tebik::DPreset *scenario = main->dspPreset();
    Tebik::DPreset *live = sync->preset();

    // Setting the mode it already has must not signal: false at the start gives 0 signals, and
    // true twice gives 1.
    QSignalSpy liveChanges(mapped, &MappedAmplifier2::isLiveChanged);
    mapped->setIsLive(false);
    EXPECT_EQ(liveChanges.count(), 0);
    mapped->setIsLive(true);
    mapped->setIsLive(true);
    EXPECT_EQ(liveChanges.count(), 1);
    EXPECT_TRUE(mapped->property("isLive").toBool());

    // A scenario edit goes to the live preset at once and on to the device.
    const double start = scenario->value(gainAddr()).toDouble();
    // The gains in this test step through -3, -6, -9 and -12 from the start value, so that a wait
    // cannot be met by a value left over from an earlier step.
    scenario->setValue(gainAddr(), start - 3.0);
    const QVariant edited = scenario->value(gainAddr());
    // Checked without a wait: the state and the live preset change within setValue(), while the
    // device follows over the network.
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::Syncing);
    EXPECT_EQ(live->value(gainAddr()), edited);
    EXPECT_TRUE(waitUntil([&] { return amp->livePreset()->value(gainAddr()) == edited; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000)) << mapped->syncState();

    // A device edit comes into the scenario and does not go back as a push.
    const QVariant fromDevice = changeGainOnDevice(start - 6.0);
    EXPECT_TRUE(waitUntil([&] { return scenario->value(gainAddr()) == fromDevice; }, 5000));
    EXPECT_EQ(live->value(gainAddr()), fromDevice);
    // An echo would show here as Syncing, the state that a scenario edit causes above.
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::InSync);

    // While the preset category is read again, device edits wait for the next link change.
    sync->setItemState(SyncCategory::Preset, Tebil::AbstractSyncManager::Syncing);
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::Communicating);
    const QVariant waiting = changeGainOnDevice(start - 9.0);
    // Waiting on the live preset proves that the device's edit has arrived, so the unchanged
    // scenario value checked next means that it is held back and not merely late.
    ASSERT_TRUE(waitUntil([&] { return live->value(gainAddr()) == waiting; }, 5000));
    EXPECT_EQ(scenario->value(gainAddr()), fromDevice);
    // This change of the link's state releases the waiting edit at once, so the next line needs no
    // wait.
    sync->setItemState(SyncCategory::Preset, Tebil::AbstractSyncManager::InSync);
    EXPECT_EQ(scenario->value(gainAddr()), waiting);

    // Leaving live mode drops what waits.
    sync->setItemState(SyncCategory::Preset, Tebil::AbstractSyncManager::Syncing);
    const QVariant dropped = changeGainOnDevice(start - 12.0);
    ASSERT_TRUE(waitUntil([&] { return live->value(gainAddr()) == dropped; }, 5000));
    // Switching off and on again while the edit waits clears it. When the link returns to InSync
    // the scenario therefore keeps the -9 value, although the device is at -12.
    mapped->setIsLive(false);
    mapped->setIsLive(true);
    sync->setItemState(SyncCategory::Preset, Tebil::AbstractSyncManager::InSync);
    EXPECT_EQ(scenario->value(gainAddr()), waiting);
}

TEST_F(Amp2Mapped, OutsideLiveModeEditsOnlyDecideTheStateUntilThePresetIsPushed)
{
    ASSERT_TRUE(bound);
    MappedAmplifier2 *mapped = linkedAmp(configurationWithPresetLib(-1));
    ASSERT_NE(mapped, nullptr);
    ASSERT_TRUE(syncedFromDevice(mapped));
    Tebik::DPreset *scenario = main->dspPreset();

    // The link's preset is this test's view of the device's side. It must keep this value until
    // syncPresetUp() is called.
    const QVariant before = sync->preset()->value(gainAddr());
    scenario->setValue(gainAddr(), before.toDouble() - 4.0);
    const QVariant edited = scenario->value(gainAddr());
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);
    EXPECT_EQ(sync->preset()->value(gainAddr()), before) << "nothing is sent outside live mode";
    EXPECT_FALSE(mapped->syncItemBits().testBit(MappedAmplifier2::PresetItem));

    mapped->syncPresetUp();
    // Pushing the preset alone does not make the mapping busy, so the progress is followed through
    // the device's value and the state.
    EXPECT_FALSE(mapped->isBusy());
    EXPECT_TRUE(waitUntil([&] { return amp->livePreset()->value(gainAddr()) == edited; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000)) << mapped->syncState();

    // A device edit outside live mode stays on the device side.
    const QVariant fromDevice = changeGainOnDevice(edited.toDouble() - 2.0);
    // The link's preset follows the device even outside live mode. Once it has changed, the
    // scenario's unchanged value and the ReadyToSync state show that the edit was not taken over.
    EXPECT_TRUE(waitUntil([&] { return sync->preset()->value(gainAddr()) == fromDevice; }, 5000));
    EXPECT_EQ(scenario->value(gainAddr()), edited);
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);
}

} // namespace
