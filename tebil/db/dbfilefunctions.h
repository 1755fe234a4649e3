#pragma once

#include <QSqlDatabase>
#include <QString>

QT_BEGIN_NAMESPACE
class QSqlQuery;
QT_END_NAMESPACE

namespace Tebil {

//! Sets the connection pragmas; errors are not reported.
void setConnectionPragmas(const QSqlDatabase &connection, bool fast, bool exclusive);

//! Something occupies the path: a file, a directory or a symbolic link, even a dangling one.
bool pathExists(const QString &path);

//! Replaces target by from in one rename, so a crash leaves either the old or the new file.
bool renameOver(const QString &from, const QString &target);

/*!
 * Writes a compacted copy of the open database to target. The copy is made
 * under a free sibling name ("~new", "~new1", ...) and renamed to target once
 * complete, so target is the old file or the new one, whole, and a missing
 * target is either still missing or whole.
 */
bool saveDatabaseAs(const QSqlDatabase &connection, const QString &target);

//! The first of base + firstSuffix, base + pattern(1), base + pattern(2) ... that does not exist.
QString freeSiblingPath(const QString &base, const QString &firstSuffix, const QString &pattern);

/*!
 * Whether the database attached to the connection under schema passes
 * SQLite's integrity check; if not, problem (when given) holds the first
 * finding. A file is checked before its tables are copied into a working
 * database: where both sides declare a table alike, SQLite copies its records
 * and index entries as they are, so a damaged file would damage the working
 * database too. schema is a name of ours, never outside text.
 */
bool isAttachedDatabaseIntact(const QSqlDatabase &connection, const QString &schema, QString *problem = nullptr);

//! Throws Tebik::DbSelectFailed when the count cannot be read.
bool isTableEmpty(QSqlQuery &query, const QString &table);

} // namespace Tebil
