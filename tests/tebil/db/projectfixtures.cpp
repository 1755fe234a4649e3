/*
 * Builds SQLite project files for tests and reads single results back from them. Each helper opens
 * its own Connection on the path and closes it on return, so no handle on the file outlives a call
 * and the code under test can open it afterwards. writeProjectFile() grows the schema by version
 * thresholds and fills the measurement rows with spkBlob() data. SQL errors are recorded as test
 * failures without stopping the test.
 */
#include "projectfixtures.h"

#include "tebik/curves/spkwriter.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <sstream>

namespace ProjectFixture {

namespace {
// Numbers the connections (fixture_0, fixture_1, ...), because adding a Qt connection under a name
// already in use would replace the earlier one.
int gConnection = 0;

class Connection
{
public:
    explicit Connection(const QString &path)
        : mName(QStringLiteral("fixture_%1").arg(gConnection++))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), mName);
        db.setDatabaseName(path);
        if (!db.open())
            ADD_FAILURE() << "cannot open " << path.toStdString();
    }
    // The inner block destroys the local handle before removeDatabase(), which warns about a
    // connection still in use while a QSqlDatabase for it exists. Callers declare their QSqlQuery
    // after the Connection, so the query is destroyed first.
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(mName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(mName);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(mName, false); }

private:
    QString mName;
};
} // namespace

// Every point has the value base + 0i, so blobs with different bases can be told apart by their
// data.
QByteArray spkBlob(int n, float base)
{
    auto out = std::make_shared<std::ostringstream>();
    Tebik::SpkWriter writer(out, Tebik::SamplingMetaData(48000.0, quint64(n)), 1);
    std::vector<std::complex<float>> values(std::size_t(n), std::complex<float>(base, 0.0f));
    writer.writeData(values);
    const std::string s = out->str();
    return QByteArray(s.data(), int(s.size()));
}

bool execOn(const QString &path, const QString &sql)
{
    Connection c(path);
    QSqlQuery q(c.db());
    const bool ok = q.exec(sql);
    if (!ok)
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return ok;
}

QVariant scalarOn(const QString &path, const QString &sql)
{
    Connection c(path);
    QSqlQuery q(c.db());
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    // A statement that yields no row gives an invalid QVariant without a test failure; only a
    // failing statement records one.
    if (!q.next())
        return {};
    return q.value(0);
}

QStringList columnsOf(const QString &path, const QString &table)
{
    Connection c(path);
    const QSqlRecord rec = c.db().record(table);
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

void writeProjectFile(const QString &path, int version, const QString &presetXml)
{
    // A negative version gets the schema of version 0, but file_version still stores the number as
    // given: -1 writes -1 into tables without a pos column.
    const int v = version < 0 ? 0 : version;
    Connection c(path);
    QSqlQuery q(c.db());
    auto run = [&q](const QString &sql) {
        if (!q.exec(sql))
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    };
    run(v >= 1 ? "CREATE TABLE presets (id INTEGER PRIMARY KEY, name TEXT NOT NULL, xml TEXT NOT NULL, pos INTEGER)"
               : "CREATE TABLE presets (id INTEGER PRIMARY KEY, name TEXT NOT NULL, xml TEXT NOT NULL)");
    for (const char *table : {"measurements", "extra_measurements"}) {
        QString sql = QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name TEXT NOT NULL, spk BLOB NOT NULL, "
                                     "offset_ms REAL NOT NULL")
                          .arg(QLatin1String(table));
        // Columns accumulate, so version 9 has the voltage, microphone distance and metadata
        // columns, while version 3 has the voltage alone. The closing parenthesis is added last.
        if (v >= 3)
            sql += ", measurement_voltage REAL NOT NULL DEFAULT 2.83";
        if (v >= 9)
            sql += ", measurement_mic_distance REAL, metadata TEXT";
        run(sql + ")");
    }
    QStringList columns = {"id INTEGER PRIMARY KEY", "file_version INTEGER NOT NULL", "device_type_id INTEGER NOT NULL",
                           "spl_range_lo REAL NOT NULL", "spl_range_hi REAL NOT NULL",
                           "group_delay_range_lo REAL NOT NULL", "group_delay_range_hi REAL NOT NULL"};
    // The INSERT below names no columns, so values must stay in step with columns: each version
    // step appends the same number to both, in the same order. Version 4 ends with 7 + 1 + 3 = 11
    // of each.
    QStringList values = {"1", QString::number(version), "42", "50", "110", "1", "9"};
    if (v >= 2) {
        columns << "device_configuration TEXT";
        values << "'{\"bridging_mode\": 1}'";
    }
    if (v >= 4) {
        columns << "model_id INTEGER NOT NULL DEFAULT 1" << "model_name TEXT NOT NULL DEFAULT ''"
                << "vendor_id INTEGER NOT NULL DEFAULT 255";
        values << "7" << "'Box'" << "4";
    }
    if (v >= 6) {
        columns << "revision INTEGER NOT NULL DEFAULT 0" << "is_standalone INTEGER NOT NULL DEFAULT 1";
        values << "3" << "0";
    }
    if (v >= 7) {
        columns << "required_hw_features INTEGER NOT NULL DEFAULT 0";
        values << "5";
    }
    if (v >= 10) {
        columns << "is_full_user_selection_mode INTEGER NOT NULL DEFAULT 0";
        values << "1";
    }
    run(QStringLiteral("CREATE TABLE project_settings (%1)").arg(columns.join(", ")));
    run(QStringLiteral("INSERT INTO project_settings VALUES (%1)").arg(values.join(", ")));
    if (v >= 5) {
        run("CREATE TABLE demo_devices (id INTEGER PRIMARY KEY, name TEXT NOT NULL, has_analog2 INTEGER NOT NULL, "
            "has_aes INTEGER NOT NULL, has_dante INTEGER NOT NULL)");
        run("INSERT INTO demo_devices VALUES (1, 'OLD', 0, 1, 0)");
    }
    // Where pos exists, it runs against the ids: preset 5 gets 95 and preset 9 gets 91, so
    // ordering by pos differs from ordering by id.
    for (int id : {5, 9}) {
        q.prepare(v >= 1 ? QStringLiteral("INSERT INTO presets VALUES (?, ?, ?, ?)")
                         : QStringLiteral("INSERT INTO presets VALUES (?, ?, ?)"));
        q.addBindValue(id);
        q.addBindValue(QStringLiteral("P%1").arg(id));
        q.addBindValue(presetXml);
        if (v >= 1)
            q.addBindValue(100 - id);
        if (!q.exec())
            ADD_FAILURE() << q.lastError().text().toStdString();
    }
    for (const char *table : {"measurements", "extra_measurements"}) {
        // Naming the columns lets one statement fit every version; later columns take their
        // default, 2.83 for the voltage, or NULL.
        q.prepare(QStringLiteral("INSERT INTO %1(id, name, spk, offset_ms) VALUES (3, 'M', ?, 1.5)").arg(QLatin1String(table)));
        q.addBindValue(spkBlob());
        if (!q.exec())
            ADD_FAILURE() << q.lastError().text().toStdString();
    }
}

} // namespace ProjectFixture
