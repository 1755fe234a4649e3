/*
 * Turns a JSON object into a tree of manufacturers, product lines and components, and lists the
 * manufacturers as id and name pairs. Reading goes depth first, and the order of the JSON arrays
 * is kept at each level.
 */
#include "tebil/speakerdefs/xovpresetlibdescription.h"

#include "tebik/preset/jsonjp.h"

namespace Tebil {

XovPresetLibDescription XovPresetLibDescription::fromJson(const Tebik::JsonObjectJP &object)
{
    XovPresetLibDescription description;
    const QStringList signatures = object.getStringList(QStringLiteral("ddd_signatures"));
    // The signatures are Base64 text in the JSON and are held here as decoded bytes, so
    // comparisons must use the raw form.
    for (const QString &signature : signatures)
        description.dddSignatures << QByteArray::fromBase64(signature.toLatin1());

    const QList<Tebik::JsonObjectJP> manufacturers = object.getArray(QStringLiteral("manufacturers")).objects();
    for (const Tebik::JsonObjectJP &m : manufacturers) {
        Manufacturer manufacturer;
        // The nested array is fetched before the id and name, so with several malformed keys this
        // one is met first.
        const QList<Tebik::JsonObjectJP> lines = m.getArray(QStringLiteral("product_lines")).objects();
        manufacturer.id = m.getString(QStringLiteral("id"));
        manufacturer.name = m.getString(QStringLiteral("name"));
        for (const Tebik::JsonObjectJP &l : lines) {
            ProductLine line;
            const QList<Tebik::JsonObjectJP> components = l.getArray(QStringLiteral("components")).objects();
            line.id = l.getString(QStringLiteral("id"));
            for (const Tebik::JsonObjectJP &c : components) {
                Component component;
                component.presetIds = c.getStringList(QStringLiteral("preset_ids"));
                component.id = c.getString(QStringLiteral("id"));
                line.components << component;
            }
            // Appending stores a copy, so the line must have all its components by now; later
            // changes to it would be lost.
            manufacturer.productLines << line;
        }
        description.manufacturers << manufacturer;
    }
    return description;
}

QList<QPair<QString, QString>> XovPresetLibDescription::manufacturerNames() const
{
    QList<QPair<QString, QString>> names;
    for (const Manufacturer &m : manufacturers)
        names << qMakePair(m.id, m.name);
    return names;
}

} // namespace Tebil
