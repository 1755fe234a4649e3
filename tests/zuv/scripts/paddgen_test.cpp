// The power-amplifier library generation of the installed program, from a
// folder of preset files, settings and pictures that the test writes, read
// back through the library database code.

#include "archivefixture.h"
#include "definitionsources.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/padd/padddbmanager.h"
#include "tebil/db/models/paddpresetlistsqlmodel.h"
#include "tebil/db/padd/paddprojectsettings.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/preset/util/asyncfuture.h"
#include "waituntil.h"

#include <QJsonObject>
#include <QSqlRecord>

using BatchRun::Sandbox;

namespace {

QByteArray ampPresetXml(const QString &name, const QString &ampId)
{
    auto preset = ArchiveFixture::repository().createOwnedPreset(4002);
    preset->setValue(Tebik::TIAddr::fromString(QStringLiteral("/device/amp-id")), ampId, false);
    preset->setValue(Tebik::TIAddr::fromString(QStringLiteral("/device/name")), name, false);
    return Tebik::presetToXml(*preset);
}

const QJsonObject brands{{"product_lines", QJsonObject{{"amp", "Amplifiers"}}}};

QJsonObject settings()
{
    return QJsonObject{{"lib_id", "lib.amps"},
                       {"lib_name", "Amps"},
                       {"vendor_id", 4},
                       {"revision", 7},
                       {"brand_mapping", brands},
                       {"picture_mapping", QJsonObject{{"amp.a", "Amp.PNG"}, {"amp.c", "../secret.png"}}}};
}

//! A source folder "amps" in the sandbox: settings (unless empty) and the files.
void writeSource(const Sandbox &box, const QJsonObject &json, const QList<BatchRun::SourceFile> &files)
{
    QDir(box.path()).mkpath(QStringLiteral("amps"));
    if (!json.isEmpty())
        BatchRun::writeBytes(box.path(QStringLiteral("amps/project_settings.json")), QJsonDocument(json).toJson());
    for (const BatchRun::SourceFile &file : files)
        BatchRun::writeBytes(box.path(QStringLiteral("amps/") + file.first), file.second);
}

QList<BatchRun::SourceFile> threePresets()
{
    return {{QStringLiteral("C.xml"), ampPresetXml(QStringLiteral("Gamma"), QStringLiteral("amp.c"))},
            {QStringLiteral("A.xml"), ampPresetXml(QStringLiteral("Alpha"), QStringLiteral("amp.a"))},
            {QStringLiteral("b.xml"), ampPresetXml(QStringLiteral("Beta"), QStringLiteral("amp.b"))},
            {QStringLiteral("Amp.PNG"), QByteArray("picture bytes")},
            {QStringLiteral("notes.txt"), QByteArray("not a preset")}};
}

BatchRun::Result generate(const Sandbox &box)
{
    return box.run({QStringLiteral("--paddgen"), box.path(QStringLiteral("amps"))});
}

} // namespace

TEST(BatchPaddgen, PresetsAreStoredInNameOrderWithTheirPicturesAndExportedSigned)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    writeSource(box, settings(), threePresets());
    BatchRun::writeBytes(box.path(QStringLiteral("secret.png")), "outside the folder");

    const BatchRun::Result result = generate(box);
    ASSERT_EQ(result.exitCode, 0) << result;
    EXPECT_TRUE(result.err.contains(QStringLiteral("contains 3 Presets"))) << result;
    EXPECT_TRUE(result.err.contains(QStringLiteral("Loaded picture Amp.PNG for amp amp.a"))) << result;
    EXPECT_TRUE(result.err.contains(QStringLiteral("Picture file not found: ") + box.path("amps/../secret.png")))
        << result;
    EXPECT_TRUE(result.out.isEmpty());

    const auto library =
        Tebil::PaddDbManager::openReadOnly(&ArchiveFixture::repository(), box.path(QStringLiteral("out.padd")));
    ASSERT_TRUE(library);
    EXPECT_EQ(library->checkSignature(), 0);
    Tebil::PaddPresetListSqlModel *presets = library->paddPresetModel();
    ASSERT_EQ(presets->rowCount(), 3);
    const struct
    {
        const char *name;
        QByteArray picture;
        QString format;
    } expected[] = {{"Alpha", "picture bytes", "png"}, {"Beta", "", ""}, {"Gamma", "", ""}};
    for (int row = 0; row < 3; ++row) {
        const QSqlRecord record = presets->record(row);
        EXPECT_EQ(record.value(QStringLiteral("name")).toString(), QString::fromLatin1(expected[row].name));
        EXPECT_EQ(record.value(QStringLiteral("picture_data")).toByteArray(), expected[row].picture) << row;
        EXPECT_EQ(record.value(QStringLiteral("picture_format")).toString(), expected[row].format) << row;
    }
    Tebil::PaddProjectSettings *stored = library->paddSettings();
    EXPECT_EQ(stored->libId(), QStringLiteral("lib.amps"));
    EXPECT_EQ(stored->libName(), QStringLiteral("Amps"));
    EXPECT_EQ(stored->vendorId(), 4);
    EXPECT_EQ(stored->revision(), 7);
    EXPECT_EQ(stored->brandMapping(), QJsonDocument(brands).toJson(QJsonDocument::Indented));
}

TEST(BatchPaddgen, AFolderWithoutPresetsStillExports)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    writeSource(box, settings(), {});
    const BatchRun::Result result = generate(box);
    ASSERT_EQ(result.exitCode, 0) << result;
    const auto library =
        Tebil::PaddDbManager::openReadOnly(&ArchiveFixture::repository(), box.path(QStringLiteral("out.padd")));
    ASSERT_TRUE(library);
    EXPECT_EQ(library->paddPresetModel()->rowCount(), 0);
    EXPECT_EQ(library->paddSettings()->libId(), QStringLiteral("lib.amps"));
}

TEST(BatchPaddgen, AnExportThatWritesNoLibraryEndsWithEighteen)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    writeSource(box, settings(), threePresets());
    // A folder in the way of "out.padd" cannot be replaced by the export.
    ASSERT_TRUE(QDir(box.path()).mkpath(QStringLiteral("out.padd")));
    const BatchRun::Result result = generate(box);
    EXPECT_EQ(result.exitCode, 18) << result;
    EXPECT_TRUE(result.err.contains(QStringLiteral("Failed writing out.padd"))) << result;
    EXPECT_FALSE(result.err.contains(QStringLiteral("... finished!"))) << result;
    EXPECT_TRUE(QFileInfo(box.path(QStringLiteral("out.padd"))).isDir());
}

TEST(BatchPaddgen, BadSettingsOrAnUnreadablePresetEndWithSeventeenAndExportNothing)
{
    BATCH_REQUIRES_EXECUTABLE();
    struct Case
    {
        const char *name;
        QJsonObject json;
        QList<BatchRun::SourceFile> files;
        QString logged;
    };
    QJsonObject vendor = settings();
    vendor["vendor_id"] = 256;
    QJsonObject noPictures = settings();
    noPictures.remove("picture_mapping");
    QList<BatchRun::SourceFile> broken = threePresets();
    broken[2].second = "<configuration preset-type-id=\"99999\"/>";
    const Case cases[] = {
        {"no settings", {}, threePresets(), QStringLiteral("Couldn't find project_settings.json")},
        {"vendor 256", vendor, threePresets(), QStringLiteral("Error processing project_settings.json:")},
        {"no picture mapping", noPictures, threePresets(),
         QStringLiteral("Error processing project_settings.json: ConfigurationError")},
        {"second preset unreadable", settings(), broken, QStringLiteral("Adding Alpha ( amp.a ) to presetModel ...")},
    };
    for (const Case &c : cases) {
        Sandbox box;
        writeSource(box, c.json, c.files);
        const BatchRun::Result result = generate(box);
        EXPECT_EQ(result.exitCode, 17) << c.name << "\n" << result;
        EXPECT_TRUE(result.err.contains(c.logged)) << c.name << "\n" << result;
        EXPECT_FALSE(result.err.contains(QStringLiteral("Adding Gamma"))) << c.name;
        EXPECT_FALSE(QFile::exists(box.path(QStringLiteral("out.padd")))) << c.name;
    }

    Sandbox garbled;
    writeSource(garbled, settings(), {});
    BatchRun::writeBytes(garbled.path(QStringLiteral("amps/project_settings.json")), "{ not json");
    const BatchRun::Result result = generate(garbled);
    EXPECT_EQ(result.exitCode, 17) << result;
    EXPECT_TRUE(result.err.contains(QStringLiteral("Error processing project_settings.json:"))) << result;
}

#ifdef ZUV_EXAMPLES_DIR
// The README's example sources build as the README runs them.
TEST(BatchExamples, TheExampleSourcesBuildADefinitionAndALibrary)
{
    BATCH_REQUIRES_EXECUTABLE();
    const QString examples = QStringLiteral(ZUV_EXAMPLES_DIR);
    Sandbox box;
    box.env.insert(QStringLiteral("SPEAKERLIBDIR"), examples + QStringLiteral("/speaker-sources"));
    const BatchRun::Result dsd = box.run({QStringLiteral("--dsdgen"), QStringLiteral("dsd_forge/example_box")});
    EXPECT_EQ(dsd.exitCode, 0) << dsd;
    EXPECT_TRUE(QFileInfo::exists(box.path(QStringLiteral("example_box.tvsd")))) << dsd;
    // Nothing of the scratch folder the build made is left behind.
    EXPECT_FALSE(QFileInfo::exists(box.path(QStringLiteral("dsd_forge")))) << dsd;
    // The definition passes the check of an installation and, installed, offers
    // its loudspeaker to the array designer; its measurement is one the
    // Designer imports.
    const QString archive = box.path(QStringLiteral("example_box.tvsd"));
    Tebil::SpeakerLibraryModel installed(QDir(box.path(QStringLiteral("appdata"))), &ArchiveFixture::repository());
    const QFuture<Tebil::SpeakerLibraryModel::VerifyResult> verified = installed.verify(archive);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return verified.isFinished(); }, 30000));
    ASSERT_TRUE(Tebik::AsyncFuture::hasResult(verified));
    EXPECT_EQ(verified.result().state, Tebil::Dad::Okay);
    ASSERT_TRUE(installed.install(archive, DsdId::Dsd(QStringLiteral("example.box"))));
    EXPECT_TRUE(installed.library()->systemIds().contains(QStringLiteral("example.box.single")))
        << installed.library()->systemIds().join(QLatin1Char(' ')).toStdString();
    const std::unique_ptr<Tebil::DbManager> designer =
        Tebil::DbManager::createWorkingProject(&ArchiveFixture::repository(), nullptr, box.path(QStringLiteral("designer")));
    ASSERT_TRUE(designer);
    EXPECT_GT(designer->measurementsModel()->importSpkFile(examples + QStringLiteral("/speaker-sources/example_box/spk/p.spk")),
              0);
    const BatchRun::Result padd = box.run({QStringLiteral("--paddgen"), examples + QStringLiteral("/amp-presets")});
    EXPECT_EQ(padd.exitCode, 0) << padd;
    EXPECT_TRUE(QFileInfo::exists(box.path(QStringLiteral("out.padd")))) << padd;
}
#endif
