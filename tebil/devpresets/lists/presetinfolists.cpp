/*
 * Reads preset lists of definition databases into info lists for amplifiers and crossovers. Both
 * list builders go through forEachPresetOfType(), which loads one preset at a time, drops those of
 * other types and hands the rest to a callback that adds an info. The row travels along as the
 * info's location, so an entry can later be traced back to its database row.
 */
#include "tebil/devpresets/lists/presetinfolists.h"

#include "tebil/db/abstractdddpresetdb.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"

#include "tebik/binpreset/infolists/devicepresetrecords.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>
#include <QJsonObject>

#include <functional>
#include <memory>

namespace Tebil {

namespace {

constexpr int ampPresetType = 4002;
constexpr int xoverPresetType = 4000;

// Reads one level below the device item: the tag "amp-id" gives the text of /device/amp-id.
QString deviceText(const Tebik::DPreset &preset, const QString &tag)
{
    return preset.value(Tebik::TIAddr{QStringLiteral("device"), tag}).toString();
}

/*!
 * Walks the rows of a preset list and hands every preset of the wanted type
 * to add. The row count is asked again after every row, so a list that
 * changes while it is read is followed rather than overrun.
 */
void forEachPresetOfType(const PresetListSqlModel &presets, int type, const char *source, bool applyName,
                         const std::function<void(const Tebik::DPreset &, int)> &add)
{
    for (int row = 0; row < presets.rowCount(); ++row) {
        const std::unique_ptr<Tebik::DPreset> preset = presets.presetAt(row, applyName);
        // A skipped row still counts, so the rows handed to add stay rows of the database and may
        // have gaps.
        if (!preset) {
            qWarning().noquote() << QStringLiteral("In %1: Ignoring unreadable preset @").arg(QLatin1String(source))
                                 << row;
            continue;
        }
        if (preset->configTypeId() != type) {
            qWarning().noquote() << QStringLiteral("In %1: Ignoring preset of type").arg(QLatin1String(source))
                                 << QStringLiteral("PTI%1").arg(preset->configTypeId()) << "@" << row;
            continue;
        }
        // The preset is destroyed after this turn of the loop, so add must copy what it keeps. An
        // exception from add ends the walk.
        add(*preset, row);
    }
}

} // namespace

QStringList channelTagsOf(const Tebik::TreeItem &operationMode)
{
    QStringList tags;
    const QList<Tebik::TreeItem *> outputs = operationMode.children(QStringLiteral("output"));
    for (const Tebik::TreeItem *output : outputs)
        tags.append(output->child(QStringLiteral("channel-tag"))->value().toString());
    return tags;
}

QList<QPair<QString, QStringList>> ampModesOf(const Tebik::DPreset &preset)
{
    // Parsed on the first call and shared by later ones; the [*] matches every operation mode.
    static const Tebik::TIBAList pattern = Tebik::TIBAList::fromString(QStringLiteral("/device/operation-mode[*]"));
    QList<QPair<QString, QStringList>> modes;
    const QList<Tebik::TreeItem *> items = preset.items(pattern);
    for (const Tebik::TreeItem *mode : items)
        modes.append(qMakePair(mode->child(QStringLiteral("amp-mode-id"))->value().toString(), channelTagsOf(*mode)));
    return modes;
}

Tebik::PowerAmpPresetInfoProvider::Info infoFromPaddPreset(const Tebik::DPreset &preset, int row)
{
    Tebik::PowerAmpPresetInfoProvider::Info info;
    info.name = deviceText(preset, QStringLiteral("name"));
    const QString ampId = deviceText(preset, QStringLiteral("amp-id"));
    // Section -1 is the text after the last dot: "a.b.c" gives group "a.b" and id "c", while "c"
    // alone gives an empty group and id "c".
    info.group = ampId.section(QLatin1Char('.'), 0, -2);
    info.ampId = ampId.section(QLatin1Char('.'), -1, -1);
    info.modes = ampModesOf(preset);
    // Stored as a plain int, the form databaseRowsOf() looks for when presets are dragged.
    info.location = row;
    return info;
}

Tebik::PowerAmpPresetInfoList powerAmpPresetInfoList(const PresetListSqlModel &presets)
{
    // The list is local, so an exception while adding leaves the caller with no list rather than
    // half of one.
    Tebik::PowerAmpPresetInfoList list;
    // The row's name is the one the preset carries once uploaded, so it names the info.
    forEachPresetOfType(presets, ampPresetType, "PADD", true, [&list](const Tebik::DPreset &preset, int row) {
        list.add(infoFromPaddPreset(preset, row));
    });
    return list;
}

Tebik::XoverPresetInfoList xoverPresetInfoList(const PresetListSqlModel &presets,
                                               const QMap<QString, QString> &brandMap)
{
    Tebik::XoverPresetInfoList list;
    forEachPresetOfType(presets, xoverPresetType, "DDD", false, [&](const Tebik::DPreset &preset, int row) {
        // The location carries the row as qint32, which XoverPresetListModel::presetEntry() later
        // reads back.
        list.addInfo(xoverPresetInfoFromPreset(preset, XoverPresetLocation(qint32(row)), &brandMap));
    });
    return list;
}

QMap<QString, QString> flattenBrandMapping(const ProjectSettings *settings)
{
    QMap<QString, QString> brands;
    if (!settings)
        return brands;
    // A member that is no string keeps its key with an empty text, so {"a": "X", "b": 5} gives "a"
    // -> "X" and "b" -> "".
    const QJsonObject mapping = settings->brandMappingJson();
    for (auto it = mapping.constBegin(); it != mapping.constEnd(); ++it)
        brands.insert(it.key(), it.value().isString() ? it.value().toString() : QString());
    return brands;
}

Tebik::XoverPresetInfoList xoverPresetInfoListOf(const AbstractDddPresetDb &database)
{
    // The database must have a preset model, as it is dereferenced unchecked; missing project
    // settings just give an empty brand map.
    return xoverPresetInfoList(*database.presetModel(), flattenBrandMapping(database.projectSettings()));
}

} // namespace Tebil
