/*
 * Makes exports fail after they have read from the source, and checks that no lock on the source
 * outlives the call. The failure comes once as a reported step and once as an exception, since
 * these leave the export by different paths. A second connection then tries to write to the source
 * and reports the error text, if any.
 */
#include "dbtestsupport.h"
#include "testutil.h"

#include "tebil/db/databaseexport.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace {

// Writes to the file through a connection that gives up at once on a lock.
QString writeWithoutWaiting(const QString &path)
{
    // Returns the error text of the insert, empty on success. The caller compares the text itself,
    // so a failed test shows the reason, for instance a locked database.
    const QString connection = DbTest::uniqueConnectionName();
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // Without this SQLite would wait for the lock for some time, and a lock released late
        // could go unnoticed.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.setDatabaseName(path);
        if (!db.open())
            return db.lastError().text();
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("INSERT INTO item VALUES(9, 'z');")))
            error = query.lastError().text();
        // Assigning an empty query finalizes the statement, which otherwise would still refer to
        // the connection when it is closed and removed.
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return error;
}

} // namespace

TEST(DatabaseExportRelease, AFailedExportLeavesTheSourceWritable)
{
    const struct
    {
        const char *what;
        bool throws;
    } cases[] = {{"failing statement", false}, {"throwing fill", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new source for each case, so that a lock or row left by one cannot affect the other.
        DbTest::TempDb source;
        source.exec(QStringLiteral("CREATE TABLE item(id INTEGER PRIMARY KEY, name TEXT);\n"
                                   "INSERT INTO item VALUES(1, 'a');"));
        const QString target = source.dirPath() + QStringLiteral("/out.padd");
        const bool throws = c.throws;
        auto fill = [throws](QSqlDatabase &, QSqlQuery &query, Tebil::ExportSteps &step) {
            // Reading the source inside the export's transaction takes a lock on it.
            step(query.exec(QStringLiteral("CREATE TABLE copy AS SELECT * FROM src.item;")));
            if (throws)
                throw std::runtime_error("conversion failed");
            // Reached only in the case that does not throw. The copy above has succeeded, so this
            // call alone makes the export fail.
            step.fail(QStringLiteral("unreadable row"));
        };
        DbTest::LogCapture log;
        if (throws) {
            // The export does its clean-up and still lets the exception of the fill function
            // through to the caller, with its type unchanged.
            EXPECT_THROW(Tebil::writeDatabaseExport("release_export", target, source.path(),
                                                    {QStringLiteral("CREATE TABLE item(id INTEGER);")}, fill),
                         std::runtime_error);
        } else {
            EXPECT_EQ(Tebil::writeDatabaseExport("release_export", target, source.path(),
                                                 {QStringLiteral("CREATE TABLE item(id INTEGER);")}, fill),
                      2);
        }
        // The insert succeeds only if the export has ended its transaction and given up the
        // source.
        EXPECT_EQ(writeWithoutWaiting(source.path()), QString());
        // What was written stays, under the sibling name it was written to; the target name stays free.
        EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("~")));
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}
