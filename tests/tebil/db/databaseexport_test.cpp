/*
 * Exports a source database into a new file and checks that the target is either replaced
 * completely or left as it was. The caller passes the table definitions and a fill function; the
 * export creates the tables, makes the source reachable as "src" and lets the function copy rows,
 * collecting each result in an ExportSteps object. The answer is 0 on success and 2 for the
 * failures tried here. The source lies in a directory of its own, so a listing of the output
 * directory shows what the export left behind.
 */
#include "dbtestsupport.h"
#include "testutil.h"

#include "tebil/db/databaseexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

using DbTest::LogCapture;
using DbTest::TempDb;

namespace {

// The columns must match those of the source table in number and order, because copyItems uses
// SELECT * without a column list.
const QStringList kTables{QStringLiteral("CREATE TABLE item(id INTEGER PRIMARY KEY, name TEXT);")};

// The smallest useful fill function. Passing the result of exec to step is what makes a failed
// statement known to the export; a result that is not passed on would go unnoticed.
void copyItems(QSqlDatabase &, QSqlQuery &query, Tebil::ExportSteps &step)
{
    step(query.exec(QStringLiteral("INSERT INTO item SELECT * FROM src.item;")));
}

// Returns the names joined by commas, such as "a,b", or an empty text if the file cannot be opened
// or has no such table. It uses its own connection, so it sees what is in the file and nothing of
// the export's state.
QString itemsIn(const QString &path)
{
    const QString connection = DbTest::uniqueConnectionName();
    QString names;
    {
        // The inner block destroys the handle before removeDatabase runs; Qt warns about a
        // connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (db.open())
            names = DbTest::scalarOn(db, QStringLiteral("SELECT group_concat(name) FROM item;")).toString();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return names;
}

class DatabaseExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source.exec(QStringLiteral("CREATE TABLE item(id INTEGER PRIMARY KEY, name TEXT);\n"
                                   "INSERT INTO item VALUES(1, 'a');\n"
                                   "INSERT INTO item VALUES(2, 'b');"));
        ASSERT_TRUE(out.isValid());
        // Only a path so far. No file exists there until a test creates one.
        target = out.filePath(QStringLiteral("lib.padd"));
    }

    TempDb source;
    QTemporaryDir out;
    QString target;
};

} // namespace

TEST_F(DatabaseExport, WritesNewTargetAndReplacesAnExistingOne)
{
    ASSERT_EQ(Tebil::writeDatabaseExport("test_export", target, source.path(), kTables, copyItems), 0);
    EXPECT_EQ(itemsIn(target), "a,b");
    // The connection name has to be free again, since the second export below uses the same one.
    EXPECT_FALSE(QSqlDatabase::contains("test_export"));

    source.exec(QStringLiteral("INSERT INTO item VALUES(3, 'c');"));
    ASSERT_EQ(Tebil::writeDatabaseExport("test_export", target, source.path(), kTables, copyItems), 0);
    EXPECT_EQ(itemsIn(target), "a,b,c");
    // The listing also shows that no temporary sibling file remains.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"lib.padd"});
}

TEST_F(DatabaseExport, ADanglingLinkAsTargetIsReplacedNotWrittenThrough)
{
    const QString elsewhere = out.filePath(QStringLiteral("elsewhere.padd"));
    ASSERT_TRUE(QFile::link(elsewhere, target));
    // QFileInfo::exists follows links, so a dangling link looks like a free name. An export that
    // relied on this and opened the path would create the file at the far end of the link.
    ASSERT_FALSE(QFileInfo::exists(target));

    ASSERT_EQ(Tebil::writeDatabaseExport("test_export", target, source.path(), kTables, copyItems), 0);
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(itemsIn(target), "a,b");
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    // QDir::System is needed to list broken links, which QDir::Files alone leaves out.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::System), QStringList{"lib.padd"});
}

TEST_F(DatabaseExport, FailuresAnswerTwoAndLeaveTheTargetAlone)
{
    // Puts "a,b" in the target first, the content that must survive each failing case below.
    ASSERT_EQ(Tebil::writeDatabaseExport("test_export", target, source.path(), kTables, copyItems), 0);

    const struct
    {
        const char *what;
        QStringList tables;
        Tebil::ExportFill fill;
        // Start of the expected warning, which tells a failure to create tables from a failure to
        // fill them.
        const char *log;
    } cases[] = {
        {"bad table", {QStringLiteral("CREATE TABLE item(;"), kTables.first()}, copyItems, "Failed creating tables:"},
        {"failing statement", kTables,
         [](QSqlDatabase &, QSqlQuery &query, Tebil::ExportSteps &step) {
             step(query.exec(QStringLiteral("INSERT INTO missing SELECT * FROM src.item;")));
             // A later success does not hide the failure.
             step(query.exec(QStringLiteral("INSERT INTO item SELECT * FROM src.item;")));
         },
         "Failed inserting data:"},
        {"refused row", kTables,
         [](QSqlDatabase &, QSqlQuery &, Tebil::ExportSteps &step) { step.fail(QStringLiteral("unreadable row")); },
         "Failed inserting data:"},
    };
    // The cases fail at three points: while creating tables, in a statement of the fill function,
    // and by an explicit fail() without any SQL error.
    for (const auto &c : cases) {
        LogCapture log;
        EXPECT_EQ(Tebil::writeDatabaseExport("test_export", target, source.path(), c.tables, c.fill), 2) << c.what;
        EXPECT_TRUE(log.contains(QtWarningMsg, QString::fromLatin1(c.log))) << c.what;
        EXPECT_EQ(itemsIn(target), "a,b") << c.what;
    }

    // The parent folders do not exist and are not created, so opening the output already fails.
    const QString unreachable = out.filePath(QStringLiteral("no/such/folder/lib.padd"));
    LogCapture log;
    EXPECT_EQ(Tebil::writeDatabaseExport("test_export", unreachable, source.path(), kTables, copyItems), 2);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Failed to open db")));
}

TEST_F(DatabaseExport, TheSourceFileIsNeverATarget)
{
    // The inserted "/./" makes a different text for the same file, so comparing the two paths as
    // strings would miss that they are equal.
    const QString sameByAnotherName = QFileInfo(source.path()).absolutePath() + QStringLiteral("/./")
                                      + QFileInfo(source.path()).fileName();
    for (const QString &path : {source.path(), sameByAnotherName}) {
        LogCapture log;
        EXPECT_EQ(Tebil::writeDatabaseExport("test_export", path, source.path(), kTables, copyItems), 2);
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Refusing to export a database over itself")));
        EXPECT_EQ(itemsIn(source.path()), "a,b");
        // A refusal has to come before anything is written, so not even a temporary file may lie
        // next to the source.
        EXPECT_EQ(QDir(source.dirPath()).entryList(QDir::Files), QStringList{QFileInfo(source.path()).fileName()});
    }
    // A link to the source is replaced itself; the source stays as it was.
    ASSERT_TRUE(QFile::link(source.path(), target));
    EXPECT_EQ(Tebil::writeDatabaseExport("test_export", target, source.path(), kTables, copyItems), 0);
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(itemsIn(source.path()), "a,b");
}
