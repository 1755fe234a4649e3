// The sync direction dialog of a second-generation amplifier linked to a
// simulated amplifier over loopback: the items as the mapped device reports
// them, the state table while the link changes, and the transfers.
#include "syncworld.h"

#include "zuv/dadui/sync/dadsyncamp2dialog.h"

#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/syncmanageramp2.h"

#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/device/device.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

namespace {

using Tebil::MappedAmplifier2;
using Zuv::Dad::DadSyncAmp2Dialog;
using Zuv::Dad::SyncDirectionDialog;
using ZuvTest::waitUntil;

constexpr quint32 Amp2Uid = 0x0A1D0101u;

template<class W>
W *child(QWidget &dialog, const char *name)
{
    return dialog.findChild<W *>(QString::fromLatin1(name));
}

//! Whether the label shows the pixmap, as the dialogs share them.
bool shows(QLabel *label, const QPixmap &pixmap)
{
    const QPixmap shown = label->pixmap(Qt::ReturnByValue);
    return !shown.isNull() && shown.cacheKey() == pixmap.cacheKey();
}

bool showsNoArrow(QLabel *label)
{
    return label->pixmap(Qt::ReturnByValue).isNull();
}

class Amp2Dialog : public SyncWorld::World
{
protected:
    Amp2Dialog()
        : amp(makeAmp2(QStringLiteral("Amp 1"), Amp2Uid))
    {
    }

    /*!
     * The scenario amplifier "Main" linked to the simulated one, settled;
     * the configuration holds a preset library of the version (none when
     * negative), which the device does not have yet.
     */
    MappedAmplifier2 *link(int libraryVersion)
    {
        main = addScenarioAmp2(QStringLiteral("Main"), Amp2Uid);
        makeMapper(configurationWithPresetLib(libraryVersion));
        auto *mapped = qobject_cast<MappedAmplifier2 *>(mapper->findMappedDevice(main));
        if (!mapped || !announceInOrder({amp.get()}))
            return nullptr;
        device = foundDevice(0);
        const bool ready = waitUntil(
            [&] { return MappedWorld::settled(mapped->syncState()) && device->presetListSyncer(); }, 5000);
        return ready && mapped->physicalAmp() ? mapped : nullptr;
    }

    std::unique_ptr<Tebil::Amp2MockDevice> amp;
    Tebil::Amplifier2Object *main = nullptr;
    Tebik::Device *device = nullptr;
};

TEST_F(Amp2Dialog, InSyncEveryRowIsCheckedAndChosenWithoutArrowsAndPerformOnlyCloses)
{
    ASSERT_TRUE(bound);
    MappedAmplifier2 *mapped = link(-1);
    ASSERT_NE(mapped, nullptr);
    mapped->syncItems(true, true);
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000));

    DadSyncAmp2Dialog dialog(mapped);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose Sync Direction..."));
    EXPECT_EQ(child<QStackedWidget>(dialog, "stack")->currentWidget()->objectName(), QStringLiteral("customPage"));
    for (const char *row : {"name", "audio", "presetLib"}) {
        SCOPED_TRACE(row);
        const QString prefix = QString::fromLatin1(row);
        EXPECT_TRUE(shows(dialog.findChild<QLabel *>(prefix + "InSyncLabel"), SyncDirectionDialog::markPixmap(true)));
        EXPECT_FALSE(dialog.findChild<QRadioButton *>(prefix + "FromDadButton")->isEnabled());
        EXPECT_FALSE(dialog.findChild<QRadioButton *>(prefix + "FromDeviceButton")->isEnabled());
        EXPECT_TRUE(showsNoArrow(dialog.findChild<QLabel *>(prefix + "ArrowLabel")));
    }
    for (const char *drawnChosen : {"nameFromDadButton", "audioFromDadButton", "presetLibFromDeviceButton"})
        EXPECT_TRUE(child<QRadioButton>(dialog, drawnChosen)->property("fake_check").toBool()) << drawnChosen;
    EXPECT_EQ(child<QRadioButton>(dialog, "nameFromDadButton")->text(), QStringLiteral("Amp 1"));
    EXPECT_EQ(child<QRadioButton>(dialog, "presetLibFromDadButton")->text(), QStringLiteral("-"));
    EXPECT_TRUE(child<QPushButton>(dialog, "okayButton")->isEnabled());
    EXPECT_FALSE(child<QFrame>(dialog, "directionSelectionFrame")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "syncToButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "syncFromButton")->isEnabled());

    QSignalSpy states(mapped, &MappedAmplifier2::stateChanged);
    QTest::mouseClick(child<QPushButton>(dialog, "okayButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(states.count(), 0) << "nothing is transferred outside ReadyToSync";
}

TEST_F(Amp2Dialog, DifferingItemsFollowTheRadioButtonsAndPerformSyncTransfersTheChoice)
{
    ASSERT_TRUE(bound);
    MappedAmplifier2 *mapped = link(3);
    ASSERT_NE(mapped, nullptr);
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);
    ASSERT_EQ(mapped->presetLibState(), Tebil::Dad::NoLibInstalled);

    DadSyncAmp2Dialog dialog(mapped);
    auto *nameFromDad = child<QRadioButton>(dialog, "nameFromDadButton");
    auto *nameFromDevice = child<QRadioButton>(dialog, "nameFromDeviceButton");
    auto *nameArrow = child<QLabel>(dialog, "nameArrowLabel");
    EXPECT_EQ(nameFromDad->text(), QStringLiteral("Main"));
    EXPECT_EQ(nameFromDevice->text(), QStringLiteral("Amp 1"));
    EXPECT_TRUE(shows(child<QLabel>(dialog, "nameInSyncLabel"), SyncDirectionDialog::markPixmap(false)));
    EXPECT_FALSE(nameFromDad->property("fake_check").toBool());
    EXPECT_TRUE(nameFromDad->isEnabled());
    EXPECT_TRUE(nameFromDevice->isChecked()) << "the device side is the default";
    EXPECT_TRUE(shows(nameArrow, SyncDirectionDialog::arrowPixmap(false)));
    nameFromDad->click();
    EXPECT_TRUE(shows(nameArrow, SyncDirectionDialog::arrowPixmap(true)));
    nameFromDevice->click();
    EXPECT_TRUE(shows(nameArrow, SyncDirectionDialog::arrowPixmap(false)));
    nameFromDad->click();

    // The library goes from the DAD whatever is chosen; the device's is missing.
    auto *libFromDad = child<QRadioButton>(dialog, "presetLibFromDadButton");
    EXPECT_EQ(libFromDad->text(), QStringLiteral("v3"));
    EXPECT_EQ(child<QRadioButton>(dialog, "presetLibFromDeviceButton")->text(), QStringLiteral("invalid"));
    EXPECT_TRUE(libFromDad->isChecked());
    EXPECT_TRUE(libFromDad->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(dialog, "presetLibFromDeviceButton")->isEnabled());
    EXPECT_TRUE(shows(child<QLabel>(dialog, "presetLibInSyncLabel"), SyncDirectionDialog::markPixmap(false)));
    EXPECT_TRUE(shows(child<QLabel>(dialog, "presetLibArrowLabel"), SyncDirectionDialog::arrowPixmap(true)));

    EXPECT_EQ(child<QRadioButton>(dialog, "audioFromDadButton")->text(), QStringLiteral("(UI State)"));
    EXPECT_EQ(child<QRadioButton>(dialog, "audioFromDeviceButton")->text(),
              Tebil::presetLibraryStateText(device->presetListSyncer(), QStringLiteral("(Unnamed Preset)")));
    EXPECT_TRUE(child<QPushButton>(dialog, "okayButton")->isEnabled());
    EXPECT_TRUE(child<QFrame>(dialog, "directionSelectionFrame")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "syncToButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "syncFromButton")->isEnabled()) << "the library needs an upload";
    EXPECT_FALSE(dialog.busyOverlay()->isBusy());

    QTest::mouseClick(child<QPushButton>(dialog, "okayButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::Syncing);
    EXPECT_TRUE(waitUntil([&] { return device->name() == QStringLiteral("Main"); }, 5000)) << "name to the device";
    EXPECT_TRUE(waitUntil([&] { return amp->libraryVersion() == 3; }, 15000)) << "library first";
    EXPECT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000));
    EXPECT_EQ(main->name(), QStringLiteral("Main"));
}

// The dialog opens on the device's side for every two-way item, an edit made in the DAD just before
// included; the arrow shows which way "Perform Sync" goes before it is pressed.
TEST_F(Amp2Dialog, AfterAnEditInTheDadTheDeviceSideIsStillTheDefaultAndTheArrowSaysSo)
{
    ASSERT_TRUE(bound);
    MappedAmplifier2 *mapped = link(-1);
    ASSERT_NE(mapped, nullptr);
    mapped->syncItems(true, true);
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000));
    const Tebik::TIAddr gain{QStringLiteral("device"), QStringLiteral("input"), 0, QStringLiteral("gain")};
    Tebik::DPreset *scenario = main->dspPreset();
    const QVariant onDevice = scenario->value(gain);
    scenario->setValue(gain, onDevice.toDouble() + 3.0);
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);

    DadSyncAmp2Dialog dialog(mapped);
    child<QPushButton>(dialog, "customButton")->click();
    EXPECT_TRUE(shows(child<QLabel>(dialog, "audioInSyncLabel"), SyncDirectionDialog::markPixmap(false)));
    EXPECT_TRUE(child<QRadioButton>(dialog, "audioFromDeviceButton")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(dialog, "audioFromDadButton")->isChecked());
    EXPECT_TRUE(shows(child<QLabel>(dialog, "audioArrowLabel"), SyncDirectionDialog::arrowPixmap(false)));

    // Choosing the DAD side turns the arrow, and the edit goes to the device.
    child<QRadioButton>(dialog, "audioFromDadButton")->click();
    EXPECT_TRUE(shows(child<QLabel>(dialog, "audioArrowLabel"), SyncDirectionDialog::arrowPixmap(true)));
    QTest::mouseClick(child<QPushButton>(dialog, "okayButton"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return amp->livePreset()->value(gain) == scenario->value(gain); }, 5000));
    EXPECT_NE(scenario->value(gain), onDevice);
}

// Custom controls are no item of a sync: where they are what still differs, the dialog says so and
// names the submission that brings the scenario's onto the device, and that submission ends In Sync.
TEST_F(Amp2Dialog, CustomControlsThatDifferAreNamedWithTheSubmissionThatBringsThemToInSync)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(installDeviceCusCon(*amp, Amp2Uid, "panel"));
    MappedAmplifier2 *mapped = link(-1);
    ASSERT_NE(mapped, nullptr);
    {
        // Without custom controls of the scenario the device's own make no difference, and no note is shown.
        mapped->syncItems(true, true);
        ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000));
        DadSyncAmp2Dialog dialog(mapped);
        EXPECT_FALSE(child<QLabel>(dialog, "cusConNoteLabel")->isVisibleTo(&dialog));
        EXPECT_FALSE(child<QPushButton>(dialog, "cusConSubmitButton")->isVisibleTo(&dialog));
    }
    Tebil::DabCusConCtlObject *level = assignScenarioCusCon(main, "cc-main");
    ASSERT_NE(level, nullptr);
    cusManager.requestList(device);
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::ReadyToSync; }, 5000));

    // Perform Sync moves name and audio settings only; the custom controls still differ.
    {
        DadSyncAmp2Dialog dialog(mapped);
        QTest::mouseClick(child<QPushButton>(dialog, "okayButton"), Qt::LeftButton);
    }
    ASSERT_TRUE(waitUntil([&] { return MappedWorld::settled(mapped->syncState()); }, 5000));
    mapped->updateState();
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);

    DadSyncAmp2Dialog dialog(mapped);
    dialog.show();
    for (const char *row : {"name", "audio", "presetLib"}) {
        EXPECT_TRUE(shows(dialog.findChild<QLabel *>(QString::fromLatin1(row) + "InSyncLabel"),
                          SyncDirectionDialog::markPixmap(true)))
            << row;
    }
    auto *note = child<QLabel>(dialog, "cusConNoteLabel");
    auto *submit = child<QPushButton>(dialog, "cusConSubmitButton");
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("Custom Controls on the device differ"))) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains(QStringLiteral("\"Submit Custom Controls\""))) << note->text().toStdString();
    EXPECT_TRUE(submit->isVisible());
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_EQ(submit->text(), QStringLiteral("Submit Custom Controls"));
    // The note is shown with all its lines.
    QTest::qWait(50);
    const QRect lines =
        note->fontMetrics().boundingRect(QRect(0, 0, note->contentsRect().width(), 0), Qt::TextWordWrap, note->text());
    EXPECT_GE(note->contentsRect().height(), lines.height());

    QTest::mouseClick(submit, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(mapped->isCusConSubmissionRunning());
    EXPECT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 10000)) << mapped->syncState();
    Tebil::DabCusConObject *cusCon = level->cusCon();
    ASSERT_NE(cusCon, nullptr);
    EXPECT_EQ(amp->cusCons().keys(), QList<QByteArray>{cusCon->cusConId()}) << "the device's own made room";
}

TEST_F(Amp2Dialog, TheSimplePageButtonsTransferEverythingOneWay)
{
    ASSERT_TRUE(bound);
    MappedAmplifier2 *mapped = link(-1);
    ASSERT_NE(mapped, nullptr);
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);
    {
        DadSyncAmp2Dialog dialog(mapped);
        auto *syncFrom = child<QPushButton>(dialog, "syncFromButton");
        ASSERT_TRUE(syncFrom->isEnabled());
        syncFrom->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000));
    EXPECT_EQ(main->name(), QStringLiteral("Amp 1"));

    main->setName(QStringLiteral("Renamed"));
    // Outside live mode a scenario edit waits for the next look at the link.
    mapped->updateState();
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::ReadyToSync; }, 5000));
    {
        DadSyncAmp2Dialog dialog(mapped);
        child<QPushButton>(dialog, "customButton")->click();
        EXPECT_EQ(child<QStackedWidget>(dialog, "stack")->currentWidget()->objectName(),
                  QStringLiteral("customPage"));
        child<QPushButton>(dialog, "syncToButton")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(waitUntil([&] { return device->name() == QStringLiteral("Renamed"); }, 5000));
}

TEST_F(Amp2Dialog, AnUnreadablePresetForcesTheDadSideUntilTheLinkIsFetchedAgain)
{
    ASSERT_TRUE(bound);
    MappedAmplifier2 *mapped = link(-1);
    ASSERT_NE(mapped, nullptr);
    Tebil::SyncManagerAmp2 *sync = mapped->physicalAmp();
    sync->setItemState(Tebil::SyncCategory::Preset, Tebil::AbstractSyncManager::OutOfSync);
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::SyncLost);

    DadSyncAmp2Dialog dialog(mapped);
    auto *audioFromDad = child<QRadioButton>(dialog, "audioFromDadButton");
    auto *audioFromDevice = child<QRadioButton>(dialog, "audioFromDeviceButton");
    EXPECT_EQ(audioFromDevice->text(), QStringLiteral("(Not Readable)"));
    EXPECT_TRUE(audioFromDevice->toolTip().isEmpty());
    EXPECT_TRUE(audioFromDad->isChecked());
    EXPECT_FALSE(audioFromDevice->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "okayButton")->isEnabled());
    EXPECT_FALSE(child<QFrame>(dialog, "directionSelectionFrame")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "syncFromButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "customButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "cancelButton")->isEnabled());

    // Fetching again passes through Communicating, with the overlay, back to ReadyToSync.
    QSignalSpy states(mapped, &MappedAmplifier2::stateChanged);
    bool sawBusy = false;
    QObject::connect(mapped, &MappedAmplifier2::stateChanged, &dialog, [&](Tebil::Dad::SyncState state) {
        if (state == Tebil::Dad::Communicating)
            sawBusy = dialog.busyOverlay()->isBusy() && !child<QPushButton>(dialog, "okayButton")->isEnabled();
    });
    ASSERT_TRUE(mapped->reconnect({}));
    ASSERT_TRUE(waitUntil([&] { return MappedWorld::settled(mapped->syncState()); }, 5000));
    EXPECT_TRUE(sawBusy);
    EXPECT_EQ(dialog.busyOverlay()->text(), QStringLiteral("Fetching State..."));
    EXPECT_FALSE(dialog.busyOverlay()->isBusy());
    if (mapped->syncState() == Tebil::Dad::ReadyToSync) {
        EXPECT_NE(audioFromDevice->text(), QStringLiteral("(Not Readable)")) << "refilled";
        EXPECT_TRUE(child<QFrame>(dialog, "directionSelectionFrame")->isEnabled());
    }
    EXPECT_TRUE(dialog.isEnabled());
}

TEST_F(Amp2Dialog, SpeakerPresetsMissingFromTheDefinitionsMakeTheDeviceSettingsUnusable)
{
    ASSERT_TRUE(bound);
    std::unique_ptr<Tebik::DPreset> live = amp->livePreset()->clone();
    live->setValue(Tebik::deviceOutputAddr(0).child(QStringLiteral("input-ref")), 1);
    Tebil::writeSpeakerPresetRef(*live, Tebik::deviceInputAddr(1).child(QStringLiteral("speaker-preset-ref")),
                                 Tebik::XoverPresetId{QStringLiteral("p1"), QStringLiteral("top"),
                                                      QStringLiteral("gone.line")});
    amp->setLivePreset(*live);
    MappedAmplifier2 *mapped = link(-1);
    ASSERT_NE(mapped, nullptr);
    ASSERT_EQ(mapped->speakerPresetRefState(), 2);
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);

    DadSyncAmp2Dialog dialog(mapped);
    auto *audioFromDevice = child<QRadioButton>(dialog, "audioFromDeviceButton");
    EXPECT_EQ(audioFromDevice->text(), QStringLiteral("(Not Usable in DAD)"));
    EXPECT_EQ(audioFromDevice->toolTip(), QStringLiteral("Cannot be imported because of missing Speaker Definitions"));
    EXPECT_FALSE(audioFromDevice->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(dialog, "audioFromDadButton")->isChecked());
    EXPECT_TRUE(shows(child<QLabel>(dialog, "audioArrowLabel"), SyncDirectionDialog::arrowPixmap(true)));
    EXPECT_FALSE(child<QPushButton>(dialog, "syncFromButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "syncToButton")->isEnabled());
}

TEST_F(Amp2Dialog, ADeviceGoingOfflineDisablesTheChoiceUntilItIsReadyAgain)
{
    ASSERT_TRUE(bound);
    MappedAmplifier2 *mapped = link(-1);
    ASSERT_NE(mapped, nullptr);
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);
    DadSyncAmp2Dialog dialog(mapped);
    auto *frame = child<QFrame>(dialog, "directionSelectionFrame");
    auto *okay = child<QPushButton>(dialog, "okayButton");
    ASSERT_TRUE(frame->isEnabled());

    host.setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::Offline; }, 5000));
    EXPECT_FALSE(frame->isEnabled());
    EXPECT_FALSE(okay->isEnabled());

    // Renamed while away: the refilled dialog shows the new name.
    main->setName(QStringLiteral("Back"));
    host.setSilent(false);
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::ReadyToSync; }, 5000));
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_TRUE(okay->isEnabled());
    EXPECT_EQ(child<QRadioButton>(dialog, "nameFromDadButton")->text(), QStringLiteral("Back"));
}

} // namespace
