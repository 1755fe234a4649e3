/*
 * Checks the ordering rules of XoverPresetSorting directly, without an item model. A position on
 * the device counts first, then the place in the description, then case-sensitive text; for
 * product lines, the maker's own come before all of this. The tests of the order share one small
 * description, and some also use a sorting built with null to show what remains without it. The
 * last test covers the filter by sample rate, whose functions are static and need no sorting
 * object.
 */
#include "tebil/speakerdefs/presetlibs/xoverpresetsorting.h"

#include "tebil/speakerdefs/presetlibs/xovpresetlibdescription.h"

#include "testutil.h"

#include <algorithm>

using Tebik::PresetInfoList;
using Tebik::XoverPresetId;
using Tebil::XoverPresetSorting;
using Tebil::XovPresetLibDescription;
using Position = XoverPresetSorting::DevicePosition;

namespace {

//! yx.top (c1: p1, p2; c2: p1), ab.top (c1: p1): a small offering order.
std::shared_ptr<XovPresetLibDescription> description()
{
    auto d = std::make_shared<XovPresetLibDescription>();
    // The id has no manufacturer part. The full key joins both with a dot, so "top" appears as
    // yx.top and as ab.top. Counted through both manufacturers, the four presets have the places 0
    // to 3, with p1 of ab.top last.
    XovPresetLibDescription::ProductLine top{"top", {{"c1", {"p1", "p2"}}, {"c2", {"p1"}}}};
    d->manufacturers << XovPresetLibDescription::Manufacturer{"yx", "Own", {top}};
    d->manufacturers << XovPresetLibDescription::Manufacturer{"ab", "Other", {{"top", {{"c1", {"p1"}}}}}};
    return d;
}

// The up flag weighs most, then the bank, then the position: position 200 in bank 9 with a clear
// flag still comes before position 0 in bank 0 with the flag set. A row that is not on the device
// has std::nullopt instead.
Position at(quint8 position, bool up, quint8 bank)
{
    return PresetInfoList::Index(position, up, bank);
}

struct Row
{
    XoverPresetId key;
    Position position;
};

// Sorts a copy, so the caller can use the same rows again. std::sort keeps no order among equal
// rows, so the rows passed in must all differ in rank for the result to be certain. The output
// puts the product line first, the reverse of the key's order.
QStringList sortedPresets(const XoverPresetSorting &sorting, QList<Row> rows)
{
    std::sort(rows.begin(), rows.end(), [&sorting](const Row &l, const Row &r) {
        return sorting.presetLess(l.key, l.position, r.key, r.position);
    });
    QStringList order;
    for (const Row &row : rows)
        order << row.key.productLineId + '/' + row.key.speakerComponentId + '/' + row.key.presetId;
    return order;
}

TEST(XoverPresetSorting, DevicePositionsThenDescriptionThenText)
{
    const XoverPresetSorting sorting(description());
    const QList<Row> rows{
        {{"zz", "c9", "ab.none"}, std::nullopt},      // neither on the device nor described
        {{"Zz", "c9", "ab.none"}, std::nullopt},      // text: upper case first
        {{"p1", "c1", "ab.top"}, std::nullopt},       // described, position 3
        {{"p1", "c2", "yx.top"}, std::nullopt},       // described, position 2
        {{"q", "c1", "yx.top"}, at(0, true, 0)},      // up flag set: after every clear one
        {{"r", "c1", "yx.top"}, at(0, false, 1)},     // bank 1 after bank 0
        {{"p2", "c1", "yx.top"}, at(5, false, 0)},    // described first, but the device decides
        {{"s", "c1", "yx.top"}, at(254, false, 0)},
    };
    // p2 and s are both in bank 0 with a clear flag, so 5 against 254 decides. Then come the
    // described rows by place, 2 before 3, and last the two rows known to neither, where "Z"
    // precedes "z".
    EXPECT_EQ(sortedPresets(sorting, rows),
              (QStringList{"yx.top/c1/p2", "yx.top/c1/s", "yx.top/c1/r", "yx.top/c1/q", "yx.top/c2/p1",
                           "ab.top/c1/p1", "ab.none/c9/Zz", "ab.none/c9/zz"}));

    // Without description the rows the device lacks sort by text alone:
    // product line, then component, then preset id.
    const XoverPresetSorting plain(nullptr);
    // The first four rows keep their order, since positions need no description. Among the others
    // the product line decides first: ab.none, ab.top, yx.top.
    EXPECT_EQ(sortedPresets(plain, rows),
              (QStringList{"yx.top/c1/p2", "yx.top/c1/s", "yx.top/c1/r", "yx.top/c1/q", "ab.none/c9/Zz",
                           "ab.none/c9/zz", "ab.top/c1/p1", "yx.top/c2/p1"}));
}

TEST(XoverPresetSorting, PairsAreStrictlyOrdered)
{
    const XoverPresetSorting sorting(description());
    struct Case
    {
        const char *name;
        XoverPresetId left;
        Position leftPosition;
        XoverPresetId right;
        Position rightPosition;
        // The result expected of presetLess() for left and right. Several pairs appear in both
        // directions, because an order in which each is less than the other would break std::sort.
        // In "equal positions" the ids are a and b, yet the result is false: when both rows are on
        // the device at one position, the text is not used to part them.
        bool less;
    } cases[] = {
        {"bank 0 position 5 before bank 1 position 0", {"b", "c", "l.x"}, at(5, false, 0), {"a", "c", "l.x"},
         at(0, false, 1), true},
        {"clear up flag before set", {"b", "c", "l.x"}, at(200, false, 9), {"a", "c", "l.x"}, at(0, true, 0), true},
        {"position before none", {"z", "c", "l.x"}, at(0, true, 200), {"p1", "c1", "yx.top"}, std::nullopt, true},
        {"none after position", {"p1", "c1", "yx.top"}, std::nullopt, {"z", "c", "l.x"}, at(0, true, 200), false},
        {"the greatest position equals none", {"z", "c", "l.x"}, at(255, true, 255), {"a", "c", "l.x"},
         std::nullopt, false},
        {"equal positions", {"a", "c", "l.x"}, at(1, false, 0), {"b", "c", "l.x"}, at(1, false, 0), false},
        {"described before undescribed", {"p1", "c1", "ab.top"}, std::nullopt, {"a", "a", "a.a"}, std::nullopt,
         true},
        {"undescribed after described", {"a", "a", "a.a"}, std::nullopt, {"p1", "c1", "ab.top"}, std::nullopt,
         false},
        {"description order", {"p2", "c1", "yx.top"}, std::nullopt, {"p1", "c2", "yx.top"}, std::nullopt, true},
        {"description order over all three ids", {"p1", "c2", "yx.top"}, std::nullopt, {"p2", "c1", "yx.top"},
         std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sorting.presetLess(c.left, c.leftPosition, c.right, c.rightPosition), c.less);
    }
}

TEST(XoverPresetSorting, OwnProductLinesComeFirstEvenBeforeDevicePositions)
{
    const XoverPresetSorting sorting(description());
    // yx.zzz is not on the device and not described, and still comes before a line at the very
    // first position.
    EXPECT_TRUE(sorting.productLineLess("yx.zzz", std::nullopt, "ab.top", at(0, false, 0)));
    EXPECT_FALSE(sorting.productLineLess("ab.top", at(0, false, 0), "yx.zzz", std::nullopt));
    // The manufacturer part is everything before the last ".".
    EXPECT_TRUE(XoverPresetSorting::isOwnProductLine("yx.top"));
    // Without a dot the whole text is the manufacturer. "yx.a.b" yields "yx.a", which is not the
    // maker's own, and the comparison respects case.
    EXPECT_TRUE(XoverPresetSorting::isOwnProductLine("yx"));
    EXPECT_FALSE(XoverPresetSorting::isOwnProductLine("yx.a.b"));
    EXPECT_FALSE(XoverPresetSorting::isOwnProductLine("YX.top"));

    // Among lines of one kind: positions, then description order, then text.
    EXPECT_TRUE(sorting.productLineLess("ab.zzz", at(3, false, 0), "ab.top", std::nullopt));
    // By text "ab.Aaa" would come first; being described puts ab.top ahead. In the next pair
    // neither line is described, so the text decides and "B" precedes "a".
    EXPECT_TRUE(sorting.productLineLess("ab.top", std::nullopt, "ab.Aaa", std::nullopt));
    EXPECT_TRUE(sorting.productLineLess("ab.B", std::nullopt, "ab.a", std::nullopt));
    EXPECT_FALSE(sorting.productLineLess("ab.a", std::nullopt, "ab.B", std::nullopt));
}

TEST(XoverPresetSorting, ComponentsFollowTheirPaths)
{
    const XoverPresetSorting sorting(description());
    // Components are numbered through the whole description: yx.top.c1 is 0, yx.top.c2 is 1 and
    // ab.top.c1 is 2.
    EXPECT_TRUE(sorting.componentLess("yx.top.c2", std::nullopt, "ab.top.c1", std::nullopt));
    EXPECT_TRUE(sorting.componentLess("yx.top.c1", std::nullopt, "yx.top.c2", std::nullopt));
    // The described component wins although "aa" sorts before "ab" as text.
    EXPECT_TRUE(sorting.componentLess("ab.top.c1", std::nullopt, "aa.x.B", std::nullopt));
    EXPECT_TRUE(sorting.componentLess("aa.x.B", std::nullopt, "aa.x.a", std::nullopt));
    // Components have no rule that puts the maker's own first: a position, even in bank 2, goes
    // before yx.top.c1.
    EXPECT_TRUE(sorting.componentLess("aa.x.a", at(0, false, 2), "yx.top.c1", std::nullopt));

    const XoverPresetSorting plain(nullptr);
    // With no description the text decides, so ab precedes yx here.
    EXPECT_TRUE(plain.componentLess("ab.top.c1", std::nullopt, "yx.top.c1", std::nullopt));
    EXPECT_FALSE(plain.componentLess("yx.top.c1", std::nullopt, "ab.top.c1", std::nullopt));
}

TEST(XoverPresetSorting, DeviceFilterKeepsRowsWithOnePresetOfItsSampleRate)
{
    auto info = [](quint8 sampleRate) {
        XoverPresetSorting::Info i;
        i.sampleRate = sampleRate;
        i.presetId = QString::number(sampleRate);
        return i;
    };
    const QList<XoverPresetSorting::Info> infos{info(1), info(2), info(1)};
    // Filter 0 lets even an empty list pass. Other values need at least one preset of that rate,
    // so the empty list fails for 1.
    EXPECT_TRUE(XoverPresetSorting::passesDeviceFilter({}, 0));
    EXPECT_TRUE(XoverPresetSorting::passesDeviceFilter(infos, 0));
    EXPECT_TRUE(XoverPresetSorting::passesDeviceFilter(infos, 2));
    EXPECT_FALSE(XoverPresetSorting::passesDeviceFilter(infos, 3));
    EXPECT_FALSE(XoverPresetSorting::passesDeviceFilter({}, 1));

    EXPECT_EQ(XoverPresetSorting::infosPassingDeviceFilter(infos, 0).size(), 3);
    const QList<XoverPresetSorting::Info> ones = XoverPresetSorting::infosPassingDeviceFilter(infos, 1);
    // An ASSERT rather than an EXPECT, because the next line reads the first entry and needs the
    // test to stop if there is none.
    ASSERT_EQ(ones.size(), 2);
    EXPECT_EQ(ones[0].sampleRate, 1);
    EXPECT_TRUE(XoverPresetSorting::infosPassingDeviceFilter(infos, 3).isEmpty());
}

} // namespace
