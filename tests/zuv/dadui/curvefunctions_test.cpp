// The array designer's shared curve and list functions: filter magnitudes and
// bin curves in dB, the filter-order box per characteristic, and the compact
// table set-up.

#include "zuv/dadui/curvefunctions.h"

#include "tebik/dsp/filters/filter.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QListView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>

#include <qwt_plot_curve.h>

#include <cmath>

namespace {

//! Gain 2 everywhere except a notch of exact silence at 1 kHz.
class NotchAt1k : public Tebik::Filter
{
public:
    NotchAt1k()
        : Tebik::Filter(Tebik::SamplingMetaData(48000.0, 8193))
    {
    }
    std::complex<double> response(double omega) const override
    {
        // The argument is an angular frequency, so 1 kHz is compared as 2·π·1000. The tolerance
        // absorbs the rounding of the caller's own conversion from Hz.
        if (std::abs(omega - 2.0 * M_PI * 1000.0) < 1e-9)
            return {0.0, 0.0};
        // The value is purely imaginary: code that took the real part instead of the magnitude
        // would see 0, not 2.
        return {0.0, 2.0};
    }
};

TEST(SetMagnitudeCurve, DrawsTheMagnitudeInDbAndSilenceAtTheSmallestNormalDouble)
{
    QwtPlotCurve curve;
    Zuv::Dad::setMagnitudeCurve(&curve, NotchAt1k(), {100.0, 1000.0, 5000.0});
    // One point for each requested frequency; the filter's sampling data does not add any.
    ASSERT_EQ(curve.dataSize(), 3u);
    EXPECT_DOUBLE_EQ(curve.sample(0).x(), 100.0);
    // 20·log10(2) = 6.0206 dB.
    EXPECT_NEAR(curve.sample(0).y(), 6.0206, 1e-4);
    EXPECT_DOUBLE_EQ(curve.sample(1).x(), 1000.0);
    // 10·log10(2.225e-308) = -3076.53, so the floor acts on the squared magnitude; taken as a
    // plain magnitude it would give -6153.05. The point stays finite where log10(0) would be minus
    // infinity.
    EXPECT_NEAR(curve.sample(1).y(), -3076.53, 0.005);
    EXPECT_NEAR(curve.sample(2).y(), 6.0206, 1e-4);
}

TEST(SetLinearBinDbCurve, PutsEachMagnitudeInDbOnItsBinFrequency)
{
    QwtPlotCurve curve;
    Zuv::Dad::setLinearBinDbCurve(&curve, {1.0, 0.5, 10.0}, Tebik::FrequencyGrid(48000.0));
    ASSERT_EQ(curve.dataSize(), 3u);
    // The bins lie 48000 / 16384 = 2.9296875 Hz apart, and bin 0 is at 0 Hz.
    EXPECT_NEAR(curve.sample(1).x(), 2.9296875, 1e-9);
    EXPECT_NEAR(curve.sample(2).x(), 5.859375, 1e-9);
    EXPECT_NEAR(curve.sample(0).y(), 0.0, 1e-12);
    EXPECT_NEAR(curve.sample(1).y(), -6.0206, 1e-4);
    EXPECT_NEAR(curve.sample(2).y(), 20.0, 1e-12);
}

//! A box filled for one characteristic with the given order current.
void fillWithOrder(QComboBox &box, int characteristic, int order)
{
    Zuv::Dad::fillFilterOrderBox(&box, characteristic);
    // findData gives -1 for an order the characteristic lacks. The box then has no current item,
    // its data reads as 0, and the assertion below reports the wrong set-up.
    box.setCurrentIndex(box.findData(order));
    ASSERT_EQ(box.currentData().toInt(), order);
}

struct OrderCase
{
    const char *what;
    int fromCharacteristic;
    int order;
    int toCharacteristic;
    int expectedOrder;
    // Whether currentIndexChanged is expected from the refill.
    bool signalled;
};

TEST(FillFilterOrderBox, KeepsAnAllowedOrderAndMovesAnotherToTheNextAllowedOne)
{
    // Characteristic 3 has the even orders 2 to 16, so order 3 moves up to 4. Characteristic 1
    // ends at 10, so 12 and 16 fall back to 10. Order 1 becomes 2 without a signal, so a listener
    // to the index alone does not hear of that change.
    const OrderCase cases[] = {
        {"odd order to Linkwitz-Riley", 2, 3, 3, 4, true},
        {"beyond Bessel's range", 0, 12, 1, 10, true},
        {"still allowed", 3, 4, 2, 4, false},
        {"order 1 to Linkwitz-Riley lands on the first item", 2, 1, 3, 2, false},
        {"highest Linkwitz-Riley to Bessel", 3, 16, 1, 10, true},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.what);
        QComboBox box;
        fillWithOrder(box, c.fromCharacteristic, c.order);
        // Created after the first fill, so that the signals of the set-up are not counted.
        QSignalSpy changes(&box, QOverload<int>::of(&QComboBox::currentIndexChanged));
        Zuv::Dad::fillFilterOrderBox(&box, c.toCharacteristic);
        EXPECT_EQ(box.currentData().toInt(), c.expectedOrder);
        // Each order adds 6 dB per octave: order 4 reads "24 dB/Oct".
        EXPECT_EQ(box.currentText(), QStringLiteral("%1 dB/Oct").arg(6 * c.expectedOrder));
        EXPECT_EQ(changes.count(), c.signalled ? 1 : 0);
    }
}

TEST(FillFilterOrderBox, OffersTheOrdersOfEachCharacteristic)
{
    QComboBox box;
    Zuv::Dad::fillFilterOrderBox(&box, 0);
    ASSERT_EQ(box.count(), 16);
    EXPECT_EQ(box.itemText(0), QStringLiteral("6 dB/Oct"));
    EXPECT_EQ(box.itemText(15), QStringLiteral("96 dB/Oct"));
    Zuv::Dad::fillFilterOrderBox(&box, 1);
    EXPECT_EQ(box.count(), 10);
    EXPECT_EQ(box.itemData(9).toInt(), 10);
    Zuv::Dad::fillFilterOrderBox(&box, 3);
    ASSERT_EQ(box.count(), 8);
    EXPECT_EQ(box.itemData(0).toInt(), 2);
    EXPECT_EQ(box.itemData(7).toInt(), 16);
}

TEST(SetIndexAsItemData, EachItemCarriesItsIndex)
{
    QComboBox box;
    box.addItems({"a", "b", "c"});
    // Data that is already there has to be replaced by the index as well.
    box.setItemData(1, 42);
    Zuv::Dad::setIndexAsItemData(&box);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(box.itemData(i, Qt::UserRole), QVariant(i));
}

TEST(SetupCompactTableView, AppliesTheCompactSettingsToTablesOnly)
{
    QStandardItemModel model(3, 4);
    QTableView table;
    // The model gives the horizontal header a column 0 to be asked about below.
    table.setModel(&model);
    Zuv::Dad::setupCompactTableView(&table);
    EXPECT_EQ(table.selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(table.editTriggers(), QAbstractItemView::AllEditTriggers);
    EXPECT_EQ(table.sizeAdjustPolicy(), QAbstractScrollArea::AdjustToContents);
    EXPECT_EQ(table.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(table.horizontalHeader()->sectionsClickable());
    EXPECT_EQ(table.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(table.horizontalHeader()->minimumSectionSize(), 20);
    EXPECT_EQ(table.verticalHeader()->defaultSectionSize(), 25);
    EXPECT_TRUE(table.verticalHeader()->isHidden());

    QListView list;
    // Read beforehand, so the check does not depend on Qt's default for lists.
    const auto before = list.selectionMode();
    Zuv::Dad::setupCompactTableView(&list);
    EXPECT_EQ(list.selectionMode(), before);
}

} // namespace
