/*
 * Opens, builds, signs and exports power-amplifier library databases, each manager working on its
 * own named SQLite connection. openReadOnly() checks an existing file before making the two
 * models, while createTemporary() starts an empty library in a temporary folder. The state value
 * records how far this got, and checkSignature() compares nothing before Ready. exportPadd()
 * copies the presets by SQL but takes the settings and the signature from the models, so tables
 * and models have to agree at that moment.
 */
#include "tebil/db/padd/padddbmanager.h"

#include "tebil/db/models/binarypresetlistsqlmodel.h"
#include "tebil/db/databaseexport.h"
#include "tebil/db/dbfilefunctions.h"
#include "tebil/db/models/paddpresetlistsqlmodel.h"
#include "tebil/db/padd/paddprojectsettings.h"
#include "tebil/db/padd/presetcontextpadd.h"
#include "tebil/db/rowfunctions.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/numericconstants.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>


namespace Tebil {

namespace {

// Running numbers keep connection names distinct, for example readonly_padd_0 and then
// readonly_padd_1. With a repeated name the constructor would remove the connection of a manager
// still alive.
int gReadOnlyCounter = 0;
int gTemporaryCounter = 0;
const QString kExportConnection = QStringLiteral("padd_export");

// Shared by working files and exports. Column order matters: createTemporary() inserts the
// settings by position and exportPadd() copies presets with SELECT *, so a column added to one
// side or in the middle would shift values into the wrong fields.
QStringList paddTableStatements()
{
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS presets (id INTEGER PRIMARY KEY, name TEXT NOT NULL, xml TEXT NOT "
                           "NULL, pos INTEGER, picture_data BLOB, picture_format TEXT);"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS project_settings (id INTEGER PRIMARY KEY, file_version INTEGER "
                           "NOT NULL, lib_id TEXT NOT NULL DEFAULT '', lib_name TEXT NOT NULL DEFAULT '', brand_mapping "
                           "TEXT NOT NULL DEFAULT '', vendor_id INTEGER NOT NULL DEFAULT %1, revision INTEGER NOT NULL "
                           "DEFAULT 0);")
                .arg(255)};
}

} // namespace

PaddDbManager::PaddDbManager(const QString &connectionName, const Tebik::DeviceConfigRepo *repository, bool withContext)
    : mRepository(repository)
{
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
    mDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    if (withContext)
        mContext = std::make_shared<PresetContextPadd>(this);
}

// The order is strict. The models go first because they use the connection; mDb is then replaced
// by an empty handle, since Qt expects no QSqlDatabase copy in use when removeDatabase() runs. The
// temporary folder goes last, after the file in it was closed.
PaddDbManager::~PaddDbManager()
{
    delete mPresets;
    delete mSettings;
    mPresets = nullptr;
    mSettings = nullptr;
    mDb.close();
    const QString name = mDb.connectionName();
    mDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    mTemporaryDirectory.reset();
}

bool PaddDbManager::createTables(QSqlQuery &query)
{
    bool ok = true;
    // exec() stands before ok in the expression, so a failed statement does not keep the later
    // ones from running.
    for (const QString &statement : paddTableStatements())
        ok = query.exec(statement) && ok;
    return ok;
}

// Looks for both tables first, then at the version in the first settings row: 0 and 1 pass, 2
// gives 4 and -1 gives 1. When the table query fails, as on a connection that is not open, both
// names stay in the missing set and the result is 1 too.
int checkPaddStructure(const QSqlDatabase &database)
{
    QSet<QString> missing = {QStringLiteral("presets"), QStringLiteral("project_settings")};
    QSqlQuery query(database);
    if (query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
        while (query.next())
            missing.remove(query.value(0).toString());
    }
    if (!missing.isEmpty()) {
        qDebug() << "Missing tables:" << missing;
        return 1;
    }
    if (!query.exec(QStringLiteral("SELECT file_version FROM project_settings;")) || !query.next())
        return 1;
    const int version = query.value(0).toInt();
    if (version > 1) {
        qDebug() << "Unsupported file version" << version;
        return 4;
    }
    if (version < 0) {
        qDebug() << "Unknown file version" << version;
        return 1;
    }
    return 0;
}

void PaddDbManager::createModels()
{
    mSettings = new PaddProjectSettings(mDb, this);
    mPresets = new PaddPresetListSqlModel(QStringLiteral("presets"), mRepository, mContext, this, mDb);
}

// A manager comes back even when opening fails, so callers have to look at state(): it stays
// Opened for an unusable file and when a Tebik::Exception interrupts the loading.
std::unique_ptr<PaddDbManager> PaddDbManager::openReadOnly(const Tebik::DeviceConfigRepo *repository,
                                                           const QString &path)
{
    auto manager = std::make_unique<PaddDbManager>(QStringLiteral("readonly_padd_%1").arg(gReadOnlyCounter++),
                                                   repository);
    manager->mDb.setDatabaseName(path);
    // Connect options take effect only when set before open().
    manager->mDb.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!manager->mDb.open())
        qDebug() << "Failed to open PADD database:" << manager->mDb.lastError().text();
    manager->mState = Opened;
    try {
        const int code = checkPaddStructure(manager->mDb);
        if (code == 0) {
            manager->createModels();
            manager->mPresets->select();
            manager->mSettings->reload();
            manager->mState = Ready;
        } else if (code == 4) {
            // A newer file gets its settings but no preset model: state() is Ready while
            // presetModel() returns null. checkSignature() still answers 4, because it checks the
            // structure again.
            manager->mSettings = new PaddProjectSettings(manager->mDb, manager.get());
            manager->mSettings->reload();
            manager->mState = Ready;
        }
    } catch (const Tebik::Exception &e) {
        qDebug() << "Failed to make readonly db:" << e.message();
    }
    return manager;
}

std::unique_ptr<PaddDbManager> PaddDbManager::createTemporary(const Tebik::DeviceConfigRepo *repository)
{
    auto manager = std::make_unique<PaddDbManager>(QStringLiteral("tmp_padd_%1").arg(gTemporaryCounter++), repository,
                                                   true);
    manager->mTemporaryDirectory = std::make_unique<QTemporaryDir>();
    if (!manager->mTemporaryDirectory->isValid())
        qFatal("Failed to create temporary dir");
    const QString path = manager->mTemporaryDirectory->filePath(QStringLiteral("tmp_padd_db"));
    manager->mDb.setDatabaseName(path);
    if (!manager->mDb.open())
        qFatal("Couldn't open temporary PADD DB.");
    setConnectionPragmas(manager->mDb, true, false);
    qDebug() << "Tmp PADD DB opened:" << manager->mDb.lastError().text() << path;
    manager->mState = Opened;

    QSqlQuery query(manager->mDb);
    createTables(query);
    if (isTableEmpty(query, QStringLiteral("project_settings"))) {
        // Filled by position: id 1, file_version 1, empty lib_id, lib_name and brand_mapping,
        // vendor_id 255, revision 0.
        query.prepare(QStringLiteral("INSERT INTO project_settings VALUES (1, ?, '', '', '', ?, 0);"));
        query.addBindValue(1);
        query.addBindValue(255);
        if (!query.exec())
            qCritical() << "Failed inserting project settings:" << query.lastError().text();
    }
    manager->createModels();
    manager->mState = Ready;
    return manager;
}

PresetListSqlModel *PaddDbManager::presetModel() const
{
    return mPresets;
}

std::unique_ptr<BinaryPresetListSqlModel> PaddDbManager::binaryPresetModel() const
{
    return nullptr;
}

// Feeds one SHA-224 hash with the settings, then the presets in model order, then the salt.
// Settings "A", "B", "{}", vendor 255 and revision 3 enter as "A/B/{}/255/3"; a preset enters as
// its XML followed by text such as "Hall/3" for name and position. Changing the order or these
// formats makes signatures in existing exports fail with 5.
QByteArray PaddDbManager::computeSignature() const
{
    QCryptographicHash hash(QCryptographicHash::Sha224);
    if (mSettings) {
        hash.addData(QStringLiteral("%1/%2/%3/%4/%5")
                         .arg(mSettings->libId(), mSettings->libName(), QString::fromUtf8(mSettings->brandMapping()))
                         .arg(mSettings->vendorId())
                         .arg(mSettings->revision())
                         .toUtf8());
    }
    if (mPresets) {
        // rowCount() counts just the rows fetched so far, and SQLite models fetch in batches; a
        // row not yet fetched would be left out of the signature.
        fetchAllRows(mPresets);
        for (int row = 0; row < mPresets->rowCount(); ++row) {
            hash.addData(mPresets->storedXml(row));
            hash.addData(QStringLiteral("%1/%2")
                             .arg(mPresets->data(mPresets->index(row, PresetListSqlModel::NameColumn)).toString())
                             .arg(mPresets->data(mPresets->index(row, PresetListSqlModel::PosColumn)).toInt())
                             .toUtf8());
            const QByteArray picture =
                mPresets->data(mPresets->index(row, PaddPresetListSqlModel::PictureDataColumn)).toByteArray();
            if (!picture.isEmpty()) {
                hash.addData(picture);
                hash.addData(
                    mPresets->data(mPresets->index(row, PaddPresetListSqlModel::PictureFormatColumn)).toString().toUtf8());
            }
        }
    }
    hash.addData(Tebik::powerAmpSignatureSalt());
    return hash.result();
}

int PaddDbManager::checkSignature() const
{
    if (!mDb.isOpen())
        return 3;
    if (mState != Ready)
        return 1;
    const int structure = checkPaddStructure(mDb);
    if (structure != 0)
        return structure;
    // An empty stored value cannot equal the 28-byte digest, so a library without a signature ends
    // in 5.
    const QByteArray stored = mSettings ? mSettings->value(QStringLiteral("padd_signature")).toByteArray() : QByteArray();
    return stored == computeSignature() ? 0 : 5;
}

int PaddDbManager::exportPadd(const QString &path)
{
    // A file that never opened as a library has no settings row to export; nothing is written then.
    if (!mSettings) {
        qWarning() << "Failed inserting data:" << "no settings row";
        return 2;
    }
    QStringList statements = paddTableStatements();
    // The signature column belongs to exports alone; the working tables are created without it.
    statements << QStringLiteral("ALTER TABLE project_settings ADD COLUMN padd_signature BLOB;");
    auto fill = [this](QSqlDatabase &, QSqlQuery &query, ExportSteps &step) {
        step(query.exec(QStringLiteral("INSERT INTO presets SELECT * FROM src.presets;")));
        step(query.prepare(QStringLiteral("INSERT INTO project_settings(id, file_version, lib_id, lib_name, "
                                          "brand_mapping, vendor_id, revision, padd_signature) "
                                          "VALUES(1, ?, ?, ?, ?, ?, ?, ?);")));
        query.addBindValue(1);
        // A null QString would be bound as SQL NULL, which the NOT NULL columns refuse, so null
        // texts are turned into empty ones. The brand mapping below gets the same treatment.
        query.addBindValue(mSettings->libId().isNull() ? QStringLiteral("") : mSettings->libId());
        query.addBindValue(mSettings->libName().isNull() ? QStringLiteral("") : mSettings->libName());
        const QByteArray brand = mSettings->brandMapping();
        query.addBindValue(brand.isNull() ? QByteArray("") : brand);
        query.addBindValue(mSettings->vendorId());
        query.addBindValue(mSettings->revision());
        query.addBindValue(computeSignature());
        step(query.exec());
    };
    return writeDatabaseExport(kExportConnection, path, mDb.databaseName(), statements, fill);
}

} // namespace Tebil
