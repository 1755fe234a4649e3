/*
 * Pins the column lists, table names and SQL text that the scenario database relies on. The base
 * lists are checked by size and by their first and last entries, and the lists per file version by
 * what they gain as the version rises. Entries are compared in order, so moving a column fails a
 * test just as removing one does.
 */
#include "tebik/preset/util/databasecolumns.h"

#include "testutil.h"

namespace {

using Tebik::ScenarioTable;

TEST(ConstantsDatabase, BaseListsFirstLastAndSize)
{
    const struct
    {
        // Points at the library's own list, so the table of cases holds no copies.
        const QStringList *list;
        int size;
        const char *first;
        const char *last;
    } cases[] = {
        {&Tebik::listenerObjectBaseColumns, 8, "id", "colour"},
        {&Tebik::autoEqBaseColumns, 12, "id", "max_boost_db"},
        {&Tebik::presetBaseColumns, 3, "id", "xml"},
        {&Tebik::dspBaseColumns, 4, "id", "unique_id"},
        {&Tebik::deviceBaseColumns, 4, "id", "dsp_id"},
        {&Tebik::loudspeakerSystemBaseColumns, 10, "device_id", "cluster_setup"},
        {&Tebik::dspColumnsV2, 3, "model_id", "user_preset"},
        {&Tebik::deviceDabColumns, 3, "id", "dab_y"},
        {&Tebik::listenerGeometryColumns, 3, "pos_x", "pos_z"},
        {&Tebik::cusConControlLocalFields, 5, "is_bypass", "dab_ui_data"},
        {&Tebik::cusConLocalFields, 2, "ccid", "is_bypass"},
        {&Tebik::cusConControlLiveFields, 2, "is_bypass", "value"},
        {&Tebik::beamFilterInputFields, 11, "dsp.device_type_id", "calc.base_setup"},
        {&Tebik::riggingPlotFields, 8, "calc.n_components_wo_baseframe", "ls.is_flipped"},
    };
    for (const auto &c : cases) {
        // A wrong size ends the test here, because first() and last() need a list that is not
        // empty. The column name in the message tells which case failed.
        ASSERT_EQ(c.list->size(), c.size) << c.first;
        EXPECT_EQ(c.list->first(), QLatin1String(c.first));
        EXPECT_EQ(c.list->last(), QLatin1String(c.last));
    }
}

TEST(ConstantsDatabase, ColumnsGrowWithFileVersion)
{
    // Version 12 gives 11 columns: the 4 base columns up to unique_id, then the 3 of dspColumnsV2
    // from model_id to user_preset, then 4 more. New columns go behind the old ones, so the
    // earlier positions stay the same.
    const QStringList dsp12 = Tebik::scenarioTableColumns(ScenarioTable::Dsp, 12);
    EXPECT_EQ(dsp12, (QStringList{"id", "device_type_id", "active_preset_id", "unique_id", "model_id", "vendor_id",
                                  "user_preset", "master_gain", "user_input", "filter_state", "local_preset_id"}));

    // A version-1 file: loudspeaker systems gain is_mute, dsp stays at its base.
    EXPECT_EQ(Tebik::scenarioTableColumns(ScenarioTable::LoudspeakerSystem, 1),
              Tebik::loudspeakerSystemBaseColumns + QStringList{"is_mute"});
    EXPECT_EQ(Tebik::scenarioTableColumns(ScenarioTable::Dsp, 1), Tebik::dspBaseColumns);
    // Version 0 is accepted too and gives the same list as version 1, since this table gains
    // nothing that early.
    EXPECT_EQ(Tebik::scenarioTableColumns(ScenarioTable::Dsp, 0), Tebik::dspBaseColumns);

    // Versions 23 and 24 are the two sides of a border: the column is absent in the first and the
    // last entry in the second.
    EXPECT_FALSE(Tebik::scenarioTableColumns(ScenarioTable::ListenerObject, 23).contains("mapping_resolution"));
    EXPECT_EQ(Tebik::scenarioTableColumns(ScenarioTable::ListenerObject, 24).last(), "mapping_resolution");
    EXPECT_EQ(Tebik::scenarioTableColumns(ScenarioTable::Device, 30).last(), "device_dab_id");
    EXPECT_EQ(Tebik::scenarioTableColumns(ScenarioTable::AutoEq, 3).last(), "colour");
    EXPECT_EQ(Tebik::scenarioTableColumns(ScenarioTable::Preset, 12).last(), "device_spec_id");
    // A version as high as 99 is not refused; it still gets a column list, ending with
    // factory_preset_ref.
    EXPECT_EQ(Tebik::scenarioTableColumns(ScenarioTable::Dsp, 99).last(), "factory_preset_ref");
    // The 10 base columns plus 4 added up to version 18.
    EXPECT_EQ(Tebik::scenarioTableColumns(ScenarioTable::LoudspeakerSystem, 18).size(), 14);
    EXPECT_EQ(Tebik::scenarioTableName(ScenarioTable::LoudspeakerSystem), "device_loudspeaker_system");
    EXPECT_EQ(Tebik::scenarioTableName(ScenarioTable::ListenerObject), "listener_object");
}

TEST(ConstantsDatabase, FieldRules)
{
    // Moving a control keeps the controller id; renaming it does not.
    EXPECT_TRUE(Tebik::cusConControlLocalFields.contains("dab_x"));
    EXPECT_FALSE(Tebik::cusConControlLocalFields.contains("name"));
    EXPECT_TRUE(Tebik::beamFilterInputFields.contains("calc.base_setup"));
    EXPECT_FALSE(Tebik::beamFilterInputFields.contains("gain"));
}

TEST(ConstantsDatabase, StatementsAndValues)
{
    // The control id is bound, never spliced.
    EXPECT_EQ(Tebik::deleteCusConConnectionsSql, "DELETE FROM cuscon_conn_dab WHERE cuscon_ctl_id=?;");
    // One placeholder means that exactly one value has to be bound before the statement is run.
    EXPECT_EQ(Tebik::deleteCusConConnectionsSql.count(QLatin1Char('?')), 1);
    EXPECT_EQ(Tebik::virtualMatrixDirectPort, "vm.direct");
    EXPECT_EQ(Tebik::dadResourceDir, ":/dad");
    EXPECT_TRUE(Tebik::defaultModelName.isEmpty());
    // Accepting a further vendor id changes this count, so the test has to be adapted along with
    // the list.
    EXPECT_EQ(Tebik::acceptedFileVendorIds.size(), 1);
}

} // namespace
