#include "tebil/db/padd/padddbmanager.h"
#include "tebil/db/models/paddpresetlistsqlmodel.h"
#include "tebil/db/padd/paddprojectsettings.h"
#include "tebil/db/padd/presetcontextpadd.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/numericconstants.h"

#include "dbtestsupport.h"
#include "projectfixtures.h"
#include "testutil.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QPixmap>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace ProjectFixture;
using Tebil::PaddDbManager;

namespace {

const Tebil::DCRUniversal &repository()
{
    static const std::unique_ptr<Tebil::DCRUniversal> repo = [] {
        Tebik::registerXwBinaryMappers();
        Tebik::registerPresetConversion();
        return std::make_unique<Tebil::DCRUniversal>();
    }();
    return *repo;
}

class PaddDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mWork = PaddDbManager::createTemporary(&repository());
        ASSERT_EQ(mWork->state(), PaddDbManager::Ready);
        Tebil::PaddProjectSettings *s = mWork->paddSettings();
        s->setValue("lib_id", "lib");
        s->setValue("lib_name", "Amps");
        s->setValue("vendor_id", 4);
        s->setValue("revision", 2);
        s->setBrandMapping(QJsonObject{{"product_lines", QJsonObject{{"X1", "Series X"}}}});
        mPreset = repository().createOwnedPreset(360);
        ASSERT_TRUE(mWork->paddPresetModel()->addPreset("First", *mPreset, QByteArray("\x89PNG", 4), "png"));
        ASSERT_TRUE(mWork->paddPresetModel()->addPreset("Second", *mPreset, QByteArray(), "jpg"));
    }

    int checkOf(const QString &path) { return PaddDbManager::openReadOnly(&repository(), path)->checkSignature(); }

    QTemporaryDir mDir;
    std::unique_ptr<PaddDbManager> mWork;
    std::unique_ptr<Tebik::DPreset> mPreset;
};

} // namespace

TEST_F(PaddDb, SignatureTextIsBuiltFieldByField)
{
    const QByteArray xml = Tebik::presetToXml(*mPreset);
    QCryptographicHash h(QCryptographicHash::Sha224);
    h.addData(("lib/Amps/" + mWork->paddSettings()->brandMapping() + "/4/2"));
    h.addData(xml);
    h.addData("First/0");
    h.addData(QByteArray("\x89PNG", 4));
    h.addData("png");
    h.addData(xml);
    h.addData("Second/1");
    h.addData(Tebik::powerAmpSignatureSalt());
    EXPECT_EQ(mWork->computeSignature(), h.result());
    EXPECT_EQ(mWork->computeSignature().size(), 28);
}

TEST_F(PaddDb, SignatureTextFollowsArgReplacementInNames)
{
    // Vendor and revision each replace the lowest placeholder left in the text,
    // which may be one a name brought in; stored signatures depend on it.
    struct Case
    {
        const char *libId;
        const char *libName;
        const char *settingsText;
    };
    const Case cases[] = {
        {"lib", "Amps", "lib/Amps/{bm}/4/2"},
        {"lib", "A%1", "lib/A4/{bm}/2/%5"},
        {"%3x", "Amps", "4x/Amps/{bm}/2/%5"},
        {"lib", "100%", "lib/100%/{bm}/4/2"},
    };
    ASSERT_TRUE(QSqlQuery(mWork->connection()).exec("DELETE FROM presets"));
    ASSERT_TRUE(mWork->paddPresetModel()->select());
    ASSERT_EQ(mWork->paddPresetModel()->rowCount(), 0);
    Tebil::PaddProjectSettings *s = mWork->paddSettings();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.libId) + " " + c.libName);
        s->setValue("lib_id", QString::fromUtf8(c.libId));
        s->setValue("lib_name", QString::fromUtf8(c.libName));
        QCryptographicHash h(QCryptographicHash::Sha224);
        h.addData(QString::fromUtf8(c.settingsText).replace("{bm}", QString::fromUtf8(s->brandMapping())).toUtf8());
        h.addData(Tebik::powerAmpSignatureSalt());
        EXPECT_EQ(mWork->computeSignature(), h.result());
    }
}

TEST_F(PaddDb, ExportedFileChecksAndTamperingIsDetected)
{
    DbTest::LogCapture log;
    EXPECT_EQ(mWork->checkSignature(), 5); // a working database has no signature column
    const QString target = mDir.filePath("lib.padd");
    ASSERT_EQ(mWork->exportPadd(target), 0);
    EXPECT_EQ(checkOf(target), 0);

    auto ro = PaddDbManager::openReadOnly(&repository(), target);
    EXPECT_EQ(ro->paddSettings()->productLineName("X1"), "Series X");
    EXPECT_EQ(ro->paddPresetModel()->rowCount(), 2);
    EXPECT_EQ(ro->presetContext(), nullptr);

    const char *tampers[] = {
        "UPDATE project_settings SET lib_id = 'other'",
        "UPDATE project_settings SET lib_name = 'other'",
        "UPDATE project_settings SET brand_mapping = '{}'",
        "UPDATE project_settings SET vendor_id = 5",
        "UPDATE project_settings SET revision = 9",
        "UPDATE presets SET name = 'Third' WHERE name = 'First'",
        "UPDATE presets SET pos = 7 WHERE name = 'Second'",
        "UPDATE presets SET picture_data = x'00' WHERE name = 'First'",
        "UPDATE presets SET picture_format = 'gif' WHERE name = 'First'",
        "UPDATE presets SET xml = xml || ' ' WHERE name = 'First'",
    };
    int n = 0;
    for (const char *tamper : tampers) {
        SCOPED_TRACE(tamper);
        const QString copy = mDir.filePath(QStringLiteral("t%1.padd").arg(n++));
        ASSERT_TRUE(QFile::copy(target, copy));
        ASSERT_TRUE(execOn(copy, QString::fromLatin1(tamper)));
        EXPECT_EQ(checkOf(copy), 5);
    }
    // Without a picture its format does not count.
    const QString copy = mDir.filePath("format.padd");
    ASSERT_TRUE(QFile::copy(target, copy));
    ASSERT_TRUE(execOn(copy, "UPDATE presets SET picture_format = 'bmp' WHERE name = 'Second'"));
    EXPECT_EQ(checkOf(copy), 0);
}

TEST_F(PaddDb, SignatureCoversPresetsBeyondTheFirstFetch)
{
    // More rows than the model reads at once.
    ASSERT_TRUE(QSqlQuery(mWork->connection())
                    .exec("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
                          "INSERT INTO presets(name, xml, pos) "
                          "SELECT 'P' || i, (SELECT xml FROM presets WHERE name = 'First'), i FROM n"));
    ASSERT_TRUE(mWork->paddPresetModel()->select());
    const QString target = mDir.filePath("many.padd");
    ASSERT_EQ(mWork->exportPadd(target), 0);
    EXPECT_EQ(mWork->paddPresetModel()->rowCount(), 300);
    EXPECT_EQ(checkOf(target), 0);

    const QString copy = mDir.filePath("many-tampered.padd");
    ASSERT_TRUE(QFile::copy(target, copy));
    ASSERT_TRUE(execOn(copy, "UPDATE presets SET name = 'Other' WHERE pos = 290"));
    EXPECT_EQ(checkOf(copy), 5);
}

TEST_F(PaddDb, ExportOverAnExistingFileAndOutOfRangeVendor)
{
    mWork->paddSettings()->setValue("vendor_id", 300);
    const QString target = mDir.filePath("v.padd");
    ZuvTest::writeFile(mDir, "v.padd", "old");
    ZuvTest::writeFile(mDir, "v.padd~", "busy");
    ASSERT_EQ(mWork->exportPadd(target), 0);
    EXPECT_FALSE(QFileInfo::exists(target + "~1"));
    EXPECT_EQ(scalarOn(target, "SELECT vendor_id FROM project_settings").toInt(), 255);
    EXPECT_EQ(checkOf(target), 0);
}

TEST_F(PaddDb, StructureChecks)
{
    const QString target = mDir.filePath("s.padd");
    ASSERT_EQ(mWork->exportPadd(target), 0);
    struct Case
    {
        const char *name;
        const char *tweak;
        int check;
        bool hasPresets;
    };
    const Case cases[] = {
        {"newer version", "UPDATE project_settings SET file_version = 2", 4, false},
        {"no settings table", "DROP TABLE project_settings", 1, false},
        {"empty settings", "DELETE FROM project_settings", 1, false},
        {"negative version", "UPDATE project_settings SET file_version = -1", 1, false},
        {"version 0", "UPDATE project_settings SET file_version = 0", 0, true},
        {"settings without lib_name", "ALTER TABLE project_settings DROP COLUMN lib_name", 1, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = mDir.filePath(QStringLiteral("s%1.padd").arg(n++));
        ASSERT_TRUE(QFile::copy(target, copy));
        ASSERT_TRUE(execOn(copy, QString::fromLatin1(c.tweak)));
        DbTest::LogCapture log;
        auto m = PaddDbManager::openReadOnly(&repository(), copy);
        EXPECT_EQ(log.contains(QtDebugMsg, "Failed to make readonly db:"), c.check == 1 && c.hasPresets);
        EXPECT_EQ(m->state(), c.check == 1 ? PaddDbManager::Opened : PaddDbManager::Ready);
        EXPECT_EQ(m->paddPresetModel() != nullptr, c.hasPresets);
        EXPECT_EQ(m->checkSignature(), c.check);
    }
    EXPECT_EQ(checkOf(mDir.filePath("missing.padd")), 3);
}

TEST_F(PaddDb, UnusableFilesAreNotExported)
{
    const QString garbage = ZuvTest::writeFile(mDir, "garbage.padd", QByteArray(600, 'x'));
    const QString missing = mDir.filePath("missing.padd");
    for (const QString &source : {garbage, missing}) {
        SCOPED_TRACE(source.toStdString());
        DbTest::LogCapture log;
        auto m = PaddDbManager::openReadOnly(&repository(), source);
        EXPECT_EQ(m->state(), PaddDbManager::Opened);
        EXPECT_EQ(m->paddSettings(), nullptr);
        const QString target = mDir.filePath("from-unusable.padd");
        EXPECT_EQ(m->exportPadd(target), 2);
        EXPECT_TRUE(log.contains(QtWarningMsg, "Failed inserting data:"));
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(PaddDb, ContextOutlivesItsManager)
{
    std::shared_ptr<Tebil::PresetContextPadd> context = mWork->presetContext();
    std::unique_ptr<Tebik::DPreset> preset = mWork->paddPresetModel()->presetAt(0, true);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->deviceTypeId().vendorId, 4);
    mWork.reset();
    const Tebik::DeviceSpecMini id = context->deviceTypeId();
    EXPECT_EQ(id.vendorId, 255);
    EXPECT_EQ(int(id.deviceTypeId), 177);
    EXPECT_EQ(preset->deviceTypeId().vendorId, 255);
}

TEST_F(PaddDb, BrandMappingAndContext)
{
    Tebil::PaddProjectSettings *s = mWork->paddSettings();
    DbTest::LogCapture log;
    EXPECT_EQ(s->mapping("speakers", "X"), "X");
    EXPECT_TRUE(log.contains(QtWarningMsg, "Brand mapping missing"));
    EXPECT_EQ(s->productLineName("Y"), "Y");
    EXPECT_TRUE(log.contains(QtWarningMsg, "ID not found in"));
    EXPECT_EQ(s->productLines(), (QMap<QString, QString>{{"X1", "Series X"}}));
    EXPECT_TRUE(s->brandMapping().contains('\n'));

    const Tebik::DeviceSpecMini id = mWork->presetContext()->deviceTypeId();
    EXPECT_EQ(id.vendorId, 4);
    EXPECT_EQ(int(id.deviceTypeId), 177);
    EXPECT_TRUE(id.modelIds.isEmpty());
    EXPECT_FALSE(mWork->presetContext()->value(Tebik::TIAddr{"context", "device-type-id"}).isValid());
    EXPECT_FALSE(mWork->presetContext()->hasValue(Tebik::TIAddr{"context", "device-type-id"}));
    EXPECT_EQ(scalarOn(mWork->connection().databaseName(), "SELECT file_version FROM project_settings").toInt(), 1);
}

TEST_F(PaddDb, PicturesDecodeOnlyWithBytesAndFormat)
{
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.save(&buffer, "PNG"));

    Tebil::PaddPresetListSqlModel *model = mWork->paddPresetModel();
    ASSERT_TRUE(model->addPreset("Picture", *mPreset, png, "png"));
    ASSERT_TRUE(model->addPreset("No format", *mPreset, png, ""));
    ASSERT_TRUE(model->select());

    const struct
    {
        const char *name;
        bool decodes;
    } cases[] = {{"Picture", true}, {"No format", false}, {"First", false}, {"Second", false}};
    for (const auto &c : cases) {
        int row = -1;
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->nameAt(r) == QLatin1String(c.name))
                row = r;
        }
        ASSERT_GE(row, 0) << c.name;
        const QPixmap picture = model->picture(row);
        EXPECT_EQ(!picture.isNull(), c.decodes) << c.name;
        if (c.decodes) {
            EXPECT_EQ(picture.size(), QSize(7, 5));
        }
    }
}
