// The scenario's local preset library as a table: rows that follow the
// presets model, fallback labels, the weak colour of presets no device uses,
// the drag payload, the row menu and which drops it accepts.

#include "definitionfiles.h"
#include "presetmodelworld.h"

#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenarioui/localpresetlibraryglobalmodel.h"
#include "tebil/scenarioui/localuserpresetmimedata.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"

#include "tebik/preset/util/tableroles.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using PresetModelWorld::actionsOf;
using PresetModelWorld::PayloadOf;
using Tebil::LocalPresetLibraryGlobalModel;
using Tebil::LocalUserPresetMimeData;

// Installs the speaker definitions up front, which supply the failure mode names that the label
// test reads. Tests fill the preset library themselves before they ask for the model.
class GlobalModelTest : public PresetModelWorld::World
{
protected:
    GlobalModelTest() { installSpeakers(); }

    // Creates the model on first use, so a test decides which presets are already there and which
    // arrive later as notifications. The tester is attached at once and aborts on inconsistent
    // signals. Being declared after the model, it is destroyed before it.
    LocalPresetLibraryGlobalModel &model()
    {
        if (!mModel) {
            mModel = std::make_unique<LocalPresetLibraryGlobalModel>(manager.get(), nullptr);
            mTester = std::make_unique<QAbstractItemModelTester>(
                mModel.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        }
        return *mModel;
    }

    std::unique_ptr<LocalPresetLibraryGlobalModel> mModel;
    std::unique_ptr<QAbstractItemModelTester> mTester;
};

TEST_F(GlobalModelTest, RowsFollowThePresetsModelOneToOneWithTheVirtualMatrixPresetAsAnOrdinaryRow)
{
    storePreset(QStringLiteral("A"), amp2Identity());
    LocalPresetLibraryGlobalModel &m = model();
    // Row 0 is the virtual matrix preset, which a new scenario already has, and row 1 is "A".
    // Unlike in a search, the virtual matrix preset is neither hidden nor marked here.
    ASSERT_EQ(presets()->rowCount(), 2);
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), presets()->presetObjectAt(0)->name()) << "the virtual-matrix preset";
    EXPECT_EQ(m.data(m.index(0, 1), Tebil::IsUserPresetRole).toBool(), true);
    // The preset object is available from each column, not just from the one with the name; here
    // it is read from column 2.
    EXPECT_EQ(m.data(m.index(1, 2), Tebil::PresetObjectRole).value<QObject *>(), presets()->presetObjectAt(1));
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Type"));
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), QString());
    EXPECT_FALSE(m.headerData(0, Qt::Vertical).isValid());

    // Every source notification comes through once, shaped for the three columns.
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);

    // Arrives as row 2, after the virtual matrix preset and "A". Argument 1 of the rowsInserted
    // signal is the first new row.
    Tebil::PresetObject *b = storePreset(QStringLiteral("B"), amp2Identity());
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), 2);
    EXPECT_EQ(m.data(m.index(2, 0)).toString(), QStringLiteral("B"));

    // A changed name is reported for the whole row, from column 0 to column 2, and in one signal,
    // so a view refreshes the other cells of the preset as well.
    b->setValue(QStringLiteral("name"), QStringLiteral("Bee"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex(), m.index(2, 0));
    EXPECT_EQ(changed.first().at(1).toModelIndex(), m.index(2, 2));
    EXPECT_EQ(m.data(m.index(2, 0)).toString(), QStringLiteral("Bee"));

    // Removing "A" at row 1 moves "Bee" from row 2 to row 1, and rowOfPreset() must follow that
    // shift.
    presets()->presetObjectAt(1)->remove();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.first().at(1).toInt(), 1);
    EXPECT_EQ(m.rowOfPreset(b), 1);

    // Reloading has to come through as a single reset. The insert and remove counts checked at the
    // end stay at one, so the rows are not announced a second time one by one.
    presets()->loadAll();
    EXPECT_EQ(reset.count(), 1);
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), QStringLiteral("Bee"));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
}

TEST_F(GlobalModelTest, AFallbackPresetShowsItsFailureModeAndATooltipWithoutItsName)
{
    Tebil::PresetObject *primary = storePreset(QStringLiteral("Main"), clusterIdentity());
    // A fallback preset is made from a primary one and a failure mode id. It becomes a row of its
    // own, so both rows are looked up only after it exists.
    Tebil::PresetObject *fallback = presets()->createFallbackPreset(primary, QStringLiteral("fm.amp"));
    ASSERT_TRUE(fallback);
    fallback->setValue(QStringLiteral("name"), QStringLiteral("Backup"));
    LocalPresetLibraryGlobalModel &m = model();
    const QModelIndex plain = m.index(m.rowOfPreset(primary), 0);
    const QModelIndex standIn = m.index(m.rowOfPreset(fallback), 0);

    // The label joins the preset's own name with the short name of the failure mode, "Backup" and
    // "AMP". The edit role gives the bare name, or else renaming would store the suffix as part of
    // it. The icon likewise appears only on the fallback.
    EXPECT_EQ(standIn.data().toString(), QStringLiteral("Backup \u2022 AMP"));
    EXPECT_EQ(standIn.data(Qt::EditRole).toString(), QStringLiteral("Backup"));
    EXPECT_EQ(standIn.data(Qt::ToolTipRole).toString(), QStringLiteral("Fallback preset for: Amplifier down"));
    EXPECT_TRUE(standIn.data(Qt::DecorationRole).isValid());
    EXPECT_EQ(plain.data().toString(), QStringLiteral("Main"));
    EXPECT_EQ(plain.data(Qt::ToolTipRole).toString(), QStringLiteral("Main"));
    EXPECT_FALSE(plain.data(Qt::DecorationRole).isValid());

    // Without a short name the failure mode's id labels the preset.
    installSpeakers(QString());
    EXPECT_EQ(standIn.data().toString(), QStringLiteral("Backup \u2022 fm.amp"));
}

TEST_F(GlobalModelTest, PresetsNoDeviceUsesAreWeakAndTheTypeColumnDescribesTheSpec)
{
    Tebil::PresetObject *ampPreset = storePreset(QStringLiteral("Amp"), amp2Identity());
    Tebil::PresetObject *loose = storePreset(QStringLiteral("Loose"), amp2Identity());
    // An invalid variant clears the link to the device spec, leaving a preset that no device can
    // match.
    loose->setValue(QStringLiteral("device_spec_id"), QVariant());
    LocalPresetLibraryGlobalModel &m = model();
    const QModelIndex amp = m.index(m.rowOfPreset(ampPreset), 0);
    const QModelIndex noSpec = m.index(m.rowOfPreset(loose), 0);

    // A valid foreground means the weak colour, and an invalid one leaves the choice to the view.
    // The same index is therefore read before and after a device is added.
    EXPECT_TRUE(amp.data(Qt::ForegroundRole).isValid()) << "no device uses the device spec yet";
    Tebil::Amplifier2Object *device = addAmp2(QStringLiteral("Amp 1"));
    ASSERT_TRUE(device);
    // Makes sure the new device really has the spec of the preset; without that match the colour
    // check below would prove nothing.
    ASSERT_TRUE(Tebil::sameDeviceSpec(device->deviceIdentity(), amp2Identity()));
    EXPECT_FALSE(amp.data(Qt::ForegroundRole).isValid()) << "the default colour once a device uses it";

    const QModelIndex type = amp.sibling(amp.row(), 1);
    EXPECT_EQ(type.data().toString(), ampPreset->deviceSpecObject()->shortDescription());
    EXPECT_EQ(type.data(Qt::ToolTipRole).toString(), ampPreset->deviceSpecObject()->description());
    EXPECT_EQ(type.data(Qt::TextAlignmentRole).toInt(), 0x82);

    // Without a spec the preset stays weak even though a device now exists. Its type cell gives
    // neither a text nor an alignment.
    EXPECT_TRUE(noSpec.data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(noSpec.sibling(noSpec.row(), 1).data().isValid());
    EXPECT_FALSE(noSpec.sibling(noSpec.row(), 1).data(Qt::TextAlignmentRole).isValid());
}

TEST_F(GlobalModelTest, TheDragPayloadHoldsEachSelectedPresetOnce)
{
    Tebil::PresetObject *a = storePreset(QStringLiteral("A"), amp2Identity());
    Tebil::PresetObject *b = storePreset(QStringLiteral("B"), amp2Identity());
    LocalPresetLibraryGlobalModel &m = model();
    const int ra = m.rowOfPreset(a);
    const int rb = m.rowOfPreset(b);

    // Three cells of row ra must yield "A" once. In the second case the presets follow the order
    // of the selection, B before A, and not the order of the rows. An empty selection still gives
    // a payload, one without presets.
    const struct
    {
        QList<int> rows;
        QList<Tebil::PresetObject *> presets;
        QString source;
    } cases[] = {
        {{ra, ra, ra}, {a}, QStringLiteral("Local(A)")},
        {{rb, rb, ra, ra}, {b, a}, QStringLiteral("Local(B, A)")},
        {{}, {}, QStringLiteral("Local()")},
    };
    for (const auto &c : cases) {
        QModelIndexList selection;
        int column = 0;
        // The column counter runs on across the rows, so {rb, rb, ra, ra} selects the columns 0,
        // 1, 2 and 0. Repeated rows thus arrive as different cells, or as the same cell again, as
        // with a real selection of whole rows.
        for (int row : c.rows)
            selection << m.index(row, column++ % 3);
        // The caller owns the object that mimeData() returns, so each round of the loop has to
        // free it.
        std::unique_ptr<QMimeData> data(m.mimeData(selection));
        auto *local = qobject_cast<LocalUserPresetMimeData *>(data.get());
        ASSERT_TRUE(local);
        EXPECT_EQ(local->presetObjects(), c.presets);
        EXPECT_EQ(local->sourceDescription(), c.source);
        EXPECT_TRUE(local->isLocal());
        // The payload offers no data formats; a receiver gets at the presets only by casting to
        // this class, as done above.
        EXPECT_TRUE(local->formats().isEmpty());
        EXPECT_EQ(local->localPresets().size(), c.presets.size());
        EXPECT_FALSE(local->presetListSyncer());
        EXPECT_TRUE(local->presetIndices().isEmpty());
        // The payload has a single device type, taken from the first preset, and it is null when
        // there are no presets.
        if (c.presets.isEmpty())
            EXPECT_TRUE(local->deviceTypeId().isNull());
        else
            EXPECT_EQ(local->deviceTypeId(), c.presets.first()->deviceSpecObject()->deviceTypeId());
    }

    // A payload on the clipboard outlives a deleted preset without referring to it.
    LocalUserPresetMimeData kept({a, b});
    a->remove();
    EXPECT_EQ(kept.presetObjects(), QList<Tebil::PresetObject *>{b});
    EXPECT_EQ(kept.sourceDescription(), QStringLiteral("Local(B)"));
}

TEST_F(GlobalModelTest, FlagsTheRowMenuAndRenaming)
{
    Tebil::PresetObject *a = storePreset(QStringLiteral("A"), amp2Identity());
    LocalPresetLibraryGlobalModel &m = model();
    const int row = m.rowOfPreset(a);
    // The two expected values differ by 2, which is Qt::ItemIsEditable: the name in column 0 can
    // be edited in place, the other columns cannot.
    EXPECT_EQ(int(m.flags(m.index(row, 0))), 0x2F);
    EXPECT_EQ(int(m.flags(m.index(row, 1))), 0x2D);
    EXPECT_EQ(int(m.flags(m.index(row, 2))), 0x2D);
    EXPECT_EQ(m.index(row, 0).data(Tebik::CellKind).toString(), QStringLiteral("validated"));
    EXPECT_EQ(m.index(row, 2).data(Tebik::CellKind).toString(), QStringLiteral("menu"));

    QList<const Tebil::PresetObject *> renameAsked;
    QList<const Tebil::PresetObject *> deleteAsked;
    QObject::connect(&m, &LocalPresetLibraryGlobalModel::presetRenameRequested,
                     [&](const Tebil::PresetObject *p) { renameAsked << p; });
    QObject::connect(&m, &LocalPresetLibraryGlobalModel::presetDeleteRequested,
                     [&](const Tebil::PresetObject *p) { deleteAsked << p; });
    // Reading the items role also brings the delete text up to date, which matters for the rename
    // further down.
    QList<QAction *> menu = actionsOf(m.index(row, 2), Tebik::Items);
    ASSERT_EQ(menu.size(), 3);
    EXPECT_EQ(menu.at(0)->text(), QStringLiteral("Rename this Preset"));
    EXPECT_TRUE(menu.at(1)->isSeparator());
    EXPECT_EQ(menu.at(2)->text(), QStringLiteral("Delete \"A\""));
    // The type column hands out the very same rename action and not a copy, since the comparison
    // is by pointer.
    EXPECT_EQ(actionsOf(m.index(row, 1), Tebil::RowActionsRole), QList<QAction *>{menu.at(0)});

    // Triggering only asks through the signals. The model neither renames nor removes the preset
    // itself, which is why it can still be used below.
    menu.at(0)->trigger();
    menu.at(2)->trigger();
    EXPECT_EQ(renameAsked, QList<const Tebil::PresetObject *>{a});
    EXPECT_EQ(deleteAsked, QList<const Tebil::PresetObject *>{a});

    // Only the edit role changes the name; a write under the display role is refused and leaves
    // the preset as it is.
    EXPECT_FALSE(m.setData(m.index(row, 0), QStringLiteral("X"), Qt::DisplayRole));
    EXPECT_TRUE(m.setData(m.index(row, 0), QStringLiteral("Renamed"), Qt::EditRole));
    EXPECT_EQ(a->name(), QStringLiteral("Renamed"));
    // The menu's actions are kept, and their text changes only on the next read. After the rename
    // the old action thus still says "A", until the items role is asked for again.
    EXPECT_EQ(menu.at(2)->text(), QStringLiteral("Delete \"A\"")) << "set when the menu is read";
    actionsOf(m.index(row, 2), Tebik::Items);
    EXPECT_EQ(menu.at(2)->text(), QStringLiteral("Delete \"Renamed\""));
}

TEST_F(GlobalModelTest, RemovingRowsRemovesTheirPresetsOnce)
{
    Tebil::PresetObject *a = storePreset(QStringLiteral("A"), amp2Identity());
    Tebil::PresetObject *b = storePreset(QStringLiteral("B"), amp2Identity());
    storePreset(QStringLiteral("C"), amp2Identity());
    LocalPresetLibraryGlobalModel &m = model();
    EXPECT_EQ(m.libraryTitle(), QStringLiteral("Local Preset Library"));
    EXPECT_TRUE(m.canDeletePresets({m.index(m.rowOfPreset(a), 1)}));
    EXPECT_FALSE(m.canDeletePresets({}));

    // B is row 2 and A is row 1, and A is given twice. If the repeated 1 were applied after both
    // removals, it would hit C, which has moved up to row 1 by then. The rows 99 and -1 do not
    // exist and must be ignored. Four rows become two: the virtual matrix preset and C.
    m.removePresets({m.rowOfPreset(b), m.rowOfPreset(a), m.rowOfPreset(a), 99, -1});
    EXPECT_EQ(presets()->rowCount(), 2);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.index(1, 0).data().toString(), QStringLiteral("C"));
}

TEST_F(GlobalModelTest, OnlyCopiesOfPresetsFromDevicesOfAKnownTypeAreAccepted)
{
    DefinitionFiles::Definition definition;
    // These values have to agree with the identifier used at install time: type 65 is 0041 in
    // hexadecimal and model 7 is 0007, both behind vendor 4.
    definition.deviceType = 65;
    definition.modelId = 7;
    const QString path = QDir(installation.path()).filePath(QStringLiteral("amp.ddd"));
    DefinitionFiles::writeDefinition(path, definition);
    configuration->dspLibrary()->install(path, QStringLiteral("0x04:0041:0007"));
    LocalPresetLibraryGlobalModel &m = model();

    const Tebik::DeviceSpecMini known(4, Tebik::DeviceTypeId(65), {7});
    // Each refused case differs from the accepted first one in a single respect, so a failure
    // points to one condition: the drop action, the origin, or the list of model ids, which must
    // hold exactly one known model.
    const struct
    {
        const char *what;
        bool local;
        Tebik::DeviceSpecMini typeId;
        Qt::DropAction action;
        bool accepted;
    } cases[] = {
        {"a device of a definition", false, known, Qt::CopyAction, true},
        {"moved", false, known, Qt::MoveAction, false},
        {"from the scenario", true, known, Qt::CopyAction, false},
        {"without model ids", false, Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(65), {}), Qt::CopyAction, false},
        {"of two modules", false, Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(65), {7, 7}), Qt::CopyAction, false},
        {"of an unknown model", false, Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(65), {8}), Qt::CopyAction, false},
    };
    for (const auto &c : cases) {
        // The payload simply reports the given origin and type. Row and column -1 with an empty
        // parent stand for a drop on the view itself and not on a particular row.
        PayloadOf data(c.local, c.typeId);
        EXPECT_EQ(m.canDropMimeData(&data, c.action, -1, -1, {}), c.accepted) << c.what;
    }
    // Plain text is not a preset payload, so it is refused both when the view asks and when the
    // drop is carried out anyway.
    QMimeData text;
    text.setText(QStringLiteral("A"));
    EXPECT_FALSE(m.canDropMimeData(&text, Qt::CopyAction, -1, -1, {}));
    EXPECT_FALSE(m.dropMimeData(&text, Qt::CopyAction, -1, -1, {}));
}

} // namespace
