/*
 * Reads the library description from JSON and answers at which place it lists a product line,
 * component or preset. The nested lists keep the order of the JSON arrays, and that order is the
 * ranking used for sorting. For each order query the tree is flattened into a list of keys and
 * searched, so nothing is cached and a changed description takes effect at once. The keys are
 * joined here in the same form that callers must pass in.
 */
#include "tebil/speakerdefs/presetlibs/xovpresetlibdescription.h"

#include "tebik/preset/util/jsonjp.h"

namespace Tebil {

namespace {

QString productLineKey(const XovPresetLibDescription::Manufacturer &manufacturer,
                       const XovPresetLibDescription::ProductLine &line)
{
    // Manufacturer "a" and line "b" give "a.b". Component paths and preset keys build on this
    // form, so a change here has to be matched by the keys that callers look up.
    return manufacturer.id + QLatin1Char('.') + line.id;
}

QStringList productLineKeys(const XovPresetLibDescription &description)
{
    QStringList keys;
    for (const auto &manufacturer : description.manufacturers) {
        for (const auto &line : manufacturer.productLines)
            keys << productLineKey(manufacturer, line);
    }
    return keys;
}

// Positions count on across product lines: with components c and d in "a.b" and f in "a.e", the
// path "a.e.f" has position 2. A component without presets still takes a position.
QStringList componentPaths(const XovPresetLibDescription &description)
{
    QStringList paths;
    for (const auto &manufacturer : description.manufacturers) {
        for (const auto &line : manufacturer.productLines) {
            for (const auto &component : line.components)
                paths << productLineKey(manufacturer, line) + QLatin1Char('.') + component.id;
        }
    }
    return paths;
}

template<typename List, typename Key>
std::optional<int> firstPosition(const List &list, const Key &key)
{
    // The search returns -1 for an unknown key, which becomes an empty result. A key listed twice
    // gets its first place: in "a.b", "a.c", "a.b" the key "a.b" has position 0.
    const int position = list.indexOf(key);
    return position < 0 ? std::nullopt : std::optional<int>(position);
}

// Members are read in the order a loader reports faults: a product line's
// components before its id, a manufacturer's product lines before its own keys.
XovPresetLibDescription::ProductLine readProductLine(const Tebik::JsonObjectJP &object)
{
    XovPresetLibDescription::ProductLine line;
    const QList<Tebik::JsonObjectJP> components = object.getArray(QStringLiteral("components")).objects();
    for (const Tebik::JsonObjectJP &c : components) {
        XovPresetLibDescription::Component component;
        component.presetIds = c.getStringList(QStringLiteral("preset_ids"));
        component.id = c.getString(QStringLiteral("id"));
        line.components << component;
    }
    line.id = object.getString(QStringLiteral("id"));
    return line;
}

XovPresetLibDescription::Manufacturer readManufacturer(const Tebik::JsonObjectJP &object)
{
    XovPresetLibDescription::Manufacturer manufacturer;
    const QList<Tebik::JsonObjectJP> lines = object.getArray(QStringLiteral("product_lines")).objects();
    for (const Tebik::JsonObjectJP &l : lines)
        manufacturer.productLines << readProductLine(l);
    manufacturer.id = object.getString(QStringLiteral("id"));
    manufacturer.name = object.getString(QStringLiteral("name"));
    return manufacturer;
}

} // namespace

XovPresetLibDescription XovPresetLibDescription::fromJson(const Tebik::JsonObjectJP &object)
{
    XovPresetLibDescription description;
    // Signatures are read before the manufacturers, so a fault in them is met first. They are kept
    // as decoded bytes, not as Base64 text.
    const QStringList signatures = object.getStringList(QStringLiteral("ddd_signatures"));
    // Characters outside the Base64 alphabet are skipped, as the default decoding does.
    for (const QString &signature : signatures)
        description.dddSignatures << QByteArray::fromBase64(signature.toLatin1());

    const QList<Tebik::JsonObjectJP> manufacturers = object.getArray(QStringLiteral("manufacturers")).objects();
    for (const Tebik::JsonObjectJP &m : manufacturers)
        description.manufacturers << readManufacturer(m);
    return description;
}

QList<QPair<QString, QString>> XovPresetLibDescription::manufacturerNames() const
{
    QList<QPair<QString, QString>> names;
    for (const Manufacturer &m : manufacturers)
        names << qMakePair(m.id, m.name);
    return names;
}

std::optional<int> XovPresetLibDescription::productLineOrder(const QString &productLineKey) const
{
    // The list is rebuilt for each call, and a sort asks twice per comparison that gets this far,
    // so the cost grows with the size of the description.
    return firstPosition(productLineKeys(*this), productLineKey);
}

std::optional<int> XovPresetLibDescription::componentOrder(const QString &componentPath) const
{
    return firstPosition(componentPaths(*this), componentPath);
}

std::optional<int> XovPresetLibDescription::presetOrder(const Tebik::XoverPresetId &presetKey) const
{
    // Uses the same flattening that gives the device positions their description order, so both
    // follow one sequence.
    return firstPosition(flattenTripleLists(*this), presetKey);
}

QList<Tebik::XoverPresetId> flattenTripleLists(const XovPresetLibDescription &description)
{
    // Walks the tree depth first. Line "a.b" with component c holding presets 1 and 2, then
    // component d holding 3, gives three keys at positions 0, 1 and 2.
    QList<Tebik::XoverPresetId> keys;
    for (const auto &manufacturer : description.manufacturers) {
        for (const auto &line : manufacturer.productLines) {
            const QString lineKey = productLineKey(manufacturer, line);
            for (const auto &component : line.components) {
                // The id is filled from the inside out: preset, component, then the joined line
                // key. A component without preset ids adds no key.
                for (const QString &presetId : component.presetIds)
                    keys << Tebik::XoverPresetId{presetId, component.id, lineKey};
            }
        }
    }
    return keys;
}

} // namespace Tebil
