// The sync direction dialog of a second-generation amplifier linked to a
// simulated amplifier over loopback: the items as the mapped device reports
// them, the state table while the link changes, the transfers, and the
// custom-control submission with its erase question and its failures; the
// prompt answers the questions and records the boxes.
#include "syncwidgetsupport.h"
#include "syncworld.h"
#include "testutil.h"

#include "zuv/dadui/sync/dadsyncamp2dialog.h"

#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/syncmanageramp2.h"

#include "tebil/mock/mockdeviceerror.h"

#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/device/device.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v2/deviceerrorcode.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"

#include <QFrame>
#include <QMessageBox>
#include <QSignalSpy>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <ostream>
#include <string>

namespace {

using Tebil::MappedAmplifier2;
using Zuv::Dad::DadSyncAmp2Dialog;
using Zuv::Dad::SyncDirectionDialog;
using ZuvTest::waitUntil;

// The simulated device and the scenario amplifier are both given this identifier. It is what links
// them: the "Unlinked" case below clears it on the scenario's side and the amplifier becomes
// unmapped.
constexpr quint32 Amp2Uid = 0x0A1D0101u;

template<class W>
W *child(QWidget &dialog, const char *name)
{
    // Searches by object name and type at any depth below the dialog. A name that does not exist
    // with that type gives null.
    return dialog.findChild<W *>(QString::fromLatin1(name));
}

//! Whether the label shows the pixmap, as the dialogs share them.
bool shows(QLabel *label, const QPixmap &pixmap)
{
    // Copies of one pixmap share a cache key, while two pixmaps with the same pixels do not, so
    // this holds only if the dialog uses the shared pixmap itself. The null test comes first
    // because an empty label must not match an empty pixmap.
    const QPixmap shown = label->pixmap(Qt::ReturnByValue);
    return !shown.isNull() && shown.cacheKey() == pixmap.cacheKey();
}

bool showsNoArrow(QLabel *label)
{
    return label->pixmap(Qt::ReturnByValue).isNull();
}

//! The simulated amplifier, refusing erasures while told to, as a busy device does.
class Amp2 : public Tebil::Amp2MockDevice
{
public:
    using Tebil::Amp2MockDevice::Amp2MockDevice;

    static constexpr quint8 EraseMessage = 7;

    // The refusal is thrown before the base class sees the command, so a refused erase leaves the
    // controllers on the simulated device untouched. Everything else is passed on. The dialog
    // finally words the thrown status as "Request rejected by device. Status: BUSY."
    Reply handleMessage(const Tebik::DeviceCommand &command) override
    {
        // The command's header is viewed as the basic protocol header to get at the message type.
        // It may be null, hence the test before the type is read.
        const auto *header = static_cast<const Tebik::BasicHeader *>(command.header.data());
        if (refuseErasing && header && header->type() == EraseMessage)
            throw Tebik::MockDeviceError(Tebik::DeviceErrorCode::Busy);
        return Tebil::Amp2MockDevice::handleMessage(command);
    }

    // Changed while a test runs. It takes effect with the next erase message that arrives.
    bool refuseErasing = false;
};

//! What the main window asks before it erases a device's custom controllers, and the submission too.
const QString eraseQuestion = QStringLiteral(
    "Erase all Custom Controllers on Amp 1? This may leave the Custom Controllers in an incomplete state on other "
    "devices. Also, don't forget to <b>turn off all input signals</b>, as sudden changes in output level may occur.");

class Amp2Dialog : public SyncWorld::World
{
protected:
    Amp2Dialog()
        : amp(makeAmp2<Amp2>(QStringLiteral("Amp 1"), Amp2Uid))
    {
    }

    /*!
     * The scenario amplifier "Main" linked to the simulated one, settled;
     * the configuration holds a preset library of the version (none when
     * negative), which the device does not have yet.
     */
    MappedAmplifier2 *link(int libraryVersion)
    {
        // The scenario amplifier and the mapper are in place before the device is announced, so
        // that the device meets an entry with its identifier. The mapped amplifier can be looked
        // up before that, as it stands for the scenario's side of the link.
        main = addScenarioAmp2(QStringLiteral("Main"), Amp2Uid);
        makeMapper(configurationWithPresetLib(libraryVersion));
        auto *mapped = qobject_cast<MappedAmplifier2 *>(mapper->findMappedDevice(main));
        if (!mapped || !announceInOrder({amp.get()}))
            return nullptr;
        device = foundDevice(0);
        // A settled state alone is not enough. The list of presets must have its syncer too,
        // because the dialog's text for the device's audio settings is compared with one made from
        // it.
        const bool ready = waitUntil(
            [&] { return MappedWorld::settled(mapped->syncState()) && device->presetListSyncer(); }, 5000);
        // Null tells the calling test that the link did not come about; tests assert it before
        // they go on.
        return ready && mapped->physicalAmp() ? mapped : nullptr;
    }

    /*!
     * Linked, with a controller "panel" of the device's own on the device and
     * the scenario's "cc-main" assigned to the amplifier, everything else in
     * sync: only the custom controls differ. Null when that fails.
     */
    MappedAmplifier2 *linkWithDifferingCusCons()
    {
        // Put on the device before the link is made, so the controller is part of what the device
        // carries from the start.
        if (!installDeviceCusCon(*amp, Amp2Uid, "panel"))
            return nullptr;
        MappedAmplifier2 *mapped = link(-1);
        if (!mapped)
            return nullptr;
        // Name and audio settings are brought in line first, so that a difference found later can
        // only come from the custom controls. InSync is reached although "panel" is on the device:
        // while the scenario assigns no controls of its own, the device's make no difference.
        mapped->syncItems(true, true);
        if (!waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000))
            return nullptr;
        level = assignScenarioCusCon(main, "cc-main");
        if (!level)
            return nullptr;
        // The comparison needs the device's list. Asking for it again after the assignment is what
        // takes the state from InSync to ReadyToSync.
        cusManager.requestList(device);
        if (!waitUntil([&] { return mapped->syncState() == Tebil::Dad::ReadyToSync; }, 5000))
            return nullptr;
        return mapped->cusConsDiffer() ? mapped : nullptr;
    }

    //! The identifiers of the controllers on the device once a list asked for now has come back.
    QList<QByteArray> deviceCusConsAfterAList()
    {
        // The device answers in order: anything sent to it before the list has been handled when it comes.
        QSignalSpy lists(&cusManager, &Tebil::Cus::Manager::receivedListFromDevice);
        cusManager.requestList(device);
        // The marker is no controller's identifier, so a missing answer makes the caller's
        // comparison fail instead of passing for an empty device.
        if (!waitUntil([&] { return !lists.isEmpty(); }, 5000))
            return {"(no list)"};
        // The identifiers are read from the simulated device itself. The list that came back
        // serves only as a sign that everything sent earlier has been handled.
        return amp->cusCons().keys();
    }

    SyncWidgetSupport::RecordingPrompt prompt;
    std::unique_ptr<Amp2> amp;
    Tebil::Amplifier2Object *main = nullptr;
    Tebik::Device *device = nullptr;
    // The scenario's control, set by linkWithDifferingCusCons() and null in the tests that do not
    // use it.
    Tebil::DabCusConCtlObject *level = nullptr;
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
        // With both sides equal there is no direction to choose, so both buttons of the row are
        // off and no arrow is drawn.
        EXPECT_FALSE(dialog.findChild<QRadioButton *>(prefix + "FromDadButton")->isEnabled());
        EXPECT_FALSE(dialog.findChild<QRadioButton *>(prefix + "FromDeviceButton")->isEnabled());
        EXPECT_TRUE(showsNoArrow(dialog.findChild<QLabel *>(prefix + "ArrowLabel")));
    }
    // The property marks the side that is drawn as chosen although the row offers no choice; a row
    // that differs has it cleared. The preset library is marked on the device's side, the other
    // two on the DAD's.
    for (const char *drawnChosen : {"nameFromDadButton", "audioFromDadButton", "presetLibFromDeviceButton"})
        EXPECT_TRUE(child<QRadioButton>(dialog, drawnChosen)->property("fake_check").toBool()) << drawnChosen;
    EXPECT_EQ(child<QRadioButton>(dialog, "nameFromDadButton")->text(), QStringLiteral("Amp 1"));
    // The configuration was made without a preset library, so the DAD has no version to show.
    EXPECT_EQ(child<QRadioButton>(dialog, "presetLibFromDadButton")->text(), QStringLiteral("-"));
    EXPECT_TRUE(child<QPushButton>(dialog, "okayButton")->isEnabled());
    EXPECT_FALSE(child<QFrame>(dialog, "directionSelectionFrame")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "syncToButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "syncFromButton")->isEnabled());

    // The spy starts after the dialog was built, so it counts just what the button causes. A
    // transfer would leave InSync and be counted.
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
    // The configuration holds version 3 and the device has none. This makes the library the one
    // row below that has a fixed direction.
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
    // The argument of arrowPixmap() tells the direction: true for DAD to device, false for device
    // to DAD. The clicks below show that the arrow follows each change of the choice, not just the
    // first.
    EXPECT_TRUE(shows(nameArrow, SyncDirectionDialog::arrowPixmap(false)));
    nameFromDad->click();
    EXPECT_TRUE(shows(nameArrow, SyncDirectionDialog::arrowPixmap(true)));
    nameFromDevice->click();
    EXPECT_TRUE(shows(nameArrow, SyncDirectionDialog::arrowPixmap(false)));
    // Left on the DAD's side on purpose: this is the choice that the transfer at the end has to
    // carry out.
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
    // Taking everything from the device is not on offer while the library can only go the other
    // way.
    EXPECT_FALSE(child<QPushButton>(dialog, "syncFromButton")->isEnabled()) << "the library needs an upload";
    EXPECT_FALSE(dialog.busyOverlay()->isBusy());

    QTest::mouseClick(child<QPushButton>(dialog, "okayButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The transfer has already begun when the click returns, and the dialog is closed with it; the
    // rest is followed on the mapped amplifier and the device.
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::Syncing);
    EXPECT_TRUE(waitUntil([&] { return device->name() == QStringLiteral("Main"); }, 5000)) << "name to the device";
    // The upload gets a longer limit than the other steps, and the state may become InSync only
    // after it.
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
    // The edit is relative to the value read from the device, so it differs from it whatever that
    // value is.
    scenario->setValue(gain, onDevice.toDouble() + 3.0);
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);

    DadSyncAmp2Dialog dialog(mapped);
    // Brings the page with the single rows to the front. The rows are filled whichever page is
    // shown.
    child<QPushButton>(dialog, "customButton")->click();
    EXPECT_TRUE(shows(child<QLabel>(dialog, "audioInSyncLabel"), SyncDirectionDialog::markPixmap(false)));
    EXPECT_TRUE(child<QRadioButton>(dialog, "audioFromDeviceButton")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(dialog, "audioFromDadButton")->isChecked());
    EXPECT_TRUE(shows(child<QLabel>(dialog, "audioArrowLabel"), SyncDirectionDialog::arrowPixmap(false)));

    // Choosing the DAD side turns the arrow, and the edit goes to the device.
    child<QRadioButton>(dialog, "audioFromDadButton")->click();
    EXPECT_TRUE(shows(child<QLabel>(dialog, "audioArrowLabel"), SyncDirectionDialog::arrowPixmap(true)));
    QTest::mouseClick(child<QPushButton>(dialog, "okayButton"), Qt::LeftButton);
    // Read from the simulated device's own preset, so the edit has really arrived there and is not
    // just reported as sent.
    EXPECT_TRUE(waitUntil([&] { return amp->livePreset()->value(gain) == scenario->value(gain); }, 5000));
    // Without this a transfer in the wrong direction would pass as well, since it would also leave
    // both sides with the same value.
    EXPECT_NE(scenario->value(gain), onDevice);
}

// Custom controls are no item of a sync: where they are what still differs, the dialog says so and
// names the submission that brings the scenario's onto the device.
TEST_F(Amp2Dialog, CustomControlsThatDifferAreNamedWithTheSubmissionAndWhatItErases)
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
        // The dialog has not been shown, so isVisible() would be false for every child.
        // isVisibleTo() tells whether the label would appear if the dialog did.
        EXPECT_FALSE(child<QLabel>(dialog, "cusConNoteLabel")->isVisibleTo(&dialog));
        EXPECT_FALSE(child<QPushButton>(dialog, "cusConSubmitButton")->isVisibleTo(&dialog));
    }
    ASSERT_NE(assignScenarioCusCon(main, "cc-main"), nullptr);
    // The device is asked for its list again, since the new assignment is compared with what the
    // device reports.
    cusManager.requestList(device);
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::ReadyToSync; }, 5000));

    // Perform Sync moves name and audio settings only; the custom controls still differ.
    {
        DadSyncAmp2Dialog dialog(mapped);
        QTest::mouseClick(child<QPushButton>(dialog, "okayButton"), Qt::LeftButton);
    }
    ASSERT_TRUE(waitUntil([&] { return MappedWorld::settled(mapped->syncState()); }, 5000));
    // Has the amplifier look at the link again. Name and audio settings agree by now, so the state
    // is ReadyToSync because of the custom controls alone.
    mapped->updateState();
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);

    DadSyncAmp2Dialog dialog(mapped);
    dialog.show();
    for (const char *row : {"name", "audio", "presetLib"}) {
        // Every row shows the mark for "in sync". The note is thus the one place in the dialog
        // that explains why the amplifier still counts as different.
        EXPECT_TRUE(shows(dialog.findChild<QLabel *>(QString::fromLatin1(row) + "InSyncLabel"),
                          SyncDirectionDialog::markPixmap(true)))
            << row;
    }
    auto *note = child<QLabel>(dialog, "cusConNoteLabel");
    auto *submit = child<QPushButton>(dialog, "cusConSubmitButton");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("The Custom Controls on the device differ from those the scenario assigns to "
                                           "this amplifier. A sync does not transfer Custom Controls: \"Submit Custom "
                                           "Controls\" erases every other Custom Controller on the device and installs "
                                           "the scenario's Custom Controls there."));
    EXPECT_TRUE(submit->isVisible());
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_EQ(submit->text(), QStringLiteral("Submit Custom Controls"));
    // The note is given all its lines once the dialog's layout has settled.
    const auto allLinesShown = [note] {
        // Measures the height that the text needs when it is wrapped at the label's present width;
        // the height of 0 passed in is no limit. A label that is too low would cut off the last
        // lines, which say what gets erased.
        const QRect lines = note->fontMetrics().boundingRect(QRect(0, 0, note->contentsRect().width(), 0),
                                                             Qt::TextWordWrap, note->text());
        return note->contentsRect().height() >= lines.height();
    };
    // Polled, because the height of a wrapped label depends on its width and may take more than
    // one pass of the layout.
    EXPECT_TRUE(waitUntil(allLinesShown, 2000)) << note->contentsRect().height();
}

// A submission that erases the device's other controllers asks first, as the main window's erase does;
// one that only sends values asks nothing. While it runs the dialog stays, and it closes when through.
TEST_F(Amp2Dialog, TheSubmissionAsksBeforeItErasesAndDoesOnlyWhatTheAnswerAllows)
{
    struct Case
    {
        const char *what;
        bool installedBefore; //!< the scenario's controller is on the device already, with other values
        const char *answer;
        bool asks;
        bool submits;
    };
    // The cases run on one link and build on each other, so their order matters. Declining leaves
    // "panel" on the device for the next case; accepting erases it and installs the scenario's
    // controller, which the last case needs to be there already.
    const QList<Case> cases{
        {"declined", false, "Cancel", true, false},
        {"accepted", false, "Erase Them!", true, true},
        {"values only", true, "", false, true},
    };
    ASSERT_TRUE(bound);
    MappedAmplifier2 *mapped = linkWithDifferingCusCons();
    ASSERT_NE(mapped, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.installedBefore) {
            // Brought on the device as it is, then changed in the scenario.
            ASSERT_TRUE(mapped->submitCusCons());
            ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 10000));
            Tebik::CusConGainValue gain;
            // The controller stays the same and just its value changes. The device then carries
            // the right controller with an old value, and the submission has nothing to erase.
            gain.gain = -3.0;
            level->setCtlValue(QVariant::fromValue(gain));
            cusManager.requestList(device);
            ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::ReadyToSync; }, 5000));
        }
        // The list the case before asked for may still be on its way.
        ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::ReadyToSync; }, 5000));
        ASSERT_TRUE(mapped->cusConsDiffer());
        const QList<QByteArray> before = amp->cusCons().keys();
        // The prompt keeps what it recorded over the whole test. Without clearing it, the boxes of
        // an earlier case would be taken for those of this one.
        prompt.boxTitles.clear();
        prompt.boxTexts.clear();
        prompt.boxButtons.clear();
        prompt.boxFormats.clear();
        prompt.answer = QString::fromLatin1(c.answer);

        DadSyncAmp2Dialog dialog(mapped);
        dialog.show();
        // The note mentions the erasing only where the submission would really erase something, in
        // step with whether the question is asked.
        EXPECT_EQ(child<QLabel>(dialog, "cusConNoteLabel")->text().contains(QStringLiteral("erases every other")),
                  c.asks);
        QTest::mouseClick(child<QPushButton>(dialog, "cusConSubmitButton"), Qt::LeftButton);
        if (c.asks) {
            ASSERT_EQ(prompt.boxTitles, QStringList{QStringLiteral("Erase Custom Controllers")});
            EXPECT_EQ(prompt.boxTexts.first(), eraseQuestion);
            // The question contains bold markup, so it has to be shown as rich text.
            EXPECT_EQ(prompt.boxFormats.first(), Qt::RichText);
            EXPECT_EQ(prompt.boxButtons.first(), (QStringList{"Erase Them!", "Cancel"}));
        } else {
            EXPECT_TRUE(prompt.boxTitles.isEmpty()) << prompt.boxTitles.join(", ").toStdString();
        }
        // Read right after the click: by then the submission is either running or was never
        // started.
        EXPECT_EQ(mapped->isCusConSubmissionRunning(), c.submits);
        if (!c.submits) {
            EXPECT_TRUE(dialog.isVisible()) << "the choice is still to be made";
            EXPECT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);
            // The list asked for here makes a round trip to the device. An erase sent in spite of
            // the refusal would have been handled by then and would show.
            EXPECT_EQ(deviceCusConsAfterAList(), before) << "nothing on the device changed";
            continue;
        }
        EXPECT_TRUE(dialog.isVisible()) << "it stays while the submission runs";
        EXPECT_TRUE(dialog.busyOverlay()->isBusy());
        EXPECT_EQ(dialog.busyOverlay()->text(), QStringLiteral("Submitting Custom Controls..."));
        // The button only starts the submission. The dialog closes itself, as accepted, when the
        // submission is through.
        EXPECT_TRUE(waitUntil([&] { return dialog.result() == QDialog::Accepted && !dialog.isVisible(); }, 10000));
        EXPECT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 10000)) << mapped->syncState();
        // The submission gave the scenario's controller its identifier.
        const QByteArray scenarioId = level->cusCon()->cusConId();
        // Exactly one controller is left. An equal list proves both that "panel" was erased and
        // that the scenario's controller was installed.
        EXPECT_EQ(amp->cusCons().keys(), QList<QByteArray>{scenarioId}) << "the device's own made room";
        // In the last case this is what shows that the changed gain arrived, as the identifiers
        // were the same before.
        EXPECT_EQ(amp->cusCons().value(scenarioId).values, level->cusCon()->values());
    }
}

// Where the submission cannot start, or the device refuses it, the dialog says why and stays; the device
// keeps what it carries. What stops it happens while the erase question is open.
struct CannotStartCase
{
    const char *what;
    enum { Refused, Offline, Unlinked } cause;
    // The end of the message, which follows the same opening sentence in all three cases.
    const char *reason;
};

// GoogleTest finds this function by the type of its argument and uses it when it prints the
// parameter; without it the bytes of the structure would be printed.
void PrintTo(const CannotStartCase &c, std::ostream *os)
{
    *os << c.what;
}

class Amp2SubmissionThatCannotStart : public Amp2Dialog, public ::testing::WithParamInterface<CannotStartCase>
{
protected:
    // Runs while the erase question is open, that is after the dialog has found the submission
    // possible and before the answer is acted on. The dialog therefore cannot rely on what it knew
    // when the button was pressed.
    void stop(MappedAmplifier2 *mapped)
    {
        switch (GetParam().cause) {
        case CannotStartCase::Refused:
            // Just a switch, so there is nothing to wait for: the device refuses later, when the
            // erase arrives.
            amp->refuseErasing = true;
            break;
        case CannotStartCase::Offline:
            // The wait takes place inside the question, so that the link is known to be lost by
            // the time the question is answered. The "Unlinked" case does the same.
            host.setSilent(true);
            EXPECT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::Offline; }, 5000));
            break;
        case CannotStartCase::Unlinked:
            main->setValue(QStringLiteral("dsp.unique_id"), QVariant());
            EXPECT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::Unmapped; }, 5000));
            break;
        }
    }
};

TEST_P(Amp2SubmissionThatCannotStart, SaysWhyAndStays)
{
    ASSERT_TRUE(bound);
    MappedAmplifier2 *mapped = linkWithDifferingCusCons();
    ASSERT_NE(mapped, nullptr);
    DadSyncAmp2Dialog dialog(mapped);
    dialog.show();
    prompt.answer = QStringLiteral("Erase Them!");
    // Set after the dialog was opened and just before the click, so nothing earlier can trigger
    // it.
    prompt.onBox = [&](QMessageBox &) { stop(mapped); };
    QTest::mouseClick(child<QPushButton>(dialog, "cusConSubmitButton"), Qt::LeftButton);
    // The hook refers to local variables of this test, while the prompt is a member of the fixture
    // and lives longer, so it is taken out again.
    prompt.onBox = nullptr;

    // The first box is the question and the second the reason. The second is waited for, because a
    // refusal by the device comes back only after the click has returned.
    ASSERT_TRUE(waitUntil([&] { return prompt.boxTitles.size() == 2; }, 10000))
        << prompt.boxTitles.join(", ").toStdString();
    EXPECT_EQ(prompt.boxTitles.at(0), QStringLiteral("Erase Custom Controllers"));
    EXPECT_EQ(prompt.boxTitles.at(1), QStringLiteral("Submit Custom Controls"));
    EXPECT_EQ(prompt.boxTexts.at(1), QStringLiteral("The Custom Controls were not submitted. ") + GetParam().reason);
    EXPECT_TRUE(dialog.isVisible());
    // The dialog must neither close nor count as done, so that the user can try again or choose
    // something else.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.busyOverlay()->isBusy());
    // The device still has its own controller and nothing besides: no case got as far as erasing
    // or installing.
    EXPECT_EQ(amp->cusCons().keys(), QList<QByteArray>{"panel"});
}

// The last argument turns "what" into the name of each test. GoogleTest allows letters, digits and
// underscores there, which is why the names are written without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, Amp2SubmissionThatCannotStart,
    ::testing::Values(
        CannotStartCase{"RefusedByTheDevice", CannotStartCase::Refused, "Request rejected by device. Status: BUSY."},
        CannotStartCase{"Offline", CannotStartCase::Offline, "The device is offline."},
        CannotStartCase{"Unlinked", CannotStartCase::Unlinked, "The amplifier is not linked to a device."}),
    [](const ::testing::TestParamInfo<CannotStartCase> &info) { return std::string(info.param.what); });

TEST_F(Amp2Dialog, TheSimplePageButtonsTransferEverythingOneWay)
{
    ASSERT_TRUE(bound);
    MappedAmplifier2 *mapped = link(-1);
    ASSERT_NE(mapped, nullptr);
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);
    {
        DadSyncAmp2Dialog dialog(mapped);
        auto *syncFrom = child<QPushButton>(dialog, "syncFromButton");
        // No library is configured, so nothing has to go to the device and taking everything from
        // it is possible, unlike in the test with version 3.
        ASSERT_TRUE(syncFrom->isEnabled());
        syncFrom->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000));
    // The transfer went from the device to the scenario: "Main" gave way to the device's name.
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
        // click() needs an enabled button but not a visible one, so it works although the custom
        // page is in front. The button transfers everything to the device, whatever the rows on
        // that page say.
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
    // Sets just the preset item out of sync, as if it had not been read. Name and library keep
    // their states, yet the amplifier as a whole becomes SyncLost.
    sync->setItemState(Tebil::SyncCategory::Preset, Tebil::AbstractSyncManager::OutOfSync);
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::SyncLost);

    DadSyncAmp2Dialog dialog(mapped);
    auto *audioFromDad = child<QRadioButton>(dialog, "audioFromDadButton");
    auto *audioFromDevice = child<QRadioButton>(dialog, "audioFromDeviceButton");
    EXPECT_EQ(audioFromDevice->text(), QStringLiteral("(Not Readable)"));
    EXPECT_TRUE(audioFromDevice->toolTip().isEmpty());
    EXPECT_TRUE(audioFromDad->isChecked());
    EXPECT_FALSE(audioFromDevice->isEnabled());
    // The DAD's side is preselected, but nothing can be carried out in SyncLost. Looking at the
    // rows and cancelling remain possible.
    EXPECT_FALSE(child<QPushButton>(dialog, "okayButton")->isEnabled());
    EXPECT_FALSE(child<QFrame>(dialog, "directionSelectionFrame")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "syncFromButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "customButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "cancelButton")->isEnabled());

    // Fetching again passes through Communicating, with the overlay, back to ReadyToSync.
    QSignalSpy states(mapped, &MappedAmplifier2::stateChanged);
    bool sawBusy = false;
    // Qt calls the slots of a signal in the order in which they were connected. This one is
    // connected after the dialog was built, so it sees the dialog after the handlers connected
    // during construction have run. With the dialog as its context the connection ends together
    // with the dialog.
    QObject::connect(mapped, &MappedAmplifier2::stateChanged, &dialog, [&](Tebil::Dad::SyncState state) {
        if (state == Tebil::Dad::Communicating)
            sawBusy = dialog.busyOverlay()->isBusy() && !child<QPushButton>(dialog, "okayButton")->isEnabled();
    });
    ASSERT_TRUE(mapped->reconnect({}));
    ASSERT_TRUE(waitUntil([&] { return MappedWorld::settled(mapped->syncState()); }, 5000));
    EXPECT_TRUE(sawBusy);
    // The text stays in the overlay after it has stopped being busy, so it can still be checked
    // here.
    EXPECT_EQ(dialog.busyOverlay()->text(), QStringLiteral("Fetching State..."));
    EXPECT_FALSE(dialog.busyOverlay()->isBusy());
    // Settled does not have to mean ReadyToSync, so the refilled row and the frame are checked
    // only if that state was reached.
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
    // The reference to the missing preset is stored with input 1, and output 0 is pointed at that
    // input. The preset is therefore in use by an output.
    live->setValue(Tebik::deviceOutputAddr(0).child(QStringLiteral("input-ref")), 1);
    Tebil::writeSpeakerPresetRef(*live, Tebik::deviceInputAddr(1).child(QStringLiteral("speaker-preset-ref")),
                                 Tebik::XoverPresetId{QStringLiteral("p1"), QStringLiteral("top"),
                                                      QStringLiteral("gone.line")});
    // Replaced before the link is made, so the device reports these settings when its state is
    // first fetched.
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
    // Importing everything is ruled out by the one row that cannot be imported, while sending
    // everything to the device is not affected.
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
    // The device sends no farewell. Offline is noticed by its silence, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::Offline; }, 5000));
    EXPECT_FALSE(frame->isEnabled());
    EXPECT_FALSE(okay->isEnabled());

    // Renamed while away: the refilled dialog shows the new name.
    main->setName(QStringLiteral("Back"));
    host.setSilent(false);
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::ReadyToSync; }, 5000));
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_TRUE(okay->isEnabled());
    // This is the dialog opened at the start. It follows the state by itself and reads the name
    // anew when the device is ready again.
    EXPECT_EQ(child<QRadioButton>(dialog, "nameFromDadButton")->text(), QStringLiteral("Back"));
}

} // namespace
