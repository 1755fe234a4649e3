#include "zuv/scripts/paddgen.h"

#include "zuv/scripts/batchfailure.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetxmlreader.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebil/db/padd/padddbmanager.h"
#include "tebil/db/models/paddpresetlistsqlmodel.h"
#include "tebil/db/padd/paddprojectsettings.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Zuv {

namespace {

const QString settingsFileName = QStringLiteral("project_settings.json");

QString presetText(const Tebik::DPreset &preset, const QString &address)
{
    return preset.value(Tebik::TIAddr::fromString(address)).toString();
}

//! Stored as empty values, not as NULL, when the preset has none.
struct Picture
{
    QByteArray data = QByteArray("");
    QString format = QStringLiteral("");
};

/*!
 * The picture that the mapping names for the amplifier, read from folder. A
 * name that leads out of the folder counts as not found, so a library never
 * carries files from elsewhere.
 */
Picture pictureFor(const Tebik::JsonObjectJP &mapping, const QString &ampId, const QDir &folder)
{
    if (!mapping.contains(ampId))
        return {};
    const QString name = mapping.getString(ampId);
    const QString path = folder.filePath(name);
    const QString folderPath = QDir::cleanPath(folder.absolutePath());
    const QString cleanPath = QDir::cleanPath(folder.absoluteFilePath(name));
    const bool inside = !QDir::isAbsolutePath(name) && cleanPath.startsWith(folderPath + QLatin1Char('/'));
    if (!inside || !QFileInfo(path).isFile()) {
        qWarning().noquote() << "Picture file not found:" << path;
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Failed to open picture file:" << path;
        return {};
    }
    qDebug().noquote() << "Loaded picture" << name << "for amp" << ampId;
    Picture picture;
    picture.data = file.readAll();
    picture.format = QFileInfo(name).suffix().toLower();
    return picture;
}

} // namespace

std::vector<std::unique_ptr<Tebik::DPreset>> readPresetFiles(const QStringList &files,
                                                             const Tebil::DCRUniversal *repository,
                                                             QStringList *failures)
{
    std::vector<std::unique_ptr<Tebik::DPreset>> presets;
    presets.reserve(size_t(files.size()));
    for (const QString &file : files) {
        qDebug().noquote() << "Parsing" << QFileInfo(file).completeBaseName() << "...";
        QString failure;
        presets.push_back(Tebik::readPresetXmlFile(file, repository, &failure));
        if (!presets.back())
            qWarning().noquote() << QStringLiteral("Failed reading preset %1: %2").arg(file, failure);
        if (failures)
            *failures << (presets.back() ? QString() : failure);
    }
    return presets;
}

int generatePadd(const QString &folder, const Tebil::DCRUniversal *repository)
{
    qDebug().noquote() << "Running genPadd for" << folder << "...";
    const std::unique_ptr<Tebil::PaddDbManager> db = Tebil::PaddDbManager::createTemporary(repository);
    Tebil::PaddPresetListSqlModel *presets = db->paddPresetModel();
    Tebil::PaddProjectSettings *settings = db->paddSettings();

    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    qDebug().noquote() << folder << "contains" << names.size() << "Presets";
    qDebug() << "Parsing project_settings.json...";
    const QString settingsFile = dir.filePath(settingsFileName);
    if (!dir.exists(settingsFileName)) {
        qWarning() << "Couldn't find project_settings.json";
        reportBatchFailure(BatchMode::paddgen, dir.exists() ? cannotRead(settingsFile, QStringLiteral("no such file"))
                                                            : cannotRead(folder, QStringLiteral("no such folder")));
        return 17;
    }

    Tebik::JsonObjectJP pictureMapping;
    try {
        const Tebik::JsonObjectJP json = Tebik::readJsonFile(settingsFile);
        const QString libId = json.getString(QStringLiteral("lib_id"));
        const QString libName = json.getString(QStringLiteral("lib_name"));
        const int vendorId = json.getVendorId(QStringLiteral("vendor_id"));
        const int revision = json.getInt(QStringLiteral("revision"));
        const Tebik::JsonObjectJP brandMapping = json.getObject(QStringLiteral("brand_mapping"));
        pictureMapping = json.getObject(QStringLiteral("picture_mapping"));
        settings->setBrandMapping(brandMapping.object);
        settings->setValue(QStringLiteral("lib_id"), libId);
        settings->setValue(QStringLiteral("lib_name"), libName);
        settings->setValue(QStringLiteral("vendor_id"), vendorId);
        settings->setValue(QStringLiteral("revision"), revision);
    } catch (const Tebik::ConfigurationError &e) {
        qWarning().noquote() << "Error processing project_settings.json:" << e.message();
        reportBatchFailure(BatchMode::paddgen, readFailure(settingsFile, e));
        return 17;
    }

    QStringList files;
    for (const QString &name : names)
        files << dir.filePath(name);
    QStringList failures;
    const std::vector<std::unique_ptr<Tebik::DPreset>> read = readPresetFiles(files, repository, &failures);

    for (size_t i = 0; i < read.size(); ++i) {
        const std::unique_ptr<Tebik::DPreset> &preset = read[i];
        if (!preset) {
            reportBatchFailure(BatchMode::paddgen, cannotRead(files.at(int(i)), failures.at(int(i))));
            return 17;
        }
        const QString ampId = presetText(*preset, QStringLiteral("/device/amp-id"));
        const QString name = presetText(*preset, QStringLiteral("/device/name"));
        qDebug().noquote() << "Adding" << name << "(" << ampId << ")" << "to presetModel ...";
        const Picture picture = pictureFor(pictureMapping, ampId, dir);
        if (!presets->addPreset(name, *preset, picture.data, picture.format)) {
            qWarning().noquote() << "Failed to save preset" << name << "to database";
            reportBatchFailure(BatchMode::paddgen,
                               QStringLiteral("cannot store the preset \"%1\" of \"%2\" in the library; the log tells why")
                                   .arg(name, files.at(int(i))));
            return 18;
        }
    }

    presets->select();
    qDebug() << "Writing out.padd...";
    const int exported = db->exportPadd(QDir::current().filePath(QStringLiteral("out.padd")));
    if (exported != 0) {
        qCritical() << "Failed writing out.padd";
        reportBatchFailure(BatchMode::paddgen,
                           cannotWrite(QStringLiteral("out.padd"), QStringLiteral("the export failed; the log tells why")));
        return 18;
    }
    qDebug() << "... finished!";
    return 0;
}

} // namespace Zuv
