// The input settings dialog over a simulated amplifier's live preset through
// the real device manager and sync manager on loopback UDP.
#include "zlineconfixture.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebil/devices/presetprovidersma2.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/zlinecon/inputmixmodel.h"
#include "zuv/zlinecon/routing/inputmixwidget.h"
#include "zuv/zlinecon/routing/inputsettingsdialog.h"

#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/prompt.h"

#include <QMessageBox>
#include <QTest>

namespace {

using namespace LineConTest;

QString deviceTag(const char *t)
{
    return QString::fromLatin1(t);
}

//! The amplifier's live preset: "A" on Analog1 feeding output 0, "B" on Aes1 feeding output 1.
class InputSettingsDevice : public LineConFixture
{
protected:
    // googletest runs the constructor before SetUp(), so the preset that SetUp() waits for is
    // already this one, with its two channels.
    InputSettingsDevice()
    {
        std::unique_ptr<Tebik::DPreset> live = Tebil::createDefaultPresetForType(&repository(), amp2TypeId());
        // The channel count is set first, so both channels exist when their input types are
        // written below.
        live->setChildCount(TIAddr{deviceTag("device")}, deviceTag("input"), 2);
        const int types[] = {E::Analog1, E::Aes1};
        for (int i = 0; i < 2; ++i)
            live->setValue(inputAddr(i).child(deviceTag("inputtype")), types[i]);
        // Outputs 0 and 1 take the channel of their own number; from output 2 on, the reference is
        // 255, which means unrouted.
        for (int k = 0; k < Tebik::deviceOutputCount(*live); ++k)
            live->setValue(Tebik::deviceOutputAddr(k).child(deviceTag("input-ref")), k < 2 ? k : 255);
        amp(0).setLivePreset(*live);
    }

    // The sync manager is looked up once the base fixture is up. Both categories are then held,
    // and the test body starts when the preset is in sync, with a limit of 8 seconds.
    void SetUp() override
    {
        LineConFixture::SetUp();
        sync = qobject_cast<Tebil::SyncManagerAmp2 *>(deviceManager.syncManagerFor(device(0)));
        ASSERT_TRUE(sync);
        sync->holdCategories({Tebil::SyncCategory::Connection, Tebil::SyncCategory::Preset});
        ASSERT_TRUE(waitUntil(
            [&] { return sync->linkState(Tebil::SyncCategory::Preset) == Tebil::AbstractSyncManager::InSync; }, 8000));
    }

    // This runs even when an assertion in SetUp() failed, so sync may still be null. The release
    // names the same two categories that were held and comes before the base fixture is taken
    // down.
    void TearDown() override
    {
        if (sync)
            sync->releaseCategories({Tebil::SyncCategory::Connection, Tebil::SyncCategory::Preset});
        LineConFixture::TearDown();
    }

    // Reads the amplifier's own preset, not the application's copy in sync->preset(), so it shows
    // what has arrived over the network.
    int deviceType(int channel)
    {
        return amp(0).livePreset()->value(inputAddr(channel).child(deviceTag("inputtype"))).toInt();
    }

    Tebil::SyncManagerAmp2 *sync = nullptr;
};

//! Records the message boxes instead of showing them.
class DevicePrompt : public Tebik::Prompt
{
public:
    DevicePrompt() { Tebik::Prompt::install(this); }
    ~DevicePrompt() override { Tebik::Prompt::install(nullptr); }
    // Answers as if the user had pressed Close, without opening the box, so a test never blocks in
    // a modal loop.
    QAbstractButton *exec(QMessageBox &box) override
    {
        boxes << box.windowTitle() + " / " + box.text();
        return box.button(QMessageBox::Close);
    }
    QStringList boxes;
};

} // namespace

TEST_F(InputSettingsDevice, ASavedMixReachesTheDevice)
{
    auto *provider = new Tebil::PresetProviderSma2(sync);
    // Asked from the provider so that the expectation further down follows what the device offers
    // instead of a fixed answer.
    const bool dante = provider->inputChoices().contains(E::Dante1);
    ZlineCon::InputSettingsDialog dialog(provider);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(dialog.workingCopy()) << "an amplifier in sync is set up at once";
    ZlineCon::InputMixModel *mix = dialog.inputMixWidget()->model();
    ASSERT_EQ(mix->rowCount(), 2);
    EXPECT_EQ(mix->networkInputsAvailable(), dante);

    // Columns 0 and 1 are the two analog inputs. Clearing the first and setting the second turns
    // channel 0 from Analog1 into Analog2.
    mix->setData(mix->index(0, 0), false, Qt::EditRole);
    mix->setData(mix->index(0, 1), true, Qt::EditRole);
    dialog.accept();
    // The application's preset has changed by the time accept() returns; the amplifier follows
    // over UDP, hence the wait on the next check.
    EXPECT_EQ(sync->preset()->value(inputAddr(0).child(deviceTag("inputtype"))).toInt(), int(E::Analog2));
    EXPECT_TRUE(waitUntil([&] { return deviceType(0) == E::Analog2; }, 8000));
    EXPECT_EQ(deviceType(1), int(E::Aes1));
}

TEST_F(InputSettingsDevice, WhileThePresetIsReadTheDialogWaitsBehindTheOverlay)
{
    // The device changed behind the application's back; a read is under way.
    std::unique_ptr<Tebik::DPreset> changed = amp(0).livePreset()->clone();
    changed->setValue(inputAddr(1).child(deviceTag("inputtype")), int(E::Aes2));
    amp(0).setLivePreset(*changed);
    // Starts the read without waiting for it, so the dialog opens on a preset that is not in sync.
    sync->resyncPreset([] {}, [] {}, false);
    ZlineCon::InputSettingsDialog dialog(new Tebil::PresetProviderSma2(sync));
    dialog.show();
    EXPECT_TRUE(dialog.busyOverlay()->isBusy());
    EXPECT_FALSE(dialog.isEnabled());
    EXPECT_FALSE(dialog.workingCopy());
    ASSERT_TRUE(waitUntil([&] { return dialog.workingCopy() != nullptr; }, 8000));
    EXPECT_FALSE(dialog.busyOverlay()->isBusy());
    EXPECT_TRUE(dialog.isEnabled());
    // Column 5 is Aes2, the value put into the amplifier above; the old Aes1 would have checked
    // column 4.
    EXPECT_TRUE(dialog.inputMixWidget()->model()->isChecked(1, 5)) << "the mix shows what the device holds";
}

TEST_F(InputSettingsDevice, ADeviceThatCannotBeReadEndsInASyncFailure)
{
    DevicePrompt prompt;
    sync->resyncPreset([] {}, [] {}, false);
    amp(0).refuseBusy = [](const Tebik::BasicHeader &) { return true; };
    // Created with new because WA_DeleteOnClose makes the dialog delete itself; the QPointer turns
    // null when that has happened.
    auto dialog = new ZlineCon::InputSettingsDialog(new Tebil::PresetProviderSma2(sync));
    const QPointer<ZlineCon::InputSettingsDialog> guard(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    ASSERT_TRUE(waitUntil([&] { return !prompt.boxes.isEmpty(); }, 15000));
    ASSERT_EQ(prompt.boxes.size(), 1);
    // A refused read leaves the preset out of sync, not unreadable.
    EXPECT_EQ(prompt.boxes.at(0), "Sync Failure / Application failed to obtain device state.");
    EXPECT_TRUE(waitUntil([&] { return guard.isNull(); }, 2000)) << "closed and deleted";
    // Lets the amplifier answer again before TearDown() releases the categories.
    amp(0).refuseBusy = nullptr;
}
