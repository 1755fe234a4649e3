#pragma once

#include "tebik/config/xoverpresetid.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tebik {
struct JsonObjectJP;
}

namespace Tebil {

/*!
 * The crossover presets a speaker definition offers, by manufacturer, product
 * line and component, in offering order. Made once while the definition loads
 * and shared read-only afterwards.
 *
 * Keys as the crossover preset tree uses them: a product line is
 * "manufacturer.line", a component "manufacturer.line.component", a preset
 * the ids (preset, component, product-line key).
 */
struct XovPresetLibDescription
{
    struct Component
    {
        QString id;
        QStringList presetIds;
    };
    struct ProductLine
    {
        QString id;
        QList<Component> components;
    };
    struct Manufacturer
    {
        QString id;
        QString name;
        QList<ProductLine> productLines;
    };

    //! Signatures of the device definition data files that may supply the presets.
    QList<QByteArray> dddSignatures;
    QList<Manufacturer> manufacturers;

    //! Reads a "xov_preset_lib" object; throws Tebik::ConfigurationErrorJP at the first fault.
    static XovPresetLibDescription fromJson(const Tebik::JsonObjectJP &object);

    //! (id, name) of every manufacturer, in order: the brands of the definition.
    QList<QPair<QString, QString>> manufacturerNames() const;

    //! Offering position of the first product line with that key, counted over the whole description.
    std::optional<int> productLineOrder(const QString &productLineKey) const;
    //! Offering position of the first component with that path.
    std::optional<int> componentOrder(const QString &componentPath) const;
    //! Offering position of the first preset with those ids.
    std::optional<int> presetOrder(const Tebik::XoverPresetId &presetKey) const;
};

//! Every preset key of the description in offering order.
QList<Tebik::XoverPresetId> flattenTripleLists(const XovPresetLibDescription &description);

} // namespace Tebil
