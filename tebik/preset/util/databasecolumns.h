#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// Column lists and field sets of the scenario and project databases. Table and
// column names in SQL text come only from these code constants; values are
// always bound.

namespace Tebik {

// Scenario tables: the base columns, then the additions of later file versions.
extern const QStringList listenerObjectBaseColumns;
extern const QStringList listenerObjectColumnsV8;
extern const QStringList listenerObjectColumnsV24;
extern const QStringList autoEqBaseColumns;
extern const QStringList autoEqColumnsV3;
extern const QStringList presetBaseColumns;
extern const QStringList presetColumnsV12;
extern const QStringList dspBaseColumns;
extern const QStringList dspColumnsV2;
extern const QStringList dspColumnsV4;
extern const QStringList dspColumnsV7;
extern const QStringList dspColumnsV12;
extern const QStringList dspColumnsV21;
extern const QStringList deviceBaseColumns;
extern const QStringList deviceColumnsV20;
extern const QStringList loudspeakerSystemBaseColumns;
extern const QStringList loudspeakerSystemColumnsV1;
extern const QStringList loudspeakerSystemColumnsV5;
extern const QStringList loudspeakerSystemColumnsV9;
extern const QStringList loudspeakerSystemColumnsV18;

//! Scenario tables that are copied column by column from older files.
enum class ScenarioTable {
    ListenerObject,
    AutoEq,
    Preset,
    Dsp,
    Device,
    LoudspeakerSystem,
};

//! SQL name of a scenario table ("listener_object", ...).
QString scenarioTableName(ScenarioTable table);

//! Columns a file of \a fileVersion holds in \a table: the base list followed by
//! every addition whose starting version is not greater than fileVersion.
QStringList scenarioTableColumns(ScenarioTable table, int fileVersion);

extern const QStringList deviceDabColumns;
extern const QStringList listenerGeometryColumns;

// Fields that decide how a change of a persistent object propagates.
extern const QStringList cusConControlLocalFields;
extern const QStringList cusConLocalFields;
extern const QStringList cusConControlLiveFields;
extern const QStringList beamFilterInputFields;
extern const QStringList riggingPlotFields;

//! Deletes the cuscon_conn_dab rows of a control; bind the control id.
extern const QString deleteCusConConnectionsSql;
extern const QString virtualMatrixDirectPort;
extern const QString dadResourceDir;
extern const QString defaultModelName;

//! Vendor ids whose scenario files are accepted; empty accepts every vendor.
extern const QList<std::uint8_t> acceptedFileVendorIds;

} // namespace Tebik
