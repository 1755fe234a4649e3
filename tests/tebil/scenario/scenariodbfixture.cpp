/*
 * Provides the databases that scenario tests work on and helpers to read their schema.
 * NewScenarioDb holds the current tables and the virtual matrix, while buildOldFile creates the
 * tables as an earlier file version had them. The latter takes the column declarations from a
 * fresh NewScenarioDb and the choice of tables and columns from the table layouts. Schema
 * questions go to SQLite itself, through table_info and sqlite_master.
 */
#include "scenariodbfixture.h"

#include "tebil/scenario/file/scenariofile.h"

#include "tebik/config/dcruniversal.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

namespace ScenarioDbTest {

// Lists the columns in declared order; a table that does not exist gives an empty list without a
// failure.
QList<ColumnInfo> tableInfo(const QSqlDatabase &db, const QString &table)
{
    QList<ColumnInfo> columns;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1);").arg(table))) {
        ADD_FAILURE() << query.lastError().text().toStdString();
        return columns;
    }
    while (query.next()) {
        // Field 5 is the place in the primary key counted from 1, with 0 for columns outside it.
        columns.append(ColumnInfo{query.value(1).toString(), query.value(2).toString(), query.value(3).toInt() != 0,
                                  query.value(4), query.value(5).toInt()});
    }
    return columns;
}

// The map is sorted by name and loses the declared order; use tableInfo where the order counts.
QMap<QString, ColumnInfo> tableInfoByName(const QSqlDatabase &db, const QString &table)
{
    QMap<QString, ColumnInfo> byName;
    for (const ColumnInfo &column : tableInfo(db, table))
        byName.insert(column.name, column);
    return byName;
}

QStringList tableNames(const QSqlDatabase &db)
{
    QStringList names;
    QSqlQuery query(db);
    query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

// Returns a null string if the table does not exist.
QString storedSql(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?"));
    query.addBindValue(table);
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}

// One repository is shared by all callers, made on first use and kept until the process ends, so
// static objects can still use it during shutdown.
const Tebil::DCRUniversal &repository()
{
    static Tebil::DCRUniversal *repo = new Tebil::DCRUniversal();
    return *repo;
}

void makeQuick(const DbTest::TempDb &file)
{
    // Test files need not survive a crash; without syncing, schema changes cost no disk flushes.
    file.exec(QStringLiteral("PRAGMA synchronous=OFF;\nPRAGMA journal_mode=MEMORY;\n"));
}

NewScenarioDb::NewScenarioDb(bool foreignKeys)
{
    makeQuick(*this);
    // Set before the tables are made, because SQLite ignores this switch inside a transaction.
    if (foreignKeys)
        exec(QStringLiteral("PRAGMA foreign_keys=ON;"));
    Tebil::createScenarioTables(db());
    Tebil::ensureVirtualMatrix(db(), repository());
}

// Carries over names, types, NOT NULL, defaults and the primary key; foreign keys and other
// constraints are not recreated.
void buildOldFile(const DbTest::TempDb &file, int version)
{
    makeQuick(file);
    const NewScenarioDb reference(false);
    for (const Tebil::ScenarioTableLayout &layout : Tebil::scenarioTableLayouts()) {
        if (!layout.existsIn(version))
            continue;
        const QMap<QString, ColumnInfo> declared = tableInfoByName(reference.db(), layout.table);
        QStringList names = layout.isReadWhole() ? QStringList() : layout.columnsFor(version);
        if (layout.isReadWhole()) {
            for (const ColumnInfo &column : tableInfo(reference.db(), layout.table))
                names.append(column.name);
        }
        QStringList definitions;
        QStringList keys;
        for (const QString &name : names) {
            // On a const QMap this returns a value, which the reference keeps alive; an unknown
            // name would give an empty ColumnInfo.
            const ColumnInfo &column = declared[name];
            QString definition = name + QLatin1Char(' ') + column.type;
            if (column.notNull)
                definition += QStringLiteral(" NOT NULL");
            // table_info gives the default as SQL text, with the quotes of a string, so it can be
            // pasted back unchanged.
            if (!column.defaultValue.isNull())
                definition += QStringLiteral(" DEFAULT ") + column.defaultValue.toString();
            definitions.append(definition);
            if (column.primaryKeyPosition > 0)
                keys.append(name);
        }
        // A separate clause also serves keys of several columns, such as PRIMARY KEY(a, b).
        if (!keys.isEmpty())
            definitions.append(QStringLiteral("PRIMARY KEY(%1)").arg(keys.join(QStringLiteral(", "))));
        file.exec(QStringLiteral("CREATE TABLE %1(%2);").arg(layout.table, definitions.join(QStringLiteral(", "))));
    }
    // One row with recognisable values lets a test see whether they survive; its columns are the
    // basic ones.
    QSqlQuery row(file.db());
    row.prepare(QStringLiteral("INSERT INTO scenario(id, file_version, name, description, temperature, coherent_threshold,"
                               " excitation_spectrum, system_input_voltage, listener_colour_index)"
                               " VALUES (1, ?, 'Old', 'from before', 25.0, 40, '2', 2.0, 3)"));
    row.addBindValue(version);
    if (!row.exec())
        ADD_FAILURE() << row.lastError().text().toStdString();
}

} // namespace ScenarioDbTest
