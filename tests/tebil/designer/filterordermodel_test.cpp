// The orders an order choice offers for the characteristics of both sides of
// a crossover point, on the embedded two-way default.
#include "presetmanagerfixture.h"

#include "tebil/designer/filterordermodel.h"

#include "tebik/preset/tree/dpreset.h"

namespace {

using DesignerTest::addr;

// The models under test read the characteristics from mPreset, a two-output default preset. A test
// therefore writes to the preset or exchanges the addresses, then asks the model for its flags
// again.
class FilterOrders : public DesignerTest::PresetManagerTest
{
protected:
    void SetUp() override
    {
        PresetManagerTest::SetUp();
        openDefaultsOnly();
        mPreset = defaultPreset(141, 2);
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test hands a null
        // preset to a model.
        ASSERT_TRUE(mPreset);
    }

    //! The orders (row + 1) whose rows are enabled.
    QList<int> enabledOrders(const FilterOrderModel &model) const
    {
        QList<int> orders;
        // Row r stands for order r + 1: a model with rows 1, 3 and 5 enabled gives {2, 4, 6}.
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.flags(model.index(row)) & Qt::ItemIsEnabled)
                orders << row + 1;
        }
        return orders;
    }

    std::unique_ptr<Tebik::DPreset> mPreset;
};

// Counts up to last inclusively if the steps meet it: (2, 10, 2) gives 2, 4, 6, 8, 10. The step
// must be positive, or the loop would not move towards its end.
QList<int> ordersFrom(int first, int last, int step)
{
    QList<int> orders;
    for (int order = first; order <= last; order += step)
        orders << order;
    return orders;
}

} // namespace

TEST_F(FilterOrders, ListsSixteenSlopesInStepsOfSixDb)
{
    const FilterOrderModel model(mPreset.get(), Tebik::TIBAList());
    ASSERT_EQ(model.rowCount(), 16);
    EXPECT_EQ(model.rowCount(model.index(3)), 16);
    EXPECT_EQ(model.data(model.index(0)).toString(), "6 dB/Oct");
    // Each order adds 6 dB per octave: row 3 is order 4, hence 24, and row 15 is order 16, hence
    // 96.
    EXPECT_EQ(model.data(model.index(3)).toString(), "24 dB/Oct");
    EXPECT_EQ(model.data(model.index(15)).toString(), "96 dB/Oct");
    EXPECT_FALSE(model.data(model.index(3), Qt::EditRole).isValid());
    // Without any address there is no characteristic to restrict the choice, so all sixteen rows
    // are enabled.
    EXPECT_EQ(enabledOrders(model), ordersFrom(1, 16, 1));
}

TEST_F(FilterOrders, CharacteristicsOfEitherSideRestrictTheOrders)
{
    // The point between output 0 (upper edge) and output 1 (lower edge),
    // unlocked so that the two sides can differ.
    mPreset->setValue(addr("/device/xover-lock[0]/characteristic-locked"), false);
    Tebik::TIBAList point;
    point.append(Tebik::TIBA(addr("/device/output[0]/crossover-fir/characteristic[1]")));
    point.append(Tebik::TIBA(addr("/device/output[1]/crossover-fir/characteristic[0]")));
    const FilterOrderModel model(mPreset.get(), point);

    struct Case
    {
        int lf;
        int hf;
        QList<int> orders;
    };
    const QList<int> even = ordersFrom(2, 16, 2);
    // Characteristic 3 on either side leaves the even orders and 1 caps them at 10. An order must
    // suit both sides, so {1, 3} leaves the intersection 2, 4, 6, 8, 10.
    const Case cases[] = {
        {2, 2, ordersFrom(1, 16, 1)}, // Butterworth
        {0, 2, ordersFrom(1, 16, 1)}, // Critical
        {3, 2, even},                 // Linkwitz-Riley on the LF side
        {2, 3, even},                 // Linkwitz-Riley on the HF side
        {1, 2, ordersFrom(1, 10, 1)}, // Bessel
        {2, 1, ordersFrom(1, 10, 1)},
        {1, 3, ordersFrom(2, 10, 2)}, // both rules together
    };
    // One model serves all the cases, so its flags have to follow the values now in the preset,
    // not those found at construction.
    for (const Case &c : cases) {
        mPreset->setValue(addr("/device/output[0]/crossover-fir/characteristic[1]"), c.lf);
        // Reading each value back ensures that the write took effect as given; otherwise the case
        // would silently check another pair of characteristics.
        ASSERT_EQ(mPreset->value(addr("/device/output[0]/crossover-fir/characteristic[1]")).toInt(), c.lf);
        mPreset->setValue(addr("/device/output[1]/crossover-fir/characteristic[0]"), c.hf);
        ASSERT_EQ(mPreset->value(addr("/device/output[1]/crossover-fir/characteristic[0]")).toInt(), c.hf);
        EXPECT_EQ(enabledOrders(model), c.orders) << c.lf << " " << c.hf;
    }
}

TEST_F(FilterOrders, FollowsReplacedAddressesWithoutAnnouncingAChange)
{
    // The two edges of output 0 get different characteristics, so that exchanging the address
    // changes the result: 2 allows every order, 3 the even ones.
    mPreset->setValue(addr("/device/output[0]/crossover-fir/characteristic[0]"), 3);
    mPreset->setValue(addr("/device/output[0]/crossover-fir/characteristic[1]"), 2);
    FilterOrderModel model(mPreset.get(), Tebik::TIBAList{addr("/device/output[0]/crossover-fir/characteristic[1]")});
    EXPECT_EQ(enabledOrders(model), ordersFrom(1, 16, 1));

    int resets = 0;
    // Both signals raise the same counter, so neither a reset nor a data change can go unnoticed.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&resets] { ++resets; });
    model.setCharacteristicAddresses(Tebik::TIBAList{addr("/device/output[0]/crossover-fir/characteristic[0]")});
    EXPECT_EQ(resets, 0);
    // The new orders show up only because the flags are asked for again; whoever replaces the
    // addresses has to refresh a view on its own.
    EXPECT_EQ(enabledOrders(model), ordersFrom(2, 16, 2));
    // A disabled row stays in the list.
    EXPECT_EQ(model.data(model.index(0)).toString(), "6 dB/Oct");
}
