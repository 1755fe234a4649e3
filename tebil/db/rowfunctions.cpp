/*
 * Builds and runs the SQL for reading, updating and inserting single rows, and for reading whole
 * tables. Values are bound to placeholders, but table and column names go into the statement text
 * unquoted, so they must be valid SQL as they stand. Where a key is needed, it is the first column
 * or field. Writes report failure by exception, whereas selectRecord() only logs it.
 */
#include "tebil/db/rowfunctions.h"

#include "tebil/db/dberrors.h"

#include <QDebug>
#include <QSqlError>

namespace Tebil {

void execOrThrow(QSqlQuery &query)
{
    if (!query.exec())
        throw Tebik::DbTransactionFailed(Tebik::failedQueryDetail(query));
}

QSqlRecord selectRecord(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                        int id)
{
    QSqlQuery query(db);
    // The id is bound only once prepare has succeeded, and the lambda keeps both steps in one
    // result. For table t and columns id, name the text is SELECT id, name FROM t WHERE id=?;
    const bool ok = query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?;")
                                      .arg(columns.join(QStringLiteral(", ")), table,
                                           columns.value(0)))
        && [&] {
               query.addBindValue(id);
               return query.exec();
           }();
    if (!ok) {
        qWarning() << query.lastQuery() << "failed:" << query.lastError().text();
        return query.record();
    }
    if (!query.next())
        qDebug() << "id" << id << "not found in" << table;
    return query.record();
}

void updateRecord(const QSqlDatabase &db, const QSqlRecord &record, const QString &table)
{
    // An UPDATE without assignments can never succeed; a failing write would
    // otherwise stay queued and block every later save.
    if (record.count() < 2)
        return;
    // Field 0 is left out of the assignments because it selects the row. A record id=7, name=A,
    // pos=2 gives UPDATE t SET name = ?, pos = ? WHERE id=?; and binds A, 2, 7.
    QStringList assignments;
    for (int i = 1; i < record.count(); ++i)
        assignments << record.fieldName(i) + QStringLiteral(" = ?");
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?;")
                           .arg(table, assignments.join(QStringLiteral(", ")), record.fieldName(0))))
        throw Tebik::DbTransactionFailed(Tebik::failedQueryDetail(query));
    for (int i = 1; i < record.count(); ++i)
        query.addBindValue(record.value(i));
    // Placeholders are filled by position, so the key has to be bound last.
    query.addBindValue(record.value(0));
    execOrThrow(query);
}

QSqlQuery selectAllRecords(const QSqlDatabase &db, const QString &table, const QStringList &columns)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3;")
                        .arg(columns.join(QStringLiteral(", ")), table, columns.value(0))))
        throw Tebik::DbSelectFailed(Tebik::failedQueryDetail(query));
    // The query stands before the first row, so the caller has to call next() before reading.
    return query;
}

void fetchAllRows(QSqlQueryModel *model)
{
    // One fetchMore() adds only a batch of rows, hence the loop.
    while (model->canFetchMore())
        model->fetchMore();
}

} // namespace Tebil

namespace Tebil {

int insertRecord(const QSqlDatabase &db, const QSqlRecord &record, const QString &table)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (int i = 0; i < record.count(); ++i) {
        // Fields not marked as generated are left to the database, for example an id it assigns
        // itself. The three lists grow together, so names, marks and values stay aligned. With no
        // generated field the text becomes INSERT INTO t() VALUES();, which SQLite rejects, and
        // the function throws.
        if (!record.isGenerated(i))
            continue;
        names.append(record.fieldName(i));
        marks.append(QStringLiteral("?"));
        values.append(record.value(i));
    }
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("INSERT INTO %1(%2) VALUES(%3);")
                           .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
        throw Tebik::DbTransactionFailed(Tebik::failedQueryDetail(query));
    for (const QVariant &value : values)
        query.addBindValue(value);
    qDebug() << query.lastQuery();
    execOrThrow(query);
    return query.lastInsertId().toInt();
}

} // namespace Tebil
