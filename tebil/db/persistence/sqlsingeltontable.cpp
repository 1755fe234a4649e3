/*
 * Reads and writes named columns of a one-row table through a cache that value() fills on demand
 * and loadColumns() or loadRow() fill ahead. A write is compared with the current value first; if
 * it differs, the column's entry is dropped and somethingChanged is emitted, so the next read
 * queries the database again. Names are checked before a statement is prepared or run, because SQL
 * placeholders can stand for values but not for identifiers.
 */
#include "tebil/db/persistence/sqlsingeltontable.h"

#include "tebil/db/dberrors.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Tebik {

bool isPlainSqlName(const QString &name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        // Compared as ASCII codes because QChar::isLetter() would also accept letters such as ä.
        // "has_aes" passes, "has aes" and "a;b" do not.
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

SqlSingeltonTable::SqlSingeltonTable(const QSqlDatabase &database, const QString &table,
                                     QObject *parent)
    : QObject(parent)
    , mDatabase(database)
    , mTable(table)
{
}

SqlSingeltonTable::~SqlSingeltonTable() = default;

QVariant SqlSingeltonTable::value(const QString &column) const
{
    const auto it = mCache.constFind(column);
    if (it != mCache.constEnd())
        return it.value();
    const QVariant result = selectValue(column);
    // An invalid QVariant from a failed read is cached as well, so the column is not queried again
    // until its entry is removed or overwritten.
    mCache.insert(column, result);
    return result;
}

QVariant SqlSingeltonTable::selectValue(const QString &column) const
{
    const QString statement = QStringLiteral("SELECT %1 FROM %2;").arg(column, mTable);
    if (!isPlainSqlName(column) || !isPlainSqlName(mTable)) {
        qCritical() << "Failed to execute query:" << statement << "(not a plain column or table name)";
        return QVariant();
    }
    QSqlQuery query(mDatabase);
    if (query.prepare(statement) && query.exec() && query.next())
        return query.value(0);
    qCritical() << "Failed to execute query:" << statement << query.lastError().text();
    return QVariant();
}

void SqlSingeltonTable::loadColumns(const QStringList &columns)
{
    const QString statement = QStringLiteral("SELECT %1 FROM %2;")
                                  .arg(columns.join(QStringLiteral(", ")), mTable);
    // The checks and the query come before the first cache insert, so an exception leaves the
    // cache as it was.
    for (const QString &column : columns) {
        if (!isPlainSqlName(column))
            throw DbSelectFailed(statement + QStringLiteral(" -> not a plain column name: ") + column);
    }
    if (columns.isEmpty() || !isPlainSqlName(mTable))
        throw DbSelectFailed(statement + QStringLiteral(" -> no columns or not a plain table name"));

    QSqlQuery query(mDatabase);
    if (!query.prepare(statement) || !query.exec())
        throw DbSelectFailed(failedQueryDetail(query));
    if (!query.next())
        throw DbSelectFailed(QStringLiteral("Singleton %1 contains no entry").arg(mTable));
    for (int i = 0; i < columns.size(); ++i)
        mCache.insert(columns.at(i), query.value(i));
}

bool SqlSingeltonTable::loadRow()
{
    if (!isPlainSqlName(mTable))
        return false;
    QSqlQuery query(mDatabase);
    if (!query.exec(QStringLiteral("SELECT * FROM %1;").arg(mTable)) || !query.next())
        return false;
    const QSqlRecord row = query.record();
    // Entries are overwritten by column name, and the cache is not cleared first.
    for (int i = 0; i < row.count(); ++i)
        mCache.insert(row.fieldName(i), row.value(i));
    return true;
}

void SqlSingeltonTable::setValue(const QString &column, const QVariant &value)
{
    // The parameter hides the method of the same name, hence this->. The call may run a SELECT if
    // the column is not cached yet.
    const QVariant current = this->value(column);
    if (value == current)
        return;
    // Dropped before the signal, so that a listener calling value() reads the stored state and not
    // the old entry, even when the update failed.
    mCache.remove(column);

    const QString statement = QStringLiteral("UPDATE %1 SET %2 = ?").arg(mTable, column);
    QSqlQuery query(mDatabase);
    bool ok = isPlainSqlName(column) && isPlainSqlName(mTable) && query.prepare(statement);
    if (ok) {
        query.addBindValue(value);
        ok = query.exec();
    }
    // Listeners still hear about the attempt; a re-read shows what is stored.
    if (!ok)
        qCritical() << "Failed to update" << mTable << "column" << column << ":"
                    << query.lastError().text();
    Q_EMIT somethingChanged(column);
}

void SqlSingeltonTable::setValues(QVariantMap values)
{
    // The map is taken by value because unchanged entries are erased from it here. If name stays
    // the same and has_aes changes, the statement sets has_aes alone and one signal follows; if
    // nothing changes, no statement runs.
    QStringList assignments;
    bool namesOk = isPlainSqlName(mTable);
    for (auto it = values.begin(); it != values.end();) {
        if (it.value() == value(it.key())) {
            it = values.erase(it);
            continue;
        }
        namesOk = namesOk && isPlainSqlName(it.key());
        assignments << QStringLiteral("%1 = ?").arg(it.key());
        ++it;
    }
    if (assignments.isEmpty())
        return;

    const QString statement = QStringLiteral("UPDATE %1 SET %2;")
                                  .arg(mTable, assignments.join(QStringLiteral(", ")));
    QSqlQuery query(mDatabase);
    bool ok = namesOk && query.prepare(statement);
    if (ok) {
        // Placeholders are positional. The assignments were built in the map's key order from the
        // entries that remain, so this loop must walk the same map in the same order.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            query.addBindValue(it.value());
        ok = query.exec();
    }
    if (!ok)
        qCritical() << "Failed to update" << mTable << "columns" << values.keys() << ":"
                    << query.lastError().text();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        mCache.remove(it.key());
        Q_EMIT somethingChanged(it.key());
    }
}

void SqlSingeltonTable::clearCache()
{
    mCache.clear();
}

} // namespace Tebik
