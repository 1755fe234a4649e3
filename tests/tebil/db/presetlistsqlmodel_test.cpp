#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebik/style/liststyle.h"
#include "tebil/db/models/presetlistsqlmodel.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"

#include "dbtestsupport.h"
#include "testutil.h"

#include <QAbstractItemModelTester>
#include <QMap>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace {

const Tebil::DCRUniversal &presetRepository()
{
    static const std::unique_ptr<Tebil::DCRUniversal> repo = [] {
        Tebik::registerXwBinaryMappers();
        Tebik::registerPresetConversion();
        return std::make_unique<Tebil::DCRUniversal>();
    }();
    return *repo;
}

const Tebik::TIAddr nameAddress{QStringLiteral("device"), QStringLiteral("name")};

//! A list whose row states the test chooses; unreadable rows are state 3.
class TestList : public Tebil::PresetListSqlModel
{
public:
    TestList(const QSqlDatabase &db)
        : PresetListSqlModel(QStringLiteral("presets"), &presetRepository(), {}, nullptr, db)
    {
        setEditStrategy(QSqlTableModel::OnFieldChange);
    }

    bool checkPreset(Tebik::DPreset *preset, int row) override
    {
        checked.append({row, preset != nullptr});
        return false;
    }
    int presetState(int row) const override
    {
        if (row < presetCount() && !parsedPreset(row))
            return Unreadable;
        return states.value(idAt(row), Okay);
    }
    void clearPresetChecks() override { ++clears; }

    QList<QPair<int, bool>> checked;
    QMap<int, int> states;
    int clears = 0;
};

class PresetList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.exec(QStringLiteral("CREATE TABLE presets (id INTEGER PRIMARY KEY, name TEXT NOT NULL, xml TEXT NOT NULL, "
                               "pos INTEGER)"));
        preset = presetRepository().createOwnedPreset(360);
        ASSERT_NE(preset, nullptr);
    }

    //! A row written behind the model's back.
    void insert(int id, const QString &name, const QByteArray &xml, const QVariant &pos)
    {
        QSqlQuery q(db.db());
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO presets(id, name, xml, pos) VALUES(?, ?, ?, ?)")));
        q.addBindValue(id);
        q.addBindValue(name);
        q.addBindValue(xml);
        q.addBindValue(pos);
        ASSERT_TRUE(q.exec());
    }

    QByteArray namedXml(const QString &name) const
    {
        auto copy = preset->clone();
        copy->setValue(nameAddress, name, true);
        return Tebik::presetToXml(*copy);
    }

    QStringList names(const Tebil::PresetListSqlModel &list) const
    {
        QStringList result;
        for (int row = 0; row < list.rowCount(); ++row)
            result << list.nameAt(row);
        return result;
    }

    DbTest::TempDb db;
    std::unique_ptr<Tebik::DPreset> preset;
};

} // namespace

TEST_F(PresetList, SelectReadsParsesAndChecksEveryRowPastTheFirstBatch)
{
    for (int id = 1; id <= 300; ++id) {
        // Every third row holds plain XML as older files do.
        const QByteArray xml = namedXml(QStringLiteral("P%1").arg(id));
        insert(id, QStringLiteral("P%1").arg(id), id % 3 ? Tebik::PresetCipher::encrypt(xml) : xml, id);
    }
    TestList list(db.db());
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Warning);
    DbTest::LogCapture log;
    ASSERT_TRUE(list.select());
    ASSERT_EQ(list.rowCount(), 300);
    ASSERT_EQ(list.presetCount(), 300);
    EXPECT_EQ(list.clears, 1);
    ASSERT_EQ(list.checked.size(), 300);
    for (int row = 0; row < 300; ++row) {
        ASSERT_NE(list.parsedPreset(row), nullptr) << row;
        EXPECT_EQ(list.checked.at(row), qMakePair(row, true));
        EXPECT_EQ(list.parsedPreset(row)->value(nameAddress).toString(), QStringLiteral("P%1").arg(row + 1));
    }
    EXPECT_EQ(list.rowOfId(250), 249);
    EXPECT_EQ(list.rowOfId(301), -1);
    EXPECT_TRUE(list.noUnreadablePresets());
    EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("QAbstractItemModelTester")));
}

TEST_F(PresetList, ASiteKeyMaterialDeciphersEveryRowOfASelect)
{
    // The key is read once per select; every row and the stored XML must still use the site's.
    const QByteArray builtIn = Tebik::PresetCipher::keyMaterial();
    const QByteArray site("site-key-material");
    QSettings().setValue(Tebik::PresetCipher::keyMaterialSettingsKey, site);
    for (int id = 1; id <= 3; ++id)
        insert(id, QStringLiteral("P%1").arg(id), Tebik::PresetCipher::encrypt(namedXml(QStringLiteral("P%1").arg(id)), site), id);
    insert(4, QStringLiteral("Built-in"), Tebik::PresetCipher::encrypt(namedXml(QStringLiteral("Built-in")), builtIn), 4);
    TestList list(db.db());
    DbTest::LogCapture log;
    const bool selected = list.select();
    QSettings().remove(Tebik::PresetCipher::keyMaterialSettingsKey);
    ASSERT_TRUE(selected);
    ASSERT_EQ(list.presetCount(), 4);
    for (int row = 0; row < 3; ++row) {
        ASSERT_NE(list.parsedPreset(row), nullptr) << row;
        EXPECT_EQ(list.storedXml(row), namedXml(QStringLiteral("P%1").arg(row + 1)));
    }
    EXPECT_EQ(list.parsedPreset(3), nullptr);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("CRC mismatch")));
}

TEST_F(PresetList, OldTableIsOrderedByIdAndByPositionAfterItsMigration)
{
    db.exec(QStringLiteral("DROP TABLE presets"));
    db.exec(QStringLiteral("CREATE TABLE presets (id INTEGER PRIMARY KEY, name TEXT NOT NULL, xml TEXT NOT NULL)"));
    for (int id : {3, 1, 2})
        db.exec(QStringLiteral("INSERT INTO presets VALUES (%1, 'P%1', '')").arg(id));
    TestList list(db.db());
    EXPECT_FALSE(list.hasPosColumn());
    ASSERT_TRUE(list.select());
    EXPECT_EQ(names(list), QStringList({"P1", "P2", "P3"}));

    db.exec(QStringLiteral("ALTER TABLE presets ADD COLUMN pos INTEGER;\nUPDATE presets SET pos = 10 - id"));
    list.reloadTable();
    EXPECT_TRUE(list.hasPosColumn());
    ASSERT_TRUE(list.select());
    EXPECT_EQ(names(list), QStringList({"P3", "P2", "P1"}));
    // A sort set on the model does not override the stored order.
    list.setSort(Tebil::PresetListSqlModel::NameColumn, Qt::AscendingOrder);
    ASSERT_TRUE(list.select());
    EXPECT_EQ(names(list), QStringList({"P3", "P2", "P1"}));
}

TEST_F(PresetList, SwappingExchangesTwoPositionsAndNothingElse)
{
    const int positions[] = {3, 7, 8, 20};
    for (int i = 0; i < 4; ++i)
        insert(i + 1, QStringLiteral("P%1").arg(i + 1), namedXml(QStringLiteral("P%1").arg(i + 1)), positions[i]);
    TestList list(db.db());
    ASSERT_TRUE(list.select());
    const QString before = db.scalar(QStringLiteral("SELECT group_concat(id || ':' || name || ':' || pos) FROM presets "
                                                    "ORDER BY id")).toString();

    ASSERT_TRUE(list.swapPositions(0, 1));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(pos) FROM presets ORDER BY id")).toString(), "7,3,8,20");
    // The model shows the old order until it is selected again.
    EXPECT_EQ(names(list), QStringList({"P1", "P2", "P3", "P4"}));
    ASSERT_TRUE(list.select());
    EXPECT_EQ(names(list), QStringList({"P2", "P1", "P3", "P4"}));

    ASSERT_TRUE(list.swapPositions(0, 1));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(id || ':' || name || ':' || pos) FROM presets ORDER BY id"))
                  .toString(),
              before);

    // Refused swaps leave every position as it was: a row outside the list, or a failing second write.
    DbTest::LogCapture log;
    EXPECT_FALSE(list.swapPositions(0, 4));
    EXPECT_FALSE(list.swapPositions(-1, 0));
    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF pos ON presets WHEN OLD.id = 2 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ASSERT_TRUE(list.select());
    EXPECT_FALSE(list.swapPositions(0, 1));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(pos) FROM presets ORDER BY id")).toString(), "3,7,8,20");
    // No transaction is left open.
    EXPECT_FALSE(QSqlQuery(db.db()).exec(QStringLiteral("COMMIT")));
}

TEST_F(PresetList, AddedPresetsAreEncipheredAndTakeTheNextPosition)
{
    TestList list(db.db());
    ASSERT_TRUE(list.select());
    list.appendRow();
    EXPECT_TRUE(list.appendPending());
    ASSERT_EQ(list.rowCount(), 1);
    ASSERT_TRUE(list.addPreset(QStringLiteral("First"), *preset));
    EXPECT_FALSE(list.appendPending());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT pos FROM presets")).toInt(), 0);

    db.exec(QStringLiteral("UPDATE presets SET pos = 41"));
    ASSERT_TRUE(list.select());
    // Without a placeholder row the stored last preset is not overwritten.
    ASSERT_TRUE(list.addPreset(QStringLiteral("Second"), *preset));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(name || ':' || pos) FROM presets ORDER BY id")).toString(),
              "First:41,Second:42");

    const QByteArray stored = db.scalar(QStringLiteral("SELECT xml FROM presets WHERE name = 'Second'")).toByteArray();
    EXPECT_FALSE(Tebil::isPlainPresetXml(stored));
    EXPECT_EQ(Tebik::PresetCipher::decrypt(stored), Tebik::presetToXml(*preset));
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.storedXml(1), Tebik::presetToXml(*preset));
    ASSERT_NE(list.parsedPreset(1), nullptr);
}

TEST_F(PresetList, UndecodablePayloadKeepsItsRowWithoutPreset)
{
    insert(1, QStringLiteral("Good"), namedXml(QStringLiteral("Good")), 0);
    insert(2, QStringLiteral("Bad"), QByteArray("neither XML nor an envelope of ours"), 1);
    TestList list(db.db());
    DbTest::LogCapture log;
    ASSERT_TRUE(list.select());
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_NE(list.parsedPreset(0), nullptr);
    EXPECT_EQ(list.parsedPreset(1), nullptr);
    EXPECT_EQ(list.presetAt(1, true), nullptr);
    EXPECT_EQ(list.checked.at(1), qMakePair(1, false));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Failed to parse preset at row 1")));
    EXPECT_FALSE(list.noUnreadablePresets());
    EXPECT_THROW(list.parsedPreset(2), std::out_of_range);
    EXPECT_THROW(list.presetAt(-1, false), std::out_of_range);
    EXPECT_THROW(list.presetById(7, false), std::out_of_range);
}

TEST_F(PresetList, RenamingShowsOnlyInCopiesThatApplyTheName)
{
    insert(1, QStringLiteral("Old"), namedXml(QStringLiteral("Old")), 0);
    TestList list(db.db());
    ASSERT_TRUE(list.select());
    ASSERT_TRUE(list.setName(0, QStringLiteral("New")));
    EXPECT_EQ(list.nameAt(0), "New");
    EXPECT_EQ(list.presetAt(0, true)->value(nameAddress).toString(), "New");
    EXPECT_EQ(list.presetAt(0, false)->value(nameAddress).toString(), "Old");
    EXPECT_EQ(list.presetById(1, true)->value(nameAddress).toString(), "New");

    // Saving the preset stores it enciphered and refreshes the cache.
    auto edited = list.presetAt(0, true);
    ASSERT_TRUE(list.setPreset(0, *edited));
    EXPECT_EQ(list.presetAt(0, false)->value(nameAddress).toString(), "New");
    EXPECT_FALSE(Tebil::isPlainPresetXml(db.scalar(QStringLiteral("SELECT xml FROM presets")).toByteArray()));
    EXPECT_THROW(list.setPreset(1, *edited), std::out_of_range);
}

TEST_F(PresetList, SummariesAndRowDecorationFollowTheStates)
{
    for (int id = 1; id <= 3; ++id)
        insert(id, QStringLiteral("P%1").arg(id), namedXml(QStringLiteral("P%1").arg(id)), id);
    TestList list(db.db());
    ASSERT_TRUE(list.select());
    Tebil::setAlertRowColourSource([] { return QColor(1, 2, 3); });
    Tebil::setWarningRowIconSource([] {
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::yellow);
        return QIcon(pixmap);
    });
    const struct
    {
        QMap<int, int> states;
        bool usable, okay, readable;
    } cases[] = {
        {{}, true, true, true},
        {{{2, 1}}, true, false, true},
        {{{2, 1}, {3, 2}}, false, false, true},
        {{{1, 3}}, false, false, false},
    };
    for (const auto &c : cases) {
        list.states = c.states;
        EXPECT_EQ(list.allPresetsUsable(), c.usable);
        EXPECT_EQ(list.allPresetsOkay(), c.okay);
        EXPECT_EQ(list.noUnreadablePresets(), c.readable);
    }
    list.states = {{2, 1}};
    for (int column = 0; column < list.columnCount(); ++column) {
        EXPECT_FALSE(list.data(list.index(0, column), Qt::DecorationRole).isValid());
        EXPECT_FALSE(list.data(list.index(0, column), Qt::ForegroundRole).isValid());
        EXPECT_FALSE(list.data(list.index(1, column), Qt::DecorationRole).value<QIcon>().isNull());
        EXPECT_EQ(list.data(list.index(1, column), Qt::ForegroundRole).value<QColor>(), QColor(1, 2, 3));
        // The base list has no tool tips, but every row answers one.
        EXPECT_EQ(list.data(list.index(1, column), Qt::ToolTipRole), QVariant(QString()));
    }
    Tebil::setAlertRowColourSource(nullptr);
    Tebil::setWarningRowIconSource(nullptr);
    EXPECT_EQ(list.data(list.index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

TEST_F(PresetList, UninstalledInputsListIsEscaped)
{
    EXPECT_EQ(Tebil::uninstalledInputsHtml({}), "<ul></ul>");
    EXPECT_EQ(Tebil::uninstalledInputsHtml({{QStringLiteral("<b>A&B</b>"), 7}, {QStringLiteral("%2"), 99}}),
              "<ul><li>In preset \"&lt;b&gt;A&amp;B&lt;/b&gt;\": Reference to uninstalled input \"Aes1\"</li>"
              "<li>In preset \"%2\": Reference to uninstalled input \"\"</li></ul>");
}

TEST_F(PresetList, ACheckThatThrowsMakesTheRowAnErrorAndSelectStillEnds)
{
    insert(1, QStringLiteral("P1"), namedXml(QStringLiteral("P1")), 0);
    insert(2, QStringLiteral("P2"), namedXml(QStringLiteral("P2")), 1);
    const Tebil::DeveloperPresetListChecks installed = Tebil::developerPresetListChecks();
    Tebil::DeveloperPresetListChecks checks;
    checks.fitsDevice = [](const Tebik::DPreset &preset, Tebil::PresetListSqlModel *, int) {
        if (preset.value(nameAddress).toString() == QLatin1String("P2"))
            throw Tebik::Exception(QStringLiteral("unreadable budget"));
        return true;
    };
    Tebil::setDeveloperPresetListChecks(checks);
    Tebil::HmxpPresetListSqlModel list(QStringLiteral("presets"), &presetRepository(), {}, nullptr, db.db());
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    DbTest::LogCapture log;
    EXPECT_TRUE(list.select());
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(list.presetState(0), Tebil::PresetListSqlModel::Okay);
    EXPECT_EQ(list.presetState(1), Tebil::PresetListSqlModel::Error);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("unreadable budget")));
    Tebil::setDeveloperPresetListChecks(installed);
}

TEST_F(PresetList, ARefusedPresetWriteLeavesCacheAndTableAsStored)
{
    insert(1, QStringLiteral("P1"), namedXml(QStringLiteral("Old")), 0);
    TestList list(db.db());
    ASSERT_TRUE(list.select());
    const QByteArray stored = db.scalar(QStringLiteral("SELECT xml FROM presets")).toByteArray();
    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF xml ON presets BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    auto edited = list.presetAt(0, false);
    edited->setValue(nameAddress, QStringLiteral("Edited"), true);
    DbTest::LogCapture log;
    EXPECT_FALSE(list.setPreset(0, *edited));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT xml FROM presets")).toByteArray(), stored);
    EXPECT_EQ(list.parsedPreset(0)->value(nameAddress).toString(), "Old");
    EXPECT_EQ(list.storedXml(0), namedXml(QStringLiteral("Old")));

    // Once the table takes writes again, the row is stored and renamed as usual.
    db.exec(QStringLiteral("DROP TRIGGER refuse"));
    ASSERT_TRUE(list.setName(0, QStringLiteral("Renamed")));
    ASSERT_TRUE(list.setPreset(0, *edited));
    EXPECT_EQ(list.parsedPreset(0)->value(nameAddress).toString(), "Edited");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT name FROM presets")).toString(), "Renamed");
}

TEST_F(PresetList, RenamingAfterStoringAPresetReachesTheTable)
{
    insert(1, QStringLiteral("P1"), namedXml(QStringLiteral("P1")), 0);
    insert(2, QStringLiteral("P2"), namedXml(QStringLiteral("P2")), 1);
    TestList list(db.db());
    ASSERT_TRUE(list.select());
    auto edited = list.presetAt(0, false);
    ASSERT_TRUE(list.setPreset(0, *edited));
    ASSERT_TRUE(list.setName(0, QStringLiteral("A")));
    ASSERT_TRUE(list.setPreset(1, *edited));
    ASSERT_TRUE(list.setName(1, QStringLiteral("B")));
    ASSERT_TRUE(list.setName(0, QStringLiteral("C")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(name) FROM presets ORDER BY id")).toString(), "C,B");
}

TEST_F(PresetList, ARefusedRenameLeavesNothingPendingAndTheNextPresetIsAdded)
{
    insert(1, QStringLiteral("P1"), namedXml(QStringLiteral("P1")), 0);
    TestList list(db.db());
    ASSERT_TRUE(list.select());
    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF name ON presets BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    DbTest::LogCapture log;
    EXPECT_FALSE(list.setName(0, QStringLiteral("Refused")));
    EXPECT_TRUE(list.lastError().text().contains(QStringLiteral("refused"))) << list.lastError().text().toStdString();
    EXPECT_EQ(list.nameAt(0), "P1");
    EXPECT_FALSE(list.isDirty());

    // As a project is cleared: the rows go behind the model's back and the first preset is added anew.
    db.exec(QStringLiteral("DELETE FROM presets"));
    list.appendRow();
    ASSERT_TRUE(list.appendPending());
    ASSERT_TRUE(list.addPreset(QStringLiteral("Fresh"), *preset));
    ASSERT_TRUE(list.select());
    EXPECT_EQ(names(list), QStringList({"Fresh"}));
}
