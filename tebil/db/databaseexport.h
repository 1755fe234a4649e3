#pragma once

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>

namespace Tebil {

//! Collects the outcome of the statements of one export transaction.
class ExportSteps
{
public:
    explicit ExportSteps(QSqlQuery &query)
        : mQuery(query)
    {
    }

    //! Counts a statement's result; a failure keeps the query's error text.
    void operator()(bool stepOk)
    {
        if (!stepOk)
            fail(mQuery.lastError().text());
    }
    void fail(const QString &error)
    {
        mOk = false;
        mError = error;
    }
    bool ok() const { return mOk; }
    QString error() const { return mError; }

private:
    QSqlQuery &mQuery;
    bool mOk = true;
    QString mError;
};

/*!
 * Writes an export of the database file \a sourceFile to \a target through its
 * own connection \a connection: creates the tables of \a tableStatements (all
 * of them run), attaches the source as "src" and lets \a fill add the rows in
 * one transaction. The export is written under a free sibling name ("~",
 * "~1", ...) and only takes the target's place at the very end, by one rename
 * (which replaces a symbolic link itself, dangling or not); a target that did
 * not exist is whole or missing.
 *
 * Answers 0 when written and in place, 1 when written but the old target
 * could not be replaced (the export stays under its sibling name), 2 when the
 * export failed; a failed export stays as far as it was written and the
 * connection stays registered until the next export replaces it.
 */
using ExportFill = std::function<void(QSqlDatabase &database, QSqlQuery &query, ExportSteps &step)>;
int writeDatabaseExport(const QString &connection, const QString &target, const QString &sourceFile,
                        const QStringList &tableStatements, const ExportFill &fill);

} // namespace Tebil
