/*
 * Gives typed access to the single settings row of a library database. The getters fetch their
 * column by name through the base class's value(), and reload() refreshes the cached columns. The
 * brand mapping is stored as JSON text, and the lookups on it parse that text again on each call.
 */
#include "tebil/db/padd/paddprojectsettings.h"

#include <QDebug>
#include <QJsonDocument>

namespace Tebil {

PaddProjectSettings::PaddProjectSettings(const QSqlDatabase &database, QObject *parent)
    : Tebik::SqlSingeltonTable(database, QStringLiteral("project_settings"), parent)
{
}

PaddProjectSettings::~PaddProjectSettings() = default;

void PaddProjectSettings::reload()
{
    // Cleared first so that values from before the reload do not linger.
    clearCache();
    loadColumns({QStringLiteral("file_version"), QStringLiteral("lib_id"), QStringLiteral("lib_name"),
                 QStringLiteral("brand_mapping"), QStringLiteral("revision"), QStringLiteral("vendor_id")});
}

QString PaddProjectSettings::libId() const
{
    return value(QStringLiteral("lib_id")).toString();
}

QString PaddProjectSettings::libName() const
{
    return value(QStringLiteral("lib_name")).toString();
}

QByteArray PaddProjectSettings::brandMapping() const
{
    return value(QStringLiteral("brand_mapping")).toByteArray();
}

int PaddProjectSettings::revision() const
{
    return value(QStringLiteral("revision")).toInt();
}

int PaddProjectSettings::vendorId() const
{
    bool ok = false;
    // Read as 64 bits so that the range check sees the full number: 4294967303 becomes 255 here,
    // where narrowing to int first could give 7. Non-numeric values and 300 also become 255.
    const qlonglong v = value(QStringLiteral("vendor_id")).toLongLong(&ok);
    return ok && v >= 0 && v <= 255 ? int(v) : 255;
}

// Empty text, invalid JSON or a top-level array all give an empty object.
QJsonObject PaddProjectSettings::brandMappingJson() const
{
    return QJsonDocument::fromJson(brandMapping()).object();
}

QMap<QString, QString> PaddProjectSettings::productLines() const
{
    QMap<QString, QString> lines;
    const QJsonObject object = brandMappingJson().value(QStringLiteral("product_lines")).toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        lines.insert(it.key(), it.value().toString());
    return lines;
}

// Falls back to the id itself: with {"product_lines":{"a1":"Studio"}}, "a1" gives "Studio" and
// "b2" gives "b2". An id whose value is not a string gives an empty text instead.
QString PaddProjectSettings::mapping(const QString &category, const QString &id) const
{
    const QJsonObject object = brandMappingJson().value(category).toObject();
    if (object.isEmpty()) {
        qWarning() << "Brand mapping missing" << category << "object";
        return id;
    }
    if (object.contains(id))
        return object.value(id).toString();
    qWarning() << "ID not found in" << category << "mapping:" << id;
    return id;
}

QString PaddProjectSettings::productLineName(const QString &id) const
{
    return mapping(QStringLiteral("product_lines"), id);
}

void PaddProjectSettings::setBrandMapping(const QJsonObject &mapping)
{
    // The signature covers this text as stored, so even a different JSON layout would change it.
    setValue(QStringLiteral("brand_mapping"), QJsonDocument(mapping).toJson(QJsonDocument::Indented));
}

} // namespace Tebil
