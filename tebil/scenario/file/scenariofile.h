#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Tebik {
class DeviceConfigRepo;
class SqlSingeltonTable;
} // namespace Tebik

/*!
 * The scenario database file (".tvp", and the application database
 * "scenario"): its tables, the rows every scenario has, the version stamps and
 * the steps that bring an older file up to the current version. Only the
 * scenario database manager touches the schema as a whole; everything else
 * reads and writes single rows.
 */
namespace Tebil {

//! The schema version this program writes.
constexpr int scenarioFileVersion = 25;
//! The vendor id this program stamps into every file it writes.
constexpr int scenarioOwnVendorId = 4;
//! The oldest version whose readers still read a file without fallback presets.
constexpr int scenarioCompatVersionWithoutFallbacks = 23;
//! The configuration type of the virtual-matrix preset.
constexpr int virtualMatrixConfigType = 6502;
//! Row id of the virtual-matrix device and of its preset.
constexpr int virtualMatrixRowId = 1;

//! How files of each version hold one table.
struct ScenarioTableLayout
{
    QString table;
    //! The first file version that holds the table.
    int firstVersion = 0;
    //! Columns by the first version that holds them; none for a table that
    //! had the same columns in every version and is read whole.
    QList<QPair<int, QStringList>> columnGroups;

    bool isReadWhole() const { return columnGroups.isEmpty(); }
    bool existsIn(int fileVersion) const { return fileVersion >= firstVersion; }
    //! The columns a file of the version holds, in reading order; empty for a table read whole.
    QStringList columnsFor(int fileVersion) const;
};

//! Every table of the file, in the order a project file is copied, "scenario" last.
const QList<ScenarioTableLayout> &scenarioTableLayouts();
//! Null for a table the file does not have.
const ScenarioTableLayout *scenarioTableLayout(const QString &table);

//! The tables in the order they are created.
QStringList scenarioTableNames();
//! The statements that create every missing table, in order, with the obsolete table's DROP between them.
QStringList scenarioCreateStatements();
//! The columns of the table as "PRAGMA table_info" gives them; empty when there is no such table.
QStringList tableColumnNames(const QSqlDatabase &db, const QString &table);

/*!
 * Creates every missing table, checks that "scenario" has its basic columns
 * and gives a table without row the initial scenario row. Tables that were
 * created stay created when a later step fails. Throws
 * Tebil::ScenarioDataInconsistency when a basic column is missing and
 * Tebik::DbTransactionFailed when the row cannot be written.
 */
void createScenarioTables(const QSqlDatabase &db);

/*!
 * Brings a database of an older version up to scenarioFileVersion in one
 * transaction and stamps it through the scenario row. A newer or current
 * database is left alone, as is one of a negative version (with a warning).
 * A step that must not fail throws Tebik::DbTransactionFailed; the whole
 * upgrade is rolled back then, and also when the commit fails.
 */
void upgradeScenarioFile(Tebik::SqlSingeltonTable &scenario);

/*!
 * Writes the virtual-matrix device and its preset (a default preset of the
 * virtual-matrix configuration type) unless rows of their id exist. Throws
 * Tebik::DbTransactionFailed.
 */
void ensureVirtualMatrix(const QSqlDatabase &db, const Tebik::DeviceConfigRepo &repository);

} // namespace Tebil
