/*
 * Exercises the tree model that merges a device's own preset list with the lists of several
 * libraries into product lines, speakers and presets. setOwnPresetInfos() and setPresetInfos()
 * fill the two sides, and rows with equal ids become one row that remembers its sources. The tests
 * check structure, texts, lookups by id and the comparison of export stamps, and they read rows
 * through a proxy with the free helper functions. Dragging needs a database set with
 * setPresetDb(); the last tests cover the drag payload and the devices that accept it.
 */
#include "tebil/devpresets/lists/xoverpresetlistmodel.h"
#include "tebil/devpresets/lists/xoverpresetmimedata.h"

#include "tebil/db/dbmanager.h"

#include "presetlistfixture.h"
#include "testdevice.h"
#include "testutil.h"

#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QtEndian>

using namespace PresetListTest;
using Tebil::XoverPresetListModel;
using Model = XoverPresetListModel;
using Tebik::XoverPresetId;
using Index = Tebik::PresetInfoList::Index;

namespace {

QStringList libraryIdsOf(const QList<Model::Source> &sources)
{
    QStringList ids;
    // A source without a library id is the device's own list. Writing it as "<own>" lets one
    // string list check both the origin and the order of sources.
    for (const Model::Source &source : sources)
        ids.append(source.libraryId.value_or(QStringLiteral("<own>")));
    return ids;
}

QString text(const QModelIndex &index, int role = Qt::DisplayRole)
{
    return index.data(role).toString();
}

QStringList childTexts(const QAbstractItemModel &model, const QModelIndex &parent, int role)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(parent); ++r)
        texts.append(model.index(r, 0, parent).data(role).toString());
    return texts;
}

QStringList presetIdsOf(const QList<Tebik::XoverPresetInfoProvider::Info> &infos)
{
    // Order and repeats are kept, as the selection test depends on both.
    QStringList ids;
    for (const auto &info : infos)
        ids.append(info.presetId);
    return ids;
}

Tebik::XoverPresetInfoProvider::Info stamped(Tebik::XoverPresetInfoProvider::Info info, quint64 id, int minute)
{
    // Minutes count from a fixed reference time, so two stamps compare the same way on each run;
    // minute 5 lies 300 seconds after it.
    info.exportStamp = Tebik::XoverPresetExportStamp{id, Tebik::XoverPresetExportStamp::referenceTime().addSecs(60 * minute)};
    return info;
}

class XoverPresetList : public ::testing::Test
{
protected:
    //! Own list on a device: line "br.pl" with speaker "s1" (presets v1, v2, v3) and "s2" (v1).
    static Tebik::XoverPresetInfoList ownList()
    {
        // The fourth argument is the library row, -1 for a preset of the own list, and the fifth
        // is the device position. The lookup test gets 10 and 13 back as Index(10, false, 0) and
        // Index(13, false, 0).
        return xoverList({xoverInfo("br.pl", "s1", "v1", -1, 10), xoverInfo("br.pl", "s1", "v2", -1, 11),
                          xoverInfo("br.pl", "s1", "v3", -1, 12), xoverInfo("br.pl", "s2", "v1", -1, 13)});
    }

    // Goes down one level for each row given and stops at a negative one, so a preset row needs a
    // speaker row with it. A step that fails is not reported here: Qt reads an invalid parent as
    // the root, and the next step would search among the product lines.
    QModelIndex node(int line, int speaker = -1, int preset = -1) const
    {
        QModelIndex index = model.index(line, 0);
        if (speaker >= 0)
            index = model.index(speaker, 0, index);
        if (preset >= 0)
            index = model.index(preset, 0, index);
        return index;
    }

    Model model;
};

TEST_F(XoverPresetList, EmptyModelHasNoRowsButTheRootMayHaveChildren)
{
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.hasChildren());
    // An invalid index stands for the whole model, which holds nothing yet. In the selection test
    // below the same call returns the presets of all rows.
    EXPECT_TRUE(model.presetInfosOf({QModelIndex()}).isEmpty());
    EXPECT_FALSE(model.data(QModelIndex()).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Model::InOwnListRole).toBool());
    EXPECT_FALSE(model.indexOfPreset({"v1", "s1", "br.pl"}).isValid());
}

TEST_F(XoverPresetList, ThreeLevelsWithPackedIdsAndFlatSpeakers)
{
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setOwnPresetInfos(ownList());
    // Filling the model counts as a single reset, so attached views rebuild once.
    EXPECT_EQ(resets.count(), 1);

    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex line = node(0);
    const QModelIndex s1 = node(0, 0);
    const QModelIndex v3 = node(0, 0, 2);
    ASSERT_TRUE(v3.isValid());
    EXPECT_EQ(s1.internalId(), quintptr(1));
    EXPECT_EQ(v3.internalId(), quintptr(1 + 4096 * 1));
    EXPECT_EQ(model.parent(v3), s1);
    EXPECT_EQ(model.parent(s1), line);
    EXPECT_FALSE(model.parent(line).isValid());

    EXPECT_TRUE(model.hasChildren(line));
    EXPECT_EQ(model.rowCount(s1), 3);
    // Speakers are deliberately leaves for tree views although they hold presets.
    EXPECT_FALSE(model.hasChildren(s1));
    EXPECT_FALSE(model.hasChildren(v3));
    EXPECT_EQ(model.rowCount(v3), 0);
    // Indexes outside the tree must come back invalid: there is one column, s1 has rows 0 to 2,
    // and presets have no children.
    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_FALSE(model.index(3, 0, s1).isValid());
    EXPECT_FALSE(model.index(0, 0, v3).isValid());

    // The display text is the first and the second line joined by a newline. A preset's second
    // line is empty, so its text still ends in the newline.
    EXPECT_EQ(text(line), QStringLiteral("name br.pl [2]\nbrand br.pl"));
    EXPECT_EQ(text(s1), QStringLiteral("name s1\n3 Preset(s)"));
    EXPECT_EQ(text(v3), QStringLiteral("name v3\n"));
    // This is a valid variant that holds an empty string, unlike the invalid variants expected
    // further down.
    EXPECT_EQ(v3.data(Model::SecondLineRole), QVariant(QString()));
    EXPECT_EQ(text(v3, Model::ProductLineIdRole), QStringLiteral("br.pl"));
    EXPECT_EQ(text(v3, Model::SpeakerIdRole), QStringLiteral("s1"));
    EXPECT_EQ(text(v3, Model::PresetIdRole), QStringLiteral("v3"));
    EXPECT_EQ(v3.data(Model::SampleRateRole).toInt(), 2);
    // A row answers for the ids of its own level and of those above it. Asking for something from
    // a deeper level gives an invalid variant.
    EXPECT_FALSE(s1.data(Model::PresetIdRole).isValid());
    EXPECT_FALSE(line.data(Model::SpeakerIdRole).isValid());
    EXPECT_FALSE(s1.data(Model::ChannelCategoriesRole).isValid());
}

TEST_F(XoverPresetList, RowsMergeByIdsWithSourcesInListOrder)
{
    auto ownV1 = xoverInfo("br.pl", "s1", "v1", -1, 10);
    ownV1.presetDisplayName = QStringLiteral("own v1");
    auto libA = xoverList({xoverInfo("br.pl", "s1", "v1", 0), xoverInfo("br.pl", "s3", "v1", 1),
                           xoverInfo("lib.only", "s", "v9", 2)});
    auto libB = xoverList({xoverInfo("br.pl", "s1", "v1", 5), xoverInfo("lib.only", "s", "v9", 6),
                           xoverInfo("br.pl", "s4", "v1", 7)});
    // This preset exists in B alone and is added after v9, so it must become the second row under
    // the speaker.
    libB.addInfo([] {
        auto info = xoverInfo("lib.only", "s", "v8", 8);
        info.presetDisplayName = QStringLiteral("from B");
        return info;
    }());
    model.setOwnPresetInfos(xoverList({ownV1}));
    // B is passed before A, but the sources are expected as A, B, after the own list.
    model.setPresetInfos({{"B", libB}, {"A", libA}});

    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex line = node(0);
    // s1 occurs in all three lists and takes one row. s3 from A and s4 from B follow it, so rows
    // of the own list come first.
    EXPECT_EQ(childTexts(model, line, Model::SpeakerIdRole), QStringList({"s1", "s3", "s4"}));
    EXPECT_EQ(model.rowCount(line), 3);

    const QModelIndex v1 = node(0, 0, 0);
    EXPECT_EQ(libraryIdsOf(model.sourcesOf(model.nodeKeyOf(v1))), QStringList({"<own>", "A", "B"}));
    EXPECT_TRUE(v1.data(Model::InOwnListRole).toBool());
    EXPECT_TRUE(v1.data(Model::InLibraryRole).toBool());
    // The libraries call this preset "name v1"; where the own list has it too, its name wins.
    EXPECT_EQ(text(v1, Model::FirstLineRole), QStringLiteral("own v1"));

    const QModelIndex libOnly = node(1, 0);
    EXPECT_EQ(libraryIdsOf(model.sourcesOf(model.nodeKeyOf(libOnly))), QStringList({"A", "B"}));
    // The rows are the union of both libraries: v9 is in A and B and appears once, and v8 comes
    // from B.
    EXPECT_EQ(childTexts(model, libOnly, Model::FirstLineRole), QStringList({"name v9", "from B"}));
    EXPECT_FALSE(node(1, 0, 0).data(Model::InOwnListRole).toBool());
    EXPECT_EQ(model.firstSource(model.nodeKeyOf(node(1, 0, 1))).libraryId, std::optional<QString>("B"));
}

TEST_F(XoverPresetList, EqualPresetIdsUnderDifferentSpeakersAreDifferentRows)
{
    // Were rows keyed by the preset id alone, the two v1 would fall into one.
    model.setPresetInfos({{"A", xoverList({xoverInfo("pl.x", "s1", "v1", 0), xoverInfo("pl.x", "s2", "v1", 1)})}});
    ASSERT_EQ(model.rowCount(node(0)), 2);
    EXPECT_EQ(model.rowCount(node(0, 0)), 1);
    EXPECT_EQ(model.rowCount(node(0, 1)), 1);
}

TEST_F(XoverPresetList, FlagsAndDragDataNeedADatabase)
{
    QTemporaryDir dir;
    const auto a = xoverPreset(QStringLiteral("br.pl"), QStringLiteral("s1"), QStringLiteral("v1"));
    const auto database = dddWith(dir, {a.get()}, {}, QStringLiteral("M"));
    ASSERT_TRUE(database);
    model.setPresetInfos({{"A", xoverList({xoverInfo("br.pl", "s1", "v1", 0), xoverInfo("br.pl", "s1", "v2", 3),
                                           xoverInfo("br.pl", "s2", "v1", 4)})}});
    // In Qt's item flags, 33 is selectable (1) plus enabled (32). With a database a preset row has
    // 37, which adds drag enabled (4).
    EXPECT_EQ(int(model.flags(QModelIndex())), 33);
    EXPECT_EQ(model.mimeData({node(0)}), nullptr);

    model.setPresetDb(database);
    EXPECT_EQ(int(model.flags(node(0, 0, 0))), 37);
    // mimeData() hands a new object to the caller, so the test has to own it.
    std::unique_ptr<QMimeData> data(model.mimeData({node(0)}));
    auto *payload = qobject_cast<Tebil::XoverPresetMimeData *>(data.get());
    ASSERT_NE(payload, nullptr);
    // Dragging a product line stands for all presets below it, given by their library rows: 0 and
    // 3 from s1, 4 from s2.
    EXPECT_EQ(payload->rows(), QList<int>({0, 3, 4}));
    EXPECT_EQ(payload->text(), QStringLiteral("<Xover-Presets \"M\": 0, 3, 4>"));
    EXPECT_EQ(payload->database(), std::static_pointer_cast<Tebil::AbstractDddPresetDb>(database));

    // A preset known only by its device position cannot be dragged as a database row.
    model.setOwnPresetInfos(ownList());
    EXPECT_EQ(model.mimeData({node(0, 0, 1)}), nullptr);
}

TEST_F(XoverPresetList, SelectedRowsGiveTheirPresetsWithoutRemovingRepeats)
{
    model.setOwnPresetInfos(ownList());
    const QModelIndex s1 = node(0, 0);
    // Each selected row is expanded by itself and in order: the speaker gives v1, v2, v3, and the
    // preset selected beside it gives v2 again.
    EXPECT_EQ(presetIdsOf(model.presetInfosOf({s1, node(0, 0, 1)})), QStringList({"v1", "v2", "v3", "v2"}));
    EXPECT_EQ(presetIdsOf(model.presetInfosOf({QModelIndex()})), QStringList({"v1", "v2", "v3", "v1"}));
    // Speakers count as leaves here, in line with hasChildren(), so the line counts its two
    // speakers and not its four presets.
    EXPECT_EQ(Tebil::countLeafRows({node(0)}), 2);
    EXPECT_EQ(Tebil::countLeafRows({s1, node(0, 0, 2)}), 2);

    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    // This helper wants the preset model itself. Behind a proxy it returns nothing, although the
    // proxy's index is valid; the helpers in the next test do accept proxy rows.
    EXPECT_TRUE(Tebil::xoverPresetInfosOf(&proxy, {proxy.index(0, 0)}).isEmpty());
    EXPECT_EQ(Tebil::xoverPresetInfosOf(&model, {s1}).size(), 3);
}

TEST_F(XoverPresetList, HelpersReadRowsThroughAProxy)
{
    model.setOwnPresetInfos(ownList());
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    const QModelIndex line = proxy.index(0, 0);
    const QModelIndex speaker = proxy.index(1, 0, line);
    const QModelIndex preset = proxy.index(0, 0, proxy.index(0, 0, line));

    EXPECT_EQ(Tebil::treeLevelOf(line), 0);
    EXPECT_EQ(Tebil::treeLevelOf(speaker), 1);
    EXPECT_EQ(Tebil::treeLevelOf(preset), 2);
    // Real rows have the levels 0 to 2, so 3 is the answer for an invalid index.
    EXPECT_EQ(Tebil::treeLevelOf(QModelIndex()), 3);
    // The path holds the product line and the speaker. It is empty for a line and stops at the
    // speaker for a preset, so it does not tell presets of one speaker apart.
    EXPECT_EQ(Tebil::indexPathText(line), QString());
    EXPECT_EQ(Tebil::indexPathText(speaker), QStringLiteral("br.pl.s2"));
    EXPECT_EQ(Tebil::indexPathText(preset), QStringLiteral("br.pl.s1"));
    EXPECT_EQ(Tebil::xoverPresetKeyOf(preset), (XoverPresetId{"v1", "s1", "br.pl"}));
    EXPECT_EQ(Tebil::modelUserRole1String(speaker), QStringLiteral("s2"));
    EXPECT_EQ(Tebil::modelUserRole1String(QModelIndex()), QString());
    EXPECT_EQ(Tebil::channelCategoriesOf(preset), QList<int>{3});
    EXPECT_TRUE(Tebil::channelCategoriesOf(speaker).isEmpty());
    EXPECT_EQ(Tebil::sampleRateCodeOf(preset), 2);
}

TEST_F(XoverPresetList, LookupsPreferTheAskedSideAndNeedChannels)
{
    auto noChannels = xoverInfo("br.pl", "s9", "v1", -1, 20);
    // The own list does contain s9, but without channels. The lookups below must pass over it.
    noChannels.channelCategories.clear();
    auto own = ownList();
    own.addInfo(noChannels);
    model.setOwnPresetInfos(own);
    model.setPresetInfos({{"A", xoverList({xoverInfo("br.pl", "s1", "v1", 7), xoverInfo("br.pl", "s9", "v1", 8)})}});
    const XoverPresetId v1{"v1", "s1", "br.pl"};

    // The flag chooses the side asked first: true means the libraries, false the own list. Here
    // the own list answers with a device position, which has no library row to return as an entry.
    EXPECT_FALSE(model.presetEntry(v1, false).has_value());
    const auto entry = model.presetEntry(v1, true);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->libraryId, QStringLiteral("A"));
    EXPECT_EQ(entry->row, 7);
    EXPECT_EQ(model.presetDeviceIndex(v1), std::optional<Index>(Index(10, false, 0)));
    EXPECT_EQ(model.libraryPresetInfo(v1)->location, (Tebik::XoverPresetInfoList::Location(qint32(7))));

    // An info without channels counts as absent, so the library answers.
    const XoverPresetId s9{"v1", "s9", "br.pl"};
    EXPECT_EQ(model.findPresetInfo(s9, false).libraryId, std::optional<QString>("A"));
    EXPECT_FALSE(model.presetDeviceIndex(s9).has_value());
    // The own s9 is passed over even with the flag at false, so the entry is the one from library
    // A, row 8.
    EXPECT_EQ(model.presetEntry(s9, false)->row, 8);

    const XoverPresetId missing{"v7", "s1", "br.pl"};
    // presetInfo() has no optional result. Empty channel categories are how a caller recognises a
    // missing preset.
    EXPECT_TRUE(model.presetInfo(missing).channelCategories.isEmpty());
    EXPECT_FALSE(model.libraryPresetInfo(missing).has_value());
    EXPECT_FALSE(model.findPresetInfo(missing, true).libraryId.has_value());

    // A speaker or a product line gives the device position of its first preset: 13 for s2 and 10
    // for the line, whose first preset is v1 of s1.
    EXPECT_EQ(model.speakerDeviceIndex(QStringLiteral("br.pl.s2")), std::optional<Index>(Index(13, false, 0)));
    EXPECT_EQ(model.productLineDeviceIndex(QStringLiteral("br.pl")), std::optional<Index>(Index(10, false, 0)));
    EXPECT_FALSE(model.speakerDeviceIndex(QStringLiteral("br.pl.nothing")).has_value());

    // qobject_cast goes through Qt's meta-object system, so the model has to be known there as a
    // provider; C++ inheritance alone would not be enough.
    auto *provider = qobject_cast<Tebik::XoverPresetInfoProvider *>(&model);
    ASSERT_NE(provider, nullptr);
    // v1 is in both lists; through the interface the own list answers, with its device position.
    EXPECT_EQ(provider->presetInfo(v1).location, (Tebik::XoverPresetInfoList::Location(Index(10, false, 0))));
}

TEST_F(XoverPresetList, IndexOfPresetFindsTheDeepestMatchingRow)
{
    model.setOwnPresetInfos(ownList());
    model.setPresetInfos({{"A", xoverList({xoverInfo("br.pl", "s5", "v1", 0), xoverInfo("lib.pl", "s", "v1", 1)})}});

    EXPECT_EQ(model.indexOfPreset({"v3", "s1", "br.pl"}), node(0, 0, 2));
    // When the preset is missing, the row of its speaker is returned, so a valid result need not
    // be a preset. Callers have to check the level or the key.
    EXPECT_EQ(model.indexOfPreset({"v9", "s1", "br.pl"}), node(0, 0));
    // The own list knows the product line but not the speaker: its line row answers.
    EXPECT_EQ(model.indexOfPreset({"v1", "s6", "br.pl"}), node(0));
    // A library's preset under a product line of the own list is found as itself.
    const QModelIndex libraryOnly = model.indexOfPreset({"v1", "s5", "br.pl"});
    EXPECT_EQ(Tebil::treeLevelOf(libraryOnly), 2);
    EXPECT_EQ(Tebil::xoverPresetKeyOf(libraryOnly), (XoverPresetId{"v1", "s5", "br.pl"}));
    EXPECT_EQ(libraryOnly.parent().parent(), node(0));
    EXPECT_EQ(model.indexOfPreset({"v1", "s", "lib.pl"}), node(1, 0, 0));
    // With an unknown product line there is no row to fall back on.
    EXPECT_FALSE(model.indexOfPreset({"v1", "s", "nowhere"}).isValid());
}

TEST_F(XoverPresetList, AgeComparisonNeedsStampsOnBothSides)
{
    const auto own = xoverInfo("br.pl", "s1", "v1", -1, 10);
    const auto lib = xoverInfo("br.pl", "s1", "v1", 0);
    struct Case {
        std::optional<std::pair<quint64, int>> ownStamp;
        std::optional<std::pair<quint64, int>> libraryStamp;
        QVariant expected;
    };
    // Equal stamp ids give 0 whatever the times are, here minutes 5 and 9. With different ids the
    // time decides: 1 when the own preset is later, 2 when the library's is, 3 when both are
    // equal. If either stamp is missing, the result is an invalid variant and not 0, which already
    // means the same export.
    const Case cases[] = {
        {std::nullopt, std::make_pair(quint64(1), 5), QVariant()},
        {std::make_pair(quint64(1), 5), std::nullopt, QVariant()},
        {std::make_pair(quint64(1), 5), std::make_pair(quint64(1), 9), QVariant(0)},
        {std::make_pair(quint64(1), 9), std::make_pair(quint64(2), 5), QVariant(1)},
        {std::make_pair(quint64(1), 5), std::make_pair(quint64(2), 9), QVariant(2)},
        {std::make_pair(quint64(1), 5), std::make_pair(quint64(2), 5), QVariant(3)},
    };
    for (const Case &c : cases) {
        model.setOwnPresetInfos(xoverList({c.ownStamp ? stamped(own, c.ownStamp->first, c.ownStamp->second) : own}));
        model.setPresetInfos({{"A", xoverList({c.libraryStamp ? stamped(lib, c.libraryStamp->first,
                                                                       c.libraryStamp->second)
                                                             : lib})}});
        EXPECT_EQ(node(0, 0, 0).data(Model::AgeComparisonRole), c.expected);
    }
}

TEST(XoverPresetMimeData, TextNamesTheModelAndTheRowsInOnePass)
{
    QTemporaryDir dir;
    const auto a = xoverPreset(QStringLiteral("br.pl"), QStringLiteral("s1"), QStringLiteral("v1"));
    // The name contains "%2" on purpose. Chained QString::arg() calls would put the rows into the
    // name as well, giving "M12X" for row 12; filling both places in one call leaves the name as
    // it is.
    const auto database = dddWith(dir, {a.get()}, {}, QStringLiteral("M%2X"));
    ASSERT_TRUE(database);
    struct Case {
        QList<int> rows;
        const char *text;
    };
    // An empty list keeps the frame around it, and repeated rows are written as often as they
    // occur.
    for (const Case &c : {Case{{12}, "<Xover-Presets \"M%2X\": 12>"}, Case{{}, "<Xover-Presets \"M%2X\": >"},
                          Case{{2, 2}, "<Xover-Presets \"M%2X\": 2, 2>"}}) {
        const Tebil::XoverPresetMimeData data(database, c.rows);
        EXPECT_EQ(data.text(), QString::fromLatin1(c.text));
        // inherits() compares the class name in the meta-object, so the class needs its own
        // Q_OBJECT and the name includes the namespace.
        EXPECT_TRUE(data.inherits("Tebil::XoverPresetMimeData"));
    }
}

TEST(XoverPresetMimeData, DevicesOfTypes176And177TakeThePresets)
{
    struct Case {
        quint16 deviceType;
        bool accepted;
    };
    // 175 lies just below the accepted pair, so a range that starts too low would fail here.
    for (const Case &c : {Case{176, true}, Case{177, true}, Case{175, false}, Case{64, false}}) {
        ZuvTest::TestDevice device(nullptr, Tebik::ConnectionInfo());
        // The device type is read from the first two bytes of data[0], low byte first: 176 is
        // stored as B0 00. Writing it this way keeps the test independent of the host's byte
        // order.
        qToLittleEndian<quint16>(c.deviceType, device.data[0].data());
        EXPECT_EQ(Tebil::canDropXoverPresets(nullptr, &device), c.accepted) << c.deviceType;
    }
    // A missing device is refused, so the pointer has to be checked before the type is read.
    EXPECT_FALSE(Tebil::canDropXoverPresets(nullptr, nullptr));
}

} // namespace
