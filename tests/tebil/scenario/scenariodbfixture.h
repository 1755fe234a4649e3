#pragma once
// Scenario databases in temporary folders: new ones made by the schema code,
// and files of older versions built from the table of columns by version.

#include "dbtestsupport.h"

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace Tebil {
class DCRUniversal;
} // namespace Tebil

namespace ScenarioDbTest {

//! One column as "PRAGMA table_info" gives it.
struct ColumnInfo
{
    QString name;
    QString type;
    bool notNull = false;
    QVariant defaultValue;
    int primaryKeyPosition = 0;

    bool operator==(const ColumnInfo &o) const
    {
        return name == o.name && type == o.type && notNull == o.notNull
               && defaultValue.toString() == o.defaultValue.toString()
               && primaryKeyPosition == o.primaryKeyPosition;
    }
};

//! The columns of a table in declared order.
QList<ColumnInfo> tableInfo(const QSqlDatabase &db, const QString &table);
//! The columns of a table by name, for comparisons that ignore the order.
QMap<QString, ColumnInfo> tableInfoByName(const QSqlDatabase &db, const QString &table);
//! "SELECT name FROM sqlite_master WHERE type='table'", in its order.
QStringList tableNames(const QSqlDatabase &db);
//! The CREATE text sqlite_master keeps for the table.
QString storedSql(const QSqlDatabase &db, const QString &table);

//! The application's configuration repository, built once per test program.
const Tebil::DCRUniversal &repository();

//! Turns off syncing and the journal file of a test database.
void makeQuick(const DbTest::TempDb &file);

//! A scenario database file as creation and the virtual-matrix rows leave it.
class NewScenarioDb : public DbTest::TempDb
{
public:
    explicit NewScenarioDb(bool foreignKeys = true);
};

/*!
 * A file of the given version: every table that version holds, with exactly
 * the columns of the version (types and clauses as a new file declares
 * them), and a scenario row stamped with the version and named "Old".
 */
void buildOldFile(const DbTest::TempDb &file, int version);

} // namespace ScenarioDbTest
