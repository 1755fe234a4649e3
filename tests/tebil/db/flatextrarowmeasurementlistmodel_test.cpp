#include "dbtestsupport.h"
#include "testutil.h"

#include "tebil/db/flatextrarowmeasurementlistmodel.h"
#include "tebil/db/liststyle.h"
#include "tebil/db/measurementlistmodel.h"

#include <QColor>
#include <QSignalSpy>

namespace {

class FlatExtraRow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.exec(QStringLiteral("CREATE TABLE measurements (id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                               "spk BLOB NOT NULL, offset_ms REAL NOT NULL, measurement_voltage REAL NOT NULL "
                               "DEFAULT 2.83, measurement_mic_distance REAL, metadata TEXT)"));
    }
    void addMeasurement(int id, const QString &name)
    {
        db.exec(QStringLiteral("INSERT INTO measurements (id, name, spk, offset_ms) VALUES (%1, '%2', x'00', 0.5)")
                    .arg(id)
                    .arg(name));
    }

    DbTest::TempDb db;
};

} // namespace

TEST_F(FlatExtraRow, EmptyListShowsOnlyTheFlatRow)
{
    Tebil::MeasurementListModel source(QStringLiteral("measurements"), db.db());
    ASSERT_TRUE(source.select());
    Tebil::FlatExtraRowMeasurementListModel proxy(&source);

    ASSERT_EQ(proxy.rowCount(), 1);
    ASSERT_EQ(proxy.columnCount(), source.columnCount());
    EXPECT_EQ(proxy.index(0, 1).data().toString(), QStringLiteral("Flat"));
    for (int column : {0, 2, 3}) {
        const QVariant value = proxy.index(0, column).data();
        EXPECT_EQ(value.userType(), QMetaType::Int) << column;
        EXPECT_EQ(value.toInt(), 0) << column;
    }
    EXPECT_EQ(proxy.index(0, 0).data(Tebil::MeasurementListModel::IdRole).toInt(), 0);
    EXPECT_TRUE(proxy.index(0, 0).data(Tebil::MeasurementListModel::IdRole).isValid());
    EXPECT_FALSE(proxy.index(0, 0).data(Tebil::MeasurementListModel::CurveRole).isValid());
    EXPECT_FALSE(proxy.index(0, 1).data(Qt::EditRole).isValid());
    EXPECT_FALSE(proxy.mapToSource(proxy.index(0, 1)).isValid());
    EXPECT_EQ(proxy.flags(proxy.index(0, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

TEST_F(FlatExtraRow, StoredMeasurementsFollowTheFlatRow)
{
    addMeasurement(4, QStringLiteral("woofer"));
    addMeasurement(9, QStringLiteral("tweeter"));
    Tebil::MeasurementListModel source(QStringLiteral("measurements"), db.db());
    ASSERT_TRUE(source.select());
    Tebil::FlatExtraRowMeasurementListModel proxy(&source);

    ASSERT_EQ(proxy.rowCount(), 3);
    const struct
    {
        int row;
        int id;
        const char *name;
    } rows[] = {{1, 4, "woofer"}, {2, 9, "tweeter"}};
    for (const auto &r : rows) {
        EXPECT_EQ(proxy.index(r.row, 1).data().toString(), QLatin1String(r.name)) << r.row;
        EXPECT_EQ(proxy.index(r.row, 0).data(Tebil::MeasurementListModel::IdRole).toInt(), r.id) << r.row;
        EXPECT_EQ(proxy.index(r.row, 3).data().toDouble(), 0.5) << r.row;
        EXPECT_EQ(proxy.mapToSource(proxy.index(r.row, 1)), source.index(r.row - 1, 1));
    }
}

TEST_F(FlatExtraRow, RefreshOfTheListResetsTheProxy)
{
    addMeasurement(1, QStringLiteral("first"));
    Tebil::MeasurementListModel source(QStringLiteral("measurements"), db.db());
    ASSERT_TRUE(source.select());
    Tebil::FlatExtraRowMeasurementListModel proxy(&source);
    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);

    addMeasurement(2, QStringLiteral("second"));
    source.refresh();

    EXPECT_GE(reset.count(), 1);
    ASSERT_EQ(proxy.rowCount(), 3);
    EXPECT_EQ(proxy.index(0, 1).data().toString(), QStringLiteral("Flat"));
    EXPECT_EQ(proxy.index(2, 1).data().toString(), QStringLiteral("second"));
}

TEST_F(FlatExtraRow, FlatRowTakesTheInstalledWeakColour)
{
    addMeasurement(1, QStringLiteral("first"));
    Tebil::MeasurementListModel source(QStringLiteral("measurements"), db.db());
    ASSERT_TRUE(source.select());
    Tebil::FlatExtraRowMeasurementListModel proxy(&source);

    EXPECT_EQ(proxy.index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    Tebil::setWeakRowColourSource([] { return QColor::fromHsv(37, 5, 70); });
    EXPECT_EQ(proxy.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor::fromHsv(37, 5, 70));
    EXPECT_FALSE(proxy.index(1, 1).data(Qt::ForegroundRole).isValid());
    Tebil::setWeakRowColourSource(nullptr);
    EXPECT_EQ(proxy.index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
}
