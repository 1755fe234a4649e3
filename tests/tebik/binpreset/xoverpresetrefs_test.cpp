/*
 * Checks the functions that store, find and copy a channel's reference to a speaker preset, and
 * the text and id helpers around them. NestedXoverList acts as a small preset list in memory: it
 * is both the provider that resolves ids and the view whose keys the duplicate search returns. A
 * reference lies under an input channel, while outputs are tied to inputs by their input-ref
 * values, so the tests set the routing before they write references. A key is valid just for the
 * list it came from, which matters where two lists are compared.
 */
#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

#include "dachannelpresets.h"
#include "testutil.h"

#include <gtest/gtest.h>

using namespace ZuvTest;
using Info = Tebik::XoverPresetInfoProvider::Info;
using Key = Tebik::XoverPresetInfoListView::Key;
using Tebik::XoverPresetId;

namespace {

// The texts are made from the ids with different suffixes, so a mixed-up field shows in a failed
// comparison. Categories run from 1 to channels, and their number tells how many outputs a copied
// preset needs. With an empty stamp the info has no export stamp, as the age test expects.
Info makeInfo(const QString &line, const QString &component, const QString &preset, int channels = 1,
              const QString &stamp = QString())
{
    Info info;
    info.productLineId = line;
    info.speakerComponentId = component;
    info.presetId = preset;
    info.productLineName = line + QStringLiteral(" line");
    info.speakerComponentName = component + QStringLiteral(" comp");
    info.presetDisplayName = preset + QStringLiteral(" shown");
    info.brandName = QStringLiteral("Brand of ") + line;
    for (int k = 0; k < channels; ++k)
        info.channelCategories.append(k + 1);
    info.exportStamp = Tebik::nameStamp(stamp);
    return info;
}

//! Nested product lines > components > presets, filled in arrival order.
class NestedXoverList : public Tebil::XoverPresetEntryProvider, public Tebik::XoverPresetInfoListView
{
public:
    void add(const Info &info)
    {
        Key key = findKey(info.idTexts());
        if (key.productLine < 0) {
            // mLines and mLineIds grow together, since findKey() uses the position in one as the
            // index into the other. The component ids stay in step with the inner lists in the
            // same way.
            mLines.append(QList<QList<Info>>());
            mLineIds.append(info.productLineId);
            key.productLine = int(mLines.size()) - 1;
        }
        // Taken after the append above, which may move the inner lists and leave an earlier
        // reference dangling.
        auto &line = mLines[key.productLine];
        if (key.component < 0) {
            line.append(QList<Info>());
            mComponentIds[info.productLineId].append(info.speakerComponentId);
            key.component = int(line.size()) - 1;
        }
        line[key.component].append(info);
    }

    Info presetInfo(const XoverPresetId &id) const override
    {
        const Key key = findKey(id);
        return key.isValid() ? infoAt(key) : Info();
    }
    // A preset has one entry, at index 0. Its row is 40 plus the preset's place in the component,
    // so the first preset gives 40 and the second 41.
    std::optional<PresetEntry> presetEntry(const XoverPresetId &id, int index) const override
    {
        const Key key = findKey(id);
        if (!key.isValid() || index != 0)
            return std::nullopt;
        return PresetEntry{QStringLiteral("entry ") + id.presetId, 40 + key.preset};
    }
    int productLineCount() const override { return int(mLines.size()); }
    // Uses the product line of the key alone, while presetCount() also needs the component. The
    // indices used must be in range for at().
    int componentCount(const Key &key) const override { return int(mLines.at(key.productLine).size()); }
    int presetCount(const Key &key) const override
    {
        return int(mLines.at(key.productLine).at(key.component).size());
    }
    Info infoAt(const Key &key) const override
    {
        return mLines.at(key.productLine).at(key.component).at(key.preset);
    }
    // Stops at the first level that isn't found and returns what it has so far, which is how add()
    // sees where new ids branch off.
    Key findKey(const XoverPresetId &id) const override
    {
        Key key;
        key.productLine = int(mLineIds.indexOf(id.productLineId));
        if (key.productLine < 0)
            return key;
        key.component = int(mComponentIds.value(id.productLineId).indexOf(id.speakerComponentId));
        if (key.component < 0)
            return key;
        const QList<Info> &presets = mLines.at(key.productLine).at(key.component);
        for (int p = 0; p < presets.size(); ++p) {
            if (presets.at(p).presetId == id.presetId)
                key.preset = p;
        }
        return key;
    }

private:
    // Nested as product line, component, preset, the reverse of the index order in a Key's braces.
    QList<QList<QList<Info>>> mLines;
    QStringList mLineIds;
    QMap<QString, QStringList> mComponentIds;
};

class XoverPresetRef : public ::testing::Test
{
protected:
    // Declared before the preset, which is built from its pointer: members are created in this
    // order and destroyed in reverse, so the description outlives the preset.
    std::unique_ptr<Tebik::PresetDescription> mDescription = makeDaGlobalDescription();
    Tebik::DPreset mPreset{mDescription.get()};
    Tebik::TIAddr refAddr(int i) const { return inAddr(i).child(QStringLiteral("speaker-preset-ref")); }
};

TEST_F(XoverPresetRef, WriteReadAndCollectReferences)
{
    setRouting(mPreset, 3, {255, 255});
    EXPECT_TRUE(Tebil::speakerPresetRefs(mPreset).isEmpty());

    // Both the preset id and the product line id contain a dot, so the three parts can't be
    // recovered by splitting a joined text at dots.
    const XoverPresetId a{QStringLiteral("p1.v2"), QStringLiteral("top"), QStringLiteral("br.line")};
    const XoverPresetId b{QStringLiteral("p2"), QStringLiteral("sub"), QStringLiteral("br.line")};
    Tebil::writeSpeakerPresetRef(mPreset, refAddr(0), a);
    Tebil::writeSpeakerPresetRef(mPreset, refAddr(2), b);
    EXPECT_EQ(Tebil::speakerPresetRefKey(*mPreset.item(refAddr(2))), b);
    EXPECT_EQ(mPreset.value(refAddr(0).child(QStringLiteral("product-line-id"))).toString(), QStringLiteral("br.line"));

    // Output 0 uses input 2 and output 1 uses input 0, yet the result is a, b: the references come
    // in the order of the inputs.
    mPreset.setValue(outAddr(0).child(QStringLiteral("input-ref")), 2);
    mPreset.setValue(outAddr(1).child(QStringLiteral("input-ref")), 0);
    EXPECT_EQ(Tebil::speakerPresetRefs(mPreset), (QList<XoverPresetId>{a, b}));
    // Input 0 still has its reference but feeds no output now, so a drops out. b is listed once
    // although two outputs use it.
    mPreset.setValue(outAddr(1).child(QStringLiteral("input-ref")), 2);
    EXPECT_EQ(Tebil::speakerPresetRefs(mPreset), (QList<XoverPresetId>{b}));
}

TEST_F(XoverPresetRef, LookupsThroughProviders)
{
    NestedXoverList list;
    list.add(makeInfo(QStringLiteral("br.line"), QStringLiteral("top"), QStringLiteral("p1"), 2));
    list.add(makeInfo(QStringLiteral("plain"), QStringLiteral("top"), QStringLiteral("p1")));
    setRouting(mPreset, 2, {0, 255});
    Tebil::writeSpeakerPresetRef(mPreset, refAddr(0),
                                 {QStringLiteral("p1"), QStringLiteral("top"), QStringLiteral("br.line")});

    EXPECT_EQ(Tebil::xoverPresetInfoOfChannel(mPreset, inAddr(0), list).speakerComponentName,
              QStringLiteral("top comp"));
    // An existing input without a reference gives an empty info, and no summary further down.
    // Input 5 doesn't exist with two inputs, and that throws.
    EXPECT_TRUE(Tebil::xoverPresetInfoOfChannel(mPreset, inAddr(1), list).presetId.isEmpty());
    EXPECT_EQ(Tebil::xoverPresetInfoOfRef(*mPreset.item(refAddr(0)), list).channelCategories.size(), 2);

    // Row 40 belongs to the first preset of its component. The brand id is the part of br.line
    // before the dot, while the brand name is taken from the info.
    const std::optional<Tebil::ChannelXoverSummary> summary = Tebil::channelXoverSummary(mPreset, inAddr(0), list);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->entryName, QStringLiteral("entry p1"));
    EXPECT_EQ(summary->entryRow, 40);
    EXPECT_EQ(summary->brandId, QStringLiteral("br"));
    EXPECT_EQ(summary->brandName, QStringLiteral("Brand of br.line"));
    EXPECT_FALSE(Tebil::channelXoverSummary(mPreset, inAddr(1), list).has_value());

    // A product line id without a dot is its own brand id.
    Tebil::writeSpeakerPresetRef(mPreset, refAddr(1), {QStringLiteral("p1"), QStringLiteral("top"), QStringLiteral("plain")});
    EXPECT_EQ(Tebil::channelXoverSummary(mPreset, inAddr(1), list)->brandId, QStringLiteral("plain"));

    EXPECT_THROW(Tebil::xoverPresetInfoOfChannel(mPreset, inAddr(5), list), Tebik::ChildNotFoundError);
}

TEST_F(XoverPresetRef, CopyChannelSpeakerPresetRoutesOutputs)
{
    NestedXoverList list;
    list.add(makeInfo(QStringLiteral("br.line"), QStringLiteral("top"), QStringLiteral("p2"), 2));
    list.add(makeInfo(QStringLiteral("br.line"), QStringLiteral("top"), QStringLiteral("p5"), 5));
    Tebik::DPreset source(mDescription.get());
    setRouting(source, 2, {255, 255});
    const XoverPresetId two{QStringLiteral("p2"), QStringLiteral("top"), QStringLiteral("br.line")};
    const XoverPresetId five{QStringLiteral("p5"), QStringLiteral("top"), QStringLiteral("br.line")};
    Tebil::writeSpeakerPresetRef(source, refAddr(1), two);
    Tebil::writeSpeakerPresetRef(source, refAddr(0), five);

    // Output 2 already feeds input 0 and output 3 is unused, so the two-channel preset gets both.
    // Output 0 belongs to input 1 and has to stay as it is through both copies.
    setRouting(mPreset, 2, {1, 255, 0, 255});
    EXPECT_TRUE(Tebil::copyChannelSpeakerPreset(source, inAddr(1), mPreset, inAddr(0), list));
    EXPECT_EQ(Tebil::speakerPresetRefKey(*mPreset.item(refAddr(0))), two);
    EXPECT_EQ(refsOf(mPreset), (QList<int>{1, 255, 0, 0}));
    EXPECT_EQ(mPreset.childCount(inAddr(0), QStringLiteral("speaker-preset-ref")), 1);

    // No group for five channels: the reference is copied, the outputs go.
    EXPECT_FALSE(Tebil::copyChannelSpeakerPreset(source, inAddr(0), mPreset, inAddr(0), list));
    // The reference of the first copy is overwritten even though the call returned false, so the
    // result tells about the outputs and not about the reference.
    EXPECT_EQ(Tebil::speakerPresetRefKey(*mPreset.item(refAddr(0))), five);
    EXPECT_EQ(refsOf(mPreset), (QList<int>{1, 255, 255, 255}));
}

TEST(XoverPresetRefLists, DuplicatesAndAges)
{
    NestedXoverList first;
    first.add(makeInfo("a.x", "c1", "p1", 1, "}000000010000a0"));
    first.add(makeInfo("a.x", "c1", "p2", 1, "}000000020000a0"));
    first.add(makeInfo("a.x", "c2", "p1"));
    first.add(makeInfo("b.y", "c1", "p1", 1, "}00000003000100"));
    NestedXoverList second;
    second.add(makeInfo("b.y", "c1", "p1", 1, "}00000004000101"));
    second.add(makeInfo("a.x", "c2", "p1", 1, "}00000005000000"));
    second.add(makeInfo("a.x", "c1", "p2", 1, "}000000020000b0"));
    second.add(makeInfo("a.x", "c1", "p9"));

    const QList<Tebil::XoverPresetDuplicate> dups = Tebil::duplicateXoverPresets(first, second);
    ASSERT_EQ(dups.size(), 3);
    // The pairs follow the order of the first list: p2 of a.x/c1, p1 of a.x/c2, then p1 of b.y.
    EXPECT_EQ(dups.at(0).first, (Key{1, 0, 0}));
    EXPECT_EQ(dups.at(0).second, (Key{0, 1, 1}));
    EXPECT_EQ(dups.at(1).first, (Key{0, 1, 0}));
    EXPECT_EQ(dups.at(1).second, (Key{0, 0, 1}));
    EXPECT_EQ(dups.at(2).first, (Key{0, 0, 1}));
    EXPECT_EQ(dups.at(2).second, (Key{0, 0, 0}));

    // Ages keep the order and keys of the pairs. The two stamps of p2 differ in their last
    // characters, but with equal content ids the times don't count.
    const QList<Tebil::XoverPresetDuplicateAge> ages = Tebil::duplicateXoverPresetAges(dups, first, second);
    ASSERT_EQ(ages.size(), 3);
    EXPECT_EQ(ages.at(0).ageComparison, std::optional<int>(0)); // same content id
    EXPECT_FALSE(ages.at(1).ageComparison.has_value());         // first carries no stamp
    EXPECT_EQ(ages.at(2).ageComparison, std::optional<int>(2)); // first is a minute older
    EXPECT_EQ(ages.at(2).first, (Key{0, 0, 1}));
    // Gives the keys on the side of the first list, including the pair whose age can't be
    // compared.
    EXPECT_EQ(Tebil::duplicateEntryKeys(ages), (QList<Key>{Key{1, 0, 0}, Key{0, 1, 0}, Key{0, 0, 1}}));

    EXPECT_TRUE(Tebil::duplicateXoverPresets(first, NestedXoverList()).isEmpty());
    EXPECT_TRUE(Tebil::duplicateXoverPresets(NestedXoverList(), first).isEmpty());
}

TEST(XoverPresetRefTexts, FrequencyCategoryAndEntryTexts)
{
    // From 1000 on the text changes to kHz with just the decimals it needs: 1000 gives 1 and 1234
    // gives 1.234.
    const std::pair<int, const char *> frequencies[] = {
        {0, "0 Hz"}, {500, "500 Hz"}, {999, "999 Hz"}, {1000, "1 kHz"}, {1500, "1.5 kHz"}, {12500, "12.5 kHz"},
        {20000, "20 kHz"}, {1234, "1.234 kHz"}};
    for (const auto &f : frequencies)
        EXPECT_EQ(Tebil::frequencyText(f.first), QString::fromLatin1(f.second));

    // A code without a name is shown in hexadecimal, 12 as 0xc.
    const std::pair<int, const char *> categories[] = {
        {0, "undefined"}, {1, "INFRA"}, {2, "SUB"}, {6, "MHF"}, {8, "FR"}, {11, "MON"},
        {12, "category 0xc"}, {255, "category 0xff"}};
    for (const auto &c : categories)
        EXPECT_EQ(Tebil::speakerChannelCategoryName(c.first), QString::fromLatin1(c.second));

    // The id %2 gets into the component name. With chained arg() calls, a later one would take it
    // for a place marker and fill it in.
    const Info info = makeInfo(QStringLiteral("br.line"), QStringLiteral("%2"), QStringLiteral("p"));
    EXPECT_EQ(Tebil::displayNameWithDetail(info), QStringLiteral("%2 comp (p shown)"));
    // One-pass substitution: a "%2" inside a text stays as it is.
    EXPECT_EQ(Tebil::xoverPresetInfoHtml(info), QStringLiteral("br.line line<br/><b>%2 comp</b><br/><i>p shown</i>"));
    // Names from libraries and devices stay text when drawn as rich text.
    Info marked = info;
    marked.productLineName = QStringLiteral("<img src=x>");
    marked.speakerComponentName = QStringLiteral("A & B");
    marked.presetDisplayName = QStringLiteral("\"q\"");
    EXPECT_EQ(Tebil::xoverPresetInfoHtml(marked),
              QStringLiteral("&lt;img src=x&gt;<br/><b>A &amp; B</b><br/><i>&quot;q&quot;</i>"));
    EXPECT_EQ(Tebil::nominalBandText(nullptr), QStringLiteral("?"));
}

TEST(XoverPresetRefTexts, NominalBandText)
{
    Tebik::PresetDescription pd(nullptr);
    pd.setName(QStringLiteral("meta"));
    pd.setRootTag(QStringLiteral("speaker-meta"));
    pd.addItemDescription(QStringLiteral("Meta"), QStringLiteral("speaker-meta"), QMetaType::Void);
    Tebik::TreeItemDescription *band =
        pd.addItemDescription(QStringLiteral("Band"), QStringLiteral("nominal-band"), QMetaType::Int);
    band->minimum = 0;
    band->maximum = 30000;
    // With a child count of exactly two, both band items exist for the setValue() calls below
    // without being added. The first is the lower edge.
    pd.connectChild(QStringLiteral("speaker-meta"), QStringLiteral("nominal-band"), 2, 2);
    Tebik::TreeItem meta(pd.itemDescription(QStringLiteral("speaker-meta")), true);
    meta.child(QStringLiteral("nominal-band"), 0)->setValue(45);
    meta.child(QStringLiteral("nominal-band"), 1)->setValue(18500);
    EXPECT_EQ(Tebil::nominalBandText(&meta), QStringLiteral("45 Hz - 18.5 kHz"));
}

TEST(XoverPresetRefTexts, CheckSystemId)
{
    // Results are 0 for a valid id, 1 for one that more characters can still complete, such as
    // "bass." or "brand", and 2 for one they can't, such as "bass.x1". With the prefix xx, the
    // product line id br.line is refused and xx.line accepted.
    struct Case
    {
        const char *text;
        int kind;
        const char *prefix;
        int expected;
    };
    // Lengths are tried where they tip over: a free identifier may have 15 characters but not 16,
    // and ten letters are too many for a preset name or for the part of a product line id before
    // the dot.
    const Case cases[] = {
        // preset ids
        {"bass", 3, "", 0},
        {"bass.v", 3, "", 1},
        {"bass.v1", 3, "", 0},
        {"bass.v12", 3, "", 0},
        {"bass.v123", 3, "", 2},
        {"bass.x1", 3, "", 2},
        {"bass.1", 3, "", 2},
        {"a.b.c", 3, "", 2},
        {"bass.", 3, "", 1},
        {"abcdefghij", 3, "", 2},
        // product line ids
        {"brand", 0, "", 1},
        {"brand.line", 0, "", 0},
        {"abcdefghij.line", 0, "", 2},
        {"", 0, "", 1},
        {"br.line", 0, "xx", 2},
        {"xx.line", 0, "xx", 0},
        // speaker component ids
        {"top", 2, "", 0},
        {"top.x", 2, "", 2},
        {"abcdefghijk", 2, "", 0},
        // free identifiers
        {"abcdefghij.k", 1, "", 0},
        {"a b", 1, "", 2},
        {"abcdefghijklmnop", 1, "", 2},
        {"abcdefghijklmno", 1, "", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Tebil::checkSystemId(QString::fromLatin1(c.text), c.kind, QString::fromLatin1(c.prefix)),
                  c.expected)
            << c.text << " kind " << c.kind;
}

TEST(SystemIds, AFreePresetIdKeepsItsVersionAndStaysValid)
{
    struct Case
    {
        const char *id;
        QStringList taken;
        const char *expected;
    };
    // Counting starts at 2 and goes on until the id isn't in taken. The number goes before the
    // version, and a longer one cuts the name further: _2 leaves 7 letters of a 9-letter name, _10
    // leaves 6.
    const Case cases[] = {
        {"default", {"default"}, "default_2"},
        {"default", {"default", "default_2", "default_3"}, "default_4"},
        {"monitor.v3", {"monitor.v3"}, "monitor_2.v3"},
        // The name part is cut so that it keeps its 9 characters at most.
        {"abcdefghi", {"abcdefghi"}, "abcdefg_2"},
        {"abcdefghi", {"abcdefghi", "abcdefg_2", "abcdefg_3", "abcdefg_4", "abcdefg_5", "abcdefg_6", "abcdefg_7",
                       "abcdefg_8", "abcdefg_9"},
         "abcdef_10"},
        {"", {""}, "_2"},
    };
    for (const Case &c : cases) {
        const QString id = Tebil::freePresetId(QString::fromLatin1(c.id), c.taken);
        EXPECT_EQ(id, QString::fromLatin1(c.expected)) << c.id;
        // The empty id is compared above but left out of the validity check.
        if (*c.id) {
            EXPECT_EQ(Tebil::checkSystemId(id, Tebil::PresetIdKind, QString()), 0) << c.id;
        }
    }
}

} // namespace
