/*
 * Checks the conversions, comparisons and counting done on a preset tree, using a small hand-built
 * tree instead of a full device description. The fixture first creates the descriptions, links
 * them into a hierarchy, and then builds two trees, a and b, from the same root, so that they
 * start out equal. Tests change values by tag and read them back through the helpers, which shows
 * the rounding, range checks and activity rules in between. The comparison test plays a against b;
 * the others need one tree. Each test gets a new fixture, so changes don't carry over.
 */
#include "tebik/preset/tree/treeitemhelpers.h"

#include "tebik/preset/signal/biquadparam.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

#include "testutil.h"

#include <memory>
#include <vector>

using namespace Tebik;

namespace {

//! channel > eq[4..8] > {eqtype, frequency, gain, quality, active}, channel > section[4..8] > level,
//! channel > crossover-fir[0..2] > {active, taps}
class TreeItemHelpersTest : public ::testing::Test
{
protected:
    // The order matters: descriptions are made, then linked with their allowed counts, and the
    // trees are built last from the finished hierarchy.
    TreeItemHelpersTest()
    {
        channel = make(QStringLiteral("Channel"), QStringLiteral("channel"), QMetaType::Void);
        eq = make(QStringLiteral("EQ"), QStringLiteral("eq"), QMetaType::Void);
        auto *eqtype = make(QStringLiteral("Type"), QStringLiteral("eqtype"), QMetaType::Int);
        // An untouched band reports this default; the round-trip test relies on it when it expects
        // type 4 from band 0.
        eqtype->setDefaultValue(4);
        auto *frequency = make(QStringLiteral("Frequency"), QStringLiteral("frequency"), QMetaType::Double);
        // The factor sets the stored resolution: 10 keeps steps of 0.1, and the 1000 used for
        // quality keeps steps of 0.001.
        frequency->setTransformFactor(10);
        auto *gain = make(QStringLiteral("Gain"), QStringLiteral("gain"), QMetaType::Double);
        gain->setTransformFactor(10);
        // The upper limit of 15 is what the normalising test expects to get back after it writes
        // 40.
        gain->minimum = -30;
        gain->maximum = 15;
        auto *quality = make(QStringLiteral("Quality"), QStringLiteral("quality"), QMetaType::Double);
        quality->setTransformFactor(1000);
        // This one description is linked under both eq and crossover-fir, so bands and FIR items
        // can be switched through the same tag.
        auto *active = make(QStringLiteral("Active"), QStringLiteral("active"), QMetaType::Bool);
        auto *section = make(QStringLiteral("Section"), QStringLiteral("section"), QMetaType::Void);
        auto *level = make(QStringLiteral("Level"), QStringLiteral("level"), QMetaType::Int);
        auto *fir = make(QStringLiteral("FIR"), QStringLiteral("crossover-fir"), QMetaType::Void);
        auto *taps = make(QStringLiteral("Taps"), QStringLiteral("taps"), QMetaType::Int);

        // The two numbers are the smallest and largest child count. A new tree starts at the
        // smallest, so tests find four bands and four sections, but no crossover-fir item until
        // they raise the count.
        channel->addChild(eq, 4, 8);
        channel->addChild(section, 4, 8);
        channel->addChild(fir, 0, 2);
        eq->addChild(eqtype, 1, 1);
        eq->addChild(frequency, 1, 1);
        eq->addChild(gain, 1, 1);
        eq->addChild(quality, 1, 1);
        eq->addChild(active, 1, 1);
        section->addChild(level, 1, 1);
        fir->addChild(active, 1, 1);
        fir->addChild(taps, 1, 1);

        a.reset(new TreeItem(channel, true, nullptr));
        b.reset(new TreeItem(channel, true, nullptr));
    }

    // The fixture keeps ownership and hands out a plain pointer. That pointer stays valid while
    // the vector grows, because reallocation moves the unique_ptr and not the description it
    // points to.
    TreeItemDescription *make(const QString &n, const QString &tag, int type)
    {
        descriptions.push_back(std::make_unique<TreeItemDescription>(n, tag, type));
        return descriptions.back().get();
    }

    // Callers dereference the result without a check, so n must be below the current band count: 0
    // to 3 in a new tree.
    TreeItem *band(TreeItem &c, int n) { return c.child(QStringLiteral("eq"), n); }
    // The list has one flag per existing band, in child order, so a single comparison checks both
    // the number of bands and which are active.
    QList<bool> activeFlags(TreeItem &c)
    {
        QList<bool> flags;
        for (TreeItem *item : c.children(QStringLiteral("eq")))
            flags.append(item->childValue(QStringLiteral("active")).toBool());
        return flags;
    }

    // Declared before the trees, and so destroyed after them, since members go in reverse order
    // and the items refer to these descriptions.
    std::vector<std::unique_ptr<TreeItemDescription>> descriptions;
    TreeItemDescription *channel, *eq;
    std::unique_ptr<TreeItem> a, b;
};

TEST_F(TreeItemHelpersTest, EqBandRoundTripQuantises)
{
    BiquadParam p;
    // Each value lies between two steps, so the round trip must round. 1000.04 * 10 = 10000.4
    // becomes 10000, giving 1000.0; 0.7071 * 1000 = 707.1 becomes 707, giving 0.707; -3.25 * 10 =
    // -32.5 becomes -33, giving -3.3, so a half rounds away from zero.
    p.frequency = 1000.04;
    p.eqtype = 5;
    p.quality = 0.7071;
    p.gain = -3.25;
    eqBandToItem({p, true}, *band(*a, 1));
    const EqBand back = eqBandFromItem(*band(*a, 1));
    EXPECT_DOUBLE_EQ(back.first.frequency, 1000.0);
    EXPECT_EQ(back.first.eqtype, 5);
    EXPECT_DOUBLE_EQ(back.first.quality, 0.707);
    EXPECT_DOUBLE_EQ(back.first.gain, -3.3);
    EXPECT_TRUE(back.second);

    // This helper takes the channel and collects its bands. Band 0 was not written, so it shows
    // the defaults next to the edited band 1.
    const QList<EqBand> bands = eqBandsFromItem(*a);
    ASSERT_EQ(bands.size(), 4);
    EXPECT_FALSE(bands.at(0).second);
    EXPECT_EQ(bands.at(0).first.eqtype, 4);
    EXPECT_TRUE(bands.at(1).second);
}

TEST_F(TreeItemHelpersTest, InvalidEqTypeThrowsOutOfRange)
{
    // Writing 11 raises nothing; the exception comes when the type is interpreted. The try block
    // is there so that the message can be compared too.
    band(*a, 0)->setChildValue(QStringLiteral("eqtype"), 11);
    try {
        band(*a, 0)->eqType(0);
        FAIL() << "no exception";
    } catch (const TreeItemDataOutOfRange &e) {
        EXPECT_STREQ(e.what(), "Illegal value 11 on item of tag eqtype");
    }
    EXPECT_THROW(eqBandFromItem(*band(*a, 0)), TreeItemDataOutOfRange);
    // Whether gain matters depends on the type held by its sibling, so an illegal type makes the
    // question itself throw. Frequency applies to every type tested here and is answered even with
    // 11 in place.
    EXPECT_THROW(band(*a, 0)->child(QStringLiteral("gain"))->isRelevant(), TreeItemDataOutOfRange);
    EXPECT_TRUE(band(*a, 0)->child(QStringLiteral("frequency"))->isRelevant());
}

struct RelevanceCase
{
    int eqtype;
    bool gainRelevant;
    bool qualityRelevant;
};

class TreeItemHelpersRelevance : public TreeItemHelpersTest, public ::testing::WithParamInterface<RelevanceCase>
{
};

// Relevance is asked of the children after the type of their band is set. The band itself stays
// relevant because its parent is the channel, which has no type to consult.
TEST_P(TreeItemHelpersRelevance, GainAndQualityFollowTheType)
{
    TreeItem *item = band(*a, 2);
    item->setChildValue(QStringLiteral("eqtype"), GetParam().eqtype);
    EXPECT_EQ(item->child(QStringLiteral("gain"))->isRelevant(), GetParam().gainRelevant);
    EXPECT_EQ(item->child(QStringLiteral("quality"))->isRelevant(), GetParam().qualityRelevant);
    EXPECT_TRUE(item->child(QStringLiteral("frequency"))->isRelevant());
    EXPECT_TRUE(item->isRelevant()) << "parent is not an eq item";
}

// The cases cover all four combinations: neither (0, 9), quality alone (1, 10), both (4, 8) and
// gain alone (5).
INSTANTIATE_TEST_SUITE_P(All, TreeItemHelpersRelevance,
                         ::testing::Values(RelevanceCase{0, false, false}, RelevanceCase{1, false, true},
                                           RelevanceCase{4, true, true}, RelevanceCase{5, true, false},
                                           RelevanceCase{8, true, true}, RelevanceCase{9, false, false},
                                           RelevanceCase{10, false, true}));

TEST_F(TreeItemHelpersTest, SetActiveChildCount)
{
    // Four bands is the minimum, so asking for 2 keeps all four and switches off the last two.
    // Asking for 6 adds two bands and activates all six.
    a->setActiveChildCount(QStringLiteral("eq"), 2);
    EXPECT_EQ(activeFlags(*a), (QList<bool>{true, true, false, false}));
    a->setActiveChildCount(QStringLiteral("eq"), 6);
    EXPECT_EQ(activeFlags(*a), (QList<bool>{true, true, true, true, true, true}));
    EXPECT_THROW(a->setActiveChildCount(QStringLiteral("eq"), 9), IllegalChildArraySizeError);
    try {
        a->setActiveChildCount(QStringLiteral("section"), 2);
        FAIL() << "no exception";
    } catch (const IllegalChildArraySizeError &e) {
        EXPECT_STREQ(e.what(), "Size 2 forbidden channel > section, allowed range is 4..8");
    }
    // A tag the channel doesn't have is accepted with a count of 0, as there is nothing to do, but
    // any child requested for it is an error.
    a->setActiveChildCount(QStringLiteral("unknown"), 0);
    EXPECT_THROW(a->setActiveChildCount(QStringLiteral("unknown"), 1), IllegalChildArraySizeError);
}

TEST_F(TreeItemHelpersTest, ComparisonsOfBandsAndSubtrees)
{
    EXPECT_TRUE(band(*a, 0)->eqBandEquals(*band(*b, 0)));
    EXPECT_TRUE(a->subtreeEquals(*b));
    // Equality is decided on the stored step: 0.04 * 10 = 0.4 rounds to 0, while 0.1 * 10 = 1 is a
    // real difference.
    band(*b, 3)->setChildValue(QStringLiteral("gain"), 0.04); // same binary value as 0
    EXPECT_TRUE(a->subtreeEquals(*b));
    band(*b, 3)->setChildValue(QStringLiteral("gain"), 0.1);
    EXPECT_FALSE(band(*a, 3)->eqBandEquals(*band(*b, 3)));
    EXPECT_FALSE(a->subtreeEquals(*b));
    band(*a, 3)->setChildValue(QStringLiteral("gain"), 0.1);
    EXPECT_TRUE(a->subtreeEquals(*b));

    b->addChild(QStringLiteral("eq"));
    EXPECT_FALSE(a->subtreeEquals(*b)) << "band counts differ";

    // Both bands still hold type 4 here, so this copy changes nothing; the second one, after the
    // edit to 7, has a visible effect.
    band(*a, 1)->copyChildValueTo(*band(*b, 1), QStringLiteral("eqtype"));
    band(*a, 1)->setChildValue(QStringLiteral("eqtype"), 7);
    band(*a, 1)->copyChildValueTo(*band(*b, 1), QStringLiteral("eqtype"));
    EXPECT_EQ(band(*b, 1)->eqType(0), 7);

    // Built without children, so the comparison finds no band values to read and throws instead of
    // returning false.
    TreeItem bare(eq, false, nullptr);
    EXPECT_THROW(bare.eqBandEquals(*band(*a, 0)), ChildNotFoundError);
}

TEST_F(TreeItemHelpersTest, ActivityAndFirTaps)
{
    EXPECT_TRUE(noItemActive({}));
    // The list holds pointers into the tree, so activating an entry changes the tree's own band.
    QList<TreeItem *> bands = a->children(QStringLiteral("eq")).mid(0, 3);
    EXPECT_TRUE(noItemActive(bands));
    bands.at(2)->setChildValue(QStringLiteral("active"), true);
    EXPECT_FALSE(noItemActive(bands));

    // The minimum is 0, so the items must be created before they can be addressed. Taps count only
    // for active items: 0, then 128, then 64 + 128 = 192.
    a->setChildCount(QStringLiteral("crossover-fir"), 2);
    a->child(QStringLiteral("crossover-fir"), 0)->setChildValue(QStringLiteral("taps"), 64);
    a->child(QStringLiteral("crossover-fir"), 1)->setChildValue(QStringLiteral("taps"), 128);
    EXPECT_EQ(activeFirTaps(*a), 0);
    a->child(QStringLiteral("crossover-fir"), 1)->setChildValue(QStringLiteral("active"), true);
    EXPECT_EQ(activeFirTaps(*a), 128);
    a->child(QStringLiteral("crossover-fir"), 0)->setChildValue(QStringLiteral("active"), true);
    EXPECT_EQ(activeFirTaps(*a), 192);
}

TEST_F(TreeItemHelpersTest, SumOfGroupMaxima)
{
    const QList<TreeItem *> items = a->children(QStringLiteral("section")).mid(0, 3);
    const QList<int> values = {64, 128, 32};
    for (int i = 0; i < 3; ++i)
        items.at(i)->setChildValue(QStringLiteral("level"), values.at(i));
    const auto level = [](TreeItem *item) { return item->childValue(QStringLiteral("level")).toInt(); };
    // Each group contributes its largest value: max(64, 128) + 32 = 160. An empty group adds 0.
    EXPECT_EQ(sumOfGroupMaxima(items, {{0, 1}, {2}}, level), 160);
    EXPECT_EQ(sumOfGroupMaxima(items, {{}, {2}}, level), 32);
    EXPECT_EQ(sumOfGroupMaxima(items, {{0, 7}}, level), 64) << "indices outside the list are skipped";
    items.at(2)->setChildValue(QStringLiteral("level"), -5);
    EXPECT_EQ(sumOfGroupMaxima(items, {{2}}, level), 0) << "negative values count as 0";
}

TEST_F(TreeItemHelpersTest, NormalizeInvalidValues)
{
    TreeItem *gain = band(*a, 0)->child(QStringLiteral("gain"));
    TreeItem *level = a->child(QStringLiteral("section"))->child(QStringLiteral("level"));
    // Values from an old preset that the description no longer accepts.
    gain->setValue(40.0);
    level->setValue(12);
    const auto &desc = *gain->description();
    // Proves that 40 really is outside the range of -30 to 15; otherwise the check after
    // normalising could pass without anything having been corrected.
    ASSERT_FALSE(gain->hasValidValue());
    a->normalizeInvalidValues();
    EXPECT_EQ(gain->value(), QVariant(desc.maximum));
    EXPECT_TRUE(level->hasValidValue());
}

} // namespace
