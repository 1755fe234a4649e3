#include "tebil/speakerdefs/archive/dsdinfo.h"

#include "tebil/speakerdefs/components/speakercomponentdescription.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include <QCoreApplication>

namespace Tebil {

namespace {

QString unknownName()
{
    return QCoreApplication::translate("Tebil::DsdInfo", "-- unknown --");
}

} // namespace

SpeakerSystemDescription DsdInfo::Entry::systemDescription(const QString &systemId) const
{
    if (!library || !systemIds.contains(systemId))
        return SpeakerSystemDescription();
    return library->systemDescription(systemId);
}

SpeakerComponentDescription DsdInfo::Entry::componentDescription(const QString &componentId) const
{
    if (!library || !componentIds.contains(componentId))
        return SpeakerComponentDescription();
    return library->component(componentId);
}

QString DsdInfo::Entry::displayName() const
{
    if (!name.isEmpty())
        return name;
    if (systemIds.isEmpty())
        return dsdId;
    const SpeakerSystemDescription first = systemDescription(systemIds.first());
    if (first.id().isEmpty())
        return dsdId;
    return first.name().isEmpty() ? unknownName() : first.name();
}

QStringList DsdInfo::Entry::systemNames() const
{
    QStringList names;
    names.reserve(systemIds.size());
    for (const QString &id : systemIds) {
        const QString systemName = systemDescription(id).name();
        names.append(systemName.isEmpty() ? unknownName() : systemName);
    }
    return names;
}

QStringList DsdInfo::Entry::componentNames() const
{
    QStringList names;
    names.reserve(componentIds.size());
    for (const QString &id : componentIds)
        names.append(componentDescription(id).info().name);
    return names;
}

} // namespace Tebil
