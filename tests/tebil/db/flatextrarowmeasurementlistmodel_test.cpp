/*
 * Checks that a proxy puts one synthetic row, named "Flat" with id 0, in front of the rows of a
 * source model. Most tests fill a temporary SQLite table, build the list model on it and the proxy
 * on that, then compare rows, roles and index mapping. Proxy row r stands for source row r - 1,
 * and row 0 maps to nothing. Rows written by SQL must be there before the list is built, or be
 * followed by a refresh. The last test swaps in a string list, which can insert, move and remove
 * single rows.
 */
#include "dbtestsupport.h"
#include "testutil.h"

#include "tebil/db/models/flatextrarowmeasurementlistmodel.h"
#include "tebik/style/liststyle.h"
#include "tebil/db/models/measurementlistmodel.h"

#include <QColor>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlError>
#include <QStringListModel>

#include <utility>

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
        // The spk column is NOT NULL, so one zero byte fills it; these tests never ask a stored
        // row for its curve. The name is pasted between single quotes, so it must not contain one.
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
    ASSERT_FALSE(source.lastError().isValid());
    Tebil::FlatExtraRowMeasurementListModel proxy(&source);

    // An empty table still gives one row, because the flat row does not depend on the source
    // having any.
    ASSERT_EQ(proxy.rowCount(), 1);
    ASSERT_EQ(proxy.columnCount(), source.columnCount());
    EXPECT_EQ(proxy.index(0, 1).data().toString(), QStringLiteral("Flat"));
    for (int column : {0, 2, 3}) {
        const QVariant value = proxy.index(0, column).data();
        // The type is checked as well as the value, since an invalid QVariant also turns into 0
        // with toInt().
        EXPECT_EQ(value.userType(), QMetaType::Int) << column;
        EXPECT_EQ(value.toInt(), 0) << column;
    }
    EXPECT_EQ(proxy.index(0, 0).data(Tebil::MeasurementListModel::IdRole).toInt(), 0);
    // Id 0 must be a real value that can be told from "no id", which toInt() alone would not show.
    EXPECT_TRUE(proxy.index(0, 0).data(Tebil::MeasurementListModel::IdRole).isValid());
    EXPECT_FALSE(proxy.index(0, 0).data(Tebil::MeasurementListModel::CurveRole).isValid());
    EXPECT_FALSE(proxy.index(0, 1).data(Qt::EditRole).isValid());
    // The flat row has no counterpart in the source, so code that maps indices back must expect an
    // invalid one.
    EXPECT_FALSE(proxy.mapToSource(proxy.index(0, 1)).isValid());
    EXPECT_EQ(proxy.flags(proxy.index(0, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

TEST_F(FlatExtraRow, StoredMeasurementsFollowTheFlatRow)
{
    addMeasurement(4, QStringLiteral("woofer"));
    addMeasurement(9, QStringLiteral("tweeter"));
    Tebil::MeasurementListModel source(QStringLiteral("measurements"), db.db());
    ASSERT_FALSE(source.lastError().isValid());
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
        // The mapping takes off one row: proxy row 2 with id 9 is source row 1.
        EXPECT_EQ(proxy.mapToSource(proxy.index(r.row, 1)), source.index(r.row - 1, 1));
    }
}

TEST_F(FlatExtraRow, RefreshOfTheListResetsTheProxy)
{
    addMeasurement(1, QStringLiteral("first"));
    Tebil::MeasurementListModel source(QStringLiteral("measurements"), db.db());
    ASSERT_FALSE(source.lastError().isValid());
    Tebil::FlatExtraRowMeasurementListModel proxy(&source);
    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);

    // The row is written behind the model's back, so neither model learns of it until refresh().
    addMeasurement(2, QStringLiteral("second"));
    source.refresh();

    // At least one reset is asked for, not exactly one, so a refresh may reset the source in
    // several steps.
    EXPECT_GE(reset.count(), 1);
    ASSERT_EQ(proxy.rowCount(), 3);
    EXPECT_EQ(proxy.index(0, 1).data().toString(), QStringLiteral("Flat"));
    EXPECT_EQ(proxy.index(2, 1).data().toString(), QStringLiteral("second"));
}

TEST_F(FlatExtraRow, FlatRowTakesTheInstalledWeakColour)
{
    addMeasurement(1, QStringLiteral("first"));
    Tebil::MeasurementListModel source(QStringLiteral("measurements"), db.db());
    ASSERT_FALSE(source.lastError().isValid());
    Tebil::FlatExtraRowMeasurementListModel proxy(&source);

    EXPECT_EQ(proxy.index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    // The colour source is installed after the proxy was built, yet the next data() call must
    // already show it. Only the flat row takes it; stored rows give no foreground and leave the
    // view's own colour.
    Tebil::setWeakRowColourSource([] { return QColor::fromHsv(37, 5, 70); });
    EXPECT_EQ(proxy.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor::fromHsv(37, 5, 70));
    EXPECT_FALSE(proxy.index(1, 1).data(Qt::ForegroundRole).isValid());
    // Null brings back the gray fallback. The setting belongs to no proxy object, so leaving it
    // installed could reach tests that run later in this process.
    Tebil::setWeakRowColourSource(nullptr);
    EXPECT_EQ(proxy.index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
}

TEST(FlatExtraRowRowByRow, InsertionsRemovalsAndMovesOfTheSourceArriveShiftedByTheFlatRow)
{
    QStringListModel source({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    Tebil::FlatExtraRowMeasurementListModel proxy(&source);
    // The capture must exist before the tester, which checks the model as soon as it is built and,
    // in Warning mode, reports problems only as log lines with "FAIL!".
    DbTest::LogCapture log;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&proxy, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&proxy, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);
    auto rows = [&proxy] {
        QStringList texts;
        for (int row = 1; row < proxy.rowCount(); ++row)
            texts << proxy.index(row, 0).data().toString();
        return texts;
    };
    // Row signals carry the parent first, then the first and last row, both inclusive, as
    // arguments 1 and 2.
    auto range = [](const QSignalSpy &spy, int at) {
        return std::make_pair(spy.at(at).at(1).toInt(), spy.at(at).at(2).toInt());
    };

    // A view holds persistent indices; they must follow every change.
    const QPersistentModelIndex a = proxy.index(1, 0);
    // "c" is source row 2, so it starts at proxy row 3. An insertion at source row 1 arrives as
    // proxy row 2 and pushes it to 4.
    const QPersistentModelIndex c = proxy.index(3, 0);

    ASSERT_TRUE(source.insertRows(1, 1));
    source.setData(source.index(1, 0), QStringLiteral("new"));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(range(inserted, 0), std::make_pair(2, 2));
    EXPECT_EQ(c.row(), 4);

    // The source is now a, new, b, c. The destination 4 is counted before the row is taken out, so
    // the proxy announces 5, while "a" ends up in row 4 and "c" moves up to 3.
    ASSERT_TRUE(source.moveRows(QModelIndex(), 0, 1, QModelIndex(), 4)); // "a" to the end
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(range(moved, 0), std::make_pair(1, 1));
    EXPECT_EQ(moved.at(0).at(4).toInt(), 5);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("new"), QStringLiteral("b"), QStringLiteral("c"),
                                   QStringLiteral("a")}));
    EXPECT_EQ(a.row(), 4);
    EXPECT_EQ(a.data().toString(), QStringLiteral("a"));
    EXPECT_EQ(c.row(), 3);

    // Source rows 0 and 1 ("new" and "b") are proxy rows 1 and 2, so "c" moves from row 3 to 1.
    ASSERT_TRUE(source.removeRows(0, 2));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(range(removed, 0), std::make_pair(1, 2));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(c.row(), 1);
    EXPECT_EQ(proxy.index(0, 0).data(Tebil::MeasurementListModel::IdRole), QVariant(0));

    // A reset would also give the right texts but would drop the selection and persistent indices
    // of a view, so none may occur.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("FAIL!")), 0) << log.lines().join(QLatin1Char('\n')).toStdString();
}
