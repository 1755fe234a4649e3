#include "tebil/db/dbfilefunctions.h"

#include "tebil/db/dberrors.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <filesystem>
#include <system_error>

namespace Tebil {

namespace {

std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace

bool pathExists(const QString &path)
{
    // A dangling link or a directory still occupies the name.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

void setConnectionPragmas(const QSqlDatabase &connection, bool fast, bool exclusive)
{
    QSqlQuery query(connection);
    query.exec(QStringLiteral("PRAGMA foreign_keys=ON;"));
    if (fast) {
        query.exec(QStringLiteral("PRAGMA synchronous=OFF;"));
        query.exec(QStringLiteral("PRAGMA journal_mode=MEMORY;"));
    } else {
        query.exec(QStringLiteral("PRAGMA journal_mode=TRUNCATE;"));
        if (exclusive)
            query.exec(QStringLiteral("PRAGMA main.locking_mode=EXCLUSIVE;"));
        query.exec(QStringLiteral("PRAGMA synchronous=NORMAL;"));
    }
}

bool isAttachedDatabaseIntact(const QSqlDatabase &connection, const QString &schema, QString *problem)
{
    QSqlQuery query(connection);
    // One finding is enough to refuse the file; SQLite stops there.
    if (!query.exec(QStringLiteral("PRAGMA %1.integrity_check(1);").arg(schema))) {
        if (problem)
            *problem = query.lastError().text();
        return false;
    }
    const QString result = query.next() ? query.value(0).toString() : QString();
    if (result == QLatin1String("ok"))
        return true;
    if (problem)
        *problem = result;
    return false;
}

bool renameOver(const QString &from, const QString &target)
{
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(target), error);
    return !error;
}

bool saveDatabaseAs(const QSqlDatabase &connection, const QString &target)
{
    // Written beside the target and renamed over it, also when there is no
    // target yet: a copy cut short by a crash never carries the target's name.
    const QString tempPath = freeSiblingPath(target, QStringLiteral("~new"), QStringLiteral("~new%1"));

    // The path is bound, never spliced into the statement.
    QSqlQuery query(connection);
    const bool written = query.prepare(QStringLiteral("VACUUM INTO ?;")) && [&] {
        query.addBindValue(tempPath);
        return query.exec();
    }();
    if (!written) {
        qWarning() << "Failed saving db:" << query.lastError().text();
        // Whatever a failed copy left behind did not exist before.
        if (pathExists(tempPath))
            QFile::remove(tempPath);
        return false;
    }
    if (!renameOver(tempPath, target)) {
        qCritical() << "Failed renaming file to" << target << "... leaving @" << tempPath
                    << "to avoid data loss";
        return false;
    }
    return true;
}

QString freeSiblingPath(const QString &base, const QString &firstSuffix, const QString &pattern)
{
    // A pattern without a number place would never find a free name.
    const QString numbered = pattern.contains(QLatin1String("%1")) ? pattern
                                                                   : pattern + QLatin1String("%1");
    QString candidate = base + firstSuffix;
    for (qint64 n = 1; pathExists(candidate); ++n)
        candidate = base + QString(numbered).replace(QLatin1String("%1"), QString::number(n));
    return candidate;
}

bool isTableEmpty(QSqlQuery &query, const QString &table)
{
    if (!query.exec(QStringLiteral("SELECT count(*) FROM %1;").arg(table)))
        throw Tebik::DbSelectFailed(Tebik::failedQueryDetail(query));
    if (!query.next())
        throw Tebik::DbSelectFailed(QStringLiteral("count(*) on \"%1\" returned no result").arg(table));
    return query.value(0).toLongLong() == 0;
}

} // namespace Tebil
