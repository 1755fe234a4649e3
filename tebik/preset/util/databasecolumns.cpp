/*
 * Holds column names and field sets of the databases and works out which columns a scenario table
 * has in a file of a given version. A scenario table has a base list plus a list for each later
 * version that added columns; scenarioTableColumns joins them, and scenarioTableName gives the
 * matching SQL name. A new column needs both a list and an entry in that function's switch, since
 * a list alone changes no result. The lists are filled during static initialisation, so static
 * initialisers in other files cannot count on them.
 */
#include "tebik/preset/util/databasecolumns.h"

#include <QPair>

namespace Tebik {

const QStringList listenerObjectBaseColumns{
    QStringLiteral("id"),    QStringLiteral("object_type"), QStringLiteral("name"),    QStringLiteral("pos_x"),
    QStringLiteral("pos_y"), QStringLiteral("pos_z"),       QStringLiteral("dir_phi"), QStringLiteral("colour")};
// The number after V is the first file version that has the column. It is repeated as a plain
// number in scenarioTableColumns, and the two must agree.
const QStringList listenerObjectColumnsV8{QStringLiteral("is_computed")};
const QStringList listenerObjectColumnsV24{QStringLiteral("mapping_resolution")};

const QStringList autoEqBaseColumns{QStringLiteral("id"),
                                    QStringLiteral("name"),
                                    QStringLiteral("listener_object_id"),
                                    QStringLiteral("low_cut_off_filter_char"),
                                    QStringLiteral("low_cut_off_freq"),
                                    QStringLiteral("low_cut_off_order"),
                                    QStringLiteral("high_cut_off_filter_char"),
                                    QStringLiteral("high_cut_off_freq"),
                                    QStringLiteral("high_cut_off_order"),
                                    QStringLiteral("slope_db_octave"),
                                    QStringLiteral("log_smooth_bw_oct_fraction"),
                                    QStringLiteral("max_boost_db")};
const QStringList autoEqColumnsV3{QStringLiteral("colour")};

const QStringList presetBaseColumns{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("xml")};
const QStringList presetColumnsV12{QStringLiteral("device_spec_id")};

const QStringList dspBaseColumns{QStringLiteral("id"), QStringLiteral("device_type_id"),
                                 QStringLiteral("active_preset_id"), QStringLiteral("unique_id")};
const QStringList dspColumnsV2{QStringLiteral("model_id"), QStringLiteral("vendor_id"), QStringLiteral("user_preset")};
const QStringList dspColumnsV4{QStringLiteral("master_gain"), QStringLiteral("user_input")};
const QStringList dspColumnsV7{QStringLiteral("filter_state")};
const QStringList dspColumnsV12{QStringLiteral("local_preset_id")};
const QStringList dspColumnsV21{QStringLiteral("factory_preset_ref")};

const QStringList deviceBaseColumns{QStringLiteral("id"), QStringLiteral("category"), QStringLiteral("name"),
                                    QStringLiteral("dsp_id")};
const QStringList deviceColumnsV20{QStringLiteral("device_dab_id")};

// Starts with device_id and has no id column, unlike the base lists of the other scenario tables.
const QStringList loudspeakerSystemBaseColumns{
    QStringLiteral("device_id"), QStringLiteral("system_type"), QStringLiteral("pos_x"),
    QStringLiteral("pos_y"),     QStringLiteral("pos_z"),       QStringLiteral("dir_phi"),
    QStringLiteral("gain"),      QStringLiteral("is_manual_pinpoint"), QStringLiteral("pinpoint"),
    QStringLiteral("cluster_setup")};
const QStringList loudspeakerSystemColumnsV1{QStringLiteral("is_mute")};
const QStringList loudspeakerSystemColumnsV5{QStringLiteral("auto_eq_id")};
const QStringList loudspeakerSystemColumnsV9{QStringLiteral("is_solo")};
const QStringList loudspeakerSystemColumnsV18{QStringLiteral("is_flipped")};

QString scenarioTableName(ScenarioTable table)
{
    // There is no default case, so compilers can warn when a new enumerator is left out. The empty
    // name after the switch is reached only by a value cast from outside the enum.
    switch (table) {
    case ScenarioTable::ListenerObject:
        return QStringLiteral("listener_object");
    case ScenarioTable::AutoEq:
        return QStringLiteral("auto_eq");
    case ScenarioTable::Preset:
        return QStringLiteral("preset");
    case ScenarioTable::Dsp:
        return QStringLiteral("dsp");
    case ScenarioTable::Device:
        return QStringLiteral("device");
    case ScenarioTable::LoudspeakerSystem:
        return QStringLiteral("device_loudspeaker_system");
    }
    return QString();
}

// For example, Dsp at version 7 gives the 4 base columns, then 3 from V2, 2 from V4 and 1 from V7,
// 10 in all. local_preset_id (12) and factory_preset_ref (21) are left out, because a query naming
// them would fail on a table without those columns.
QStringList scenarioTableColumns(ScenarioTable table, int fileVersion)
{
    using Addition = QPair<int, const QStringList *>;
    // Stays null when no case matches, which gives an empty column list below.
    const QStringList *base = nullptr;
    QList<Addition> additions;
    switch (table) {
    case ScenarioTable::ListenerObject:
        base = &listenerObjectBaseColumns;
        additions = {{8, &listenerObjectColumnsV8}, {24, &listenerObjectColumnsV24}};
        break;
    case ScenarioTable::AutoEq:
        base = &autoEqBaseColumns;
        additions = {{3, &autoEqColumnsV3}};
        break;
    case ScenarioTable::Preset:
        base = &presetBaseColumns;
        additions = {{12, &presetColumnsV12}};
        break;
    case ScenarioTable::Dsp:
        base = &dspBaseColumns;
        additions = {{2, &dspColumnsV2},
                     {4, &dspColumnsV4},
                     {7, &dspColumnsV7},
                     {12, &dspColumnsV12},
                     {21, &dspColumnsV21}};
        break;
    case ScenarioTable::Device:
        base = &deviceBaseColumns;
        additions = {{20, &deviceColumnsV20}};
        break;
    case ScenarioTable::LoudspeakerSystem:
        base = &loudspeakerSystemBaseColumns;
        additions = {{1, &loudspeakerSystemColumnsV1},
                     {5, &loudspeakerSystemColumnsV5},
                     {9, &loudspeakerSystemColumnsV9},
                     {18, &loudspeakerSystemColumnsV18}};
        break;
    }
    if (!base)
        return {};
    // A copy, so appending leaves the constant unchanged. The additions are written in ascending
    // version order, so the list for a newer file begins with the whole list for an older one.
    QStringList columns = *base;
    // qAsConst keeps the range loop from detaching the implicitly shared list.
    for (const Addition &addition : qAsConst(additions)) {
        // The starting version itself counts: Preset at version 11 gives id, name and xml, and at
        // version 12 also device_spec_id.
        if (addition.first <= fileVersion)
            columns += *addition.second;
    }
    return columns;
}

const QStringList deviceDabColumns{QStringLiteral("id"), QStringLiteral("dab_x"), QStringLiteral("dab_y")};
// All three are base columns of the listener object table, so they do not depend on the file
// version.
const QStringList listenerGeometryColumns{QStringLiteral("pos_x"), QStringLiteral("pos_y"), QStringLiteral("pos_z")};

const QStringList cusConControlLocalFields{QStringLiteral("is_bypass"), QStringLiteral("dab_x"),
                                           QStringLiteral("dab_y"), QStringLiteral("value"),
                                           QStringLiteral("dab_ui_data")};
const QStringList cusConLocalFields{QStringLiteral("ccid"), QStringLiteral("is_bypass")};
// Both fields are also in cusConControlLocalFields; a field added here alone would break that
// overlap.
const QStringList cusConControlLiveFields{QStringLiteral("is_bypass"), QStringLiteral("value")};
// The prefix tells where a field belongs: the names after "dsp." and "ls." are columns of the dsp
// and device_loudspeaker_system tables above, while those after "calc." are in none of the
// scenario column lists. A renamed column must be changed here as well.
const QStringList beamFilterInputFields{
    QStringLiteral("dsp.device_type_id"), QStringLiteral("dsp.model_id"),     QStringLiteral("dsp.vendor_id"),
    QStringLiteral("ls.pos_x"),           QStringLiteral("ls.pos_y"),         QStringLiteral("ls.pos_z"),
    QStringLiteral("ls.dir_phi"),         QStringLiteral("ls.is_flipped"),    QStringLiteral("ls.cluster_setup"),
    QStringLiteral("calc.n_components_wo_baseframe"), QStringLiteral("calc.base_setup")};
// Of the position columns just ls.pos_z is listed, whereas beamFilterInputFields has all three.
// component_type and mount_angle carry no prefix, so a lookup has to match the names exactly as
// written.
const QStringList riggingPlotFields{QStringLiteral("calc.n_components_wo_baseframe"),
                                    QStringLiteral("calc.muted_elements"),
                                    QStringLiteral("component_type"),
                                    QStringLiteral("mount_angle"),
                                    QStringLiteral("ls.pinpoint"),
                                    QStringLiteral("ls.cluster_setup"),
                                    QStringLiteral("ls.pos_z"),
                                    QStringLiteral("ls.is_flipped")};

const QString deleteCusConConnectionsSql = QStringLiteral("DELETE FROM cuscon_conn_dab WHERE cuscon_ctl_id=?;");
const QString virtualMatrixDirectPort = QStringLiteral("vm.direct");
const QString dadResourceDir = QStringLiteral(":/dad");
const QString defaultModelName = QStringLiteral("");

const QList<std::uint8_t> acceptedFileVendorIds{4};

} // namespace Tebik
