/*
 * Gives typed reads of the single project_settings row, whatever generation of project file it
 * comes from. The constructor probes the table's columns once and keeps the result in flags. Most
 * getters test their flag before they fetch a value, so an older file yields a fixed default. The
 * two free functions at the end skip these flags and convert whatever the row returns.
 */
#include "tebil/db/projectsettings.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Tebil {

namespace {

QJsonObject jsonObjectOf(const QByteArray &bytes)
{
    // Anything but a JSON object reads as an empty object.
    return QJsonDocument::fromJson(bytes).object();
}

// Maps a stored value to a vendor number without wrapping it into the byte. An invalid variant
// gives 0, while anything that is not a number from 0 to 255 gives 255. So 7 stays 7, and 300, -1
// and "abc" all become 255, where a bare cast would turn 300 into 44.
quint8 vendorFromStored(const QVariant &stored)
{
    bool ok = false;
    const qlonglong v = stored.toLongLong(&ok);
    if (!stored.isValid())
        return 0;
    if (!ok || v < 0 || v > 255)
        return 255;
    return static_cast<quint8>(v);
}

} // namespace

ProjectSettings::ProjectSettings(const QSqlDatabase &database, QObject *parent)
    : Tebik::SqlSingeltonTable(database, QStringLiteral("project_settings"), parent)
{
    // Must run after the base constructor, which supplies the database and table name used by the
    // probe.
    detectColumns();
}

ProjectSettings::~ProjectSettings() = default;

void ProjectSettings::detectColumns()
{
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1);").arg(tableName())))
        return;
    const int nameField = query.record().indexOf(QStringLiteral("name"));
    if (nameField < 0)
        return;
    while (query.next()) {
        const QString name = query.value(nameField).toString();
        if (name == QLatin1String("device_configuration"))
            mHasDeviceConfiguration = true;
        else if (name == QLatin1String("vendor_id"))
            mHasVendorId = true;
        else if (name == QLatin1String("revision"))
            mHasRevision = true;
        else if (name == QLatin1String("required_hw_features"))
            mHasRequiredHwFeatures = true;
        else if (name == QLatin1String("is_full_user_selection_mode"))
            mHasFullUserSelectionMode = true;
        else if (name == QLatin1String("brand_mapping"))
            mHasBrandMapping = true;
        else if (name == QLatin1String("export_timestamp"))
            mHasExportTimestamp = true;
    }
}

QJsonObject ProjectSettings::deviceConfiguration() const
{
    if (!mHasDeviceConfiguration)
        return QJsonObject();
    return jsonObjectOf(value(QStringLiteral("device_configuration")).toByteArray());
}

quint8 ProjectSettings::vendorId() const
{
    if (!mHasVendorId)
        return 255;
    return vendorFromStored(value(QStringLiteral("vendor_id")));
}

quint8 ProjectSettings::vendorId(const ProjectSettings *settings)
{
    return settings ? settings->vendorId() : quint8(255);
}

int ProjectSettings::modelId() const
{
    // model_id and model_name are not probed themselves. The vendor_id flag answers for them, so
    // the three columns have to occur together. The default 65535 is the largest 16-bit value.
    return mHasVendorId ? value(QStringLiteral("model_id")).toInt() : 65535;
}

QString ProjectSettings::modelName() const
{
    return mHasVendorId ? value(QStringLiteral("model_name")).toString() : QString();
}

int ProjectSettings::revision() const
{
    return mHasRevision ? value(QStringLiteral("revision")).toInt() : 0;
}

bool ProjectSettings::isStandalone() const
{
    // is_standalone likewise relies on the revision flag. A file without that column counts as
    // standalone.
    return mHasRevision ? value(QStringLiteral("is_standalone")).toBool() : true;
}

quint32 ProjectSettings::requiredHwFeatures() const
{
    if (!mHasRequiredHwFeatures)
        return 0;
    // Read as 64 bits first because a mask with its top bit set, such as 2147483648, does not fit
    // a signed int.
    return static_cast<quint32>(value(QStringLiteral("required_hw_features")).toLongLong());
}

bool ProjectSettings::isFullUserSelectionMode() const
{
    return mHasFullUserSelectionMode && value(QStringLiteral("is_full_user_selection_mode")).toBool();
}

QByteArray ProjectSettings::brandMapping() const
{
    return mHasBrandMapping ? value(QStringLiteral("brand_mapping")).toByteArray() : QByteArray();
}

QJsonObject ProjectSettings::brandMappingJson() const
{
    return jsonObjectOf(brandMapping());
}

QString ProjectSettings::exportTimestamp() const
{
    return mHasExportTimestamp ? value(QStringLiteral("export_timestamp")).toString() : QString();
}

void ProjectSettings::setDeviceConfiguration(const QJsonObject &configuration)
{
    const QByteArray text = QJsonDocument(configuration).toJson(QJsonDocument::Indented);
    // Stored as a string rather than as bytes. deviceConfiguration() gets the same UTF-8 back
    // through toByteArray().
    setValue(QStringLiteral("device_configuration"), QString::fromUtf8(text));
}

int settingsVendorId(const Tebik::SqlSingeltonTable &settings)
{
    // Unlike ProjectSettings::vendorId() this applies no range mapping: a stored 300 comes back as
    // 300, and a value that is not a number as 0.
    return settings.value(QStringLiteral("vendor_id")).toInt();
}

int settingsDeviceTypeId(const Tebik::SqlSingeltonTable &settings)
{
    return settings.value(QStringLiteral("device_type_id")).toInt();
}

} // namespace Tebil
