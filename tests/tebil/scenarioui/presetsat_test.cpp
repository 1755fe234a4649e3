// The scenario's local preset library as a table and the payload its dragged
// rows leave as, over a scenario file with preset rows.

#include "scenariomodelfixture.h"

#include "tebil/scenarioui/localpresetlibraryglobalmodel.h"
#include "tebil/scenarioui/localuserpresetmimedata.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"

#include "tebik/preset/tree/dpreset.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QEvent>

#include <memory>

using Tebil::LocalPresetLibraryGlobalModel;
using Tebil::LocalUserPresetMimeData;
using Tebil::PresetObject;

namespace {

//! Row 0 is the virtual-matrix preset; rows 1 to 6 the presets "P2" to "P7" of ids 2 to 7.
class LocalPresetLibraryTest : public ScenarioDbTest::ScenarioModelTest
{
protected:
    // The rows are written to the scenario file before the database is opened on it, and the
    // library model comes last because it needs the manager.
    LocalPresetLibraryTest()
    {
        for (int id = 2; id <= 7; ++id)
            addPreset(file, id, QStringLiteral("P%1").arg(id), presetXml(6502, QStringLiteral("P%1").arg(id)));
        manager = workingDbWith(file);
        model = std::make_unique<LocalPresetLibraryGlobalModel>(manager.get(), nullptr);
    }

    // Takes the same row number as the library model, which works because both models keep the
    // presets in the same order.
    PresetObject *presetOfRow(int row) const { return manager->presetsModel()->presetObjectAt(row); }
    QModelIndexList indexes(const QList<QPair<int, int>> &cells) const
    {
        QModelIndexList list;
        for (const auto &cell : cells)
            list.append(model->index(cell.first, cell.second));
        return list;
    }
    // Takes ownership of the payload and deletes it on return; the list is fetched before that. A
    // payload of another class fails the expectation and gives an empty list.
    static QList<PresetObject *> carried(QMimeData *data)
    {
        const std::unique_ptr<QMimeData> owned(data);
        const auto *local = qobject_cast<LocalUserPresetMimeData *>(data);
        EXPECT_TRUE(local);
        return local ? local->presetObjects() : QList<PresetObject *>();
    }

    // Members are destroyed in reverse order: the library model goes before the manager it was
    // built on, and the manager before the file.
    ScenarioDbTest::NewScenarioDb file;
    Tebil::ScenarioDbManagerPtr manager;
    std::unique_ptr<LocalPresetLibraryGlobalModel> model;
};

TEST_F(LocalPresetLibraryTest, RowsFollowThePresetsModelWithTheVirtualMatrixPresetFirst)
{
    // In this mode the tester reports model inconsistencies as warnings and does not abort the
    // run.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(model->rowCount(), 7);
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->data(model->index(0, 0), 257).value<QObject *>(),
              Tebil::virtualMatrixPresetObjectOf(manager->presetsModel()));
    EXPECT_EQ(model->data(model->index(2, 1), 257).value<QObject *>(), presetOfRow(2));
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), "P3");

    // Removing "P3" moves "P4" up into row 2, so the library model has to follow the removal
    // without being rebuilt.
    presetOfRow(2)->remove();
    ASSERT_EQ(model->rowCount(), 6);
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), "P4");
}

TEST_F(LocalPresetLibraryTest, PresetsAtGivesOneEntryPerIndexAndMimeDataDropsNeighbouringRepeats)
{
    // The pointers are fetched once and used both for the expected lists and for the expected
    // payloads.
    PresetObject *const row2 = presetOfRow(2);
    PresetObject *const row5 = presetOfRow(5);
    struct Case
    {
        const char *what;
        QList<QPair<int, int>> cells;
        QList<PresetObject *> presets;
        QList<PresetObject *> payload;
    };
    // Only equal neighbours are merged in the payload. Row by row, 2 2 5 5 becomes 2 5; column by
    // column, 2 5 2 5 has no equal neighbours and keeps all four entries.
    const Case cases[] = {
        {"no indexes", {}, {}, {}},
        {"row by row", {{2, 0}, {2, 1}, {5, 0}, {5, 1}}, {row2, row2, row5, row5}, {row2, row5}},
        {"column by column", {{2, 0}, {5, 0}, {2, 1}, {5, 1}}, {row2, row5, row2, row5}, {row2, row5, row2, row5}},
        {"one row in all columns", {{5, 2}, {5, 0}, {5, 1}}, {row5, row5, row5}, {row5}},
    };
    for (const Case &c : cases) {
        const QModelIndexList list = indexes(c.cells);
        EXPECT_EQ(model->presetsAt(list), c.presets) << c.what;
        EXPECT_EQ(carried(model->mimeData(list)), c.payload) << c.what;
    }
}

TEST_F(LocalPresetLibraryTest, IndexesOfRowsThatAreGoneGiveNullEntries)
{
    // Plain model indexes are not updated when rows go, so the second one still says row 6 after
    // the removal leaves rows 0 to 5.
    const QModelIndexList selection = indexes({{2, 0}, {6, 0}});
    PresetObject *const row2 = presetOfRow(2);
    // The last row goes between selection and drag: its index now lies past the rows.
    presetOfRow(6)->remove();
    ASSERT_EQ(model->rowCount(), 6);
    // presetsAt keeps the position of a missing row as a null entry, so its result lines up with
    // the indexes; the payload leaves the null out.
    EXPECT_EQ(model->presetsAt(selection), (QList<PresetObject *>{row2, nullptr}));
    EXPECT_EQ(carried(model->mimeData(selection)), QList<PresetObject *>{row2});

    // The scenario closes while the library model and a copied payload live on.
    const std::unique_ptr<QMimeData> clipboard(model->mimeData(indexes({{2, 0}, {3, 0}})));
    manager.reset();
    // No event loop runs in the test, so deletions postponed with deleteLater are carried out
    // here, before the models are asked again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The row count outlives the scenario, so indexes can still be made; the objects behind them
    // read as null.
    EXPECT_EQ(model->rowCount(), 6);
    EXPECT_EQ(model->presetsAt(indexes({{2, 0}, {3, 1}})), (QList<PresetObject *>{nullptr, nullptr}));
    EXPECT_TRUE(carried(model->mimeData(indexes({{2, 0}}))).isEmpty());
    const auto *payload = qobject_cast<LocalUserPresetMimeData *>(clipboard.get());
    ASSERT_TRUE(payload);
    EXPECT_TRUE(payload->localPresets().isEmpty());
    // The description is made from the presets that still exist, so the copied payload is left
    // with an empty list of names.
    EXPECT_EQ(payload->sourceDescription(), "Local()");
}

TEST_F(LocalPresetLibraryTest, ThePayloadNamesItsPresetsAndCarriesTheirTrees)
{
    const std::unique_ptr<QMimeData> data(model->mimeData(indexes({{1, 0}, {3, 0}})));
    const auto *payload = qobject_cast<Tebil::UserPresetMimeData *>(data.get());
    ASSERT_TRUE(payload);
    EXPECT_TRUE(payload->isLocal());
    EXPECT_EQ(payload->sourceDescription(), "Local(P2, P4)");
    // The comparison is by pointer: the payload hands out the trees of the scenario's own presets,
    // not copies, in the order of the indexes.
    EXPECT_EQ(payload->localPresets(),
              (QList<const Tebik::DPreset *>{presetOfRow(1)->preset(), presetOfRow(3)->preset()}));
    EXPECT_EQ(payload->presetListSyncer(), nullptr);
    EXPECT_TRUE(payload->presetIndices().isEmpty());
    // The payload offers no MIME format. A receiver gets at the presets by casting the object, as
    // this test does.
    EXPECT_TRUE(payload->formats().isEmpty());
    // Presets without device spec: the empty type id.
    EXPECT_EQ(payload->deviceTypeId().vendorId, 0xFF);
    EXPECT_TRUE(payload->deviceTypeId().modelIds.isEmpty());
}

} // namespace
