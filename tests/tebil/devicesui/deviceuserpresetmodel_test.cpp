// The device user-preset model following a scripted device's list: rows
// changed in place, the cells, the pending row and editing.

#include "modelfixture.h"

#include "tebik/device/device.h"

#include <gtest/gtest.h>

using namespace ModelTest;

namespace {

// --- following the device's list

TEST_F(ModelFixture, AnUnchangedListTouchesNoRowAndARenameChangesOneCell)
{
    // The first delivery fills the model. The spies are made after it and so count just the
    // changes of the later ones.
    deliver({{up(0), "A"}, {up(1), "B"}, {up(2), "C"}});
    ASSERT_EQ(names(), (QStringList{"A", "B", "C"}));

    QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
    deliver({{up(0), "A"}, {up(1), "B"}, {up(2), "C"}});
    // The sum is zero only if all three counts are, so an equal list must not even report
    // unchanged data.
    EXPECT_EQ(inserted.count() + removed.count() + changed.count(), 0);

    deliver({{up(0), "A"}, {up(1), "Bee"}, {up(2), "C"}});
    EXPECT_EQ(inserted.count() + removed.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    // Both corners of the reported range are the name cell, so status and menu are not redrawn.
    EXPECT_EQ(changed.first().at(0).toModelIndex(), model().index(1, 0));
    EXPECT_EQ(changed.first().at(1).toModelIndex(), model().index(1, 0));
    EXPECT_EQ(cell(1), QStringLiteral("Bee"));
    // The row's actions carry the name in their text and have to follow the rename, although the
    // row itself was kept.
    EXPECT_EQ(actions(1, DeviceUserPresetModel::RowActionsRole).first()->text(), QStringLiteral("Recall \"Bee\""));
}

TEST_F(ModelFixture, AMovedPresetIsRemovedAtItsOldPlaceAndMadeAtItsNewOne)
{
    deliver({{up(0), "A"}, {up(1), "B"}, {up(2), "C"}});
    // Kept to recognise the row later: a row that is removed and made again would have other
    // action objects.
    QAction *recallA = actions(0, DeviceUserPresetModel::RowActionsRole).first();
    QList<QPair<int, int>> inserts;
    QList<QPair<int, int>> removals;
    QObject::connect(&model(), &QAbstractItemModel::rowsInserted, &model(),
            [&](const QModelIndex &, int first, int last) { inserts.append({first, last}); });
    QObject::connect(&model(), &QAbstractItemModel::rowsRemoved, &model(),
            [&](const QModelIndex &, int first, int last) { removals.append({first, last}); });

    // From A, B, C to B, A, C: a new B is inserted at row 0, which gives B, A, B, C, and then the
    // old B, now at row 2, is removed. A and C never move, so selections and editors on them
    // survive.
    deliver({{up(1), "B"}, {up(0), "A"}, {up(2), "C"}});
    EXPECT_EQ(names(), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(inserts, (QList<QPair<int, int>>{{0, 0}})) << "B made in front of A";
    EXPECT_EQ(removals, (QList<QPair<int, int>>{{2, 2}})) << "the old B after A";
    EXPECT_EQ(actions(1, DeviceUserPresetModel::RowActionsRole).first(), recallA) << "A's row is the same row";
}

TEST_F(ModelFixture, AnEmptyListRemovesEveryRow)
{
    deliver({{up(0), "A"}, {up(1), "B"}});
    deliver({});
    EXPECT_EQ(model().rowCount(), 0);
}

class LegacyModel : public ModelFixture
{
protected:
    // Runs the same fixture with the older firmware, where the rows of the list are not restricted
    // to the up(...) indexes.
    LegacyModel() : ModelFixture(LegacyFirmware) {}
};

// The second list holds the fallback entries. Two of them refer to a, which matches its count of
// 2; the third refers to an index that is not in the list and is therefore counted as orphaned.
TEST_F(LegacyModel, FallbackPresetsAreCountedInTheNameCell)
{
    const Index a(0, false, 0);
    deliver({{a, "A"}, {Index(1, false, 0), "B"}});
    QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
    deliver({{a, "A", 2}, {Index(1, false, 0), "B"}}, {a, a, Index(9, false, 0)});

    EXPECT_EQ(cell(0), QStringLiteral("A ") + QChar(0x2295) + QStringLiteral("2"));
    // The edit text leaves the count out, or renaming would write it into the preset's name.
    EXPECT_EQ(cell(0, 0, Qt::EditRole), QStringLiteral("A"));
    EXPECT_EQ(cell(0, 0, Qt::ToolTipRole), QStringLiteral("A (+2 fallback preset(s))"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("incompatible"));
    ASSERT_EQ(changed.count(), 1) << "one signal for fallback count and state";
    EXPECT_EQ(changed.first().at(0).toModelIndex(), model().index(0, 0));
    // Name and status change together, so one range from column 0 to column 2 is reported instead
    // of a signal for each.
    EXPECT_EQ(changed.first().at(1).toModelIndex(), model().index(0, 2));
    EXPECT_EQ(model().orphanedFallbackCount(), 1);
    EXPECT_FALSE(model().flags(model().index(0, 0)).testFlag(Qt::ItemIsEnabled)) << "incompatible";
    EXPECT_TRUE(model().flags(model().index(0, 3)).testFlag(Qt::ItemIsEnabled)) << "its menu stays usable";
}

// A user preset based on the factory preset at Index(7, false, 0). The base is shown by name, so
// it has to be looked up in the list even though it gets no row of its own.
TEST_F(ModelFixture, TheCellsShowBaseStatusAndMenu)
{
    deliver({{up(0), "A", 0, Index(7, false, 0)}, {Index(7, false, 0), "Factory"}});
    // The last argument marks the active preset as modified, which adds the star to the status.
    amp.syncer->setActivePresetReference(up(0), Index(7, false, 0), true);
    ASSERT_EQ(model().rowCount(), 1) << "only user presets are rows";
    EXPECT_EQ(cell(0, 1), QStringLiteral("(Factory)"));
    EXPECT_EQ(cell(0, 1, Qt::ToolTipRole), QStringLiteral("based on Factory"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("active*"));
    EXPECT_EQ(cell(0, 2, Qt::ToolTipRole), QStringLiteral("A modified version of the preset is currently active"));
    // 130 is Qt::AlignRight (2) plus Qt::AlignVCenter (128).
    EXPECT_EQ(model().data(model().index(0, 2), Qt::TextAlignmentRole).toInt(), 130);
    // The roles are written as numbers on purpose of the check: a change to their values makes
    // these lines fail.
    EXPECT_EQ(cell(0, 0, 512), QStringLiteral("validated"));
    EXPECT_EQ(cell(0, 3, 512), QStringLiteral("menu"));
    EXPECT_TRUE(model().data(model().index(0, 1), 524).toBool());
    EXPECT_EQ(model().libraryTitle(), QStringLiteral("\"Rack 1\""));
    EXPECT_FALSE(model().canDeletePresets({}));
    EXPECT_TRUE(model().canDeletePresets({model().index(0, 0)}));
}

// --- the pending row and editing

TEST_F(ModelFixture, ThePendingRowIsAddedOnceAndRevertedOnlyBeforeACommit)
{
    // Covers the pending row's life: added, reverted, added again, committed by setData, and
    // finally replaced by the stored preset.
    deliver({{up(0), "A"}});
    QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
    const QModelIndex first = model().addPendingRow();
    const QModelIndex second = model().addPendingRow();
    // The second call returns the existing row, so at most one pending row is open at a time.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.row(), 1);
    EXPECT_TRUE(model().flags(first).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(cell(1), amp.manager->newUserPresetName());

    model().revert();
    EXPECT_EQ(model().rowCount(), 1);

    model().addPendingRow();
    QSignalSpy started(&model(), &DeviceUserPresetModel::startedSending);
    ASSERT_TRUE(model().setData(model().index(1, 0), QStringLiteral("New"), Qt::EditRole));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(started.first().at(0).toString(), QStringLiteral("Submitting new preset..."));
    model().revert();
    EXPECT_EQ(model().rowCount(), 2) << "a committed row stays";

    // The stored preset takes the pending row's place: nothing is inserted.
    inserted.clear();
    deliver({{up(0), "A"}, {up(1), "New"}});
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(model().pendingRowState(), DeviceUserPresetModel::NoPendingRow);
    EXPECT_EQ(names(), (QStringList{"A", "New"}));
}

// With the preset out of sync the commit cannot be sent directly. setData still accepts it, and
// the failure arrives later through failedSending.
TEST_F(ModelFixture, ACommitWhilePresetIsNotInSyncResyncsFirstAndReportsItsFailure)
{
    deliver({{up(0), "A"}});
    amp.manager->setItemState(Tebil::SyncCategory::Preset, SyncTest::OutOfSync);
    QSignalSpy failed(&model(), &DeviceUserPresetModel::failedSending);
    const QModelIndex pending = model().addPendingRow();
    ASSERT_TRUE(model().setData(pending, QStringLiteral("New")));
    // The device answers nothing the resync asks for.
    for (int round = 0; round < 10 && failed.isEmpty(); ++round) {
        pump();
        for (const Tebik::DeviceCommand &cmd : communicator.queued)
            communicator.answerError(cmd, 2);
        communicator.queued.clear();
        pump();
    }
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().at(0).toString(),
              QStringLiteral("<h3>Failed syncing device state:</h3><p>Unexpected error</p>"));
    // The text about sending must go away on failure too, or the model would seem busy for good.
    EXPECT_TRUE(model().statusText().isEmpty());
}

// Indexes up(0) to up(254) are all taken, 255 presets in total, so the new one has nowhere to go.
TEST_F(ModelFixture, ACommitOnADeviceWithoutAFreeSlotIsReportedNotThrown)
{
    // Keeps the bytes alive that constData() points to, so it must exist until the list has been
    // delivered.
    QList<QByteArray> names;
    QList<Listed> full;
    for (int p = 0; p < 255; ++p)
        names << QByteArray("P") + QByteArray::number(p);
    for (int p = 0; p < 255; ++p)
        full.append({up(quint8(p)), names.at(p).constData()});
    deliver(full);
    amp.manager->setItemState(Tebil::SyncCategory::Preset, SyncTest::InSync);
    QSignalSpy failed(&model(), &DeviceUserPresetModel::failedSending);
    const QModelIndex pending = model().addPendingRow();
    // Returns true because the edit was accepted. The failure comes through the signal, already
    // within this call, as no pump is needed before the check.
    EXPECT_TRUE(model().setData(pending, QStringLiteral("New")));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().at(0).toString(),
              QStringLiteral("<h3>Failed submitting new preset:</h3><p>Unexpected error</p>"));
    EXPECT_EQ(model().pendingRowState(), DeviceUserPresetModel::PendingRowSubmitted) << "kept until the next list";
}

// Two reasons to refuse are tried: a role other than EditRole, and a list that is still syncing,
// where the row might no longer match the device. Neither may queue a command or announce sending.
TEST_F(ModelFixture, EditsAreRefusedForOtherRolesAndAnUnsyncedList)
{
    deliver({{up(0), "A"}});
    QSignalSpy started(&model(), &DeviceUserPresetModel::startedSending);
    const int queued = communicator.queued.size();
    EXPECT_FALSE(model().setData(model().index(0, 0), QStringLiteral("B"), Qt::DisplayRole));
    amp.manager->setItemState(Tebil::SyncCategory::PresetList, SyncTest::Syncing);
    EXPECT_FALSE(model().setData(model().index(0, 0), QStringLiteral("B"), Qt::EditRole));
    pump();
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(communicator.queued.size(), queued);
}

TEST_F(ModelFixture, ARejectedRenameNamesTheDeviceEscapedAndTheCodeInDecimal)
{
    // The message is HTML, so the brackets in the name must be escaped or a view would take them
    // for a tag.
    amp.device.data.setName(QStringLiteral("Rack <1>"));
    deliver({{up(0), "A"}});
    QSignalSpy failed(&model(), &DeviceUserPresetModel::failedSending);
    QSignalSpy started(&model(), &DeviceUserPresetModel::startedSending);
    ASSERT_TRUE(model().setData(model().index(0, 0), QStringLiteral("B")));
    EXPECT_EQ(started.first().at(0).toString(), QStringLiteral("Renaming preset..."));
    pump();
    // The rename begins with reading the preset, and refusing that read ends it. 258 is 0x102, so
    // a code printed in hexadecimal would show up as 102.
    communicator.answerError(side.take(QStringLiteral("read")), 258);
    pump();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().at(0).toString(),
              QStringLiteral("<h3>Failed renaming preset:</h3><p>Our request was rejected by \"Rack &lt;1&gt;\" "
                             "(error code 258)</p>"));
}

} // namespace
