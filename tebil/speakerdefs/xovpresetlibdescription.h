#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Tebik {
struct JsonObjectJP;
}

namespace Tebil {

//! The crossover presets a speaker definition offers, by manufacturer, product line and component.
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

    //! Reads a "xov_preset_lib" object; throws Tebik::ConfigurationErrorJP.
    static XovPresetLibDescription fromJson(const Tebik::JsonObjectJP &object);

    //! (id, name) of every manufacturer, in order: the brands of the definition.
    QList<QPair<QString, QString>> manufacturerNames() const;
};

} // namespace Tebil
