// The failover simulation and channel test dialogs against a simulated
// beam-steering array of the speaker world: the type-18 commands as the
// array receives them, the failure texts of rejections and time-outs, the
// auto scan and the leaving command.
#include "speakerworld.h"

#include "zuv/dadui/sync/bsachanneltestdialog.h"
#include "zuv/dadui/sync/failoversimulationdialog.h"

#include "tebik/widgets/overlays/extendedbusyanimation.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QtEndian>

namespace {

using Zuv::Dad::BsaChannelTestDialog;
using Zuv::Dad::FailoverSimulationDialog;
using ZuvTest::waitUntil;

// Searches the dialog's whole widget tree by object name and type together. It yields null when
// either does not match, and the callers dereference the result unchecked, so a renamed or retyped
// widget in the dialog stops the test with a crash.
template<class W>
W *child(QWidget &dialog, const char *name)
{
    return dialog.findChild<W *>(QString::fromLatin1(name));
}

// Builds the 20 bytes expected for a failover command: a 1, three zeros, then eight 16-bit slots
// in little-endian order, unused ones left zero. The code 0x1234 gives 01 00 00 00 34 12 and 14
// zeros. There is room for at most eight codes.
QByteArray failoverPayload(const QList<quint16> &codes)
{
    QByteArray payload(4 + 16, '\0');
    payload[0] = 1;
    for (int i = 0; i < codes.size(); ++i)
        qToLittleEndian<quint16>(codes.at(i), payload.data() + 4 + 2 * i);
    return payload;
}

// The bytes 00 00 FF FF, expected from either dialog when it closes. The form is that of a channel
// test, so a failover dialog also ends with four bytes instead of its usual 20.
const QByteArray LeavePayload = SpeakerWorld::channelPayload(255, 255);

class CommandDialogs : public SpeakerWorld::World
{
protected:
    //! Selects the row and waits until the command has ended, either way.
    static bool chooseAndWait(QListView *list, int row, Tebik::ExtendedBusyAnimation *busy)
    {
        // The selection change reaches the dialog within this call, so the overlay is already busy
        // when the wait begins. Selecting a row that is already the whole selection changes
        // nothing, sends nothing and lets the wait succeed at once.
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
        // True says just that the command is over; whether it was accepted, rejected or timed out
        // has to be read from the error label or the array's record.
        return waitUntil([&] { return !busy->isBusy(); }, 5000);
    }
};

//! One dialog of a failure case: its list and the text it shows.
struct DialogCase
{
    // Held through the common base class so that one loop can drive both dialogs; the child
    // widgets are then looked up by the names given here.
    Zuv::Dad::DeviceCommandDialog *dialog;
    const char *list;
    const char *text;
};

TEST_F(CommandDialogs, EveryFailureModeChoiceSendsOneFailoverCommandWithItsCodes)
{
    // The fixture's constructor sets up the loopback host but cannot abort a test itself, so it
    // stores the outcome in this flag for each test to check before it links a device.
    ASSERT_TRUE(bound);
    Tebil::MappedSpeaker *mapped = link();
    ASSERT_NE(mapped, nullptr);
    FailoverSimulationDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Simulate Failover"));
    dialog.setMappedDevice(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Simulate Failover")) << "no device leaves the title";
    dialog.showForDevice(mapped);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Simulate Failover on \"Array\""));
    auto *list = child<QListView>(dialog, "failureModeList");
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("Mode a"));

    ASSERT_TRUE(chooseAndWait(list, 0, dialog.busyOverlay()));
    // Comparing the whole record rather than its last entry also proves that opening the dialog
    // and selecting a row sent nothing beyond this one command.
    ASSERT_EQ(array->channelTests, QList<QByteArray>{failoverPayload({SpeakerWorld::FirstModeCode})})
        << "one code, then seven zeros";
    EXPECT_FALSE(child<QLabel>(dialog, "errorLabel")->isVisible());
    ASSERT_TRUE(chooseAndWait(list, 1, dialog.busyOverlay()));
    // value() gives an empty array when the second command is absent, so the comparison fails
    // cleanly where at() would assert.
    EXPECT_EQ(array->channelTests.value(1), failoverPayload({SpeakerWorld::SecondModeCode}));
    list->clearSelection();
    // One pass of the event loop gives a wrongly queued command the chance to go out before the
    // record is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(array->channelTests.size(), 2) << "no selection sends nothing";

    // Aiming at the same device again changes nothing.
    dialog.setMappedDevice(mapped);
    EXPECT_EQ(list->model()->rowCount(), 2);

    // Every close ends the simulation as a channel test is ended, and empties the list.
    dialog.close();
    ASSERT_TRUE(waitUntil([&] { return array->channelTests.size() == 3; }, 5000));
    EXPECT_EQ(array->channelTests.last(), LeavePayload);
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(dialog.mappedDevice(), nullptr);
}

TEST_F(CommandDialogs, FailuresAreWordedByReasonAndClearTheChoice)
{
    ASSERT_TRUE(bound);
    Tebil::MappedSpeaker *mapped = link();
    ASSERT_NE(mapped, nullptr);
    FailoverSimulationDialog failover;
    failover.showForDevice(mapped);
    BsaChannelTestDialog channels;
    channels.showForDevice(mapped);
    // One way to fail and the wording expected from each dialog. A set status makes the array
    // reject the command; silent suppresses the answer altogether, which ends in a time-out.
    struct Case
    {
        std::optional<quint16> rejectWith;
        bool silent;
        const char *failoverText;
        const char *channelText;
    };
    // Status 1 has its own sentence about missing firmware support, any other status such as 7 is
    // quoted by number, and a time-out reads the same in both dialogs.
    const Case cases[] = {
        {1, false,
         "Failover simulation command was rejected by device. It seems that the device firmware has no support for "
         "failover simulation.",
         "Channel test command was rejected by device. It seems that the device firmware has no support for channel "
         "testing."},
        {7, false, "Failover simulation command rejected by device (Error Code #7)",
         "Channel test command rejected by device (Error Code #7)"},
        {std::nullopt, true, "Command to device timed out", "Command to device timed out"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failoverText);
        array->rejectWith = c.rejectWith;
        // Only the answers to type 18 are held back. Polling goes on being answered, so the device
        // stays online and the failure is that of the command, not of a lost device.
        host.setAnswerFilter([&c](const Tebik::BasicHeader &command) {
            return !(c.silent && command.type() == SpeakerWorld::ChannelTestType);
        });
        for (const DialogCase &dialogCase : {DialogCase{&failover, "failureModeList", c.failoverText},
                                             DialogCase{&channels, "channelList", c.channelText}}) {
            auto *list = child<QListView>(*dialogCase.dialog, dialogCase.list);
            auto *error = child<QLabel>(*dialogCase.dialog, "errorLabel");
            const int sent = array->channelTests.size();
            list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
            // The label keeps the last failure's text until the next command ends.
            const QString expected = QString::fromLatin1(dialogCase.text);
            // Both conditions are needed: the overlay is also idle before a command starts, and
            // the label may still show an earlier text. More commands than before prove that this
            // choice really went out.
            ASSERT_TRUE(waitUntil(
                [&] { return !dialogCase.dialog->busyOverlay()->isBusy() && array->channelTests.size() > sent; },
                5000))
                << dialogCase.list;
            // isVisible() also requires the dialog itself to be on screen, which showForDevice()
            // has seen to.
            EXPECT_TRUE(error->isVisible());
            EXPECT_EQ(error->text(), expected);
            EXPECT_FALSE(list->selectionModel()->hasSelection()) << "the same entry can be chosen again";
            // A silent device hears each command several times: the communicator repeats it.
            const int afterFailure = array->channelTests.size();
            // This works only because the failure emptied the selection: selecting a row that was
            // still selected would emit no change and send no command.
            list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
            EXPECT_TRUE(waitUntil([&] { return array->channelTests.size() > afterFailure; }, 5000))
                << "chosen again, sent again";
            // The repeated command must be over before the next round, which may change the status
            // or the filter under it.
            ASSERT_TRUE(waitUntil([&] { return !dialogCase.dialog->busyOverlay()->isBusy(); }, 5000));
        }
    }
    // The host belongs to the fixture and outlives this function, while the filter refers to an
    // entry of the local case table.
    host.setAnswerFilter({});
}

TEST(ChannelTestBytes, NumbersGoOutAsTheirLowEightBits)
{
    // 300 is 256 + 44 and goes out as 44; 256 leaves 0. Values up to 255 pass unchanged.
    const QList<QPair<int, quint8>> cases{{0, 0}, {5, 5}, {255, 255}, {300, 44}, {256, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(BsaChannelTestDialog::channelTestByte(c.first), c.second) << c.first;
}

// Needs no linked device, since the timer's interval depends on the spin box alone.
TEST_F(CommandDialogs, TheScanIntervalFollowsTheSpinBoxTruncatedToMilliseconds)
{
    BsaChannelTestDialog dialog;
    auto *box = child<QDoubleSpinBox>(dialog, "autoScanItvBox");
    EXPECT_EQ(dialog.autoScanTimer()->interval(), 2000);
    // The last two values lie outside the box's range and are bounded by setValue(): 0.01 s
    // becomes 0.1 s, thus 100 ms, and 1000 s becomes 100 s, thus 100000 ms.
    const QList<QPair<double, int>> cases{{0.1, 100}, {2.5, 2500}, {0.01, 100}, {1000.0, 100000}};
    for (const auto &c : cases) {
        box->setValue(c.first);
        EXPECT_EQ(dialog.autoScanTimer()->interval(), c.second) << c.first;
    }
    EXPECT_EQ(box->suffix(), QStringLiteral(" s"));
}

TEST_F(CommandDialogs, TheAutoScanStepsThroughTheChannelsAndWraps)
{
    ASSERT_TRUE(bound);
    Placement five;
    five.boxes = 5;
    // Five boxes give five channels to step through, but they do not fit the one-box array, so the
    // link is taken as soon as the device is attached instead of waiting for a sync state.
    Tebil::MappedSpeaker *mapped = link(addBeamSystem(five), false);
    ASSERT_NE(mapped, nullptr);
    BsaChannelTestDialog dialog;
    dialog.showForDevice(mapped);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Test Channels on \"Array\""));
    auto *list = child<QListView>(dialog, "channelList");
    auto *scan = child<QPushButton>(dialog, "autoScanButton");
    ASSERT_EQ(list->model()->rowCount(), 5);
    child<QDoubleSpinBox>(dialog, "autoScanItvBox")->setValue(0.1);
    const auto selectedRow = [&] {
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    };
    // Rebuilds the expected bytes from the model itself: the row's first user role holds the DSP,
    // the next one the channel.
    const auto payloadOfRow = [&](int row) {
        const QModelIndex index = list->model()->index(row, 0);
        return SpeakerWorld::channelPayload(quint8(index.data(Qt::UserRole).toInt()), quint8(index.data(Qt::UserRole + 1).toInt()));
    };

    // Nothing selected: the first channel is tested at once.
    scan->setChecked(true);
    EXPECT_TRUE(list->property("isRunningScan").toBool());
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_FALSE(dialog.isEnabled()) << "disabled while the command runs";
    ASSERT_TRUE(waitUntil([&] { return !array->channelTests.isEmpty(); }, 5000));
    EXPECT_EQ(array->channelTests.first(), payloadOfRow(0));
    // Stopping the scan here keeps the short timer from moving the selection while the next part
    // is set up.
    scan->setChecked(false);
    EXPECT_FALSE(list->property("isRunningScan").toBool());
    ASSERT_TRUE(waitUntil([&] { return dialog.isEnabled(); }, 5000));

    // From the third channel the next step is the fourth, after one interval.
    list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(waitUntil([&] { return dialog.isEnabled(); }, 5000));
    scan->setChecked(true);
    // Read straight after the start, before the event loop can run the timer, so row 2 must still
    // be selected.
    EXPECT_EQ(selectedRow(), 2) << "with a selection the first step waits";
    EXPECT_TRUE(waitUntil([&] { return selectedRow() == 3; }, 5000));
    scan->setChecked(false);
    list->selectionModel()->select(list->model()->index(4, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(waitUntil([&] { return dialog.isEnabled(); }, 5000));
    scan->setChecked(true);
    EXPECT_TRUE(waitUntil([&] { return selectedRow() == 0; }, 5000)) << "after the last, the first";
    // Row 0 was already tested at the start, so its payload is in the record anyway; only the last
    // entry shows that the wrapped step was sent too.
    ASSERT_TRUE(waitUntil([&] { return array->channelTests.last() == payloadOfRow(0); }, 5000));

    // Closing stops the scan and ends the test once.
    ASSERT_TRUE(waitUntil([&] { return !dialog.busyOverlay()->isBusy(); }, 5000));
    // The scan is still running here, so closing has to uncheck the button as well as send the
    // leaving command.
    dialog.close();
    EXPECT_FALSE(scan->isChecked());
    ASSERT_TRUE(waitUntil([&] { return array->channelTests.last() == LeavePayload; }, 5000));
    EXPECT_EQ(array->channelTests.count(LeavePayload), 1);
    EXPECT_EQ(list->model()->rowCount(), 0);
}

TEST_F(CommandDialogs, TheFirstScanStepComesAfterTheDefaultTwoSeconds)
{
    ASSERT_TRUE(bound);
    Placement two;
    two.boxes = 2;
    Tebil::MappedSpeaker *mapped = link(addBeamSystem(two), false);
    ASSERT_NE(mapped, nullptr);
    BsaChannelTestDialog dialog;
    dialog.showForDevice(mapped);
    auto *list = child<QListView>(dialog, "channelList");
    ASSERT_EQ(list->model()->rowCount(), 2);
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    // Waiting for the first command to finish keeps its duration out of the time measured below.
    ASSERT_TRUE(waitUntil([&] { return array->channelTests.size() == 1 && dialog.isEnabled(); }, 5000));
    QElapsedTimer clock;
    clock.start();
    child<QPushButton>(dialog, "autoScanButton")->setChecked(true);
    ASSERT_TRUE(waitUntil([&] { return list->selectionModel()->isRowSelected(1, QModelIndex()); }, 5000));
    // A coarse Qt timer may fire up to 5 percent early, which for 2000 ms means 1900 ms.
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_TRUE(waitUntil([&] { return array->channelTests.size() == 2; }, 5000));
}

TEST_F(CommandDialogs, AnOfflineDeviceDisablesTheTestAndGetsNoLeavingCommand)
{
    ASSERT_TRUE(bound);
    Tebil::MappedSpeaker *mapped = link();
    ASSERT_NE(mapped, nullptr);
    BsaChannelTestDialog channels;
    channels.showForDevice(mapped);
    FailoverSimulationDialog failover;
    failover.showForDevice(mapped);
    ASSERT_TRUE(channels.isEnabled());
    // Silences the host for every command, polling included, so the device goes offline after the
    // short online time-out set by the fixture.
    host.setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return !device->allComponentsOnline(); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return !channels.isEnabled(); }, 5000));
    const int sent = array->channelTests.size();
    channels.close();
    failover.close();
    // A command would show the overlay at once.
    EXPECT_FALSE(channels.busyOverlay()->isBusy());
    // The unchanged record alone could be read before a command arrived, so the idle overlays
    // carry the proof that none was started.
    EXPECT_FALSE(failover.busyOverlay()->isBusy());
    EXPECT_EQ(array->channelTests.size(), sent);
    EXPECT_EQ(child<QListView>(channels, "channelList")->model()->rowCount(), 0);
    EXPECT_EQ(child<QListView>(failover, "failureModeList")->model()->rowCount(), 0);
}

TEST_F(CommandDialogs, AChangedMappingClosesBothDialogsAndTheDeviceThatWasLinkedLeavesTheirModes)
{
    ASSERT_TRUE(bound);
    Tebil::MappedSpeaker *mapped = link();
    ASSERT_NE(mapped, nullptr);
    FailoverSimulationDialog failover;
    failover.showForDevice(mapped);
    BsaChannelTestDialog channels;
    channels.showForDevice(mapped);
    ASSERT_TRUE(failover.isVisible() && channels.isVisible());
    ASSERT_TRUE(chooseAndWait(child<QListView>(failover, "failureModeList"), 0, failover.busyOverlay()));
    ASSERT_TRUE(chooseAndWait(child<QListView>(channels, "channelList"), 0, channels.busyOverlay()));
    const int sent = array->channelTests.size();
    // Exactly one command per dialog so far, so whatever follows this position in the record was
    // caused by the unlinking.
    ASSERT_EQ(sent, 2);
    // Detaching drops the link before the mapping change is announced.
    system->setValue(QStringLiteral("dsp.unique_id"), QVariant());
    EXPECT_TRUE(waitUntil([&] { return !failover.isVisible() && !channels.isVisible(); }, 5000));
    EXPECT_EQ(mapped->physicalDevice(), nullptr);
    EXPECT_EQ(failover.mappedDevice(), nullptr);
    EXPECT_EQ(channels.mappedDevice(), nullptr);
    // By now the mapped speaker has no physical device, so the commands can reach the array only
    // if the dialogs still know the device they were opened for. Both payloads are equal, so it
    // does not matter which dialog closes first.
    ASSERT_TRUE(waitUntil([&] { return array->channelTests.size() == sent + 2; }, 5000));
    EXPECT_EQ(array->channelTests.mid(sent), QList<QByteArray>({LeavePayload, LeavePayload}));
}

} // namespace
