/*
 * Checks the order and the filter that the sorted model lays over a tree of product lines, speaker
 * components and presets. Each test fills a source model from short dotted paths, wraps it in the
 * sorted model and compares what it reads back. Presets set as own carry a position on the device,
 * and those set under a library name do not. Further checks go from ids to an index and from an
 * index back to the preset's data.
 */
#include "tebil/speakerdefs/presetlibs/xoverpresetlistsortedmodel.h"

#include "tebil/speakerdefs/presetlibs/xovpresetlibdescription.h"

#include "tebil/devpresets/lists/xoverpresetlistmodel.h"

#include "testutil.h"

using Tebik::XoverPresetId;
using Tebil::XoverPresetListModel;
using Tebil::XoverPresetListSortedModel;
using Tebil::XovPresetLibDescription;
using Info = Tebik::XoverPresetInfoProvider::Info;

namespace {

/*!
 * A preset of "productLine.speaker.preset" (the product-line key holds one
 * dot); on the device at a position when position is given, else at a
 * database row.
 */
Info info(const QString &path, quint8 sampleRate = 1, std::optional<Tebik::PresetInfoList::Index> position = {})
{
    // The path must have four parts, since at() has no default for a missing one. "m.a.x.p1" gives
    // the product line "m.a", the component "x" and the preset "p1".
    const QStringList parts = path.split(QLatin1Char('.'));
    Info i;
    i.productLineId = parts.at(0) + QLatin1Char('.') + parts.at(1);
    i.speakerComponentId = parts.at(2);
    i.presetId = parts.at(3);
    i.channelCategories = {1};
    i.sampleRate = sampleRate;
    // The type held in location tells a preset on the device from one in the database. Each preset
    // without a position gets row 0, so rows do not tell them apart.
    if (position)
        i.location = *position;
    else
        i.location = qint32(0);
    return i;
}

Tebik::XoverPresetInfoList list(const QList<Info> &infos)
{
    Tebik::XoverPresetInfoList l;
    for (const Info &i : infos)
        l.addInfo(i);
    return l;
}

// Mind the order: here the bank comes before the up flag, while Index takes the flag first. at(0,
// 1) is position 0 in bank 1.
Tebik::PresetInfoList::Index at(quint8 position, quint8 bank = 0, bool up = false)
{
    return Tebik::PresetInfoList::Index(position, up, bank);
}

//! The rows below parent as "id" texts of the level (product-line key, component id or preset id).
QStringList rowIds(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    // The id of a level is stored under Qt::UserRole plus that level, so a preset id is under
    // Qt::UserRole + 2. The first row gives the level for all its siblings. Without rows the loop
    // does not run and the list is empty.
    const int role = Qt::UserRole + Tebil::treeLevelOf(model.index(0, 0, parent));
    QStringList ids;
    for (int r = 0; r < model.rowCount(parent); ++r)
        ids.append(model.index(r, 0, parent).data(role).toString());
    return ids;
}

QStringList presetIdsOf(const QList<Info> &infos)
{
    QStringList ids;
    for (const Info &i : infos)
        ids.append(i.presetId);
    return ids;
}

TEST(XoverPresetListSortedModel, WithoutDescriptionOrDeviceSiblingsSortByCaseSensitiveText)
{
    XoverPresetListModel source;
    source.setPresetInfos({{"L", list({info("m.b.x.p"), info("m.B.x.p"), info("m.a.y.q2"), info("m.a.Y.q"),
                                       info("m.a.y.Q1")})}});
    XoverPresetListSortedModel sorted(&source, nullptr);

    // Capital letters have lower codes than small ones: "B" is 66 and "a" is 97, so "m.B" comes
    // before "m.a". The same rule puts "Y" before "y" and "Q1" before "q2" on the levels below.
    // Ids that differ just in case stay separate rows.
    EXPECT_EQ(rowIds(sorted), QStringList({"m.B", "m.a", "m.b"}));
    const QModelIndex a = sorted.index(1, 0);
    EXPECT_EQ(rowIds(sorted, a), QStringList({"Y", "y"}));
    EXPECT_EQ(rowIds(sorted, sorted.index(1, 0, a)), QStringList({"Q1", "q2"}));
}

TEST(XoverPresetListSortedModel, OwnProductLinesThenDevicePositionsThenTheDescription)
{
    auto description = std::make_shared<XovPresetLibDescription>();
    // Lists "late" before "early" and "p2" before "p1", the reverse of text order, so the effect
    // of the description can be told from that of plain text.
    description->manufacturers << XovPresetLibDescription::Manufacturer{
        "ab", "Other", {{"late", {{"c", {"p2", "p1"}}}}, {"early", {{"c", {"p"}}}}}};

    XoverPresetListModel source;
    // On the device: ab.dev (bank 1) and ab.late's p1 (bank 0, position 5) and p3 (up flag set).
    source.setOwnPresetInfos(list({info("ab.dev.c.p", 1, at(0, 1)), info("ab.late.c.p1", 1, at(5, 0)),
                                   info("ab.late.c.p3", 1, at(0, 0, true))}));
    // p2 of ab.late comes from the library while p1 and p3 are on the device, so one component
    // gathers rows from both lists. ab.zzz is neither on the device nor described.
    source.setPresetInfos({{"L", list({info("ab.early.c.p"), info("ab.late.c.p2"), info("ab.zzz.c.p"),
                                       info("yx.own.c.p")})}});
    XoverPresetListSortedModel sorted(&source, description);

    // The maker's own line first; then lines the device holds by position; then the description; then text.
    EXPECT_EQ(rowIds(sorted), QStringList({"yx.own", "ab.late", "ab.dev", "ab.early", "ab.zzz"}));
    // A line ranks by its best position. For ab.late that is p1 in bank 0, which beats ab.dev in
    // bank 1 although its position 5 is higher than 0. By p3 alone, with the up flag set, the line
    // would come after ab.dev.
    const QModelIndex late = sorted.index(1, 0);
    // Device positions first (bank 0 before the up flag), then the description's order.
    EXPECT_EQ(rowIds(sorted, sorted.index(0, 0, late)), QStringList({"p1", "p3", "p2"}));
}

TEST(XoverPresetListSortedModel, DeviceFilterHidesRowsWithoutPresetsOfThatSampleRate)
{
    XoverPresetListModel source;
    // Component x has one preset for each of the two rates, y has just rate 2 and m.b just rate 1.
    source.setPresetInfos({{"L", list({info("m.a.x.p1", 1), info("m.a.x.p2", 2), info("m.a.y.q", 2),
                                       info("m.b.z.r", 1)})}});
    XoverPresetListSortedModel sorted(&source, nullptr);
    ASSERT_EQ(sorted.rowCount(), 2);

    // 0x101 is 257, which does not fit into eight bits. The filter reads back as 1, the remainder
    // after 256.
    sorted.setDeviceFilter(0x101);
    EXPECT_EQ(sorted.deviceFilter(), 1);
    ASSERT_EQ(rowIds(sorted), QStringList({"m.a", "m.b"}));
    // Indexes are fetched anew after each change of the filter, because hiding rows shifts the
    // others or removes them.
    const QModelIndex a = sorted.index(0, 0);
    EXPECT_EQ(rowIds(sorted, a), QStringList{"x"}) << "a component without such presets disappears";
    EXPECT_EQ(rowIds(sorted, sorted.index(0, 0, a)), QStringList{"p1"});
    // Collecting the presets of a line also respects the filter: p2 and q have rate 2 and are left
    // out.
    EXPECT_EQ(presetIdsOf(sorted.presetInfosFor({a})), QStringList{"p1"});
    EXPECT_FALSE(sorted.indexForPreset({"q", "y", "m.a"}).isValid());

    // m.b disappears as its one preset has rate 1. The two presets found for m.a come from
    // different components, x and y.
    sorted.setDeviceFilter(2);
    EXPECT_EQ(rowIds(sorted), QStringList{"m.a"});
    EXPECT_EQ(presetIdsOf(sorted.presetInfosFor({sorted.index(0, 0)})), QStringList({"p2", "q"}));

    // Zero switches the filter off, so all three presets of m.a are back.
    sorted.setDeviceFilter(0);
    EXPECT_EQ(sorted.rowCount(), 2);
    EXPECT_EQ(sorted.presetInfosFor({sorted.index(0, 0)}).size(), 3);
}

TEST(XoverPresetListSortedModel, PresetLookupsGoThroughTheSource)
{
    XoverPresetListModel source;
    // The position on the device puts m.o before m.a, although by text it would come after.
    source.setOwnPresetInfos(list({info("m.o.x.own", 1, at(1))}));
    source.setPresetInfos({{"L", list({info("m.a.x.p2"), info("m.a.x.p1")})}});
    XoverPresetListSortedModel sorted(&source, nullptr);

    // The key runs from the innermost id to the outermost: preset, component, product line.
    const QModelIndex p2 = sorted.indexForPreset({"p2", "x", "m.a"});
    ASSERT_TRUE(p2.isValid());
    EXPECT_EQ(p2.model(), &sorted);
    EXPECT_EQ(p2.data(Qt::UserRole + 2).toString(), QStringLiteral("p2"));
    EXPECT_EQ(p2.row(), 1) << "sorted after p1";
    EXPECT_EQ(p2.parent().parent().row(), 1) << "the line the device holds comes first";
    // The own list knows the product line but not this speaker: the deepest match is the line.
    EXPECT_EQ(sorted.indexForPreset({"own", "nothing", "m.o"}), sorted.index(0, 0));

    const std::optional<Info> library = sorted.presetInfoAt(p2);
    ASSERT_TRUE(library.has_value());
    EXPECT_EQ(library->presetId, QStringLiteral("p2"));
    // This preset was set as an own one and yields no info, unlike p2 from the library.
    EXPECT_FALSE(sorted.presetInfoAt(sorted.indexForPreset({"own", "x", "m.o"})).has_value());
    EXPECT_FALSE(sorted.presetInfoAt(QModelIndex()).has_value());
}

} // namespace
