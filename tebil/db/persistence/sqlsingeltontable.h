#pragma once

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace Tebik {

/*!
 * Maps the one row of a settings table to named columns. A column is read on
 * first use and cached; a change is written with one UPDATE (the table holds
 * exactly one row, so there is no WHERE clause) and announced by name.
 *
 * Table and column names are put into the SQL text and must be code
 * constants; a name that is not a plain identifier is refused.
 */
class SqlSingeltonTable : public QObject
{
    Q_OBJECT

public:
    SqlSingeltonTable(const QSqlDatabase &database, const QString &table, QObject *parent = nullptr);
    ~SqlSingeltonTable() override;

    QVariant value(const QString &column) const;
    void setValue(const QString &column, const QVariant &value);
    void setValues(QVariantMap values);
    void loadColumns(const QStringList &columns);
    /*!
     * Caches every column of the row with one query, for a connection that
     * nothing else writes (a read-only probe reads a dozen settings). False,
     * and the cache as it was, when the row cannot be read.
     */
    bool loadRow();
    void clearCache();

    QSqlDatabase database() const { return mDatabase; }
    QString tableName() const { return mTable; }

Q_SIGNALS:
    void somethingChanged(const QString &column);

private:
    QVariant selectValue(const QString &column) const;

    QSqlDatabase mDatabase;
    QString mTable;
    mutable QHash<QString, QVariant> mCache;
};

//! True for a plain SQL identifier (letters, digits, underscores; not starting with a digit).
bool isPlainSqlName(const QString &name);

} // namespace Tebik
