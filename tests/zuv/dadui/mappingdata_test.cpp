// The raster of a sound-pressure map refined level by level: its value matrix
// and column count after each merge, and a refinement that does not fit.

#include "zuv/dadui/mappingdata.h"

#include "logcapture.h"

#include <gtest/gtest.h>

namespace {

TEST(MappingData, TheMatrixHoldsTheFinestLevelMerged)
{
    Zuv::Dad::MappingData data;
    QVector<QVector3D> points;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 12; ++c)
            points.append(QVector3D(float(c), float(r), 1.5f));
    data.setGrid(points, 12);
    data.setInterval(Qt::XAxis, QwtInterval(0, 12));
    data.setInterval(Qt::YAxis, QwtInterval(0, 9));
    EXPECT_EQ(data.points(), points);
    EXPECT_EQ(data.columns(), 12);
    EXPECT_EQ(data.level(), 0);

    const auto f = [](const QVector3D &p) { return double(p.x() * 10 + p.y()); };
    const auto valuesOf = [&](const QVector<QVector3D> &batch) {
        QVector<double> values;
        for (const QVector3D &p : batch)
            values.append(f(p));
        return values;
    };
    ASSERT_TRUE(data.mergeLevel(valuesOf(data.pointsForLevel(1)), 1));
    EXPECT_EQ(data.numColumns(), 4);
    EXPECT_EQ(data.numRows(), 3);
    EXPECT_EQ(data.level(), 1);
    // The coarse raster is stretched over the whole rectangle: its middle cell is the point (4, 4).
    EXPECT_EQ(data.value(4.5, 4.5), f(QVector3D(4, 4, 0)));

    ASSERT_TRUE(data.mergeLevel(valuesOf(data.pointsForLevel(0)), 0));
    EXPECT_EQ(data.numColumns(), 12);
    EXPECT_EQ(data.valueMatrix(), valuesOf(points));

    ZuvTest::LogCapture log;
    EXPECT_FALSE(data.mergeLevel(QVector<double>(5, 0.0), 0));
    EXPECT_EQ(data.valueMatrix(), valuesOf(points)) << "a foreign job leaves the raster as it was";
    EXPECT_EQ(data.numColumns(), 12);
}

} // namespace
