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

} // namespace TestSql
