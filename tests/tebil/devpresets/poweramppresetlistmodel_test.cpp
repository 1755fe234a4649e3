/*
 * Tests a two-level list model that merges amplifier presets from several libraries and an own
 * list into product lines with amplifier rows below them. The tests feed the lists in, then read
 * rows, texts and sources through model indexes, as a view would. Setting a database changes two
 * things: rows can be dragged, and product line names come from its brand mapping. Dragging yields
 * a payload of library rows, whose text and acceptance by a device are tested at the end.
 */
#include "tebil/devpresets/lists/poweramppresetlistmodel.h"
#include "tebil/devpresets/lists/poweramppresetmimedata.h"

#include "tebil/db/padd/padddbmanager.h"
#include "tebil/db/padd/paddprojectsettings.h"

#include "presetlistfixture.h"
#include "testdevice.h"
#include "testutil.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QtEndian>

using namespace PresetListTest;
using Tebil::PowerAmpPresetListModel;
using Model = PowerAmpPresetListModel;

namespace {

// QMap sorts by key, so the order in which the lists are passed is lost, and a repeated id keeps
// only its last list.
QMap<QString, Tebik::PowerAmpPresetInfoList> libraries(std::initializer_list<QPair<QString, Tebik::PowerAmpPresetInfoList>> lists)
{
    QMap<QString, Tebik::PowerAmpPresetInfoList> map;
    for (const auto &list : lists)
        map.insert(list.first, list.second);
    return map;
}

// A source without a library id is the own list, shown here as <own>.
QStringList libraryIdsOf(const QList<Model::Source> &sources)
{
    QStringList ids;
    for (const Model::Source &source : sources)
        ids.append(source.libraryId.value_or(QStringLiteral("<own>")));
    return ids;
}

QString text(const QModelIndex &index, int role)
{
    return index.data(role).toString();
}

class PowerAmpPresetList : public ::testing::Test
{
protected:
    //! Library "A": line P1 with amps a1 (row 0); line P2 with a2, a3, a4 (rows 1..3).
    static Tebik::PowerAmpPresetInfoList libraryA()
    {
        // The last number is the library row that a drag payload lists, so line P2 stands for rows
        // 1, 2 and 3.
        return ampList({ampInfo("P1", "a1", "Amp 1 (A)", 0), ampInfo("P2", "a2", "Amp 2", 1),
                        ampInfo("P2", "a3", "Amp 3", 2), ampInfo("P2", "a4", "Amp 4", 3)});
    }
    static QString ampInfoName(const QModelIndex &index) { return text(index, Model::NameRole); }

    Model model;
};

TEST_F(PowerAmpPresetList, EmptyModelHasNoRowsAndTheRootNoChildren)
{
    // The spy has to exist before the call; even an empty map resets the model once.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setLibraryInfoLists({});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.hasChildren());
    // The display text is name, newline, detail, so the root, which has neither, still gives the
    // newline.
    EXPECT_EQ(model.data(QModelIndex()).toString(), QStringLiteral("\n"));
    EXPECT_FALSE(model.data(QModelIndex(), Model::NameRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Model::InLibraryRole).toBool());
}

TEST_F(PowerAmpPresetList, ProductLinesCountTheirAmplifiersButReportNoChildren)
{
    model.setLibraryInfoLists(libraries({{"A", libraryA()}}));
    model.setProductLineNames({{"P1", "Series One"}});

    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex p1 = model.index(0, 0);
    const QModelIndex p2 = model.index(1, 0);
    EXPECT_EQ(model.rowCount(p1), 1);
    EXPECT_EQ(model.rowCount(p2), 3);
    // Deliberately flat for tree views: no children although there are amplifier rows.
    EXPECT_TRUE(model.hasChildren());
    // rowCount(p2) is 3 all the same, so code that needs the amplifiers must ask for the row count
    // and not for hasChildren.
    EXPECT_FALSE(model.hasChildren(p2));

    EXPECT_EQ(text(p1, Model::NameRole), QStringLiteral("Series One"));
    EXPECT_EQ(text(p2, Model::NameRole), QStringLiteral("P2")) << "a missing name shows the key";
    EXPECT_EQ(text(p2, Model::DetailRole), QStringLiteral("3 Amplifier(s)"));
    EXPECT_EQ(text(p2, Qt::DisplayRole), QStringLiteral("P2\n3 Amplifier(s)"));
    EXPECT_EQ(text(p2, Model::ProductLineRole), QStringLiteral("P2"));
    EXPECT_FALSE(p2.data(Model::AmpIdRole).isValid());

    const QModelIndex a3 = model.index(1, 0, p2);
    EXPECT_EQ(text(a3, Qt::DisplayRole), QStringLiteral("Amp 3\n"));
    EXPECT_EQ(text(a3, Model::ProductLineRole), QStringLiteral("P2"));
    EXPECT_EQ(text(a3, Model::AmpIdRole), QStringLiteral("a3"));
    // The detail of an amplifier is an empty string, not an invalid variant, and so its display
    // text ends in a newline.
    EXPECT_EQ(a3.data(Model::DetailRole), QVariant(QString()));
    EXPECT_EQ(Tebil::modelUserRoleString(a3), QStringLiteral("P2"));
    EXPECT_EQ(Tebil::modelUserRoleString(QModelIndex()), QString());

    // Names change without a reset and show at the next request.
    model.setProductLineNames({{"P2", "Series Two"}});
    EXPECT_EQ(text(p2, Model::NameRole), QStringLiteral("Series Two"));
}

TEST_F(PowerAmpPresetList, IndexesAndParentsFollowTheTwoLevels)
{
    model.setLibraryInfoLists(libraries({{"A", libraryA()}}));
    const QModelIndex p2 = model.index(1, 0);
    const QModelIndex a4 = model.index(2, 0, p2);
    ASSERT_TRUE(a4.isValid());
    // The internal id of an amplifier is the row of its product line plus one: P2 is row 1, hence
    // 2. Zero is left for the product lines themselves, so the two levels cannot be confused.
    EXPECT_EQ(a4.internalId(), quintptr(2));
    EXPECT_EQ(model.parent(a4), p2);
    EXPECT_EQ(p2.internalId(), quintptr(0));
    EXPECT_FALSE(model.parent(p2).isValid());

    // Asking for a second column, or for a row before the first or past the last, gives an invalid
    // index. Amplifiers are leaves: they have no rows, though still one column.
    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_FALSE(model.index(2, 0).isValid());
    EXPECT_FALSE(model.index(-1, 0).isValid());
    EXPECT_FALSE(model.index(3, 0, p2).isValid());
    EXPECT_EQ(model.rowCount(a4), 0);
    EXPECT_FALSE(model.index(0, 0, a4).isValid());
    EXPECT_EQ(model.columnCount(a4), 1);
}

TEST_F(PowerAmpPresetList, LibrariesMergeByProductLineAndAmplifierInLibraryOrder)
{
    // B shares a3 with library A, adds b1 to the existing line P2 and brings P9 as a new line.
    const auto b = ampList({ampInfo("P2", "b1", "Amp B1", 0), ampInfo("P2", "a3", "Amp 3 (B)", 1),
                            ampInfo("P9", "z", "Amp Z", 2)});
    // Inserted B first: the order of merging is the order of library ids.
    model.setLibraryInfoLists(libraries({{"B", b}, {"A", libraryA()}}));

    ASSERT_EQ(model.rowCount(), 3);
    const QModelIndex p2 = model.index(1, 0);
    EXPECT_EQ(libraryIdsOf(model.sourcesOf(p2)), QStringList({"A", "B"}));
    ASSERT_EQ(model.rowCount(p2), 4);
    QStringList amps;
    for (int r = 0; r < 4; ++r)
        amps.append(text(model.index(r, 0, p2), Model::AmpIdRole));
    // A's amplifiers keep their places and b1 follows. B's a3 joins the existing row instead of
    // adding a second one, which is why there are four rows and not five.
    EXPECT_EQ(amps, QStringList({"a2", "a3", "a4", "b1"}));

    const QModelIndex a3 = model.index(1, 0, p2);
    EXPECT_EQ(libraryIdsOf(model.sourcesOf(a3)), QStringList({"A", "B"}));
    EXPECT_EQ(ampInfoName(a3), QStringLiteral("Amp 3")) << "texts come from the smallest library id";
    EXPECT_TRUE(a3.data(Model::InLibraryRole).toBool());
    EXPECT_FALSE(a3.data(Model::InOwnListRole).toBool());
    EXPECT_EQ(text(model.index(2, 0), Model::ProductLineRole), QStringLiteral("P9"));
}

TEST_F(PowerAmpPresetList, OwnListRowsComeFirstAndWinLookups)
{
    auto own = ampList({ampInfo("P2", "a3", "Own amp 3", 0)});
    own.add(ampInfo("P5", "x", "No modes", 0, false));
    model.setLibraryInfoLists(libraries({{"A", libraryA()}}));
    model.setOwnPresetInfos(own);

    // The rows are P2 and P5 from the own list, then P1, which only the library has. P5 is counted
    // although its info has no amp modes.
    ASSERT_EQ(model.rowCount(), 3);
    const QModelIndex p2 = model.index(0, 0);
    EXPECT_EQ(text(p2, Model::ProductLineRole), QStringLiteral("P2"));
    EXPECT_EQ(libraryIdsOf(model.sourcesOf(p2)), QStringList({"<own>", "A"}));
    const QModelIndex a3 = model.index(0, 0, p2);
    EXPECT_EQ(ampInfoName(a3), QStringLiteral("Own amp 3"));
    EXPECT_TRUE(a3.data(Model::InOwnListRole).toBool());
    EXPECT_TRUE(a3.data(Model::InLibraryRole).toBool());

    EXPECT_EQ(model.presetInfo({"P2", "a3"}).name, QStringLiteral("Own amp 3"));
    // Passing true skips the own list, so the same key now finds the library's entry and its id.
    const Model::LocatedInfo fromLibrary = model.findPresetInfo({"P2", "a3"}, true);
    EXPECT_EQ(fromLibrary.libraryId, std::optional<QString>(QStringLiteral("A")));
    EXPECT_EQ(fromLibrary.info.name, QStringLiteral("Amp 3"));
    // Without amp modes an info does not count as found.
    EXPECT_EQ(model.presetInfo({"P5", "x"}).name, QString());
    EXPECT_FALSE(model.findPresetInfo({"P5", "x"}, false).libraryId.has_value());
    EXPECT_EQ(model.presetInfo({"P1", "missing"}).name, QString());

    // qobject_cast reaches an interface only if the model declares it with Q_INTERFACES;
    // inheriting from it would compile but give null here.
    auto *provider = qobject_cast<Tebik::PowerAmpPresetInfoProvider *>(&model);
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->presetInfo({"P1", "a1"}).name, QStringLiteral("Amp 1 (A)"));
}

TEST_F(PowerAmpPresetList, FlagsAllowDraggingOnlyWithADatabase)
{
    model.setLibraryInfoLists(libraries({{"A", libraryA()}}));
    // 33 is ItemIsSelectable (1) plus ItemIsEnabled (32). With a database ItemIsDragEnabled (4) is
    // added, which makes 37.
    EXPECT_EQ(int(model.flags(QModelIndex())), 33);
    EXPECT_EQ(int(model.flags(model.index(0, 0))), 33);
    EXPECT_EQ(model.mimeData({model.index(0, 0)}), nullptr);

    model.setPresetDb(paddWith({}));
    EXPECT_EQ(int(model.flags(QModelIndex())), 37);
    EXPECT_EQ(int(model.flags(model.index(0, 0))), 37);
}

TEST_F(PowerAmpPresetList, DraggingAProductLineListsAllItsAmplifierRows)
{
    const auto database = paddWith({}, QStringLiteral("LIB"));
    model.setLibraryInfoLists(libraries({{"A", libraryA()}}));
    model.setPresetDb(database);
    // Once a database is set this name is ignored: P1 shows its key below because the brand
    // mapping lists only P2.
    model.setProductLineNames({{"P1", "Not asked"}});
    database->paddSettings()->setBrandMapping(QJsonObject{{"product_lines", QJsonObject{{"P2", "From the library"}}}});
    const QModelIndex p2 = model.index(1, 0);
    // With a library the names come from its brand mapping, the key where it has none.
    EXPECT_EQ(text(p2, Model::NameRole), QStringLiteral("From the library"));
    EXPECT_EQ(text(model.index(0, 0), Model::NameRole), QStringLiteral("P1"));

    // The caller owns what mimeData returns, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(0, 0), p2, model.index(2, 0, p2)}));
    auto *payload = qobject_cast<Tebil::PowerAmpPresetMimeData *>(data.get());
    ASSERT_NE(payload, nullptr);
    EXPECT_TRUE(payload->inherits("Tebil::PowerAmpPresetMimeData"));
    // P1 gives row 0, P2 gives 1, 2, 3, and the amplifier a4, selected as well, gives 3 again.
    // Rows follow the selection, and duplicates are kept.
    EXPECT_EQ(payload->rows(), QList<int>({0, 1, 2, 3, 3}));
    EXPECT_EQ(payload->database(), std::static_pointer_cast<Tebil::AbstractPaddPresetDb>(database));
    EXPECT_EQ(payload->text(), QStringLiteral("<PowerAmp-Presets \"LIB\": 0, 1, 2, 3, 3>"));
    EXPECT_EQ(payload->formats(), QStringList{QStringLiteral("text/plain")});
}

TEST_F(PowerAmpPresetList, DraggingAPresetWithoutALibraryRowGivesNoPayload)
{
    auto own = ampList({ampInfo("P1", "a1", "On the device", 0)});
    Tebik::PowerAmpPresetInfoList::Info onDevice = ampInfo("P1", "d", "On the device", 0);
    // This location replaces the one set by ampInfo, so the preset has no library row that a
    // payload could name.
    onDevice.location = Tebik::PresetInfoList::Index(3, false, 0);
    own.add(onDevice);
    model.setOwnPresetInfos(own);
    model.setPresetDb(paddWith({}));

    const QModelIndex p1 = model.index(0, 0);
    std::unique_ptr<QMimeData> withRow(model.mimeData({model.index(0, 0, p1)}));
    EXPECT_NE(withRow, nullptr);
    // The line contains both presets, and the one without a library row is enough to refuse the
    // whole drag, although a1 alone can be dragged.
    std::unique_ptr<QMimeData> without(model.mimeData({p1}));
    EXPECT_EQ(without, nullptr);
}

TEST(PowerAmpPresetMimeData, TextListsTheLibraryIdAndTheRowsInOnePass)
{
    struct Case {
        const char *libraryId;
        QList<int> rows;
        const char *text;
    };
    // The id L%2B contains %2, which a second chained QString::arg call would take for a
    // placeholder and replace with the rows; the text must show it unchanged. An empty row list
    // leaves nothing between the colon's space and the closing bracket.
    const Case cases[] = {
        {"LIB", {0, 3, 4}, "<PowerAmp-Presets \"LIB\": 0, 3, 4>"},
        {"LIB", {}, "<PowerAmp-Presets \"LIB\": >"},
        {"LIB", {12}, "<PowerAmp-Presets \"LIB\": 12>"},
        {"L%2B", {5, 5}, "<PowerAmp-Presets \"L%2B\": 5, 5>"},
    };
    for (const Case &c : cases) {
        const auto database = paddWith({}, QString::fromLatin1(c.libraryId));
        // The constructor takes the list by move, so it gets a copy and c.rows stays intact for
        // the comparison.
        QList<int> rows = c.rows;
        Tebil::PowerAmpPresetMimeData data(database, std::move(rows));
        EXPECT_EQ(data.text(), QString::fromLatin1(c.text));
        EXPECT_EQ(data.rows(), c.rows);
    }
}

TEST(PowerAmpPresetMimeData, OnlyDevicesOfType177TakeThePresets)
{
    const Tebil::PowerAmpPresetMimeData data(paddWith({}), {1});
    struct Case {
        quint16 deviceType;
        bool accepted;
    };
    for (const Case &c : {Case{177, true}, Case{176, false}, Case{65, false}}) {
        ZuvTest::TestDevice device(nullptr, Tebik::ConnectionInfo());
        // The device type is read as a 16-bit little-endian number from the start of the first
        // data block, so it is written in that byte order whatever the host uses.
        qToLittleEndian<quint16>(c.deviceType, device.data[0].data());
        EXPECT_EQ(Tebil::canDropPowerAmpPresets(&data, &device), c.accepted) << c.deviceType;
        // Without mime data the device type alone decides; without a device the answer is no.
        EXPECT_EQ(Tebil::canDropPowerAmpPresets(nullptr, &device), c.accepted) << c.deviceType;
    }
    EXPECT_FALSE(Tebil::canDropPowerAmpPresets(&data, nullptr));
}

} // namespace
