/*
 * Tests the export of a working project to a signed ddd file. The fixture creates a fresh project
 * in a temporary folder, and each test fills it, exports it and then examines the written file
 * with plain SQL and the signature check. As the tests expect it, exportDdd returns 0 when the
 * target is in place, 1 when the finished export had to stay beside it, and 2 when nothing was
 * exported. Changes made by SQL bypass the manager's models and settings cache, so these must be
 * refreshed before the next export. A second fixture rebuilds the signature independently from the
 * file's contents.
 */
#include "tebil/db/models/binarypresetlistsqlmodel.h"
#include "tebil/db/brandmapsource.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/numericconstants.h"

#include "dbtestsupport.h"
#include "projectfixtures.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QCryptographicHash>
#include <QSqlError>

using namespace ProjectFixture;
using Tebil::DbManager;

namespace {

// Built on first use and shared by all tests. The mappers and conversions are registered once,
// before the repository is constructed.
const Tebil::DCRUniversal &repository()
{
    static const std::unique_ptr<Tebil::DCRUniversal> repo = [] {
        Tebik::registerXwBinaryMappers();
        Tebik::registerPresetConversion();
        return std::make_unique<Tebil::DCRUniversal>();
    }();
    return *repo;
}

// The map is public so that a test can change it after the manager has been given the pointer.
class Brands : public Tebil::BrandMapSource
{
public:
    QMap<QString, QString> brandMap() const override { return mMap; }
    QMap<QString, QString> mMap;
};

class DddExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = DbManager::createWorkingProject(&repository(), &mBrands, mDir.filePath("project"));
        QSqlQuery q(mManager->connection());
        ASSERT_TRUE(q.exec("UPDATE project_settings SET device_type_id=160, vendor_id=4, model_id=3, "
                           "model_name='Tower', revision=2, required_hw_features=5"));
        // The UPDATE went past the settings object, which could otherwise still answer with values
        // read earlier.
        mManager->projectSettings()->clearCache();
    }

    void addPresets(const QStringList &names)
    {
        // All presets share this one XML and differ just in name and position; the anonymising
        // test depends on that.
        const QByteArray xml = Tebik::presetToXml(*repository().createOwnedPreset(360));
        QSqlQuery q(mManager->connection());
        int pos = 10;
        for (const QString &name : names) {
            q.prepare("INSERT INTO presets(name, xml, pos) VALUES (?, ?, ?)");
            q.addBindValue(name);
            q.addBindValue(QString::fromUtf8(xml));
            // The position is raised before it is bound, so the presets get 20, 30, 40 and so on.
            q.addBindValue(pos += 10);
            ASSERT_TRUE(q.exec());
        }
        mManager->reloadModels();
        // The count is compared with this call's names alone, so the project must have no presets
        // beforehand. A failed assertion here leaves the helper but not the calling test.
        ASSERT_EQ(mManager->presetModel()->rowCount(), names.size());
    }

    bool check(const QString &path)
    {
        // Opens the file anew, so the verdict rests on what was written and not on the state of
        // the exporting manager.
        return DbManager::openReadOnly(&repository(), path)->checkDddSignature();
    }

    // Members are destroyed in reverse order: the manager goes first, while the brand map it
    // points to and the folder with its database still exist.
    QTemporaryDir mDir;
    Brands mBrands;
    std::unique_ptr<DbManager> mManager;
};

} // namespace

TEST_F(DddExport, TheOpenProjectIsNeverItsOwnTarget)
{
    const QString own = mManager->databaseName();
    // The lambda closes the file again before the export starts.
    const QByteArray before = [&own] {
        QFile f(own);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // A file that could not be opened reads as empty, which would make the comparison below
    // worthless.
    ASSERT_FALSE(before.isEmpty());
    DbTest::LogCapture log;
    EXPECT_EQ(mManager->exportDdd(own, false, true, false), 2);
    QFile after(own);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(DddExport, WithoutPresetsStillSignsTheSettings)
{
    const QString target = mDir.filePath("a.ddd");
    // The flags stand for binary images, presets and anonymising, in the order DigestCase passes
    // them.
    ASSERT_EQ(mManager->exportDdd(target, false, false, false), 0);
    EXPECT_TRUE(check(target));
    // In SQL one NULL turns the whole concatenation into NULL, so this also proves that every
    // listed column is filled. The 28 is the byte length of a SHA-224 digest. The brand mapping
    // has length 0 but is not NULL, and the device configuration, which must be NULL, is tested
    // with IS NULL.
    EXPECT_EQ(scalarOn(target, "SELECT file_version||','||vendor_id||','||device_type_id||','||model_id||','||"
                               "model_name||','||revision||','||is_standalone||','||required_hw_features||','||"
                               "spl_range_lo||','||group_delay_range_hi||','||length(ddd_signature)||','||"
                               "length(brand_mapping)||','||(device_configuration IS NULL) FROM project_settings")
                  .toString(),
              "10,4,160,3,Tower,2,1,5,0.0,0.0,28,0,1");
    EXPECT_TRUE(scalarOn(target, "SELECT export_timestamp FROM project_settings").toString().endsWith('Z'));
    EXPECT_EQ(scalarOn(target, "SELECT COUNT(*) FROM presets").toInt(), 0);
    EXPECT_EQ(scalarOn(target, "SELECT COUNT(*) FROM measurements").toInt(), 0);
    EXPECT_EQ(scalarOn(target, "SELECT name FROM demo_devices").toString(), "DEMO");
    // No working file may be left beside the target.
    EXPECT_FALSE(QFileInfo::exists(target + "~"));
}

TEST_F(DddExport, FileWithoutBrandColumnChecksWithoutBrandPart)
{
    const QString target = mDir.filePath("nobrand.ddd");
    ASSERT_EQ(mManager->exportDdd(target, false, true, false), 0);
    // The brand map is empty here and adds no bytes to the digest, so the stored signature still
    // fits once the column is gone.
    ASSERT_TRUE(execOn(target, "ALTER TABLE project_settings DROP COLUMN brand_mapping"));
    EXPECT_TRUE(check(target));
    // Without a stored signature nothing checks.
    ASSERT_TRUE(execOn(target, "ALTER TABLE project_settings DROP COLUMN ddd_signature"));
    EXPECT_FALSE(check(target));
}

TEST_F(DddExport, OverAnExistingFileGoesThroughAFreeSibling)
{
    const QString target = mDir.filePath("b.ddd");
    ZuvTest::writeFile(mDir, "b.ddd", "old");
    ZuvTest::writeFile(mDir, "b.ddd~", "busy");
    ASSERT_EQ(mManager->exportDdd(target, false, true, false), 0);
    EXPECT_TRUE(check(target));
    // With b.ddd~ taken, b.ddd~1 is the next sibling name, and it must not remain after the
    // export.
    EXPECT_FALSE(QFileInfo::exists(target + "~1"));
    QFile busy(target + "~");
    ASSERT_TRUE(busy.open(QIODevice::ReadOnly));
    EXPECT_EQ(busy.readAll(), "busy");
}

TEST_F(DddExport, ATargetThatCannotBeReplacedKeepsTheExportBesideIt)
{
    // A folder of that name cannot be replaced by a file.
    const QString target = mDir.filePath("busy.ddd");
    ASSERT_TRUE(QDir().mkpath(target));
    // The file keeps the folder from being empty, so it cannot simply be removed as an empty
    // directory either.
    QFile inside(QDir(target).filePath("inside"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();
    EXPECT_EQ(mManager->exportDdd(target, false, true, false), 1);
    EXPECT_TRUE(QFileInfo(target).isDir());
    // Result 1 still means a complete export: the sibling carries a valid signature.
    EXPECT_TRUE(check(target + "~"));
}

TEST_F(DddExport, SignatureFailsAfterTampering)
{
    addPresets({"Near", "Far"});
    // QMap sorts its keys, so alpha comes first in the stored JSON although zeta is listed first
    // here.
    mBrands.mMap = {{"zeta", "Z"}, {"alpha", "A"}};
    const QString target = mDir.filePath("c.ddd");
    ASSERT_EQ(mManager->exportDdd(target, true, true, false), 0);
    ASSERT_TRUE(check(target));
    EXPECT_EQ(scalarOn(target, "SELECT brand_mapping FROM project_settings").toByteArray(),
              R"({"alpha":"A","zeta":"Z"})");
    EXPECT_EQ(scalarOn(target, "SELECT group_concat(name) FROM binary_presets").toString(), "Near,Far");

    // Each statement changes one signed part. The first replaces byte 41 of the image and keeps
    // its length: bytes 1 to 40, the new byte, then everything from byte 42. The cast is needed
    // because || yields text. The second moves Far from position 30 to 31.
    const char *tampers[] = {
        "UPDATE binary_presets SET data = CAST(substr(data, 1, 40) || x'5A' || substr(data, 42) AS BLOB) WHERE id = 1",
        "UPDATE presets SET pos = pos + 1 WHERE name = 'Far'",
        "UPDATE project_settings SET revision = 3",
        "UPDATE project_settings SET export_timestamp = '2030-01-01T00:00:00Z'",
        "UPDATE project_settings SET brand_mapping = '{}'",
        "UPDATE presets SET name = 'Near2' WHERE name = 'Near'",
    };
    int n = 0;
    for (const char *tamper : tampers) {
        SCOPED_TRACE(tamper);
        // Every change gets its own copy, so a failed check can come from that change alone. The
        // counter keeps the names apart because QFile::copy does not overwrite.
        const QString copy = mDir.filePath(QStringLiteral("t%1.ddd").arg(n++));
        ASSERT_TRUE(QFile::copy(target, copy));
        ASSERT_TRUE(execOn(copy, QString::fromLatin1(tamper)));
        EXPECT_FALSE(check(copy));
    }
    const QString noColumn = mDir.filePath("nosig.ddd");
    ASSERT_TRUE(QFile::copy(target, noColumn));
    // The column stays and holds NULL, unlike the dropped column in
    // FileWithoutBrandColumnChecksWithoutBrandPart.
    ASSERT_TRUE(execOn(noColumn, "UPDATE project_settings SET ddd_signature = NULL"));
    EXPECT_FALSE(check(noColumn));
}

TEST_F(DddExport, AnonymisedIdenticalPresetsGetOneIdentifier)
{
    addPresets({"Left", "Right"});
    const QString target = mDir.filePath("d.ddd");
    ASSERT_EQ(mManager->exportDdd(target, false, true, true), 0);
    EXPECT_TRUE(check(target));
    auto ddd = DbManager::openReadOnly(&repository(), target);
    Tebil::PresetListSqlModel *presets = ddd->presetModel();
    ASSERT_EQ(presets->rowCount(), 2);
    const QString name = presets->nameAt(0);
    // Equal content gives equal names, so Left and Right can no longer be told apart by name.
    // Their positions are kept, as the query below shows.
    EXPECT_EQ(presets->nameAt(1), name);
    EXPECT_EQ(name.size(), 15);
    EXPECT_TRUE(name.startsWith('}'));
    EXPECT_EQ(scalarOn(target, "SELECT group_concat(pos) FROM presets").toString(), "20,30");
    const QByteArray stored = scalarOn(target, "SELECT xml FROM presets LIMIT 1").toByteArray();
    // The stored XML is not readable as it stands, yet the model still delivers the preset from
    // it.
    EXPECT_FALSE(Tebil::isPlainPresetXml(stored));
    auto preset = presets->presetAt(0, false);
    ASSERT_NE(preset, nullptr);
    // The name inside the preset must be replaced along with the one in the table, or the original
    // would still be readable there.
    EXPECT_EQ(preset->value(Tebik::TIAddr{"device", "name"}).toString(), name);
}

TEST_F(DddExport, WorkingProjectPathWithQuoteIsAttached)
{
    const QString dir = mDir.filePath("q\"uote");
    ASSERT_TRUE(QDir().mkpath(dir));
    // Gives up the fixture's project; this test works with its own, whose path holds a double
    // quote. Unescaped, that character would end a quoted SQL string or name too early. The
    // project also has no brand source, which must not hinder the export.
    mManager.reset();
    auto m = DbManager::createWorkingProject(&repository(), nullptr, QDir(dir).filePath("project"));
    const QString target = mDir.filePath("e.ddd");
    EXPECT_EQ(m->exportDdd(target, false, true, false), 0);
    EXPECT_TRUE(check(target));
}

namespace {

// The digest rebuilt from the written file alone, part by part as the signature is defined.
QByteArray digestFromFile(const QString &path)
{
    // Successive addData calls hash the same as one joined buffer, so the order of the parts
    // matters and their boundaries leave no trace.
    QCryptographicHash hash(QCryptographicHash::Sha224);
    // The fields are joined with character 1, which the model names used here do not contain, so
    // the split gives back exactly seven values.
    const QStringList settings =
        scalarOn(path, "SELECT model_id||char(1)||model_name||char(1)||vendor_id||char(1)||device_type_id||char(1)||"
                       "file_version||char(1)||revision||char(1)||is_standalone FROM project_settings")
            .toString()
            .split(QChar(1));
    // With the fixture's values the two parts are "3/Tower/4/160" and "10/2/1".
    hash.addData(settings.mid(0, 4).join('/').toUtf8());
    hash.addData(settings.mid(4, 3).join('/').toUtf8());
    hash.addData(Tebik::definitionSignatureSalt());
    hash.addData(scalarOn(path, "SELECT brand_mapping FROM project_settings").toByteArray());
    hash.addData(scalarOn(path, "SELECT export_timestamp FROM project_settings").toByteArray());
    const int presets = scalarOn(path, "SELECT COUNT(*) FROM presets").toInt();
    for (int i = 0; i < presets; ++i) {
        // One row per pass, since scalarOn yields a single value. The same clause serves xml, name
        // and pos, so all three come from one row, and the id settles the order of equal
        // positions.
        const QString row = QStringLiteral(" FROM presets ORDER BY pos, id LIMIT 1 OFFSET %1").arg(i);
        QByteArray xml = scalarOn(path, "SELECT xml" + row).toByteArray();
        // The digest covers the plain XML, so a stored form that is not plain is decrypted first.
        if (!Tebil::isPlainPresetXml(xml))
            xml = Tebik::PresetCipher::decrypt(xml);
        hash.addData(xml);
        // Name and position enter as one text, for example "Near/20". After anonymising it is the
        // replaced name that counts.
        hash.addData((scalarOn(path, "SELECT name" + row).toString() + '/' + scalarOn(path, "SELECT pos" + row).toString())
                         .toUtf8());
    }
    // Without that table the digest ends with the presets.
    if (ProjectFixture::columnsOf(path, "binary_presets").isEmpty())
        return hash.result();
    const int images = scalarOn(path, "SELECT COUNT(*) FROM binary_presets").toInt();
    for (int i = 0; i < images; ++i) {
        const QString row = QStringLiteral(" FROM binary_presets ORDER BY id LIMIT 1 OFFSET %1").arg(i);
        // Images enter as raw bytes followed by their name, and unlike presets they are ordered by
        // id and have no position in the digest.
        hash.addData(scalarOn(path, "SELECT data" + row).toByteArray());
        hash.addData(scalarOn(path, "SELECT name" + row).toString().toUtf8());
    }
    return hash.result();
}

// The name becomes part of the file name and of the test name, so it must be unique and made of
// characters GoogleTest accepts, which rules out spaces and dashes.
struct DigestCase
{
    const char *name;
    bool binary;
    bool presets;
    bool anonymise;
};

class DddDigest : public DddExport, public ::testing::WithParamInterface<DigestCase>
{
};

} // namespace

TEST_P(DddDigest, SignatureIsTheDigestOfTheWrittenParts)
{
    const DigestCase c = GetParam();
    // Names holding place markers must enter the digest as they stand.
    ASSERT_TRUE(execOn(mDir.filePath("project"), "UPDATE project_settings SET model_name='T%3%1'"));
    // The model name was changed through the file, behind the manager's cached settings.
    mManager->projectSettings()->clearCache();
    addPresets({"Low %2", "%1 High"});
    mBrands.mMap = {{"k", "V%1"}};
    const QString target = mDir.filePath(QStringLiteral("%1.ddd").arg(c.name));
    ASSERT_EQ(mManager->exportDdd(target, c.binary, c.presets, c.anonymise), 0);
    // Compares the exporter's signature with one computed without it; check() alone would not
    // notice an error shared by signing and checking.
    EXPECT_EQ(scalarOn(target, "SELECT ddd_signature FROM project_settings").toByteArray().toHex(),
              digestFromFile(target).toHex());
    EXPECT_TRUE(check(target));

    // A name that reads the same once markers were filled in is still a change.
    const QString copy = mDir.filePath(QStringLiteral("%1-renamed.ddd").arg(c.name));
    ASSERT_TRUE(QFile::copy(target, copy));
    ASSERT_TRUE(execOn(copy, "UPDATE project_settings SET model_name='T34'"));
    EXPECT_FALSE(check(copy));
}

// The image and preset flags are independent; the last case has images switched on with presets
// switched off.
INSTANTIATE_TEST_SUITE_P(DddExport, DddDigest,
                         ::testing::Values(DigestCase{"plain", false, true, false}, DigestCase{"binary", true, true, false},
                                           DigestCase{"anonymised", false, true, true},
                                           DigestCase{"imagesOnly", true, false, false}),
                         [](const ::testing::TestParamInfo<DigestCase> &info) { return std::string(info.param.name); });

TEST_F(DddExport, LongPresetListsAreExportedSignedAndCheckedWhole)
{
    // One more than a table model reads at first.
    QStringList names;
    for (int i = 0; i < 257; ++i)
        names << QStringLiteral("P%1").arg(i);
    addPresets(names);
    const QString target = mDir.filePath("long.ddd");
    ASSERT_EQ(mManager->exportDdd(target, true, true, false), 0);
    EXPECT_EQ(scalarOn(target, "SELECT COUNT(*) FROM binary_presets").toInt(), 257);
    // Rebuilt from all rows in the file, so a signature over just the first 256 presets would
    // differ here.
    EXPECT_EQ(scalarOn(target, "SELECT ddd_signature FROM project_settings").toByteArray().toHex(),
              digestFromFile(target).toHex());
    EXPECT_TRUE(check(target));

    // An unreadable preset at the very end still counts against the project.
    EXPECT_EQ(mManager->projectStatus(), DbManager::Okay);
    // The 257 presets end at position 2580, so 9999 puts the junk row behind all of them.
    ASSERT_TRUE(execOn(mDir.filePath("project"), "INSERT INTO presets(name, xml, pos) VALUES ('Last', 'junk', 9999)"));
    // Rereads the table, because the row was added through the file.
    mManager->presetModel()->select();
    EXPECT_EQ(mManager->projectStatus(), DbManager::InvalidPresets);
}

TEST_F(DddExport, AThrowingConversionLeavesTheWorkingProjectWritable)
{
    addPresets({"Good"});
    // Position 99 sorts after Good at 20, so there is a valid preset ahead of the one that cannot
    // be converted.
    ASSERT_TRUE(execOn(mDir.filePath("project"), "INSERT INTO presets(name, xml, pos) VALUES ('Bad', 'junk', 99)"));
    mManager->reloadModels();
    const QString target = mDir.filePath("f.ddd");
    EXPECT_THROW(mManager->exportDdd(target, true, true, false), Tebik::Exception);
    // No lock of the failed export may keep the project from being written.
    const QString name = DbTest::uniqueConnectionName();
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", name);
        // With no waiting time a lock left behind fails the update at once instead of after a
        // delay. The option takes effect on opening, so it must be set before.
        other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        other.setDatabaseName(mDir.filePath("project"));
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        EXPECT_TRUE(q.exec("UPDATE project_settings SET revision = 7")) << q.lastError().text().toStdString();
        // Lets go of the statement before the connection closes. The enclosing block then ends the
        // handle's life, as removeDatabase expects no user of the connection.
        q = QSqlQuery();
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    // The next export works.
    ASSERT_TRUE(execOn(mDir.filePath("project"), "DELETE FROM presets WHERE name = 'Bad'"));
    mManager->reloadModels();
    // Uses the same target again, so whatever the failed attempt left behind must not stand in the
    // way.
    EXPECT_EQ(mManager->exportDdd(target, true, true, false), 0);
    EXPECT_TRUE(check(target));
}

TEST_F(DddExport, UnusableFilesAreNotExported)
{
    // 600 bytes of x are no SQLite header, while the second source does not exist at all. Both
    // still yield a manager object, but one without project settings.
    const QString garbage = ZuvTest::writeFile(mDir, "garbage.ddd", QByteArray(600, 'x'));
    const QString missing = mDir.filePath("missing.ddd");
    for (const QString &source : {garbage, missing}) {
        SCOPED_TRACE(source.toStdString());
        // Capturing starts before the file is opened, so messages from opening and exporting are
        // both seen.
        DbTest::LogCapture log;
        auto m = DbManager::openReadOnly(&repository(), source);
        ASSERT_EQ(m->projectSettings(), nullptr);
        const QString target = mDir.filePath("from-unusable.ddd");
        EXPECT_EQ(m->exportDdd(target, true, true, false), 2);
        EXPECT_TRUE(log.contains(QtWarningMsg, "Failed inserting data:"));
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

TEST(DddExportRefusal, AProjectLeftAtAnOldVersionByAFailedMigrationIsNotExported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("broken");
    writeProjectFile(path, 8);
    // The migration's step for version 8 cannot alter a view.
    ASSERT_TRUE(execOn(path, "DROP TABLE extra_measurements"));
    // The view keeps the name readable, but ALTER TABLE works on tables and fails on it.
    ASSERT_TRUE(execOn(path, "CREATE VIEW extra_measurements AS SELECT * FROM measurements"));
    auto manager = DbManager::createWorkingProject(&repository(), nullptr, path);
    // Makes sure the migration really stopped at 8; otherwise the refusal below would not be
    // tested.
    ASSERT_EQ(manager->fileVersion(), 8);

    const QString target = dir.filePath("old.ddd");
    DbTest::LogCapture log;
    EXPECT_EQ(manager->exportDdd(target, false, true, false), 2);
    EXPECT_TRUE(log.contains(QtWarningMsg, "Export refused: the project has file version 8, not 10"));
    EXPECT_FALSE(QFileInfo::exists(target));
}
