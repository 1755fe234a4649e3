#pragma once

#include <QMap>
#include <QSet>
#include <QString>

namespace Tebik {
struct JsonObjectJP;
}

namespace Tebil {

//! A named assignment of filters to the slots (aliases) of components.
struct FilterSet
{
    QString id;
    QString name;
    //! Slot name to filter id; an empty id where the definition gives no string.
    QMap<QString, QString> filterMap;

    //! Reads "name" and "filtermap" of a "filtersets" entry whose id was read already.
    static FilterSet fromJson(const Tebik::JsonObjectJP &entry, const QString &id);
    //! The "filtermap" member of an entry.
    static QMap<QString, QString> readFilterMap(const Tebik::JsonObjectJP &entry);
    //! Whether the filter map has a slot for every alias reference ("$slot").
    bool providesAliases(const QSet<QString> &aliasReferences) const;
};

} // namespace Tebil
