#include "dbtestsupport.h"
#include "testutil.h"

#include "tebil/db/dberrors.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/db/persistence/sqlsingeltontable.h"

#include <QSignalSpy>
#include <QSqlQuery>

#include <memory>

using DbTest::LogCapture;
using DbTest::TempDb;
using Tebik::SqlSingeltonTable;

namespace {

// Every UPDATE statement on the row leaves one line in update_log.
class SqlSingletonFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file.exec(QStringLiteral(
            "CREATE TABLE project_settings(id INTEGER PRIMARY KEY, alpha INTEGER, beta TEXT,"
            " gamma REAL, big INTEGER);\n"
            "INSERT INTO project_settings VALUES(1, 5, 'b', 2.5, 5000000000);\n"
            "CREATE TABLE update_log(n INTEGER);\n"
            "CREATE TRIGGER count_updates AFTER UPDATE ON project_settings"
            " BEGIN INSERT INTO update_log VALUES(1); END;\n"));
        table = std::make_unique<SqlSingeltonTable>(file.db(), QStringLiteral("project_settings"));
    }
    void TearDown() override { table.reset(); }

    int updates() const { return file.scalar(QStringLiteral("SELECT count(*) FROM update_log;")).toInt(); }
    QVariant stored(const QString &column) const
    {
        return file.scalar(QStringLiteral("SELECT %1 FROM project_settings;").arg(column));
    }

    TempDb file;
    std::unique_ptr<SqlSingeltonTable> table;
};

} // namespace

struct ExceptionTextCase
{
    const char *name;
    std::function<Tebik::Exception()> make;
    QString message;
};

TEST(SqlSingletonErrors, MessagesAreFormattedAndSurviveCloning)
{
    const QList<ExceptionTextCase> cases{
        {"select", [] { return Tebik::DbSelectFailed(QStringLiteral("x -> y")); },
         QStringLiteral("DB query failed: x -> y")},
        {"transaction", [] { return Tebik::DbTransactionFailed(QStringLiteral("q")); },
         QStringLiteral("DB transaction failed: q")},
        {"curve", [] { return Tebik::IllegalCurveSize(7); }, QStringLiteral("Illegal curve size: 7")},
        {"curve64", [] { return Tebik::IllegalCurveSize(Q_UINT64_C(18446744073709551615)); },
         QStringLiteral("Illegal curve size: 18446744073709551615")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Tebik::Exception e = c.make();
        EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
        std::unique_ptr<Tebik::Exception> copy(e.clone());
        EXPECT_EQ(copy->message(), c.message);
    }
}

TEST(SqlSingletonErrors, TransactionFailureCarriesStatementAndDriverError)
{
    TempDb file;
    file.exec(QStringLiteral("CREATE TABLE t(v INTEGER CHECK (v > 0));\n"));
    QSqlQuery query(file.db());
    ASSERT_TRUE(query.prepare(QStringLiteral("INSERT INTO t VALUES(?);")));
    query.addBindValue(-1);
    try {
        Tebil::execOrThrow(query);
        FAIL() << "no exception";
    } catch (const Tebik::DbTransactionFailed &e) {
        const QString text = e.message();
        EXPECT_TRUE(text.startsWith(QStringLiteral("DB transaction failed: INSERT INTO t VALUES(?); -> ")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("CHECK constraint failed"))) << text.toStdString();
    }
}

TEST_F(SqlSingletonFixture, ValueIsReadOnceAndCachedUntilCleared)
{
    EXPECT_EQ(table->value(QStringLiteral("alpha")).toInt(), 5);
    file.exec(QStringLiteral("UPDATE project_settings SET alpha = 6;\n"));
    EXPECT_EQ(table->value(QStringLiteral("alpha")).toInt(), 5);
    table->clearCache();
    EXPECT_EQ(table->value(QStringLiteral("alpha")).toInt(), 6);
}

TEST_F(SqlSingletonFixture, MissingColumnLogsOnceAndStaysInvalid)
{
    LogCapture log;
    EXPECT_FALSE(table->value(QStringLiteral("nothing")).isValid());
    EXPECT_FALSE(table->value(QStringLiteral("nothing")).isValid());
    EXPECT_EQ(log.count(QtCriticalMsg, QStringLiteral("Failed to execute query:")), 1);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("SELECT nothing FROM project_settings;")));
}

TEST_F(SqlSingletonFixture, SetValueCompareNumbersAcrossTypes)
{
    QSignalSpy spy(table.get(), &SqlSingeltonTable::somethingChanged);
    // SQLite hands integers out as 64-bit values; an int of the same number is no change.
    table->setValue(QStringLiteral("alpha"), 5);
    table->setValue(QStringLiteral("gamma"), 2.5f);
    table->setValue(QStringLiteral("big"), Q_INT64_C(5000000000));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(updates(), 0);

    table->setValue(QStringLiteral("alpha"), 9);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("alpha"));
    EXPECT_EQ(updates(), 1);
    EXPECT_EQ(stored(QStringLiteral("alpha")).toInt(), 9);
    EXPECT_EQ(table->value(QStringLiteral("alpha")).toInt(), 9);
}

TEST_F(SqlSingletonFixture, ListenerReadsTheNewValueInsideTheSignal)
{
    QVariant seen;
    QObject receiver;
    QObject::connect(table.get(), &SqlSingeltonTable::somethingChanged, &receiver,
                     [&](const QString &column) { seen = table->value(column); });
    table->value(QStringLiteral("beta"));
    table->setValue(QStringLiteral("beta"), QStringLiteral("new"));
    EXPECT_EQ(seen.toString(), QStringLiteral("new"));
}

TEST_F(SqlSingletonFixture, SetValuesWritesChangedColumnsInOneStatementInKeyOrder)
{
    QSignalSpy spy(table.get(), &SqlSingeltonTable::somethingChanged);
    QVariantMap values;
    values.insert(QStringLiteral("gamma"), 7.25);
    values.insert(QStringLiteral("alpha"), 5); // unchanged
    values.insert(QStringLiteral("beta"), QStringLiteral("c"));
    table->setValues(values);

    EXPECT_EQ(updates(), 1);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("beta"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("gamma"));
    // Values are bound in the order of their assignments.
    EXPECT_EQ(stored(QStringLiteral("beta")).toString(), QStringLiteral("c"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("gamma")).toDouble(), 7.25);
    EXPECT_EQ(stored(QStringLiteral("alpha")).toInt(), 5);

    table->setValues(values);
    EXPECT_EQ(updates(), 1);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(SqlSingletonFixture, LoadColumnsFillsTheCacheOrThrows)
{
    table->loadColumns({QStringLiteral("alpha"), QStringLiteral("beta")});
    file.exec(QStringLiteral("UPDATE project_settings SET alpha = 1, beta = 'z';\n"));
    EXPECT_EQ(table->value(QStringLiteral("alpha")).toInt(), 5);
    EXPECT_EQ(table->value(QStringLiteral("beta")).toString(), QStringLiteral("b"));

    try {
        table->loadColumns({QStringLiteral("alpha"), QStringLiteral("missing")});
        FAIL() << "no exception";
    } catch (const Tebik::DbSelectFailed &e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("DB query failed: SELECT alpha, missing FROM project_settings; -> ")))
            << e.message().toStdString();
    }
    // The cache keeps what it held.
    EXPECT_EQ(table->value(QStringLiteral("alpha")).toInt(), 5);

    file.exec(QStringLiteral("DELETE FROM project_settings;\n"));
    try {
        table->loadColumns({QStringLiteral("alpha")});
        FAIL() << "no exception";
    } catch (const Tebik::DbSelectFailed &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("DB query failed: Singleton project_settings contains no entry"));
    }
}

TEST_F(SqlSingletonFixture, LoadRowCachesEveryColumnOrLeavesTheCache)
{
    ASSERT_TRUE(table->loadRow());
    file.exec(QStringLiteral("UPDATE project_settings SET alpha = 1, beta = 'z', big = 0;\n"));
    EXPECT_EQ(table->value(QStringLiteral("alpha")).toInt(), 5);
    EXPECT_EQ(table->value(QStringLiteral("beta")).toString(), QStringLiteral("b"));
    EXPECT_EQ(table->value(QStringLiteral("gamma")).toDouble(), 2.5);
    EXPECT_EQ(table->value(QStringLiteral("big")).toLongLong(), 5000000000LL);

    // Without a row nothing is cached; each column is read on use as before.
    table->clearCache();
    file.exec(QStringLiteral("DELETE FROM project_settings;\n"));
    EXPECT_FALSE(table->loadRow());
    file.exec(QStringLiteral("INSERT INTO project_settings VALUES(1, 7, 'c', 0.5, 1);\n"));
    EXPECT_EQ(table->value(QStringLiteral("alpha")).toInt(), 7);
}

TEST_F(SqlSingletonFixture, FailedUpdateLogsAndStillAnnounces)
{
    QSqlDatabase readOnly = file.openAnother(true);
    SqlSingeltonTable other(readOnly, QStringLiteral("project_settings"));
    QSignalSpy spy(&other, &SqlSingeltonTable::somethingChanged);
    LogCapture log;
    other.setValue(QStringLiteral("alpha"), 42);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Failed to update")));
    EXPECT_EQ(other.value(QStringLiteral("alpha")).toInt(), 5);
}

TEST_F(SqlSingletonFixture, ColumnNamesThatAreNotPlainIdentifiersAreRefused)
{
    LogCapture log;
    EXPECT_FALSE(table->value(QStringLiteral("alpha FROM update_log; --")).isValid());
    table->setValue(QStringLiteral("alpha = 1; DROP TABLE update_log; --"), 3);
    EXPECT_THROW(table->loadColumns({QStringLiteral("(SELECT 1)")}), Tebik::DbSelectFailed);
    EXPECT_EQ(updates(), 0);
    EXPECT_EQ(stored(QStringLiteral("alpha")).toInt(), 5);
}
