/*
 * Reads filter sets from JSON and tests whether a set covers the slots that a component refers to.
 */
#include "tebil/speakerdefs/components/filterset.h"

#include "tebik/preset/util/jsonjp.h"

namespace Tebil {

FilterSet FilterSet::fromJson(const Tebik::JsonObjectJP &entry, const QString &id)
{
    FilterSet set;
    set.id = id;
    set.name = entry.getString(QStringLiteral("name"));
    set.filterMap = readFilterMap(entry);
    return set;
}

QMap<QString, QString> FilterSet::readFilterMap(const Tebik::JsonObjectJP &entry)
{
    const QJsonObject map = entry.getObject(QStringLiteral("filtermap")).object;
    QMap<QString, QString> result;
    // A value that is not a string keeps its key with an empty id, so providesAliases() still
    // counts that slot as present.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        result.insert(it.key(), it.value().isString() ? it.value().toString() : QString());
    return result;
}

bool FilterSet::providesAliases(const QSet<QString> &aliasReferences) const
{
    for (const QString &alias : aliasReferences) {
        // mid(1) drops the leading "$": "$hp" looks up "hp". An empty reference set yields true.
        if (!filterMap.contains(alias.mid(1)))
            return false;
    }
    return true;
}

} // namespace Tebil
