#include "tebil/db/databaseexport.h"

#include "tebil/db/dbfilefunctions.h"

#include <QDebug>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

namespace Tebil {

namespace {

//! Whether writing target would replace the source file itself. A link is
//! replaced by the final rename, not the file it names.
bool isSourceFile(const QString &target, const QString &sourceFile)
{
    const QFileInfo info(target);
    if (info.isSymLink())
        return false;
    const QString canonical = info.canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(sourceFile).canonicalFilePath();
}

} // namespace

int writeDatabaseExport(const QString &connection, const QString &target, const QString &sourceFile,
                        const QStringList &tableStatements, const ExportFill &fill)
{
    // The export would take the place of the database it is read from, under
    // the open connection of its owner.
    if (isSourceFile(target, sourceFile)) {
        qWarning() << "Refusing to export a database over itself:" << target;
        return 2;
    }
    // Always written beside the target and renamed over it: an export cut
    // short never carries the target's name, and a link (dangling or not) is
    // replaced instead of the file it points to being written.
    const QString path = freeSiblingPath(target, QStringLiteral("~"), QStringLiteral("~%1"));
    {
        if (QSqlDatabase::contains(connection))
            QSqlDatabase::removeDatabase(connection);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            qWarning() << "Failed to open db" << path;
            return 2;
        }
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA synchronous=OFF;"))
            || !query.exec(QStringLiteral("PRAGMA journal_mode=MEMORY;"))) {
            qWarning() << "Failed setting pragmas:" << query.lastError().text();
            return 2;
        }
        ExportSteps tables(query);
        for (const QString &statement : tableStatements)
            tables(query.exec(statement));
        if (!tables.ok()) {
            qWarning() << "Failed creating tables:" << tables.error();
            return 2;
        }
        // The path is bound, never put into the statement.
        query.prepare(QStringLiteral("ATTACH DATABASE ? AS src;"));
        query.addBindValue(sourceFile);
        if (!query.exec()) {
            qWarning() << "Failed attaching db:" << query.lastError().text();
            return 2;
        }

        // A failed export keeps its registration but must not keep the source
        // attached: an open read of it would lock the working database.
        auto release = [&db, &query](bool inTransaction) {
            query.finish();
            if (inTransaction)
                db.rollback();
            query.exec(QStringLiteral("DETACH DATABASE src;"));
            query = QSqlQuery();
            db.close();
        };
        ExportSteps step(query);
        const bool inTransaction = db.transaction();
        if (!inTransaction)
            step.fail(db.lastError().text());
        try {
            fill(db, query, step);
        } catch (...) {
            release(inTransaction);
            throw;
        }
        query.finish();
        // Committed even after a failed statement, as the transaction's own result.
        bool committed = true;
        if (!db.commit()) {
            committed = false;
            step.fail(db.lastError().text());
        }
        if (!step.ok()) {
            qWarning() << "Failed inserting data:" << step.error();
            release(inTransaction && !committed);
            return 2;
        }
        if (!query.exec(QStringLiteral("DETACH DATABASE src;"))) {
            qWarning() << "Failed detaching db:" << query.lastError().text();
            release(false);
            return 2;
        }
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!renameOver(path, target))
        return 1;
    return 0;
}

} // namespace Tebil
