/*
 * Builds info lists from real stored presets and checks what ends up in them. Amplifier presets
 * come from a library's preset model and crossover presets from an exported database, both written
 * by the helpers in PresetListTest. Each source also gets a preset of the other type, which has to
 * be skipped with a warning while the remaining entries keep their own database rows as locations.
 * Ids that repeat must make the whole build throw. The last test checks the reduction of the
 * stored brand JSON to a plain string map.
 */
#include "tebil/devpresets/lists/presetinfolists.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/padd/padddbmanager.h"
#include "tebil/db/models/paddpresetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/config/dcruniversal.h"

#include "logcapture.h"
#include "presetlistfixture.h"
#include "testutil.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <vector>

using namespace PresetListTest;
using Tebik::PowerAmpPresetInfoList;

namespace {

// Joins with a bar, not a dot, so that the place where the id was split stays visible: "a.b|c"
// differs from "a|b.c", and an empty group shows as a leading bar.
QString dotted(const Tebik::PowerAmpPresetInfoProvider::Info &info)
{
    return info.group + QLatin1Char('|') + info.ampId;
}

// The group is all text before the last dot, so "a.b.c" gives "a.b" and "c". An id without a dot
// keeps its full text and gets an empty group.
TEST(PaddPresetInfoList, TakesAmplifierPresetsInRowOrderAndSplitsTheAmpIdAtItsLastDot)
{
    const auto twoModes = ampPreset(QStringLiteral("X1.A"),
                                    {{QStringLiteral("bridge"), {QStringLiteral("L"), QStringLiteral("R")}},
                                     {QStringLiteral("mono"), {QStringLiteral("M")}}});
    const auto xover = xoverPreset(QStringLiteral("pl.x"), QStringLiteral("sp"), QStringLiteral("v1"));
    const auto threeParts = ampPreset(QStringLiteral("a.b.c"), {{QStringLiteral("m"), {QStringLiteral("T")}}});
    const auto noDot = ampPreset(QStringLiteral("abc"), {{QStringLiteral("m"), {QStringLiteral("T")}}});
    const auto padd = paddWith({{QStringLiteral("First"), twoModes.get()},
                                {QStringLiteral("Speaker"), xover.get()},
                                {QStringLiteral("Second"), threeParts.get()},
                                {QStringLiteral("Third"), noDot.get()}});

    // Starts after the library is filled, so that only messages from building the list are
    // counted.
    ZuvTest::LogCapture log;
    const PowerAmpPresetInfoList list = Tebil::powerAmpPresetInfoList(*padd->presetModel());

    // The row in the message counts from 0: the crossover preset is the second of the four rows.
    // The captured log is printed if the count is wrong.
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("In PADD: Ignoring preset of type PTI4000 @ 1")), 1)
        << log.lines().join('\n').toStdString();
    ASSERT_EQ(list.groupCount(), 3);
    EXPECT_EQ(list.groupName(0), QStringLiteral("X1"));
    EXPECT_EQ(list.groupName(1), QStringLiteral("a.b"));
    EXPECT_EQ(list.groupName(2), QString());

    const auto &first = list.infoAt({0, 0});
    EXPECT_EQ(dotted(first), QStringLiteral("X1|A"));
    EXPECT_EQ(first.name, QStringLiteral("First"));
    // The location is the database row, not the position among the accepted presets. With row 1
    // skipped, the next two entries must report 2 and 3, not 1 and 2.
    EXPECT_EQ(std::get<int>(first.location), 0);
    ASSERT_EQ(first.modes.size(), 2);
    EXPECT_EQ(first.modes.at(0).first, QStringLiteral("bridge"));
    EXPECT_EQ(first.modes.at(0).second, QStringList({QStringLiteral("L"), QStringLiteral("R")}));
    EXPECT_EQ(first.modes.at(1).second, QStringList{QStringLiteral("M")});

    EXPECT_EQ(dotted(list.infoAt({1, 0})), QStringLiteral("a.b|c"));
    EXPECT_EQ(std::get<int>(list.infoAt({1, 0}).location), 2);
    EXPECT_EQ(dotted(list.infoAt({2, 0})), QStringLiteral("|abc"));
    EXPECT_EQ(std::get<int>(list.infoAt({2, 0}).location), 3);
}

TEST(PaddPresetInfoList, EmptyLibraryGivesAnEmptyListWithoutWarnings)
{
    const auto padd = paddWith({});
    ZuvTest::LogCapture log;
    EXPECT_EQ(Tebil::powerAmpPresetInfoList(*padd->presetModel()).groupCount(), 0);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

// Qt's SQL query models fetch SQLite rows in batches of 255, so 300 rows would expose a builder
// that stops at the first batch of such a model. Location 299 proves that the last row was
// reached.
TEST(PaddPresetInfoList, ReadsEveryRowOfALargeLibrary)
{
    // Owns the presets, since rows holds only raw pointers. Growth of the vector moves the
    // unique_ptrs but not the presets, so pointers already taken stay valid.
    std::vector<std::unique_ptr<Tebik::DPreset>> presets;
    QList<QPair<QString, const Tebik::DPreset *>> rows;
    for (int i = 0; i < 300; ++i) {
        presets.push_back(ampPreset(QStringLiteral("X1.A%1").arg(i), {{QStringLiteral("m"), {QStringLiteral("T")}}}));
        rows.append(qMakePair(QStringLiteral("Amp %1").arg(i), presets.back().get()));
    }
    const auto padd = paddWith(rows);

    const PowerAmpPresetInfoList list = Tebil::powerAmpPresetInfoList(*padd->presetModel());
    ASSERT_EQ(list.groupCount(), 1);
    ASSERT_EQ(list.presetCount(0), 300);
    EXPECT_EQ(std::get<int>(list.infoAt({0, 299}).location), 299);
}

// The names "One" and "Two" differ, which does not help: the amp id alone decides. The caller gets
// an exception and no partial list.
TEST(PaddPresetInfoList, RepeatedAmpIdFailsTheWholeBuild)
{
    const auto a = ampPreset(QStringLiteral("X1.A"), {{QStringLiteral("m"), {QStringLiteral("T")}}});
    const auto padd = paddWith({{QStringLiteral("One"), a.get()}, {QStringLiteral("Two"), a.get()}});
    EXPECT_THROW(Tebil::powerAmpPresetInfoList(*padd->presetModel()), Tebik::DuplicateInfoException);
}

// Gives each test its own directory for the exported file. A test's local database handle is
// destroyed before this member removes the directory.
class DddPresetInfoList : public ::testing::Test
{
protected:
    QTemporaryDir mDir;
};

TEST_F(DddPresetInfoList, TakesCrossoverPresetsWithTheDatabasesBrandMapping)
{
    const auto a = xoverPreset(QStringLiteral("br.line"), QStringLiteral("sp"), QStringLiteral("v1"));
    const auto amp = ampPreset(QStringLiteral("X1.A"), {{QStringLiteral("m"), {QStringLiteral("T")}}});
    const auto b = xoverPreset(QStringLiteral("other.line"), QStringLiteral("sp"), QStringLiteral("v1"));
    // The map is keyed by the part of the product-line id before the dot: "br.line" finds "Brand",
    // while "other" has no entry. The amplifier preset sits in the middle to leave a gap in the
    // rows.
    const auto ddd = dddWith(mDir, {a.get(), amp.get(), b.get()}, {{QStringLiteral("br"), QStringLiteral("Brand")}});
    ASSERT_TRUE(ddd);

    ZuvTest::LogCapture log;
    const Tebik::XoverPresetInfoList list = Tebil::xoverPresetInfoListOf(*ddd);

    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("In DDD: Ignoring preset of type PTI4002 @ 1")), 1)
        << log.lines().join('\n').toStdString();
    ASSERT_EQ(list.totalPresetCount(), 2);
    const auto &first = list.infoRefAt({0, 0, 0});
    EXPECT_EQ(first.productLineId, QStringLiteral("br.line"));
    EXPECT_EQ(first.brandName, QStringLiteral("Brand"));
    EXPECT_EQ(std::get<qint32>(first.location), 0);
    const auto &second = list.infoRefAt({0, 0, 1});
    // A brand missing from the map leaves the name empty but does not drop the preset.
    EXPECT_EQ(second.brandName, QString());
    EXPECT_EQ(std::get<qint32>(second.location), 2);
}

TEST_F(DddPresetInfoList, RepeatedPresetIdsFailTheWholeBuild)
{
    const auto a = xoverPreset(QStringLiteral("br.line"), QStringLiteral("sp"), QStringLiteral("v1"));
    const auto ddd = dddWith(mDir, {a.get(), a.get()}, {});
    ASSERT_TRUE(ddd);
    EXPECT_THROW(Tebil::xoverPresetInfoListOf(*ddd), Tebik::DuplicateInfoException);
}

// Values that are no strings, here an object and a number, keep their key and get an empty string
// instead of vanishing from the map.
TEST_F(DddPresetInfoList, FlattenedBrandMappingKeepsStringMembersOnly)
{
    const auto a = xoverPreset(QStringLiteral("br.line"), QStringLiteral("sp"), QStringLiteral("v1"));
    const QString path = mDir.filePath(QStringLiteral("presets.ddd"));
    // The returned handle is dropped at once, as only the file is wanted. The path above must
    // match the file name that dddWith uses.
    dddWith(mDir, {a.get()}, {{QStringLiteral("br"), QStringLiteral("Brand")}});
    {
        // The block ends the life of db before removeDatabase runs. Qt warns that a connection is
        // still in use if a QSqlDatabase copy or a query on it survives until then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("brands"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral(
            "UPDATE project_settings SET brand_mapping='{\"br\":\"Brand\",\"cat\":{\"x\":\"y\"},\"n\":3}'")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("brands"));
    const auto ddd = Tebil::DbManager::openReadOnly(&repository(), path);

    const QMap<QString, QString> expected{{QStringLiteral("br"), QStringLiteral("Brand")},
                                          {QStringLiteral("cat"), QString()},
                                          {QStringLiteral("n"), QString()}};
    EXPECT_EQ(Tebil::flattenBrandMapping(ddd->projectSettings()), expected);
    // Null settings are accepted and count as a map without entries.
    EXPECT_TRUE(Tebil::flattenBrandMapping(nullptr).isEmpty());
}

} // namespace
