// Drag and drop, copying presets between scripted devices, and the row actions
// of the device user-preset model.

#include "modelfixture.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/presetlookups.h"
#include "tebik/widgets/prompt.h"
#include "tebil/devpresets/lists/deviceuserpresetmimedata.h"
#include "tebil/devpresetsui/userpresettableview.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QMessageBox>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace ModelTest;
using Tebil::DeviceUserPresetMimeData;

namespace {

// Positions start at 10 so that they differ from the rows 0 to 3; code that mixes up the two sends
// visibly wrong numbers.
const QList<Listed> fourPresets{{up(10), "A"}, {up(11), "B"}, {up(12), "C"}, {up(13), "D"}};

// --- moving presets within the device

TEST_F(ModelFixture, DropsOfTheDevicesOwnPresetsMoveThemOnly)
{
    deliver(fourPresets);
    struct Case
    {
        QList<Index> dragged;
        Qt::DropAction action;
        int row;
        bool accepted;
    };
    const Case cases[] = {
        {{up(10)}, Qt::MoveAction, 0, true},
        {{up(10)}, Qt::CopyAction, 0, false}, // a paste onto the same device
        {{up(10)}, Qt::MoveAction, -1, false}, // onto a row
    };
    for (const Case &c : cases) {
        DeviceUserPresetMimeData data(amp.syncer, c.dragged);
        EXPECT_EQ(model().canDropMimeData(&data, c.action, c.row, 0, {}), c.accepted) << c.row << c.action;
        // Counted anew for each case, so that a refused drop is measured on its own. The accepted
        // case is not dropped here; where presets land is checked by the next test.
        const int before = communicator.queued.size();
        if (!c.accepted) {
            EXPECT_FALSE(model().dropMimeData(&data, c.action, c.row, 0, {}));
            EXPECT_EQ(communicator.queued.size(), before) << "nothing reaches the device";
        }
    }
    // Text alone carries no preset indexes, so both the check and the drop itself have to refuse
    // it.
    QMimeData text;
    text.setText(QStringLiteral("A\n"));
    EXPECT_FALSE(model().canDropMimeData(&text, Qt::CopyAction, 0, 0, {}));
    EXPECT_FALSE(model().dropMimeData(&text, Qt::CopyAction, 0, 0, {}));
}

TEST_F(ModelFixture, DroppedPresetsLandTogetherInTheirOrder)
{
    deliver(fourPresets);
    struct Case
    {
        QList<int> rows;
        int dropRow;
        QList<int> order;
    };
    // The drop row counts in the list as it was before the move, and 4 means behind the last row.
    // For {1} dropped at 3, B leaves A B C D and goes in before D, which gives A C B D, or
    // positions 10, 12, 11, 13.
    const Case cases[] = {
        {{2, 3}, 0, {12, 13, 10, 11}},
        {{0, 1}, 4, {12, 13, 10, 11}}, // below their places, still in their order
        {{1}, 3, {10, 12, 11, 13}},
        {{3}, 1, {10, 13, 11, 12}},
    };
    for (const Case &c : cases) {
        QModelIndexList selection;
        // Selects two cells of each row, as a row selection in a view would. The preset must still
        // be moved once, not once per cell.
        for (int r : c.rows) {
            selection << model().index(r, 0) << model().index(r, 1);
        }
        // The caller owns what mimeData() returns, hence the unique_ptr.
        std::unique_ptr<QMimeData> data(model().mimeData(selection));
        QSignalSpy started(&model(), &DeviceUserPresetModel::startedSending);
        ASSERT_TRUE(model().dropMimeData(data.get(), Qt::MoveAction, c.dropRow, 0, {}));
        // sentOrder() searches from the newest command backwards, so reorder commands of earlier
        // cases do not disturb the result.
        EXPECT_EQ(sentOrder(), c.order) << c.dropRow;
        ASSERT_EQ(started.count(), 1);
        EXPECT_EQ(started.first().at(0).toString(), QStringLiteral("Reordering presets..."));
        // No new list is delivered, so the model keeps its old order. The cases rely on this: each
        // of them starts again from A B C D.
        EXPECT_EQ(names(), (QStringList{"A", "B", "C", "D"})) << "the rows move with the device's next list";
    }
}

// --- copying from another device

class CopyFixture : public ModelFixture
{
protected:
    //! The source device lists the given presets; the copy of all of them is dropped onto the model.
    void dropFromSource(const QList<Listed> &presets)
    {
        // The source's list has to arrive before the drag, because the mime data names presets
        // only by their index in the source's syncer.
        deliver(source, presets);
        QList<Index> indexes;
        for (const Listed &p : presets)
            indexes << p.index;
        // Destroyed when this helper returns, while the reads are answered later by the test. The
        // model must therefore take what it needs during dropMimeData().
        DeviceUserPresetMimeData data(source.syncer, indexes);
        // Row and column -1 stand for a drop on no particular row. A copy accepts this, although a
        // move within the device needs a row.
        ASSERT_TRUE(model().canDropMimeData(&data, Qt::CopyAction, -1, -1, {}));
        ASSERT_TRUE(model().dropMimeData(&data, Qt::CopyAction, -1, -1, {}));
        pump();
    }
    //! The image of a user preset named \a name.
    static QByteArray imageNamed(const QString &name)
    {
        // Builds a complete preset and converts it, because a read is answered with the binary
        // image and the name is part of that image.
        std::unique_ptr<Tebik::DPreset> p = SyncTest::preset(6501);
        p->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, name);
        return SyncTest::imageOf(*p);
    }
    QString storedName(int i)
    {
        // Decodes what was handed to the target device, so a changed name is checked in the stored
        // data and not just in the list. There must be a submitted preset i, which the test
        // asserts beforehand.
        const QByteArray image = amp.device.submittedPresets.at(i).images.value(0);
        return Tebik::deviceNameOf(*SyncTest::converter().binaryToTree(image));
    }

    // Shares the communicator with the target device, so the commands of both land in one queue
    // and are told apart by kind. It is constructed after the base fixture's communicator and
    // destroyed before it.
    ScriptedAmp source{communicator, "127.0.0.161", ReorderingFirmware};
};

TEST_F(CopyFixture, ACopiedPresetWithATakenNameGetsTheNextFreeNumber)
{
    source.device.data.setName(QStringLiteral("Source"));
    // "Warm" and "Warm 1" are both taken, so the copy has to become "Warm 2". The long name has 21
    // letters, A to U; keeping A to T and adding " 1" makes 22 characters.
    deliver({{up(0), "Warm"}, {up(1), "Warm 1"}, {up(2), "ABCDEFGHIJKLMNOPQRSTU"}});
    QSignalSpy started(&model(), &DeviceUserPresetModel::startedSending);
    QSignalSpy finished(&model(), &DeviceUserPresetModel::finishedSending);
    dropFromSource({{up(5), "Warm"}, {up(6), "ABCDEFGHIJKLMNOPQRSTU"}, {up(7), "Fresh"}});
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.first().at(0).toString(), QStringLiteral("Copying presets..."));

    const QStringList sourceNames{"Warm", "ABCDEFGHIJKLMNOPQRSTU", "Fresh"};
    // The reads are answered in the order of the drop, which is why submitted preset i can be
    // compared with source name i below.
    for (const QString &name : sourceNames) {
        communicator.answer(side.take(QStringLiteral("read")), 0, imageNamed(name));
        pump();
    }
    ASSERT_EQ(amp.device.submittedPresets.size(), 3);
    EXPECT_EQ(storedName(0), QStringLiteral("Warm 2"));
    EXPECT_EQ(storedName(1), QStringLiteral("ABCDEFGHIJKLMNOPQRST 1")) << "cut to 20 before the number";
    EXPECT_EQ(storedName(2), QStringLiteral("Fresh")) << "a free name stays";
    for (int i = 0; i < 3; ++i) {
        // Checked before each answer, so with none, one and two of the three writes confirmed the
        // copy must still count as running.
        EXPECT_EQ(finished.count(), 0);
        side.ok(QStringLiteral("store"));
    }
    EXPECT_EQ(finished.count(), 1) << "the copy ends with its last write";
}

TEST_F(CopyFixture, AFailingReadAbortsTheOtherTransfersAndReportsOnceNamingTheSource)
{
    source.device.data.setName(QStringLiteral("Source"));
    deliver({{up(0), "A"}});
    QSignalSpy failed(&model(), &DeviceUserPresetModel::failedSending);
    QSignalSpy finished(&model(), &DeviceUserPresetModel::finishedSending);
    dropFromSource({{up(5), "X"}, {up(6), "Y"}, {up(7), "Z"}});
    // The first read succeeds so that its write is under way when the second read fails, with the
    // third read still unanswered. The failure thus meets transfers in different stages.
    communicator.answer(side.take(QStringLiteral("read")), 0, imageNamed(QStringLiteral("X")));
    pump();
    communicator.answerError(side.take(QStringLiteral("read")), 2);
    pump();

    ASSERT_EQ(failed.count(), 1);
    // Reading is the source's part, so the text names "Source" and not the target, and it repeats
    // the error code 2 given above.
    EXPECT_EQ(failed.first().at(0).toString(), QStringLiteral("<h3>Failed copying presets (reading):</h3><p>Our request "
                                                              "was rejected by \"Source\" (error code 2)</p>"));
    EXPECT_EQ(side.pending(QStringLiteral("read")), 1) << "queued, but its request is gone";
    EXPECT_EQ(communicator.cancelled.size() >= 1, true) << "the write and the third read were aborted";
    // Gives late signals a chance to arrive: an aborted transfer must neither report a second
    // failure nor finish the copy.
    pump();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(failed.count(), 1);
}

TEST_F(CopyFixture, ADeviceWithoutAFreeSlotFailsTheWriteOnce)
{
    QList<Listed> full;
    // Listed holds bare char pointers, so these byte arrays have to stay alive until the list
    // block has been built.
    QList<QByteArray> names;
    for (int p = 0; p < 255; ++p)
        names << QByteArray("P") + QByteArray::number(p);
    // Fills positions 0 to 254, which leaves no slot for the copy.
    for (int p = 0; p < 255; ++p)
        full.append({up(quint8(p)), names.at(p).constData()});
    deliver(full);
    QSignalSpy failed(&model(), &DeviceUserPresetModel::failedSending);
    dropFromSource({{up(5), "X"}, {up(6), "Y"}});
    communicator.answer(side.take(QStringLiteral("read")), 0, imageNamed(QStringLiteral("X")));
    pump();
    // The failure is there without any store command having been answered: the write ends before a
    // preset is submitted to the device.
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().at(0).toString(),
              QStringLiteral("<h3>Failed copying presets (writing):</h3><p>Unexpected error</p>"));
    // Answers the second read only after the failure. Its transfer is already aborted, so the
    // image must not be submitted or lead to another report.
    communicator.answer(side.take(QStringLiteral("read")), 0, imageNamed(QStringLiteral("Y")));
    pump();
    EXPECT_TRUE(amp.device.submittedPresets.isEmpty()) << "the other transfer was aborted";
    EXPECT_EQ(failed.count(), 1);
}

TEST_F(CopyFixture, PresetsOfAnotherDeviceTypeOrAnEmptyPayloadAreRefused)
{
    deliver({{up(0), "A"}});
    // Tested while both devices still have the same type, so that only the missing presets can be
    // the reason for the refusal. A copy finishes with its last write, and here there would be
    // none.
    DeviceUserPresetMimeData empty(source.syncer, {});
    EXPECT_FALSE(model().canDropMimeData(&empty, Qt::CopyAction, -1, -1, {}));
    EXPECT_FALSE(model().dropMimeData(&empty, Qt::CopyAction, -1, -1, {})) << "it would never end";

    Tebik::DeviceData::Block &b = *source.device.data.rawBlock();
    // Both devices were built with type 65; the changed byte makes the source count as a different
    // type, even though its preset index is valid.
    b[0] = 66;
    DeviceUserPresetMimeData other(source.syncer, {up(5)});
    EXPECT_FALSE(model().canDropMimeData(&other, Qt::CopyAction, -1, -1, {}));
    // A move is refused as well, so the type check does not depend on the drop action.
    EXPECT_FALSE(model().canDropMimeData(&other, Qt::MoveAction, 0, 0, {}));
}

// --- row actions

TEST_F(ModelFixture, TheRowMenuAndItsEnabling)
{
    // State 2 sets a flag in B's list record that makes the preset incompatible. It sits in the
    // middle row, where moving both up and down is possible, so only recall and rename are
    // affected.
    deliver({{up(0), "A"}, {up(1), "B", 2}, {up(2), "C"}});
    QStringList menu;
    for (QAction *a : actions(0, DeviceUserPresetModel::MenuActionsRole))
        menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(menu, (QStringList{"Copy \"A\"", "-", "Recall \"A\"", "-", "Move Up in List", "Move Down in List",
                                 "Rename Preset", "-", "Delete \"A\""}));

    const auto states = [&](int row) {
        // The row actions are addressed by place: 0 is recall, 2 up, 3 down and 4 rename. Other
        // tests here use the same places, so reordering the actions in the model breaks them too.
        const QList<QAction *> a = actions(row, DeviceUserPresetModel::RowActionsRole);
        return QList<bool>{a[0]->isEnabled(), a[2]->isEnabled(), a[3]->isEnabled(), a[4]->isVisible()};
    };
    // recall enabled, up enabled, down enabled, rename visible (a single-component device)
    EXPECT_EQ(states(0), (QList<bool>{true, false, true, true}));
    EXPECT_EQ(states(1), (QList<bool>{false, true, true, false})) << "incompatible";
    EXPECT_EQ(states(2), (QList<bool>{true, true, false, true}));
}

class LegacyActions : public ModelFixture
{
protected:
    // The firmware has to go through the base constructor, because the device is built there and
    // its version bytes are written before the syncer and the manager are created.
    LegacyActions() : ModelFixture(LegacyFirmware) {}
};

TEST_F(LegacyActions, MovingIsHiddenWithoutReorderingSupport)
{
    deliver({{Index(0, false, 0), "A"}, {Index(1, false, 0), "B"}});
    const QList<QAction *> a = actions(0, DeviceUserPresetModel::RowActionsRole);
    // Without reordering support the two actions disappear, whereas at the ends of a list they are
    // merely disabled.
    EXPECT_FALSE(a[2]->isVisible());
    EXPECT_FALSE(a[3]->isVisible());
    DeviceUserPresetMimeData own(amp.syncer, {Index(0, false, 0)});
    // Dragging has to follow the same rule as the actions, otherwise a drop would offer a move
    // that the menu hides.
    EXPECT_FALSE(model().canDropMimeData(&own, Qt::MoveAction, 1, 0, {}));
}

TEST_F(ModelFixture, MoveUpSwapsTwoPositionsAndAnnouncesThem)
{
    deliver(fourPresets);
    QSignalSpy started(&model(), &DeviceUserPresetModel::startedSending);
    actions(3, DeviceUserPresetModel::RowActionsRole).at(2)->trigger();
    EXPECT_EQ(sentOrder(), (QList<int>{10, 11, 13, 12}));
    ASSERT_EQ(started.count(), 1);
    // The message counts rows from zero: D in row 3 changes places with C in row 2. The command
    // itself carries the device positions 13 and 12.
    EXPECT_EQ(started.first().at(0).toString(), QStringLiteral("Swapping preset positions 2 and 3..."));
    // Unlike after a drop, the rows already show the new order, although the device has not sent a
    // new list.
    EXPECT_EQ(names(), (QStringList{"A", "B", "D", "C"}));
}

TEST_F(ModelFixture, AnActionOfARemovedRowDoesNothing)
{
    deliver(fourPresets);
    const QList<QAction *> dActions = actions(3, DeviceUserPresetModel::RowActionsRole);
    // QPointer turns null once the action is deleted, which lets the test tell an action that is
    // still alive from a released one.
    QPointer<QAction> moveUp = dActions.at(2);
    QPointer<QAction> recall = dActions.at(0);
    QSignalSpy started(&model(), &DeviceUserPresetModel::startedSending);
    bool removed = false;
    // A menu still open on the removed row triggers its action before the event loop deletes it.
    QObject::connect(&model(), &QAbstractItemModel::rowsRemoved, &model(), [&] {
        // The actions must survive the signal, since an open menu may still hold them; deletion
        // has to wait for the event loop.
        ASSERT_TRUE(moveUp && recall);
        removed = true;
        moveUp->trigger();
        recall->trigger();
    });
    // C and D are missing from this list, so their rows go, among them row 3, whose actions were
    // kept above.
    deliver({{up(10), "A"}, {up(11), "B"}});
    pump();
    EXPECT_TRUE(removed);
    EXPECT_EQ(started.count(), 0);
    // Looks at the kinds of the commands instead of their number, because list reads use the same
    // communicator.
    const QStringList kinds = ZuvTest::kindsOf(communicator.queued);
    EXPECT_FALSE(kinds.contains(QStringLiteral("reorder")) || kinds.contains(QStringLiteral("recall"))) << kinds.join(' ').toStdString();
    // The pump above ran the postponed deletion, so the action no longer exists.
    EXPECT_FALSE(moveUp) << "released with the row";
}

TEST_F(ModelFixture, DeletingSeveralPresetsAnnouncesThePluralAndFailsOnce)
{
    deliver(fourPresets);
    QSignalSpy started(&model(), &DeviceUserPresetModel::startedSending);
    QSignalSpy failed(&model(), &DeviceUserPresetModel::failedSending);
    // The arguments are rows, here B and D.
    model().deletePresets({1, 3});
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.first().at(0).toString(), QStringLiteral("Deleting 2 preset(s)..."));
    pump();
    // Each preset has a delete command of its own. Both are answered with an error, yet the user
    // must get a single report for the whole deletion.
    communicator.answerError(side.take(QStringLiteral("delete")), 4);
    pump();
    communicator.answerError(side.take(QStringLiteral("delete")), 4);
    pump();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.first().at(0).toString().startsWith(QStringLiteral("<h3>Failed deleting 2 preset(s):</h3>")));
}

TEST_F(ModelFixture, DeletingOnePresetNamesIt)
{
    deliver(fourPresets);
    QSignalSpy started(&model(), &DeviceUserPresetModel::startedSending);
    QSignalSpy finished(&model(), &DeviceUserPresetModel::finishedSending);
    model().deletePresets({2});
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.first().at(0).toString(), QStringLiteral("Deleting \"C\"..."));
    pump();
    const Tebik::DeviceCommand del = side.take(QStringLiteral("delete"));
    // Row 2 holds C at position 12, and byte 2 of the payload carries that position, so the row
    // must have been translated.
    EXPECT_EQ(quint8(SyncTest::payloadOf(del).at(2)), 12);
    communicator.answer(del);
    pump();
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(ModelFixture, TheCopyActionPutsThePresetOnTheClipboard)
{
    deliver(fourPresets);
    actions(1, DeviceUserPresetModel::MenuActionsRole).first()->trigger();
    // The clipboard owns this object, so it must not be deleted here.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // The cast succeeds only if the clipboard hands back the very object the action put there,
    // since a copy made from its formats would have lost the type.
    const auto *presets = qobject_cast<const Tebil::UserPresetMimeData *>(data);
    ASSERT_TRUE(presets);
    EXPECT_EQ(presets->presetIndices(), QList<Index>{up(11)});
    // The text form lets the copied presets be pasted into programs that know nothing of presets.
    EXPECT_EQ(data->text(), QStringLiteral("Presets on \"Rack 1\":\nB\n"));
    EXPECT_FALSE(model().canDropMimeData(data, Qt::CopyAction, -1, -1, {})) << "not onto its own device";
}

TEST_F(ModelFixture, TheRenameAndDeleteActionsAskTheWindow)
{
    deliver(fourPresets);
    QSignalSpy rename(&model(), &DeviceUserPresetModel::presetRenameRequested);
    QSignalSpy remove(&model(), &DeviceUserPresetModel::presetDeleteRequested);
    // Both actions only emit a request with the preset's index; asking for the new name or a
    // confirmation is left to whoever receives the signal.
    actions(2, DeviceUserPresetModel::RowActionsRole).at(4)->trigger();
    actions(2, DeviceUserPresetModel::MenuActionsRole).last()->trigger();
    ASSERT_EQ(rename.count(), 1);
    ASSERT_EQ(remove.count(), 1);
    EXPECT_EQ(rename.first().at(0).value<Index>(), up(12));
    // Maps the index back to its row, which shows that the request names the preset by device
    // index and that the index is still valid in the model.
    EXPECT_EQ(model().rowOf(remove.first().at(0).value<Index>()), 2);
}

TEST_F(ModelFixture, RecallNamesThePresetAndReportsAFailure)
{
    deliver(fourPresets);
    QSignalSpy started(&model(), &DeviceUserPresetModel::startedSending);
    QSignalSpy failed(&model(), &DeviceUserPresetModel::failedSending);
    actions(0, DeviceUserPresetModel::RowActionsRole).first()->trigger();
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.first().at(0).toString(), QStringLiteral("Recalling \"A\"..."));
    pump();
    communicator.answerError(side.take(QStringLiteral("recall")), 2);
    pump();
    ASSERT_EQ(failed.count(), 1);
    // The failure text is HTML, so the quotes around the name arrive as &quot;, while the plain
    // progress text above has them as they are.
    EXPECT_TRUE(failed.first().at(0).toString().startsWith(QStringLiteral("<h3>Failed recalling preset &quot;A&quot;:")));
}

} // namespace

// --- in the user preset table view

namespace {

// Answers message boxes without opening them, so no timer is needed to end a modal dialog. It
// picks the button labelled "Delete" and keeps each question for the test to compare.
class ConfirmingPrompt : public Tebik::Prompt
{
public:
    QAbstractButton *exec(QMessageBox &box) override
    {
        texts << box.text();
        for (QAbstractButton *button : box.buttons()) {
            if (button->text() == QStringLiteral("Delete"))
                return button;
        }
        // With no such button the answer is null, so an unexpected box is not confirmed.
        return nullptr;
    }
    QStringList texts;
};

TEST_F(ModelFixture, TheTableViewDeletesTheSelectedPresetOnTheDevice)
{
    deliver(fourPresets);
    // qobject_cast to an interface works only if the class declares it to Qt's meta-object system;
    // inheriting from it is not enough.
    EXPECT_TRUE(qobject_cast<Tebil::AbstractUserPresetLibItf *>(&model())) << "reachable by its interface name";
    ConfirmingPrompt prompt;
    // Has to be in place before the action is triggered, as the view asks for confirmation during
    // the trigger.
    Tebik::Prompt::install(&prompt);
    Zuv::Sui::UserPresetTableView view;
    view.setModel(&model());
    // The Rows flag extends the selection from one cell to the whole row, as a click in the table
    // would.
    view.selectionModel()->select(model().index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(view.deleteAction()->text(), QStringLiteral("Delete \"B\""));
    view.deleteAction()->trigger();
    // The prompt is a local object, so it is taken out again before it goes out of scope and
    // before other tests run.
    Tebik::Prompt::install(nullptr);
    EXPECT_EQ(prompt.texts, QStringList{QStringLiteral("Irrecoverably delete the preset \"B\" from \"Rack 1\"?")});
    pump();
    const Tebik::DeviceCommand del = side.take(QStringLiteral("delete"));
    // Row 1 holds B at position 11, so the selection made in the view has reached the device as
    // the right preset.
    EXPECT_EQ(quint8(SyncTest::payloadOf(del).at(2)), 11);
}

} // namespace
