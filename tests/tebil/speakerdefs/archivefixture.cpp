/*
 * Builds the zips, descriptors, preset XML and exported databases that the speaker-definition
 * tests feed to the library. The JSON builders return plain objects, which a test may alter before
 * writeArchive() enciphers the descriptor, puts it first, adds the cabinet drawing if it is named
 * and passes the list to writeZip(). Preset XML and makeDdd() draw on one shared repository,
 * created on first use. Steps that can fail are checked with gtest macros, so a broken fixture
 * shows up as a failure of the test that called it.
 */
#include "archivefixture.h"

#include "tebil/db/brandmapsource.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/projectsettings.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/curves/spkwriter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/tiaddr.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <memory>
#include <sstream>

namespace ArchiveFixture {

// An ASSERT that fails returns from this function alone: the caller carries on with a missing or
// partial zip, so the first reported failure is the one to look at.
void writeZip(const QString &path, const QList<Entry> &entries)
{
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate)) << path.toStdString();
    for (const Entry &entry : entries) {
        QuaZipFile file(&zip);
        // No password, CRC 0 and method 0, which stores the bytes instead of deflating them.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first), nullptr, 0, 0));
        ASSERT_EQ(file.write(entry.second), entry.second.size());
        file.close();
        ASSERT_EQ(file.getZipError(), 0);
    }
    zip.close();
    // close() writes the central directory, without which the file can't be opened as a zip, so
    // its result counts too.
    ASSERT_EQ(zip.getZipError(), 0);
}

Entry descriptorEntry(const QJsonObject &descriptor)
{
    return {QStringLiteral("speaker_library"),
            Tebik::PresetCipher::encrypt(QJsonDocument(descriptor).toJson(QJsonDocument::Compact))};
}

QJsonObject minimalDescriptor(const QString &dsdId)
{
    return QJsonObject{
        {"format_version", 4},
        {"dsd_id", dsdId},
        {"name", "Minimal"},
        {"version", 3},
        {"vendor_id", 4},
        {"filters", QJsonArray()},
        {"measurements", QJsonArray()},
        {"speaker_components", QJsonArray()},
        {"speaker_systems", QJsonArray()},
    };
}

void addDspChannelFilters(QJsonObject &d)
{
    d["limiters"] = QJsonArray{QJsonObject{
        {"limiter_id", "lim"}, {"amp_max_power", 400}, {"speaker_impedance", 8}, {"bands", QJsonArray()}}};
    // Class "dsp" is what lets a DSP channel name these filters; a filter defined without it is
    // refused there as undefined.
    d["filters"] = QJsonArray{
        QJsonObject{{"filter_id", "hp"}, {"class", "dsp"}, {"strategy", "iir"}, {"type", 1}, {"freq", 100},
                    {"char", "butterworth"}, {"order", 2}},
        QJsonObject{{"filter_id", "soft"}, {"class", "dsp"}, {"strategy", "gain_delay"}, {"gain_db", -3},
                    {"delay_ms", 1}}};
}

Entry componentCabinetEntry()
{
    return {QStringLiteral("geo/component.geom"),
            QByteArrayLiteral(R"({"format_version":1,"edges":[[[0,0,0],[0,0,0.5]]]})")};
}

QJsonObject minimalComponent(const QString &id)
{
    return QJsonObject{{"component_id", id},
                       {"name", "Component " + id},
                       {"weight", 20.0},
                       {"cabinet", componentCabinetEntry().first},
                       {"next_pivot", QJsonArray{0, 0, -0.5}},
                       {"reference_point", QJsonArray{0, 0, 0}},
                       {"filter_settings", QJsonArray()},
                       {"is_sub", false}};
}

QJsonArray minimalComponents(const QStringList &ids)
{
    QJsonArray array;
    for (const QString &id : ids)
        array.append(minimalComponent(id));
    return array;
}

QByteArray flatSpkFile()
{
    auto stream = std::make_shared<std::ostringstream>();
    Tebik::SpkWriter writer(stream, Tebik::SamplingMetaData(48000.0, 9), 1);
    // Nine values of 1+0i, one for each bin announced to the writer: magnitude 1, phase 0.
    std::vector<std::complex<float>> values(9, {1.0f, 0.0f});
    writer.writeData(values);
    return QByteArray::fromStdString(stream->str());
}

void writeArchive(const QString &path, const QJsonObject &descriptor, const QList<Entry> &more)
{
    QList<Entry> entries = QList<Entry>{descriptorEntry(descriptor)} + more;
    const Entry cabinet = componentCabinetEntry();
    // Searches the whole JSON text, so the name counts at any depth. This works because Qt writes
    // "/" unescaped and geo/component.geom appears as it stands.
    const bool named = QJsonDocument(descriptor).toJson().contains(cabinet.first.toUtf8());
    // A cabinet entry supplied by the test wins; adding another would put two entries of the same
    // name into the zip.
    const bool present = std::any_of(entries.cbegin(), entries.cend(),
                                     [&](const Entry &e) { return e.first == cabinet.first; });
    if (named && !present)
        entries << cabinet;
    writeZip(path, entries);
}

const Tebil::DCRUniversal &repository()
{
    // Runs once, on the first call, and registers mappers and conversion before the repository is
    // constructed; later calls return the same object.
    static const std::unique_ptr<Tebil::DCRUniversal> repo = [] {
        Tebik::registerXwBinaryMappers();
        Tebik::registerPresetConversion();
        return std::make_unique<Tebil::DCRUniversal>();
    }();
    return *repo;
}

QByteArray modulePresetXml(const QString &name, int configType)
{
    auto preset = repository().createOwnedPreset(configType);
    preset->setValue(Tebik::TIAddr::fromString(QStringLiteral("/device/name")), name, false);
    return Tebik::presetToXml(*preset);
}

QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

Entry presetLibIndex(const QString &indexFile, int version, const QList<Entry> &presetFiles)
{
    QJsonArray changes;
    for (const Entry &file : presetFiles) {
        // The digest is taken from the bytes passed in, so changing a file's bytes after this call
        // gives a test its mismatch.
        changes.append(QJsonObject{{"fnam", file.first}, {"change", "add"}, {"checksum", md5Hex(file.second)},
                                   {"id", file.first}});
    }
    const QJsonObject index{{"changelog", QJsonArray{QJsonObject{{"lib_version", version}, {"presets", changes}}}}};
    return {indexFile, QJsonDocument(index).toJson()};
}

namespace {

// Creating a project takes a brand source; an empty map is enough here. makeDdd() declares it
// before the manager, so it outlives the manager.
class NoBrands : public Tebil::BrandMapSource
{
public:
    QMap<QString, QString> brandMap() const override { return {}; }
};

void insertPreset(QSqlQuery &q, const QString &name, const Tebik::DPreset &preset, int pos)
{
    q.prepare(QStringLiteral("INSERT INTO presets(name, xml, pos) VALUES (?, ?, ?)"));
    q.addBindValue(name);
    q.addBindValue(QString::fromUtf8(Tebik::presetToXml(preset)));
    q.addBindValue(pos);
    ASSERT_TRUE(q.exec());
}

} // namespace

QByteArray makeDdd(const DddOptions &options)
{
    // Declared first, so the folder is removed last, after the exported bytes have been read.
    QTemporaryDir dir;
    NoBrands brands;
    auto manager = Tebil::DbManager::createWorkingProject(&repository(), &brands, dir.filePath("project"));
    QSqlQuery q(manager->connection());
    EXPECT_TRUE(q.prepare(QStringLiteral("UPDATE project_settings SET device_type_id=%1, vendor_id=%2, model_id=1, "
                                         "model_name=?, revision=1")
                              .arg(options.deviceType)
                              .arg(options.vendorId)));
    q.addBindValue(options.modelName);
    EXPECT_TRUE(q.exec());
    // The UPDATE went past the settings object, so values it may have cached are dropped before
    // the export.
    manager->projectSettings()->clearCache();
    int pos = 0;
    for (const QString &name : options.xoverPresets) {
        auto preset = repository().createOwnedPreset(4000);
        preset->setValue(Tebik::TIAddr::fromString(QStringLiteral("/device/speaker-meta/preset-id")), name, false);
        preset->setValue(Tebik::TIAddr::fromString(QStringLiteral("/device/speaker-meta/product-line-id")),
                         options.productLineId, false);
        preset->setValue(Tebik::TIAddr::fromString(QStringLiteral("/device/speaker-meta/speaker-component-id")),
                         options.componentId, false);
        // pos is raised before it is passed: two crossover presets get 10 and 20, and the first
        // other preset 30. The row name carries the prefix while preset-id keeps the bare name, so
        // the two can differ.
        insertPreset(q, options.rowNamePrefix + name, *preset, pos += 10);
    }
    for (int i = 0; i < options.otherPresets; ++i)
        insertPreset(q, QStringLiteral("Other %1").arg(i), *repository().createOwnedPreset(360), pos += 10);
    manager->reloadModels();

    const QString target = dir.filePath("presets.ddd");
    EXPECT_EQ(manager->exportDdd(target, false, true, false), 0);
    manager.reset();
    if (options.tamper) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
        db.setDatabaseName(target);
        EXPECT_TRUE(db.open());
        // The export was made with revision 1; writing 7 changes the file after it was signed.
        EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("UPDATE project_settings SET revision = 7")));
        db.close();
        // removeDatabase() needs the handles to the connection gone, otherwise Qt warns that it is
        // still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
    }
    QFile file(target);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

std::string messageOf(const std::function<void()> &call)
{
    try {
        // Exceptions of other types pass through to gtest and fail the test instead of being
        // compared as text.
        call();
    } catch (const Tebik::Exception &e) {
        return e.message().toStdString();
    }
    return "no exception";
}

} // namespace ArchiveFixture
