#pragma once
// Test fixtures write the rows they need with plain SQL; a statement that
// fails is a test failure that names the statement and the driver's reason.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <gtest/gtest.h>

namespace TestSql {

//! Runs the statement with the values bound in order; the id of an inserted row.
inline QVariant exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    EXPECT_TRUE(query.prepare(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    for (const QVariant &value : values)
        query.addBindValue(value);
    EXPECT_TRUE(query.exec()) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    return query.lastInsertId();
}

/*!
 * Inserts a row that breaks a NOT NULL declaration of the table, as damage to
 * a file's pages can: the declaration ("name TEXT NOT NULL") is lifted from
 * the stored schema for the insert and put back, so SQLite's integrity check
 * finds the row, while the table reads as declared.
 */
inline void insertDespiteNotNull(const QSqlDatabase &db, const QString &table, const QString &declaration,
                                 const QString &insert)
{
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA schema_version;")) && query.next());
    const int version = query.value(0).toInt();
    query.finish();
    QString lifted = declaration;
    lifted.remove(QStringLiteral(" NOT NULL"));
    const auto declare = [&](const QString &from, const QString &to, int bump) {
        exec(db, QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, ?, ?) WHERE name = ?;"), {from, to, table});
        // A new schema version makes the connection read the stored schema again.
        exec(db, QStringLiteral("PRAGMA schema_version = %1;").arg(version + bump));
    };
    exec(db, QStringLiteral("PRAGMA writable_schema = ON;"));
    declare(declaration, lifted, 1);
    exec(db, insert);
    declare(lifted, declaration, 2);
    exec(db, QStringLiteral("PRAGMA writable_schema = OFF;"));
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA integrity_check;")) && query.next());
    ASSERT_NE(query.value(0).toString(), QStringLiteral("ok")) << "the row was refused";
}

} // namespace TestSql
