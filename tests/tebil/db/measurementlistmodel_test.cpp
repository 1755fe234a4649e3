/*
 * Checks the measurement list model against a real SQLite table: lookup by row and id, curve
 * decoding, filling in distances, imports and copies from older projects. Rows are put in before
 * the model is built, or come through its own import calls. Ids and rows are separate: ids come
 * from the table and may have gaps, while rows are positions in the list. Failures are mostly
 * reported by a fallback value and a log line, so many tests start a log capture just before the
 * call they check; a curve of illegal size handed to an import throws instead.
 */
#include "dbtestsupport.h"
#include "projectfixtures.h"
#include "testutil.h"

#include "tebik/curves/spkreader.h"
#include "tebik/curves/spkwriter.h"
#include "tebil/db/dberrors.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/db/models/measurementlistmodel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlQuery>

#include <sstream>

namespace {

const char *const kTable = "CREATE TABLE measurements (id INTEGER PRIMARY KEY, name TEXT NOT NULL, spk BLOB NOT NULL, "
                           "offset_ms REAL NOT NULL, measurement_voltage REAL NOT NULL DEFAULT 2.83, "
                           "measurement_mic_distance REAL, metadata TEXT)";

class MeasurementList : public ::testing::Test
{
protected:
    void SetUp() override { db.exec(QString::fromLatin1(kTable)); }

    // The fixed offset 1.5 and voltage 5.0 differ from 0.0 and the column default 2.83, so a value
    // read back cannot be mistaken for a fallback. Without a distance, a null QVariant is bound
    // and the column stays NULL.
    void insert(int id, const QString &name, const QByteArray &spk, const QVariant &distance = QVariant())
    {
        QSqlQuery q(db.db());
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO measurements(id, name, spk, offset_ms, measurement_voltage, "
                                             "measurement_mic_distance) VALUES(?, ?, ?, 1.5, 5.0, ?)")));
        q.addBindValue(id);
        q.addBindValue(name);
        q.addBindValue(spk);
        q.addBindValue(distance);
        ASSERT_TRUE(q.exec());
    }

    DbTest::TempDb db;
};

} // namespace

TEST_F(MeasurementList, ListsIdsAndNamesAndAnswersByIdPastTheFirstBatch)
{
    // Qt's SQL query models fetch SQLite rows in batches of about 256, so 300 rows put the last
    // one past the first batch. Ids are doubled: row 299 has id 600, and an odd id such as 3 is
    // never found.
    for (int id = 1; id <= 300; ++id)
        insert(id * 2, QStringLiteral("M%1").arg(id), ProjectFixture::spkBlob(17, float(id)));
    Tebil::MeasurementListModel list(QStringLiteral("measurements"), db.db());
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(list.rowCount(), 300);
    EXPECT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.rowOfId(600), 299);
    EXPECT_EQ(list.rowOfId(3), -1);
    EXPECT_EQ(list.rowIdAt(299), 600);
    EXPECT_EQ(list.nameAt(600), "M300");
    EXPECT_EQ(list.nameAt(3), QString());
    for (int row : {0, 299}) {
        const QModelIndex index = list.index(row, 1);
        EXPECT_EQ(list.data(index, Tebil::MeasurementListModel::IdRole), list.data(list.index(row, 0)));
        const auto curve = list.data(index, Tebil::MeasurementListModel::CurveRole).value<Tebik::ComplexCurve>();
        ASSERT_EQ(curve.values.size(), 17);
        // The blob's values were set to the loop number, which is row + 1, so this shows that the
        // curve belongs to the row asked for.
        EXPECT_EQ(curve.values.first(), std::complex<float>(float(row + 1), 0.0f));
        // The offset comes from the offset_ms column of the row, so it must be joined to the curve
        // after decoding.
        EXPECT_DOUBLE_EQ(curve.samplingData.offset, 1.5);
    }
    EXPECT_DOUBLE_EQ(list.measurementVoltage(2), 5.0);

    list.removeById(2);
    // The count falls without a call to refresh() here; removeById() has to bring the list up to
    // date itself.
    EXPECT_EQ(list.rowCount(), 299);
    EXPECT_EQ(list.rowOfId(2), -1);
}

TEST_F(MeasurementList, TheFlatListFindsEveryIdOnTheRowThatShowsIt)
{
    for (int id : {4, 7, 9})
        insert(id, QStringLiteral("M%1").arg(id), ProjectFixture::spkBlob(17, float(id)));
    Tebil::DefaultFlatMeasurementListModel list(QStringLiteral("measurements"), db.db());
    ASSERT_EQ(list.rowCount(), 4);
    // Id 0 is the flat row on top, so stored rows stand one lower: id 4 is in row 1. Looking each
    // id up and reading it back from that row would catch a lookup that forgot the shift.
    for (int id : {0, 4, 7, 9}) {
        const int row = list.rowOfId(id);
        ASSERT_GE(row, 0) << id;
        EXPECT_EQ(list.data(list.index(row, 0)).toInt(), id);
        EXPECT_EQ(list.data(list.index(row, 0), Tebil::MeasurementListModel::IdRole).toInt(), id);
    }
    EXPECT_EQ(list.rowOfId(4), 1);
    EXPECT_EQ(list.rowOfId(5), -1);
    EXPECT_EQ(list.nameAt(7), QStringLiteral("M7"));
}

TEST_F(MeasurementList, CurvesThatDoNotDecodeGiveTheEmptyCurveAndFailTheBulkLoad)
{
    // The three blobs fail at different points: the first is readable but has a size that is not
    // allowed, the second breaks off early, and the third is only two bytes long. The first is
    // told apart by its log text.
    const struct
    {
        const char *name;
        QByteArray spk;
        const char *log;
    } cases[] = {
        {"sixteen bins", ProjectFixture::spkBlob(16), "Illegal curve size: 16"},
        {"truncated image", ProjectFixture::spkBlob(17).left(300), "Failed reading curve for id"},
        {"no image", QByteArray("\x01\x02", 2), "Failed reading curve for id"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The database lives through all turns of the loop, so the rows of the turn before must
        // go, or ids 1 and 2 would clash.
        db.exec(QStringLiteral("DELETE FROM measurements"));
        insert(1, QStringLiteral("good"), ProjectFixture::spkBlob(33));
        insert(2, QString::fromLatin1(c.name), c.spk);
        Tebil::MeasurementListModel list(QStringLiteral("measurements"), db.db());
        DbTest::LogCapture log;
        const Tebil::DecodedCurve curve = list.curveAt(2);
        // A failed curve is not an error value but an empty one with usable sampling data: 48000
        // Hz and no samples. Callers must test for emptiness.
        EXPECT_TRUE(curve.first.empty());
        EXPECT_EQ(curve.second.sr, 48000.0);
        EXPECT_EQ(curve.second.nSamples, 0u);
        EXPECT_TRUE(log.contains(QtCriticalMsg, QString::fromLatin1(c.log))) << log.lines().join('\n').toStdString();
        // A failed curve is not read again until the list is refreshed.
        log.clear();
        EXPECT_TRUE(list.curve(2).values.isEmpty());
        EXPECT_FALSE(log.contains(QtCriticalMsg, QStringLiteral("Failed reading curve")));
        // One bad curve makes the bulk load return false, yet the good curve with id 1 can still
        // be read afterwards with its 33 bins.
        EXPECT_FALSE(list.loadAllCurves());
        EXPECT_EQ(list.curveAt(1).first.size(), 33u);
    }

    Tebil::MeasurementListModel list(QStringLiteral("measurements"), db.db());
    DbTest::LogCapture log;
    // The table still holds the good and the bad row of the last turn. An id without a row gives
    // the same empty curve as a broken one, but another log text.
    const Tebil::DecodedCurve missing = list.curveAt(99);
    EXPECT_TRUE(missing.first.empty());
    EXPECT_EQ(missing.second.sr, 48000.0);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Couldn't retrieve spk from database.")));
    db.exec(QStringLiteral("DELETE FROM measurements WHERE id = 2"));
    // The bad row was deleted by SQL and the list not refreshed, yet the load succeeds with the
    // one good row left. The failed request for id 99 does not count against it.
    EXPECT_TRUE(list.loadAllCurves());
}

TEST_F(MeasurementList, ProjectWithACurveOfIllegalSizeHasInvalidMeasurements)
{
    const QString path = db.dirPath() + QStringLiteral("/sixteen.hmxp");
    ProjectFixture::writeProjectFile(path, 10);
    // Without a WHERE clause this replaces the curve of all measurements in the file. The blob
    // goes in as a hex literal, since the statement is passed as text.
    ASSERT_TRUE(ProjectFixture::execOn(
        path, QStringLiteral("UPDATE measurements SET spk = x'%1'")
                  .arg(QString::fromLatin1(ProjectFixture::spkBlob(16).toHex()))));
    DbTest::LogCapture log;
    // The probe has to look at the size of the decoded curve: the 16-bin image can be read, so a
    // check for readability alone would pass it.
    EXPECT_EQ(Tebil::DbManager::probeProjectFile(nullptr, path).status, Tebil::DbManager::InvalidMeasurements);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Found broken curve in")));
}

TEST_F(MeasurementList, MissingDistancesAreFilledAndSetOnesKept)
{
    insert(1, QStringLiteral("unset"), ProjectFixture::spkBlob());
    insert(2, QStringLiteral("set"), ProjectFixture::spkBlob(), 2.5);
    insert(3, QStringLiteral("from map"), ProjectFixture::spkBlob());
    Tebil::MeasurementListModel list(QStringLiteral("measurements"), db.db());
    EXPECT_FALSE(list.measurementMicDistance(1).has_value());
    EXPECT_EQ(list.measurementMicDistance(2), 2.5);

    QSignalSpy changed(&list, &Tebil::MeasurementListModel::measurementMicDistanceChanged);
    Tebil::MicDistanceMap map;
    map.distances = {{2, 9.0}, {3, 1.25}};
    // Only NULL distances are filled, from the map if it has the id and otherwise with 4.0. Row 1
    // gets 4.0, row 3 gets 1.25, and row 2 keeps 2.5 although the map says 9.0.
    EXPECT_TRUE(list.applyMicDistances(map));
    EXPECT_EQ(list.measurementMicDistance(1), 4.0);
    EXPECT_EQ(list.measurementMicDistance(2), 2.5);
    EXPECT_EQ(list.measurementMicDistance(3), 1.25);
    // One signal is sent for each row changed, with id and new value; the untouched row 2 sends
    // none.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0), (QVariantList{1, 4.0}));
    EXPECT_EQ(changed.at(1), (QVariantList{3, 1.25}));
    // No distance is NULL any more, so nothing changes and the result is false.
    EXPECT_FALSE(list.applyMicDistances({}));

    // A failed write is logged and announces nothing.
    db.exec(QStringLiteral("CREATE TRIGGER frozen BEFORE UPDATE ON measurements BEGIN SELECT RAISE(ABORT, 'no'); END"));
    DbTest::LogCapture log;
    QSignalSpy voltage(&list, &Tebil::MeasurementListModel::measurementVoltageChanged);
    EXPECT_FALSE(list.setMeasurementVoltage(1, 10.0));
    EXPECT_EQ(voltage.count(), 0);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Failed setting measurement voltage")));
}

TEST_F(MeasurementList, ColumnValuesReadOnlyTheTablesColumns)
{
    insert(1, QStringLiteral("m"), ProjectFixture::spkBlob());
    Tebil::MeasurementListModel list(QStringLiteral("measurements"), db.db());
    DbTest::LogCapture log;
    EXPECT_DOUBLE_EQ(list.columnValue(QStringLiteral("offset_ms"), 1), 1.5);
    // A missing row gives 0.0, the same as a real zero would, so only the log line tells them
    // apart.
    EXPECT_DOUBLE_EQ(list.columnValue(QStringLiteral("offset_ms"), 7), 0.0);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Couldn't retrieve \"offset_ms\" from db rowId 7")));
    EXPECT_DOUBLE_EQ(list.columnValue(QStringLiteral("1; DROP TABLE measurements"), 1), 0.0);
    // If the text reached SQL as an expression, this would give 42. The 0.0 shows that a name
    // which is not a column of the table is turned down before that.
    EXPECT_DOUBLE_EQ(list.columnValue(QStringLiteral("(SELECT 42)"), 1), 0.0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM measurements")).toInt(), 1);
}

TEST_F(MeasurementList, CopiesFromOlderProjectsTakeDefaultsForMissingColumns)
{
    const struct
    {
        int version;
        double voltage;
        double distance;
    } cases[] = {{2, 2.83, 4.0}, {5, 5.0, 4.0}, {10, 5.0, 3.0}};
    // Version 2 has neither extra column and gets 2.83 and 4.0; version 5 brings its own voltage;
    // version 10 brings both, so 3.0 replaces the default distance.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        DbTest::TempDb source(QStringLiteral("source.hmxp"));
        QString create = QStringLiteral("CREATE TABLE measurements (id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                                        "spk BLOB NOT NULL, offset_ms REAL NOT NULL");
        QString columns = QStringLiteral("id, name, spk, offset_ms");
        QString values = QStringLiteral("7, 'old', x'%1', 0.75").arg(QString::fromLatin1(ProjectFixture::spkBlob().toHex()));
        // The source table gets only the columns its version has: voltage from 3 on, distance and
        // metadata from 9 on. A copy that named a column too early would fail in SQL.
        if (c.version >= 3) {
            create += QStringLiteral(", measurement_voltage REAL NOT NULL");
            columns += QStringLiteral(", measurement_voltage");
            values += QStringLiteral(", 5.0");
        }
        if (c.version >= 9) {
            create += QStringLiteral(", measurement_mic_distance REAL, metadata TEXT");
            columns += QStringLiteral(", measurement_mic_distance, metadata");
            values += QStringLiteral(", 3.0, 'meta'");
        }
        source.exec(create + QLatin1Char(')'));
        source.exec(QStringLiteral("INSERT INTO measurements(%1) VALUES(%2)").arg(columns, values));

        db.exec(QStringLiteral("DELETE FROM measurements"));
        Tebil::MeasurementListModel list(QStringLiteral("measurements"), db.db());
        const int id = list.importMeasurementFromDb(source.db(), 7, c.version);
        ASSERT_GT(id, 0);
        EXPECT_EQ(list.rowCount(), 1);
        EXPECT_EQ(list.nameAt(id), "old");
        EXPECT_DOUBLE_EQ(list.offsetMs(id), 0.75);
        EXPECT_DOUBLE_EQ(list.measurementVoltage(id), c.voltage);
        EXPECT_EQ(list.measurementMicDistance(id), c.distance);
        // Metadata is not carried over: the version 10 source holds 'meta', yet the new row has
        // NULL.
        EXPECT_TRUE(db.scalar(QStringLiteral("SELECT metadata FROM measurements")).isNull());
        EXPECT_EQ(list.curveAt(id).first.size(), 17u);

        DbTest::LogCapture log;
        // The source has only id 7. Asking for 8 gives -1 and a warning rather than an exception,
        // so callers must check the id.
        EXPECT_EQ(list.importMeasurementFromDb(source.db(), 8, c.version), -1);
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Couldn't import spk from database.")));
    }
}

TEST_F(MeasurementList, MultiChannelImportsStoreSingleChannelImages)
{
    Tebil::MeasurementListModel list(QStringLiteral("measurements"), db.db());
    auto out = std::make_shared<std::ostringstream>(std::ios_base::out | std::ios_base::binary);
    {
        // The inner scope ends the writer's life before the bytes are taken from the stream, which
        // is shared and so outlives it.
        Tebik::SpkWriter writer(out, Tebik::SamplingMetaData(48000.0, 17), 2);
        writer.writeData(std::vector<std::complex<float>>(17, {1.0f, 0.0f}));
        writer.writeData(std::vector<std::complex<float>>(17, {0.5f, 0.0f}));
    }
    const std::string bytes = out->str();
    const int last = list.importSpkData(QStringLiteral("Sub"), QByteArray(bytes.data(), int(bytes.size())));
    list.refresh();
    ASSERT_EQ(list.rowCount(), 2);
    // The id returned is that of the last channel, and the channels were stored in order with
    // consecutive ids, so last - 1 is channel 1.
    EXPECT_EQ(list.nameAt(last - 1), "Sub (Ch. 1)");
    EXPECT_EQ(list.nameAt(last), "Sub (Ch. 2)");
    for (int id : {last - 1, last}) {
        // The stored blob is read directly, not through the list, to show that each row holds an
        // image of its own channel: 1.0 in the first, 0.5 in the second.
        Tebik::SpkReader reader(Tebil::makeInputStream(
            db.scalar(QStringLiteral("SELECT spk FROM measurements WHERE id=%1").arg(id)).toByteArray()));
        EXPECT_EQ(reader.channels, 1);
        EXPECT_EQ(reader.readChannel().front(), std::complex<float>(id == last ? 0.5f : 1.0f, 0.0f));
    }
    // The onset delay is computed once per curve.
    const double delay = list.delayMs(last);
    EXPECT_DOUBLE_EQ(list.delayMs(last), delay);
}

TEST_F(MeasurementList, CurveSizesMustBeOneMoreThanAMultipleOfSixteen)
{
    Tebil::MeasurementListModel list(QStringLiteral("measurements"), db.db());
    const auto flat = [](quint64 n) {
        const std::vector<std::complex<float>> values(n, {1.0f, 0.0f});
        return Tebik::ComplexCurve(QList<std::complex<float>>(values.cbegin(), values.cend()),
                                   Tebik::SamplingMetaData(48000.0, n));
    };
    // 8193 is 512 * 16 + 1 and is accepted; 8192 is one short of that and is refused.
    EXPECT_GT(list.importCurve(QStringLiteral("fine"), flat(8193)), 0);
    try {
        list.importCurve(QStringLiteral("short"), flat(8192));
        // Reached only if nothing was thrown. The exception is caught by hand because its text,
        // with the refused size in it, is checked too.
        ADD_FAILURE() << "8192 points were accepted";
    } catch (const Tebik::IllegalCurveSize &e) {
        EXPECT_STREQ(e.what(), "Illegal curve size: 8192");
    }
    // Only the accepted curve is in the list, so the size is refused before a row is left behind.
    EXPECT_EQ(list.rowCount(), 1);
}
