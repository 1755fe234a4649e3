#include "dbtestsupport.h"
#include "testutil.h"

#include "tebil/db/dberrors.h"
#include "tebil/db/dbfilefunctions.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

using DbTest::LogCapture;
using DbTest::TempDb;

namespace {

struct PragmaCase
{
    bool fast;
    bool exclusive;
    int synchronous;
    QString journalMode;
    QString lockingMode;
};

// Holds no state; it only ties the parameter type to the TEST_P below.
class DbFilePragmas : public ::testing::TestWithParam<PragmaCase>
{
};

// Content of a saved file, read through a connection of its own.
QStringList namesIn(const QString &path)
{
    // Stays empty if the file cannot be opened or has no such table, so a comparison with an
    // expected name fails instead of passing by accident.
    QStringList names;
    const QString connection = DbTest::uniqueConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // Opened for reading only, since SQLite would otherwise create a missing file, and the
        // check would change the directory it is meant to observe.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            // Lives only within this branch, so the query is gone before the connection is closed.
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT name FROM item ORDER BY id;"));
            while (query.next())
                names << query.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return names;
}

// The name is pasted into the SQL text, so callers pass names without a single quote.
void fillSource(const TempDb &source, const QString &name)
{
    source.exec(QStringLiteral("CREATE TABLE item(id INTEGER PRIMARY KEY, name TEXT);\n"
                               "INSERT INTO item VALUES(1, '%1');\n")
                    .arg(name));
}

// Lists folders as well as files, sorted by name, so any kind of leftover shows up in a
// comparison.
QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST_P(DbFilePragmas, AreSetForEachCombination)
{
    TempDb file;
    // These settings, apart from some journal modes, belong to the connection and not to the file.
    // They have to be read back through the same connection.
    Tebil::setConnectionPragmas(file.db(), GetParam().fast, GetParam().exclusive);
    EXPECT_EQ(file.scalar(QStringLiteral("PRAGMA foreign_keys;")).toInt(), 1);
    EXPECT_EQ(file.scalar(QStringLiteral("PRAGMA synchronous;")).toInt(), GetParam().synchronous);
    EXPECT_EQ(file.scalar(QStringLiteral("PRAGMA journal_mode;")).toString(), GetParam().journalMode);
    EXPECT_EQ(file.scalar(QStringLiteral("PRAGMA main.locking_mode;")).toString(), GetParam().lockingMode);
}

// The fast mode gives up syncing and keeps its journal in memory. The other two sync normally and
// truncate the journal file, and differ from each other in the locking mode alone.
INSTANTIATE_TEST_SUITE_P(
    DbFilePragmaCases, DbFilePragmas,
    ::testing::Values(PragmaCase{true, false, 0, QStringLiteral("memory"), QStringLiteral("normal")},
                      PragmaCase{false, false, 1, QStringLiteral("truncate"), QStringLiteral("normal")},
                      PragmaCase{false, true, 1, QStringLiteral("truncate"), QStringLiteral("exclusive")}));

// The plain suffix is tried first, then the numbered pattern from 1 upwards. With "P~new" and
// "P~new1" taken the answer is "P~new2"; with only "P~new1" taken the plain name is still free and
// wins.
TEST(DbFileSiblings, FirstFreeNameIsChosen)
{
    const struct
    {
        QStringList existing;
        QString expected;
    } cases[] = {
        {{}, QStringLiteral("P~new")},
        {{QStringLiteral("P~new")}, QStringLiteral("P~new1")},
        {{QStringLiteral("P~new"), QStringLiteral("P~new1")}, QStringLiteral("P~new2")},
        {{QStringLiteral("P~new1")}, QStringLiteral("P~new")},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        for (const QString &name : c.existing)
            ZuvTest::writeFile(dir, name, "x");
        EXPECT_EQ(Tebil::freeSiblingPath(dir.filePath(QStringLiteral("P")), QStringLiteral("~new"),
                                         QStringLiteral("~new%1")),
                  dir.filePath(c.expected))
            << c.existing.join(QLatin1Char(',')).toStdString();
    }
}

TEST(DbFileSave, MissingTargetIsWrittenDirectly)
{
    TempDb source;
    fillSource(source, QStringLiteral("fresh"));
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("project.hmxp"));
    ASSERT_TRUE(Tebil::saveDatabaseAs(source.db(), target));
    // A single entry shows that neither a sibling nor a journal file stays behind.
    EXPECT_EQ(entriesOf(out.path()), QStringList{QStringLiteral("project.hmxp")});
    EXPECT_EQ(namesIn(target), QStringList{QStringLiteral("fresh")});
}

TEST(DbFileSave, ExistingTargetIsReplacedThroughAFreeSibling)
{
    TempDb source;
    fillSource(source, QStringLiteral("new content"));
    TempDb old(QStringLiteral("P"));
    fillSource(old, QStringLiteral("old content"));
    const QString target = old.path();
    // Occupies the first sibling name, which forces the save to use "P~new1". A save that took
    // "P~new" without looking would destroy a file that is not its own.
    QFile blocker(target + QStringLiteral("~new"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("someone else's file");
    blocker.close();

    ASSERT_TRUE(Tebil::saveDatabaseAs(source.db(), target));
    EXPECT_EQ(namesIn(target), QStringList{QStringLiteral("new content")});
    // The sibling was renamed over the target, so its name is free again.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("~new1")));
    QFile untouched(target + QStringLiteral("~new"));
    ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
    EXPECT_EQ(untouched.readAll(), QByteArray("someone else's file"));
}

TEST(DbFileSave, QuotesInThePathAreData)
{
    // The path becomes part of an SQL statement. These names would end a string in double or in
    // single quotes, and two go on with a statement that drops the table if the rest were run as
    // SQL.
    const QStringList names{QStringLiteral("a\"b.db"), QStringLiteral("it's.db"),
                            QStringLiteral("x\"; DROP TABLE item; --.db"),
                            QStringLiteral("y'); DROP TABLE item; --.db")};
    TempDb source;
    fillSource(source, QStringLiteral("kept"));
    QTemporaryDir out;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString target = out.filePath(name);
        ASSERT_TRUE(Tebil::saveDatabaseAs(source.db(), target));
        EXPECT_EQ(namesIn(target), QStringList{QStringLiteral("kept")});
        // Saving over it again goes through the sibling name, which holds the quote too.
        ASSERT_TRUE(Tebil::saveDatabaseAs(source.db(), target));
        EXPECT_EQ(namesIn(target), QStringList{QStringLiteral("kept")});
    }
    // The source still has its table and row, so none of the DROP statements in the names was
    // executed.
    EXPECT_EQ(source.scalar(QStringLiteral("SELECT count(*) FROM item;")).toInt(), 1);
    // One file per name: the second save of each one removed its sibling.
    EXPECT_EQ(entriesOf(out.path()).size(), names.size());
}

// The directory of the target is missing. The save must report this and may not create part of the
// path.
TEST(DbFileSave, FailedCopyReportsFailureAndLeavesNothing)
{
    TempDb source;
    fillSource(source, QStringLiteral("x"));
    QTemporaryDir out;
    LogCapture log;
    EXPECT_FALSE(Tebil::saveDatabaseAs(source.db(), out.filePath(QStringLiteral("missing/dir/p.db"))));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Failed saving db:")));
    EXPECT_TRUE(entriesOf(out.path()).isEmpty());
}

TEST(DbFileSave, TargetThatCannotBeReplacedKeepsTheCopy)
{
    TempDb source;
    fillSource(source, QStringLiteral("saved"));
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("P"));
    // Makes the target a folder with something in it, which can neither be replaced by renaming a
    // file over it nor be removed as an empty one.
    ASSERT_TRUE(QDir(out.path()).mkpath(QStringLiteral("P/inner")));
    LogCapture log;
    EXPECT_FALSE(Tebil::saveDatabaseAs(source.db(), target));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Failed renaming file to")));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("to avoid data loss")));
    // The rename failed after the copy was complete. That copy is kept under the sibling name, so
    // the user's data can still be recovered from there.
    EXPECT_EQ(namesIn(target + QStringLiteral("~new")), QStringList{QStringLiteral("saved")});
    EXPECT_TRUE(QFileInfo(target).isDir());
}

// A missing table is neither empty nor full, so it is reported by an exception instead of a bool
// that a caller could mistake for an answer.
TEST(DbFileTables, EmptinessIsCountedOrThrows)
{
    TempDb file;
    file.exec(QStringLiteral("CREATE TABLE empty_one(id INTEGER);\n"
                             "CREATE TABLE full_one(id INTEGER);\n"
                             "INSERT INTO full_one VALUES(1);\n"));
    // One query object serves the three calls, so each has to work on a query that was used
    // before.
    QSqlQuery query(file.db());
    EXPECT_TRUE(Tebil::isTableEmpty(query, QStringLiteral("empty_one")));
    EXPECT_FALSE(Tebil::isTableEmpty(query, QStringLiteral("full_one")));
    try {
        Tebil::isTableEmpty(query, QStringLiteral("nope"));
        FAIL() << "no exception";
    } catch (const Tebik::DbSelectFailed &e) {
        // The message has the full statement first and the driver's error after the arrow, enough
        // to find the failing query from a log.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("DB query failed: SELECT count(*) FROM nope; -> ")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table")));
    }
}
