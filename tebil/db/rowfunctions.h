#pragma once

#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace Tebil {

//! Executes a prepared query; throws Tebik::DbTransactionFailed on failure.
void execOrThrow(QSqlQuery &query);

/*!
 * The row whose key (the first column) is id. Never throws: a failure or a
 * missing row is logged and gives the field names without values.
 */
QSqlRecord selectRecord(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                        int id);

/*!
 * Writes every field but the key (field 0) of record to its row. A record
 * with only the key has nothing to write and is left alone. Throws
 * Tebik::DbTransactionFailed on failure.
 */
void updateRecord(const QSqlDatabase &db, const QSqlRecord &record, const QString &table);

//! All rows of table ordered by the first column; throws Tebik::DbSelectFailed.
QSqlQuery selectAllRecords(const QSqlDatabase &db, const QString &table, const QStringList &columns);

/*!
 * A query model over SQLite holds only its first rows until asked for more;
 * counts, checks, exports and digests need every row.
 */
void fetchAllRows(QSqlQueryModel *model);

} // namespace Tebil

namespace Tebil {

/*!
 * Inserts the generated fields of record into table and returns the new
 * row's id. Throws Tebik::DbTransactionFailed on failure.
 */
int insertRecord(const QSqlDatabase &db, const QSqlRecord &record, const QString &table);

} // namespace Tebil
