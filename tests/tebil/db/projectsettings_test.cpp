/*
 * Checks how ProjectSettings and DemoDeviceSingletonTable read and write their single-row tables.
 * Each test creates a table in a TempDb with just the columns it needs, builds the object on that
 * database and compares the answers with the stored row. Missing columns, NULLs and unusable
 * values must lead to fixed defaults. The write tests count somethingChanged signals, and for the
 * settings also rows written by a trigger, to show that setting an equal value does nothing.
 */
#include "dbtestsupport.h"
#include "testutil.h"

#include "tebil/db/persistence/demodevicesingletontable.h"
#include "tebil/db/projectsettings.h"

#include <QJsonDocument>
#include <QSignalSpy>

using DbTest::LogCapture;
using DbTest::TempDb;
using Tebil::DemoDeviceSingletonTable;
using Tebil::ProjectSettings;

namespace {

// The INSERT is positional, so its 13 values must follow the column order. The trigger adds one
// update_log row per updated settings row; with a single settings row, the log counts the UPDATE
// statements that reached it.
const QString kModernSettings = QStringLiteral(
    "CREATE TABLE project_settings(id INTEGER PRIMARY KEY, file_version INTEGER NOT NULL,"
    " device_type_id INTEGER NOT NULL, device_configuration TEXT, model_id INTEGER NOT NULL DEFAULT 1,"
    " model_name TEXT NOT NULL DEFAULT '', vendor_id INTEGER NOT NULL DEFAULT 255,"
    " revision INTEGER NOT NULL DEFAULT 0, is_standalone INTEGER NOT NULL DEFAULT 1,"
    " required_hw_features INTEGER NOT NULL DEFAULT 0,"
    " is_full_user_selection_mode INTEGER NOT NULL DEFAULT 0, brand_mapping BLOB,"
    " export_timestamp TEXT);\n"
    "INSERT INTO project_settings VALUES(1, 10, 154, '{\"a\": 1}', 12, 'Model', 7, 3, 0,"
    " 4294967295, 1, '{\"b\": 2}', '2026-01-02');\n"
    "CREATE TABLE update_log(n INTEGER);\n"
    "CREATE TRIGGER count_updates AFTER UPDATE ON project_settings"
    " BEGIN INSERT INTO update_log VALUES(1); END;\n");

} // namespace

// The stored values differ from the defaults expected of an old file, so an accessor that fell
// back to its default would fail here. For example, the vendor is 7 rather than 255 and
// is_standalone is 0 rather than true.
TEST(SqlSingletonProjectSettings, ModernFileAnswersStoredValues)
{
    TempDb file;
    file.exec(kModernSettings);
    ProjectSettings settings(file.db());
    EXPECT_TRUE(settings.hasVendorId() && settings.hasRevision() && settings.hasBrandMapping()
                && settings.hasDeviceConfiguration() && settings.hasRequiredHwFeatures()
                && settings.hasFullUserSelectionMode() && settings.hasExportTimestamp());
    EXPECT_EQ(settings.vendorId(), 7);
    EXPECT_EQ(ProjectSettings::vendorId(&settings), 7);
    EXPECT_EQ(settings.modelId(), 12);
    EXPECT_EQ(settings.modelName(), QStringLiteral("Model"));
    EXPECT_EQ(settings.revision(), 3);
    EXPECT_FALSE(settings.isStandalone());
    // 4294967295 is the largest unsigned 32-bit value and does not fit a signed 32-bit integer, so
    // the flags must be read without passing through one.
    EXPECT_EQ(settings.requiredHwFeatures(), 0xFFFFFFFFu);
    EXPECT_TRUE(settings.isFullUserSelectionMode());
    EXPECT_EQ(settings.deviceConfiguration().value(QStringLiteral("a")).toInt(), 1);
    EXPECT_EQ(settings.brandMappingJson().value(QStringLiteral("b")).toInt(), 2);
    EXPECT_EQ(settings.exportTimestamp(), QStringLiteral("2026-01-02"));
    EXPECT_EQ(Tebil::settingsDeviceTypeId(settings), 154);
    EXPECT_EQ(Tebil::settingsVendorId(settings), 7);
}

TEST(SqlSingletonProjectSettings, OldFileAnswersDefaultsWithoutReading)
{
    // model_id, model_name and is_standalone exist, but their gating columns do not.
    TempDb file;
    file.exec(QStringLiteral(
        "CREATE TABLE project_settings(id INTEGER PRIMARY KEY, file_version INTEGER,"
        " device_type_id INTEGER, model_id INTEGER, model_name TEXT, is_standalone INTEGER);\n"
        "INSERT INTO project_settings VALUES(1, 3, 64, 4, 'old', 0);\n"));
    // Capturing starts before the settings object exists, so messages logged by its constructor
    // count too. The final check wants no line at all: asking for a missing column must not cause
    // a logged SQL error.
    LogCapture log;
    ProjectSettings settings(file.db());
    EXPECT_EQ(settings.vendorId(), 255);
    // The static overload accepts a null pointer and answers the same 255 as a file without the
    // column.
    EXPECT_EQ(ProjectSettings::vendorId(nullptr), 255);
    // The row holds 4, 'old' and 0 for model id, model name and standalone, yet the answers are
    // 65535, an empty name and true. The stored values must not show through.
    EXPECT_EQ(settings.modelId(), 65535);
    EXPECT_EQ(settings.modelName(), QString());
    EXPECT_EQ(settings.revision(), 0);
    EXPECT_TRUE(settings.isStandalone());
    EXPECT_EQ(settings.requiredHwFeatures(), 0u);
    EXPECT_FALSE(settings.isFullUserSelectionMode());
    EXPECT_TRUE(settings.brandMapping().isEmpty());
    EXPECT_TRUE(settings.deviceConfiguration().isEmpty());
    EXPECT_TRUE(settings.exportTimestamp().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('|')).toStdString();
}

// The default of true for isStandalone() belongs to files without the revision column. Once that
// column exists the stored value counts, and NULL reads as false.
TEST(SqlSingletonProjectSettings, NullStandaloneWithRevisionColumnReadsFalse)
{
    TempDb file;
    file.exec(QStringLiteral(
        "CREATE TABLE project_settings(id INTEGER PRIMARY KEY, revision INTEGER, is_standalone INTEGER);\n"
        "INSERT INTO project_settings VALUES(1, 2, NULL);\n"));
    ProjectSettings settings(file.db());
    EXPECT_EQ(settings.revision(), 2);
    EXPECT_FALSE(settings.isStandalone());
}

struct VendorCase
{
    // Pasted into the INSERT as an SQL literal, so text needs its own quotes, as in 'junk'.
    QString stored;
    int expected;
};

class SqlSingletonVendorId : public ::testing::TestWithParam<VendorCase>
{
};

// Usable ids are 0 to 255, and anything else reads as 255, the same answer as for a missing
// column. So 0 and 17 come back unchanged, while 300, -1 and text all become 255. SQLite keeps
// 'junk' as text even in an INTEGER column, so the accessor has to cope with it.
TEST_P(SqlSingletonVendorId, OutOfRangeReadsAsNotSet)
{
    TempDb file;
    file.exec(QStringLiteral("CREATE TABLE project_settings(id INTEGER PRIMARY KEY, vendor_id INTEGER);\n"
                             "INSERT INTO project_settings VALUES(1, %1);\n")
                  .arg(GetParam().stored));
    ProjectSettings settings(file.db());
    EXPECT_EQ(settings.vendorId(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(SqlSingletonVendorCases, SqlSingletonVendorId,
                         ::testing::Values(VendorCase{QStringLiteral("300"), 255},
                                           VendorCase{QStringLiteral("0"), 0},
                                           VendorCase{QStringLiteral("17"), 17},
                                           VendorCase{QStringLiteral("255"), 255},
                                           VendorCase{QStringLiteral("-1"), 255},
                                           VendorCase{QStringLiteral("'junk'"), 255}));

TEST(SqlSingletonProjectSettings, DeviceConfigurationThatIsNoObjectReadsEmpty)
{
    // Covers an array, text that does not parse, empty text, NULL and a bare JSON string: none of
    // them is a JSON object. Both %1 markers take the same literal, so the two columns are tested
    // with identical content.
    const QStringList texts{QStringLiteral("'[]'"), QStringLiteral("'not json'"), QStringLiteral("''"),
                            QStringLiteral("NULL"), QStringLiteral("'\"text\"'")};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        TempDb file;
        file.exec(QStringLiteral(
                      "CREATE TABLE project_settings(id INTEGER PRIMARY KEY, device_configuration TEXT,"
                      " brand_mapping BLOB);\n"
                      "INSERT INTO project_settings VALUES(1, %1, %1);\n")
                      .arg(text));
        ProjectSettings settings(file.db());
        EXPECT_TRUE(settings.deviceConfiguration().isEmpty());
        EXPECT_TRUE(settings.brandMappingJson().isEmpty());
    }
}

// The first call replaces {"a": 1} and must cause one signal and one UPDATE. The second passes an
// equal object, and both counts must stay at 1, so the setter has to compare before it writes.
TEST(SqlSingletonProjectSettings, SetDeviceConfigurationWritesIndentedJsonOnce)
{
    TempDb file;
    file.exec(kModernSettings);
    ProjectSettings settings(file.db());
    QSignalSpy spy(&settings, &Tebik::SqlSingeltonTable::somethingChanged);
    QJsonObject configuration;
    configuration.insert(QStringLiteral("bridging_mode"), 2);

    settings.setDeviceConfiguration(configuration);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM update_log;")).toInt(), 1);
    // The column is compared as exact text, so the indented layout is part of what is checked, not
    // just the parsed content.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT device_configuration FROM project_settings;")).toString(),
              QString::fromUtf8(QJsonDocument(configuration).toJson(QJsonDocument::Indented)));

    settings.setDeviceConfiguration(configuration);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM update_log;")).toInt(), 1);
    EXPECT_EQ(settings.deviceConfiguration(), configuration);
}

namespace {

// has_analog2 is 1 in every row made here; only the AES and Dante flags vary.
void createDemoDevices(const TempDb &file, int aes, int dante)
{
    file.exec(QStringLiteral("CREATE TABLE demo_devices(id INTEGER PRIMARY KEY, name TEXT,"
                             " has_analog2 INTEGER, has_aes INTEGER, has_dante INTEGER);\n"
                             "INSERT INTO demo_devices VALUES(1, 'DEMO', 1, %1, %2);\n")
                  .arg(aes)
                  .arg(dante));
}

} // namespace

TEST(SqlSingletonDemoDevice, InputListFollowsAesAndDante)
{
    // Input 1 is listed in every case, 2 is added by AES and 3 by Dante, in ascending order. With
    // AES off and Dante on the result is {1, 3}, so the numbers are fixed and do not close up.
    const struct
    {
        int aes;
        int dante;
        QList<quint8> inputs;
    } cases[] = {{0, 0, {1}}, {1, 0, {1, 2}}, {0, 1, {1, 3}}, {1, 1, {1, 2, 3}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.aes << "/" << c.dante);
        TempDb file;
        createDemoDevices(file, c.aes, c.dante);
        DemoDeviceSingletonTable demo(file.db());
        EXPECT_EQ(demo.inputList(), c.inputs);
    }
}

TEST(SqlSingletonDemoDevice, SetDemoDeviceAnnouncesChangedColumnsInNameOrder)
{
    TempDb file;
    createDemoDevices(file, 1, 1);
    DemoDeviceSingletonTable demo(file.db());
    QSignalSpy spy(&demo, &Tebik::SqlSingeltonTable::somethingChanged);

    // Against the row ('DEMO', 1, 1, 1) this changes the name, has_analog2 and has_dante, but
    // has_aes stays 1. Three signals are therefore expected, each with its column name as first
    // argument, and none for has_aes.
    demo.setDemoDevice(QStringLiteral("Stage"), false, true, false);
    QStringList columns;
    for (const auto &args : spy)
        columns << args.at(0).toString();
    EXPECT_EQ(columns, (QStringList{QStringLiteral("has_analog2"), QStringLiteral("has_dante"),
                                    QStringLiteral("name")}));
    // Input 1 remains although has_analog2 is now 0; only 3 goes away with Dante.
    EXPECT_EQ(demo.inputList(), (QList<quint8>{1, 2}));

    // Booleans against the stored integers are no change.
    demo.setDemoDevice(QStringLiteral("Stage"), false, true, false);
    // The spy keeps counting across calls, so 3 means the second call added nothing.
    EXPECT_EQ(spy.count(), 3);
}
