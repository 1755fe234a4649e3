/*
 * Checks that curves and SPK files become rows of the measurements table, and that refused ones
 * throw and add none. The helpers make impulses with a known delay, so the offset stored on import
 * can be worked out by hand. Each test then reads the result through the list model, or by SQL on
 * the same connection where the stored name or bytes matter.
 */
#include "dbtestsupport.h"

#include "tebik/curves/spkerrors.h"
#include "tebik/curves/spkwriter.h"
#include "tebil/db/dberrors.h"
#include "tebil/db/models/measurementlistmodel.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

class MeasurementListImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.exec(QStringLiteral("CREATE TABLE measurements (id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                               "spk BLOB NOT NULL, offset_ms REAL NOT NULL, measurement_voltage REAL NOT NULL "
                               "DEFAULT 2.83, measurement_mic_distance REAL, metadata TEXT)"));
    }

    static Tebik::ComplexCurve impulseAt(int sample, quint64 bins)
    {
        const Tebik::SamplingMetaData grid(48000.0, bins);
        QList<std::complex<float>> values;
        // Each bin has magnitude 1 and a phase that falls in proportion to frequency and sample,
        // which is the spectrum of an impulse delayed by that many samples. Sample 0 gives all
        // ones.
        for (quint64 k = 0; k < bins; ++k)
            values.append(std::polar(1.0f, -float(double(k) * grid.angularStep * sample / 48000.0)));
        return Tebik::ComplexCurve(values, grid);
    }

    QString writeSpk(const QString &name, int channels, quint64 bins)
    {
        const QString path = db.dirPath() + QLatin1Char('/') + name;
        Tebik::SpkWriter writer(path.toStdString(), Tebik::SamplingMetaData(48000.0, bins), channels);
        // Channel c gets a delay of c + 1 samples, so an offset read back tells which channel it
        // came from.
        for (int c = 0; c < channels; ++c) {
            const auto curve = impulseAt(c + 1, bins);
            writer.writeData(std::vector<std::complex<float>>(curve.values.cbegin(), curve.values.cend()));
        }
        return path;
    }

    DbTest::TempDb db;
};

TEST_F(MeasurementListImport, CurveIsStoredAsSingleChannelSpk)
{
    Tebil::MeasurementListModel list(QStringLiteral("measurements"), db.db());
    const Tebik::ComplexCurve curve = impulseAt(8, 17);
    const int id = list.importCurve(QStringLiteral("room"), curve);
    EXPECT_GE(id, 0);
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(DbTest::scalarOn(db.db(), QStringLiteral("SELECT name FROM measurements")).toString(), "room");
    EXPECT_DOUBLE_EQ(list.measurementVoltage(id), 2.83);
    // The table has no default for the distance, so the 4.0 is written by the import, unlike the
    // voltage, which equals the column default.
    EXPECT_EQ(list.measurementMicDistance(id), 4.0);
    // Eight samples at 48000 Hz are 8/48 ms, about 0.167 ms. The tolerance of 0.005 ms is about a
    // quarter of a sample.
    EXPECT_NEAR(list.offsetMs(id), 8.0 / 48.0, 0.005);
    const Tebik::ComplexCurve stored = list.curve(id);
    EXPECT_EQ(stored.samplingData.nSamples, 17u);
    EXPECT_EQ(stored.values, curve.values);

    // 17 bins are accepted and 16 refused, since a size must be a multiple of 16 plus one.
    EXPECT_THROW(list.importCurve(QStringLiteral("bad"), impulseAt(0, 16)), Tebik::IllegalCurveSize);
    EXPECT_EQ(list.rowCount(), 1);
}

TEST_F(MeasurementListImport, SpkFileStoresEveryChannel)
{
    Tebil::MeasurementListModel list(QStringLiteral("measurements"), db.db());
    const int one = list.importSpkFile(writeSpk(QStringLiteral("Single.SPK"), 1, 33));
    // A file with two channels makes two rows, named with the channel number, and the id returned
    // is that of the last one. Its offset is therefore checked below against two samples, 2/48 ms.
    const int two = list.importSpkFile(writeSpk(QStringLiteral("pair.spk"), 2, 33));
    EXPECT_GT(two, one);
    QSqlQuery names(db.db());
    ASSERT_TRUE(names.exec(QStringLiteral("SELECT name FROM measurements ORDER BY id")));
    QStringList found;
    while (names.next())
        found << names.value(0).toString();
    EXPECT_EQ(found, QStringList({"Single", "pair (Ch. 1)", "pair (Ch. 2)"}));
    // A single-channel file is kept byte for byte.
    QFile file(db.dirPath() + QStringLiteral("/Single.SPK"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(DbTest::scalarOn(db.db(), QStringLiteral("SELECT spk FROM measurements WHERE id=%1").arg(one)).toByteArray(),
              file.readAll());
    EXPECT_NEAR(list.offsetMs(two), 2.0 / 48.0, 0.005);

    EXPECT_THROW(list.importSpkFile(writeSpk(QStringLiteral("odd.spk"), 1, 32)), Tebik::IllegalCurveSize);
    // A missing file throws another type than a wrong size, so callers can tell the two apart.
    // Neither leaves a row behind.
    EXPECT_THROW(list.importSpkFile(db.dirPath() + QStringLiteral("/missing.spk")), Tebik::SpkReadError);
    EXPECT_EQ(list.rowCount(), 3);
}

TEST_F(MeasurementListImport, RefusedInsertThrows)
{
    Tebil::MeasurementListModel list(QStringLiteral("measurements"), db.db());
    // The trigger makes SQLite refuse the insert itself, while the 17-bin curve is valid, so the
    // exception can only come from the database step.
    db.exec(QStringLiteral("CREATE TRIGGER no_rows BEFORE INSERT ON measurements BEGIN SELECT RAISE(FAIL, 'read only'); END"));
    EXPECT_THROW(list.importCurve(QStringLiteral("x"), impulseAt(0, 17)), Tebik::DbTransactionFailed);
}

} // namespace
