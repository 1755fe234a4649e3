// The presets one scenario device can load: library rows, scenario rows and
// the insertion row, the filter by identity, the active preset, the row
// actions, the drag payload and storing the device's preset under a new name.

#include "presetmodelworld.h"

#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenarioui/localuserpresetmimedata.h"
#include "tebil/scenarioui/localuserpresetmodel.h"
#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"

#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/preset/util/tableroles.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using PresetModelWorld::actionsOf;
using PresetModelWorld::PayloadOf;
using Tebil::LocalUserPresetModel;

// Separators become "-", so a menu's grouping is compared along with its texts in one string list.
QStringList textsOf(const QList<QAction *> &actions)
{
    QStringList texts;
    for (QAction *action : actions)
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Each test gets a world with two library presets and one amplifier, and adds the scenario presets
// it needs before or after it first asks for the model.
class UserModelTest : public PresetModelWorld::World
{
protected:
    UserModelTest()
    {
        // The two library presets appear as P0 and P1 in rows 0 and 1 of a model set to the
        // amplifier, which is why the first scenario preset is expected at row 2 throughout.
        installSpeakers();
        installGlobalPresetLib(2);
        amp = addAmp2(QStringLiteral("Amp 1"));
    }

    // The model is built on the first call, not in the constructor, so a test can store presets
    // beforehand and see them picked up by setDevice().
    LocalUserPresetModel &model()
    {
        if (!mModel) {
            mModel = std::make_unique<LocalUserPresetModel>(presets(), nullptr,
                                                            configuration->dsdPresetLibFacade().get());
            // In Fatal mode the tester aborts the run as soon as the model's signals and its row
            // counts or indexes disagree, so every test also checks that inserts, removals and
            // resets are announced properly.
            mTester = std::make_unique<QAbstractItemModelTester>(
                mModel.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        }
        return *mModel;
    }

    // Reads the edit role because the display role can carry more than the name, such as the "AMP"
    // label a fallback gets.
    QStringList names()
    {
        QStringList list;
        for (int row = 0; row < model().rowCount(); ++row)
            list << model().index(row, 0).data(Qt::EditRole).toString();
        return list;
    }

    Tebil::Amplifier2Object *amp = nullptr;
    // The tester watches the model and is declared after it, so it is destroyed first. Both go
    // before the base class, which holds the presets and the configuration the model was given.
    std::unique_ptr<LocalUserPresetModel> mModel;
    std::unique_ptr<QAbstractItemModelTester> mTester;
};

TEST_F(UserModelTest, LibraryRowsComeFirstThenTheDevicesScenarioPresetsThenTheInsertionRow)
{
    ASSERT_TRUE(amp);
    Tebil::PresetObject *own = storePreset(QStringLiteral("Mine"), amp->deviceIdentity());
    // This preset sits in the same table but belongs to another kind of device. It must not show
    // up in the amplifier's list below.
    storePreset(QStringLiteral("Cluster"), clusterIdentity());
    LocalUserPresetModel &m = model();
    EXPECT_EQ(m.rowCount(), 0) << "empty until a device is set";
    m.setDevice(amp);

    ASSERT_EQ(names(), (QStringList{"P0", "P1", "Mine"}));
    EXPECT_EQ(m.columnCount(), 4);
    // rowCount() and column 4 are each one past the end, so both must give an invalid index.
    EXPECT_FALSE(m.index(m.rowCount(), 0).isValid());
    EXPECT_FALSE(m.index(0, 4).isValid());
    // The row's identity can be read from each of the four columns, so a view or delegate need not
    // go back to column 0 first.
    for (int column = 0; column < 4; ++column) {
        EXPECT_FALSE(m.index(0, column).data(Tebil::IsUserPresetRole).toBool());
        EXPECT_FALSE(m.index(0, column).data(Tebil::PresetRowIdRole).toBool());
        EXPECT_TRUE(m.index(2, column).data(Tebil::IsUserPresetRole).toBool());
        EXPECT_EQ(m.index(2, column).data(Tebil::PresetObjectPointerRole).value<Tebil::PresetObject *>(), own);
    }
    EXPECT_EQ(m.rowOfPreset(own), 2);
    EXPECT_EQ(m.scenarioPresets(), QList<Tebil::PresetObject *>{own});

    // Scenario rows map to the name column of the presets.
    const QModelIndex source = m.mapToSource(m.index(2, 0));
    EXPECT_EQ(source.data().toString(), QStringLiteral("Mine"));
    EXPECT_EQ(m.mapFromSource(source), m.index(2, 0));
    // Library rows have no counterpart in the scenario's preset table, and for a scenario row just
    // the name column maps. Code that goes through mapToSource() must therefore expect an invalid
    // index.
    EXPECT_FALSE(m.mapToSource(m.index(0, 0)).isValid());
    EXPECT_FALSE(m.mapToSource(m.index(2, 1)).isValid());

    // insertionRow() is not a plain getter: the first call appends the row, and later calls return
    // the same one until it is removed or committed.
    const QModelIndex insertion = m.insertionRow();
    EXPECT_EQ(m.insertionRow(), insertion) << "only one";
    ASSERT_EQ(m.rowCount(), 4);
    EXPECT_EQ(insertion.row(), 3);
    // The suggested name contains the current date and time, so the test compares its shape, five
    // groups of two digits, and not a fixed text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Preset \\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))
                    .match(insertion.data().toString())
                    .hasMatch());
    EXPECT_EQ(insertion.data(Tebik::CellKind).toByteArray(), QByteArray("insertion"));
    // Column 0 alone carries the suggested name and the cell kind. The cells checked beside it
    // stay silent while the row is open.
    EXPECT_FALSE(m.index(3, 1).data().isValid());
    EXPECT_FALSE(m.index(3, 3).data(Tebik::CellKind).isValid());
    m.removeInsertionRow();
    EXPECT_EQ(m.rowCount(), 3);

    // Cleared, the rows stay as they were built but say nothing.
    m.setDevice(nullptr);
    // The count is still 3 (P0, P1 and "Mine"), so a row count above zero does not prove that a
    // device is set.
    ASSERT_EQ(m.rowCount(), 3);
    for (int column = 0; column < 4; ++column) {
        for (int role : {0, 1, 2, 3, 9, 13, 256, 257, 258, 259, 512, 513, 517, 524})
            EXPECT_FALSE(m.index(2, column).data(role).isValid()) << column << " " << role;
    }
    EXPECT_EQ(m.activeRow(), -1);
}

// The two cluster presets differ in one angle, 0 and 5 degrees of the identity helper's argument,
// and share one type id. That makes visible which of the two comparisons the filter is using.
TEST_F(UserModelTest, TheFilterComparesWholeIdentitiesOrTypeIds)
{
    Tebil::PresetObject *straight = storePreset(QStringLiteral("Straight"), clusterIdentity(0.0));
    Tebil::PresetObject *tilted = storePreset(QStringLiteral("Tilted"), clusterIdentity(5.0));
    Tebil::PresetObject *ampPreset = storePreset(QStringLiteral("Amp"), amp->deviceIdentity());
    Tebil::DeviceIdentity plain;
    Tebil::PresetObject *untyped = storePreset(QStringLiteral("Untyped"), plain);
    // The virtual-matrix preset is never listed, whatever device spec it has.
    presets()->presetObjectAt(0)->setDeviceSpec(clusterIdentity(0.0));

    const Tebil::SpeakerLibrary &library = *manager->speakerLibrary();
    const Tebik::DeviceSpecMini clusterType = Tebil::DeviceIdentity::deviceTypeIdOf(clusterIdentity(), library);
    // The cases below pass clusterType to the filter. If the stored presets had another type id,
    // the type-only case would fail for a reason unrelated to the filter.
    ASSERT_EQ(straight->deviceSpecObject()->deviceTypeId(), clusterType);

    // The filter is tested directly on the preset table, without the library rows and the
    // insertion row the full model adds.
    LocalUserPresetModel::FilterModel filter(presets());
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Filtered rows are mapped back to table rows before the lookup, since presetObjectAt() counts
    // in the unfiltered table. Comparing pointers also keeps the result independent of names.
    const auto shown = [&] {
        QList<Tebil::PresetObject *> list;
        for (int row = 0; row < filter.rowCount(); ++row)
            list << presets()->presetObjectAt(filter.mapToSource(filter.index(row, 0)).row());
        return list;
    };
    // With byMounting set, an angle of 5.0 lists just the tilted preset. With it off, the same
    // identity lists both cluster presets, because then the type id alone decides. NaN compares
    // equal to nothing, so an undefined angle matches neither.
    const struct
    {
        const char *what;
        Tebil::DeviceIdentity identity;
        Tebik::DeviceSpecMini typeId;
        bool byMounting;
        QList<Tebil::PresetObject *> listed;
    } cases[] = {
        {"same mounting", clusterIdentity(0.0), clusterType, true, {straight}},
        {"other angle", clusterIdentity(5.0), clusterType, true, {tilted}},
        {"an undefined angle equals none", clusterIdentity(std::nan("")), clusterType, true, {}},
        {"type ids only", clusterIdentity(5.0), clusterType, false, {straight, tilted}},
        {"amplifier", amp->deviceIdentity(), amp->typeId(), false, {ampPreset}},
        {"no type and no system", plain, Tebik::DeviceSpecMini(), false, {}},
        {"no type and no system, by mounting", plain, Tebik::DeviceSpecMini(), true, {}},
    };
    // One filter object runs through all the cases, so each also checks that nothing of the
    // previous identity or mode is left behind.
    for (const auto &c : cases) {
        filter.setFilterByMounting(c.byMounting);
        filter.setDeviceIdentity(c.identity, c.typeId);
        EXPECT_EQ(shown(), c.listed) << c.what;
    }
    // The untyped preset does own a spec object. Its absence from the last two cases is thus the
    // filter's decision and not the result of a missing spec.
    EXPECT_TRUE(untyped->deviceSpecObject());

    // The model switches the mode once per change.
    LocalUserPresetModel &m = model();
    // Filtering by mounting is on from the start, so setting true again emits nothing and the
    // change to false gives the single signal.
    QSignalSpy switched(&m, &LocalUserPresetModel::filterByMountingChanged);
    EXPECT_TRUE(m.filterByMounting());
    m.setFilterByMounting(true);
    m.setFilterByMounting(false);
    EXPECT_EQ(switched.count(), 1);
    EXPECT_FALSE(m.filterByMounting());
}

TEST_F(UserModelTest, AFallbackShowsTheShieldItsLabelAndATooltipLine)
{
    Tebil::PresetObject *primary = storePreset(QStringLiteral("Main"), clusterIdentity());
    // The fallback is derived from a cluster preset and tied to "fm.amp". That key yields both the
    // short label "AMP" in the row and the words "Amplifier down" in the tooltip.
    Tebil::PresetObject *fallback = presets()->createFallbackPreset(primary, QStringLiteral("fm.amp"));
    ASSERT_TRUE(fallback);
    fallback->setValue(QStringLiteral("name"), QStringLiteral("Backup"));
    // Listed for the amplifier while it stays the cluster preset's fallback.
    fallback->setDeviceSpec(amp->deviceIdentity());
    LocalUserPresetModel &m = model();
    m.setDevice(amp);
    // rowOfPreset() gives -1 for a preset that is not listed, which would make this index invalid.
    // The check after it stops the test before it reads empty data.
    const QModelIndex row = m.index(m.rowOfPreset(fallback), 0);
    ASSERT_TRUE(row.isValid());
    // The label is added for display and is no part of the stored name: the tooltip's first line
    // shows "Backup" alone.
    EXPECT_EQ(row.data().toString(), QStringLiteral("Backup \u2022 AMP"));
    EXPECT_EQ(row.data(Qt::ToolTipRole).toString(), QStringLiteral("Backup\nFallback for: Amplifier down"));
    EXPECT_TRUE(row.data(Tebil::IsFallbackPresetRole).toBool());
    EXPECT_FALSE(m.index(0, 0).data(Tebil::IsFallbackPresetRole).toBool());
    // The model's answer is compared with the preset table's for the same identity, so the two
    // must agree whatever that answer is.
    EXPECT_TRUE(m.hasPresetsWithFallbacks() == presets()->hasFallbackPresetFor(amp->deviceIdentity()));
}

TEST_F(UserModelTest, TheActiveRowFollowsTheDeviceReferenceAndItsModifiedState)
{
    // B is the preset that gets loaded. A is there to show that neither the active mark nor the
    // modified mark spills over to another row.
    Tebil::PresetObject *a = storePreset(QStringLiteral("A"), amp->deviceIdentity());
    Tebil::PresetObject *b = storePreset(QStringLiteral("B"), amp->deviceIdentity());
    LocalUserPresetModel &m = model();
    m.setDevice(amp);
    QSignalSpy activeChanged(&m, &LocalUserPresetModel::activeRowChanged);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);

    // loadPreset() takes a row of this model, not a preset id. The id then lands in the device's
    // "dsp.local_preset_id", and activeRow() is found from that reference.
    m.loadPreset(m.rowOfPreset(b));
    EXPECT_EQ(amp->value(QStringLiteral("dsp.local_preset_id")).toInt(), b->id());
    EXPECT_GE(activeChanged.count(), 1);
    ASSERT_GE(changed.count(), 1);
    // Loading can take the mark from one row and give it to another, so the last change reported
    // spans column 2 from the first row to the last and not a single cell.
    EXPECT_EQ(changed.last().at(0).toModelIndex(), m.index(0, 2));
    EXPECT_EQ(changed.last().at(1).toModelIndex(), m.index(m.rowCount() - 1, 2));
    const int row = m.activeRow();
    ASSERT_EQ(row, m.rowOfPreset(b));
    EXPECT_FALSE(m.isActivePresetModified());
    EXPECT_EQ(m.index(row, 2).data().toString(), QStringLiteral("active"));
    EXPECT_EQ(m.index(row, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("Preset is currently active"));
    // 0x82 is Qt::AlignRight (0x02) combined with Qt::AlignVCenter (0x80).
    EXPECT_EQ(m.index(row, 2).data(Qt::TextAlignmentRole).toInt(), 0x82);
    // The role is read as a plain flag here: false while the active preset is unmodified, true for
    // its row once it is modified, and false for other rows even then.
    EXPECT_FALSE(m.index(row, 0).data(Tebil::PresetObjectRole).toBool());
    EXPECT_EQ(m.index(m.rowOfPreset(a), 2).data().toString(), QString());

    // The gain is changed in the device's own preset while B stays as it was stored.
    // updatePresetModified() then brings the flag up to date before it is read.
    amp->dspPreset()->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("input"), 0, QStringLiteral("gain")},
                               -6.0);
    amp->updatePresetModified();
    ASSERT_TRUE(m.isActivePresetModified());
    EXPECT_EQ(m.index(row, 2).data().toString(), QStringLiteral("active*"));
    EXPECT_EQ(m.index(row, 2).data(Qt::ToolTipRole).toString(),
              QStringLiteral("A modified version of the preset is currently active"));
    EXPECT_TRUE(m.index(row, 1).data(Tebil::PresetObjectRole).toBool());
    EXPECT_FALSE(m.index(m.rowOfPreset(a), 1).data(Tebil::PresetObjectRole).toBool());

    // Overwriting stores the device's preset in the active one, which is then unmodified.
    m.overwriteActivePreset();
    EXPECT_FALSE(m.isActivePresetModified());
    EXPECT_EQ(m.index(row, 2).data().toString(), QStringLiteral("active"));
}

TEST_F(UserModelTest, RowMenusHoldTheirActionsAndFollowRenames)
{
    Tebil::PresetObject *own = storePreset(QStringLiteral("Mine"), amp->deviceIdentity());
    LocalUserPresetModel &m = model();
    m.setDevice(amp);
    const int row = m.rowOfPreset(own);

    // Actions for a library row are limited to loading, since such a preset can be neither renamed
    // nor deleted from here.
    const QList<QAction *> libraryMenu = actionsOf(m.index(0, 3), Tebik::Items);
    EXPECT_EQ(textsOf(libraryMenu), QStringList{"Load \"P0\" to Scenario"});
    EXPECT_TRUE(libraryMenu.first()->isEnabled());
    // The lists hold pointers, so equality means that both roles and both columns hand out the
    // very same actions instead of building new ones per request.
    EXPECT_EQ(actionsOf(m.index(0, 0), Tebil::RowActionsRole), libraryMenu);
    EXPECT_EQ(m.index(0, 3).data(Tebik::CellKind).toString(), QStringLiteral("menu"));

    const QList<QAction *> menu = actionsOf(m.index(row, 3), Tebik::Items);
    // The positions matter below, separators included: 0 copies, 2 loads, 4 renames and 6 deletes.
    EXPECT_EQ(textsOf(menu), (QStringList{"Copy \"Mine\"", "-", "Load \"Mine\" to Scenario", "-", "Rename this Preset",
                                          "-", "Delete \"Mine\""}));
    // The row's inline actions leave out copying and deleting, which are found in the menu alone.
    EXPECT_EQ(textsOf(actionsOf(m.index(row, 1), Tebil::RowActionsRole)),
              (QStringList{"Load \"Mine\" to Scenario", "-", "Rename this Preset"}));
    EXPECT_TRUE(menu.at(2)->isEnabled()) << "an unmapped device loads anything it accepts";

    // Renaming and deleting are just requested through signals. The preset is still there after
    // both triggers, and whoever is connected has to carry them out.
    QList<const Tebil::PresetObject *> renameAsked;
    QList<const Tebil::PresetObject *> deleteAsked;
    QObject::connect(&m, &LocalUserPresetModel::presetRenameRequested,
                     [&](const Tebil::PresetObject *p) { renameAsked << p; });
    QObject::connect(&m, &LocalUserPresetModel::presetDeleteRequested,
                     [&](const Tebil::PresetObject *p) { deleteAsked << p; });
    menu.at(4)->trigger();
    menu.at(6)->trigger();
    EXPECT_EQ(renameAsked, QList<const Tebil::PresetObject *>{own});
    EXPECT_EQ(deleteAsked, QList<const Tebil::PresetObject *>{own});

    menu.at(0)->trigger();
    // The cast gives null if the clipboard returns anything but the model's own payload class, so
    // it is asserted before use.
    auto *copied = qobject_cast<const Tebil::LocalUserPresetMimeData *>(
        QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->presetObjects(), QList<Tebil::PresetObject *>{own});

    // A rename elsewhere reaches the action texts of the row.
    own->setValue(QStringLiteral("name"), QStringLiteral("Yours"));
    // The menu list was fetched before the rename. The existing actions change their texts, so a
    // menu that is already open stays correct.
    EXPECT_EQ(textsOf(menu), (QStringList{"Copy \"Yours\"", "-", "Load \"Yours\" to Scenario", "-",
                                          "Rename this Preset", "-", "Delete \"Yours\""}));
    // Renaming a library row writes nothing.
    EXPECT_TRUE(m.setData(m.index(0, 0), QStringLiteral("X")));
    // setData() returned true although the name is unchanged, so its result does not tell whether
    // a library row was written.
    EXPECT_EQ(m.index(0, 0).data().toString(), QStringLiteral("P0"));
    // Writing goes through the edit role. The same value under the display role is refused.
    EXPECT_FALSE(m.setData(m.index(row, 0), QStringLiteral("X"), Qt::DisplayRole));
    EXPECT_TRUE(m.setData(m.index(row, 0), QStringLiteral("Ours")));
    EXPECT_EQ(own->name(), QStringLiteral("Ours"));

    // 0x2F is selectable (1), editable (2), drag enabled (4), drop enabled (8) and enabled (32).
    // The library row's menu cell has 0x2D, the same without editable.
    EXPECT_EQ(int(m.flags(m.index(row, 0))), 0x2F);
    EXPECT_EQ(int(m.flags(m.index(0, 3))), 0x2D);
    EXPECT_EQ(m.libraryTitle(), QStringLiteral("Local Preset Library"));
}

//! Makes the preset's second input, which feeds its output, refer to a speaker preset no definition has.
void referToAMissingSpeakerPreset(Tebik::DPreset &preset)
{
    // The counts are set first so that the addresses written next lie within them: output 0 of
    // one, and input 1 of three.
    preset.deviceItem()->setChildCount(QStringLiteral("input"), 3);
    preset.deviceItem()->setChildCount(QStringLiteral("output"), 1);
    // The reference counts from zero, so 1 is the second input, the same one that gets the speaker
    // preset reference below.
    preset.setValue(Tebik::deviceOutputAddr(0).child(QStringLiteral("input-ref")), 1);
    Tebil::writeSpeakerPresetRef(preset, Tebik::deviceInputAddr(1).child(QStringLiteral("speaker-preset-ref")),
                                 Tebik::XoverPresetId{QStringLiteral("p1"), QStringLiteral("top"),
                                                      QStringLiteral("br.line")});
}

// Two presets become unloadable at different times: "Broken" before it is stored, "Late" after the
// model has already listed it as loadable.
TEST_F(UserModelTest, APresetTheDeviceRefusesCannotBeLoadedAndSaysWhy)
{
    std::unique_ptr<Tebik::DPreset> broken = amp2Preset(QStringLiteral("Broken"));
    referToAMissingSpeakerPreset(*broken);
    // insertPreset() returns an id. The lookup below goes from the id to the table row, to the
    // object, and from there to the row of this model.
    const int brokenId = presets()->insertPreset(broken.get(), amp->deviceIdentity());
    Tebil::PresetObject *late = storePreset(QStringLiteral("Late"), amp->deviceIdentity());
    LocalUserPresetModel &m = model();
    m.setDevice(amp);
    const int row = m.rowOfPreset(presets()->presetObjectAt(presets()->rowOfId(brokenId)));
    ASSERT_GE(row, 0);
    // The tooltip gives the reason for the refusal in place of the name, and the foreground colour
    // marks the row. A loadable row has no foreground value at all.
    EXPECT_EQ(m.index(row, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Missing speaker definition"));
    EXPECT_TRUE(m.index(row, 0).data(Qt::ForegroundRole).isValid());
    // For a scenario row the first of these actions is the one that loads.
    EXPECT_FALSE(actionsOf(m.index(row, 0), Tebil::RowActionsRole).first()->isEnabled());
    EXPECT_FALSE(m.index(m.rowOfPreset(late), 0).data(Qt::ForegroundRole).isValid());

    // Refused only when loading: the report names the preset and the reason.
    QSignalSpy refused(&m, &LocalUserPresetModel::loadingPresetFailed);
    // Kept so that the test can show a refused load leaves the device's preset reference
    // untouched.
    const QVariant before = amp->value(QStringLiteral("dsp.local_preset_id"));
    // The preset is spoiled in place after its row was found loadable, so the refusal has to come
    // from a fresh check inside loadPreset().
    referToAMissingSpeakerPreset(*late->preset());
    m.loadPreset(m.rowOfPreset(late));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.first().at(0).toString(), QStringLiteral("Late"));
    EXPECT_EQ(refused.first().at(1).toString(), QStringLiteral("Missing speaker definition"));
    EXPECT_EQ(amp->value(QStringLiteral("dsp.local_preset_id")), before);
    // Rows outside the model, -1 and one past the end, are ignored: no crash and no further
    // report.
    m.loadPreset(-1);
    m.loadPreset(m.rowCount());
    EXPECT_EQ(refused.count(), 1);
}

TEST_F(UserModelTest, DraggingCarriesScenarioPresetsOnlyAndForeignDropsAreRefused)
{
    Tebil::PresetObject *own = storePreset(QStringLiteral("Mine"), amp->deviceIdentity());
    LocalUserPresetModel &m = model();
    PayloadOf device(false, amp->typeId());
    // Row and column -1 with an invalid parent is how Qt describes a drop on the view itself and
    // not on an item.
    EXPECT_FALSE(m.canDropMimeData(&device, Qt::CopyAction, -1, -1, {})) << "no device set";
    m.setDevice(amp);
    const int row = m.rowOfPreset(own);

    // mimeData() hands ownership to the caller, hence the unique_ptr. Rows that cannot be dragged
    // still give a payload, with an empty list.
    std::unique_ptr<QMimeData> library(m.mimeData({m.index(0, 0), m.index(1, 0)}));
    EXPECT_TRUE(qobject_cast<Tebil::LocalUserPresetMimeData *>(library.get())->presetObjects().isEmpty());
    std::unique_ptr<QMimeData> scenario(
        m.mimeData({m.index(row, 0), m.index(row, 1), m.index(row, 2), m.index(row, 3), m.index(0, 0)}));
    // Four cells of one row count as one preset, and the library row selected with them is left
    // out.
    EXPECT_EQ(qobject_cast<Tebil::LocalUserPresetMimeData *>(scenario.get())->presetObjects(),
              QList<Tebil::PresetObject *>{own});
    EXPECT_TRUE(m.canDeletePresets({m.index(row, 2)}));
    EXPECT_FALSE(m.canDeletePresets({m.index(0, 0)}));

    // A matching type is not enough. The payload must come from outside the scenario, and its
    // source device must still exist.
    const struct
    {
        const char *what;
        bool local;
        Tebik::DeviceSpecMini typeId;
    } refused[] = {
        {"from the scenario", true, amp->typeId()},
        {"from a device of another type", false, Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(177), {1})},
        {"from a device that is gone", false, amp->typeId()},
    };
    for (const auto &c : refused) {
        PayloadOf data(c.local, c.typeId);
        EXPECT_FALSE(m.canDropMimeData(&data, Qt::CopyAction, -1, -1, {})) << c.what;
    }
    QMimeData text;
    // The drop itself refuses an unknown payload too, so it does not rely on canDropMimeData()
    // having been asked first.
    EXPECT_FALSE(m.dropMimeData(&text, Qt::CopyAction, -1, -1, {}));

    // Of these rows, 0 is a library row and is skipped, the duplicate counts once, and 42 does not
    // exist. One preset goes, so three rows become two.
    m.deletePresets({0, row, row, 42});
    EXPECT_EQ(m.rowOfPreset(own), -1);
    EXPECT_EQ(m.rowCount(), 2);
}

TEST_F(UserModelTest, CommittingTheInsertionRowTurnsItIntoTheNewPreset)
{
    storePreset(QStringLiteral("Mine"), amp->deviceIdentity());
    LocalUserPresetModel &m = model();
    m.setDevice(amp);
    const QModelIndex insertion = m.insertionRow();
    ASSERT_EQ(m.rowCount(), 4);
    // The spies are attached after the row was opened, so they see the commit alone.
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);

    ASSERT_TRUE(m.setData(insertion, QStringLiteral("Saved")));
    EXPECT_EQ(m.rowCount(), 4);
    // No insertion is announced because the open row becomes the preset's row in place. Announcing
    // a new row here would show the preset twice.
    EXPECT_EQ(inserted.count(), 0);
    ASSERT_GE(changed.count(), 1);
    // The first change covers all four columns, since the status and menu cells were silent until
    // now and have to be read again.
    EXPECT_EQ(changed.first().at(0).toModelIndex(), m.index(3, 0));
    EXPECT_EQ(changed.first().at(1).toModelIndex(), m.index(3, 3));
    EXPECT_EQ(m.index(3, 0).data().toString(), QStringLiteral("Saved"));
    EXPECT_FALSE(m.index(3, 0).data(Tebik::CellKind).toByteArray() == QByteArray("insertion"));
    // The new preset is the last in the table, and the device already refers to it. This is why
    // row 3 is also the active one.
    EXPECT_EQ(amp->value(QStringLiteral("dsp.local_preset_id")).toInt(), presets()->idAt(presets()->rowCount() - 1));
    EXPECT_EQ(m.activeRow(), 3);

    // A removal while the insertion row is open takes the insertion row along.
    m.insertionRow();
    // Two library rows, "Mine", "Saved" and the open insertion row. Deleting row 2 removes "Mine"
    // as well as the insertion row, which leaves three.
    ASSERT_EQ(m.rowCount(), 5);
    m.deletePresets({2});
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(names(), (QStringList{"P0", "P1", "Saved"}));

    // saveDeviceStateAs stores without an insertion row.
    m.saveDeviceStateAs(QStringLiteral("Again"));
    // "Again" is appended at row 3 and becomes active, while "Saved" moved up to row 2 with the
    // deletion above.
    EXPECT_EQ(names(), (QStringList{"P0", "P1", "Saved", "Again"}));
    EXPECT_EQ(m.activeRow(), 3);
}

TEST_F(UserModelTest, AReloadedSpeakerLibraryIsLookedUpAgain)
{
    LocalUserPresetModel &m = model();
    m.setDevice(amp);
    ASSERT_EQ(names(), (QStringList{"P0", "P1"}));
    // Attached after setDevice(), so just the resets caused by the reload are counted.
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    // The model was given the facade and not a library, so it can fetch the new one. Keeping the
    // old library would still show two rows.
    installGlobalPresetLib(3);
    EXPECT_GE(reset.count(), 1);
    EXPECT_EQ(names(), (QStringList{"P0", "P1", "P2"}));
    const Tebil::Amp2GlobalPresetLib *library = configuration->dsdPresetLibFacade()->preset(amp->typeId());
    ASSERT_TRUE(library);
    EXPECT_EQ(library->presetCount(), 3);
}

} // namespace
