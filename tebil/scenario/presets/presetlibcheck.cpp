/*
 * Turns the presets of a library database into the slot table for an encoder upload and into an
 * HTML report of the findings. The description text maps module ids to dsi numbers, and preset
 * names give bank and position. PresetLibCheck combines both once, in its constructor. uploadList
 * then assigns storage places and sorts the entries, presetLibSlots resolves each encoder slot
 * against that sorted list, and presetLibUploadData packs the result into bytes.
 */
#include "tebil/scenario/presets/presetlibcheck.h"

#include "tebil/db/persistence/sqlsingeltontable.h"
#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <tuple>

namespace Tebil {

namespace {

//! The only device type whose presets an encoder library serves.
constexpr int encoderLibraryDeviceType = 273;
constexpr int slotsPerBank = 15;
constexpr int banksPerDsi = 15;

QString tr(const char *text, int n = -1)
{
    return QCoreApplication::translate("Tebil::PresetLibCheck", text, nullptr, n);
}

// The sort in uploadList and the binary search in resolvePresetSlot both compare by this key; the
// lookup works only while they share one order.
std::tuple<int, int, int> sortKey(const PresetLibUploadEntry &entry)
{
    return {entry.dsi, entry.slot.bank, entry.slot.position};
}

} // namespace

PresetLibDescriptionInfo::PresetLibDescriptionInfo(const Tebik::SqlSingeltonTable &settings)
    : PresetLibDescriptionInfo(fromText(settings.value(QStringLiteral("description")).toString()))
{
}

// Only the first version match counts, while mini pairs are gathered from each line that starts
// with "minis:", with no blank before it. One line may hold several pairs, and a repeated id keeps
// the dsi read last.
PresetLibDescriptionInfo PresetLibDescriptionInfo::fromText(const QString &description)
{
    PresetLibDescriptionInfo info;
    static const QRegularExpression versionPattern(QStringLiteral("(?i)version\\:\\s*(\\d+)"));
    const QRegularExpressionMatch version = versionPattern.match(description);
    if (version.hasMatch()) {
        bool fits = false;
        const uint number = version.captured(1).toUInt(&fits, 10);
        // Reduced to its low byte: "version: 258" gives 2. A number too large for uint gives 0,
        // the same as no version at all.
        info.version = fits ? quint8(number & 0xFFu) : 0;
    }

    static const QRegularExpression miniPattern(
        QStringLiteral("(0x[\\da-fA-F]{2}:[\\da-fA-F]{4}:[\\da-fA-F]{4})\\s*->\\s*dsi([\\da-fA-F]{2})"));
    const QStringList lines = description.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("minis:"), Qt::CaseInsensitive))
            continue;
        QRegularExpressionMatchIterator matches = miniPattern.globalMatch(line);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const Tebik::DeviceSpecMini id = Tebik::DeviceSpecMini::fromString(match.captured(1));
            if (id.isNull())
                continue;
            info.minis.insert(id, quint8(match.captured(2).toUInt(nullptr, 16)));
        }
    }
    return info;
}

quint8 PresetLibDescriptionInfo::dsiFor(const DeviceSpecObject *spec) const
{
    return spec ? minis.value(spec->deviceTypeId(), unmappedDsi) : unmappedDsi;
}

QList<QPair<Tebik::DeviceSpecMini, quint8>> PresetLibDescriptionInfo::minisByDsi() const
{
    QList<QPair<Tebik::DeviceSpecMini, quint8>> ordered;
    for (auto it = minis.cbegin(); it != minis.cend(); ++it)
        ordered.append({it.key(), it.value()});
    // QHash iterates in no fixed order, so this sort is what keeps the order of the slot blocks
    // stable. Minis sharing a dsi are ordered by their id text.
    std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second < b.second : a.first.toString() < b.first.toString();
    });
    return ordered;
}

// slot may be null when only the test matters, and it is left untouched when the name does not
// fit.
bool presetSlotOfName(const QString &name, PresetSlot *slot)
{
    static const QRegularExpression convention(QStringLiteral("^[A-O][0-1][0-9]( .*)?$"));
    if (!convention.match(name).hasMatch())
        return false;
    // The pattern lets 00 and 16 to 19 through, so the range check has to reject them. "D09 Name"
    // gives 10 * 0 + 9 - 1 = 8 in bank 3; "A00" gives -1 and "A16" gives 15, both refused.
    const int position = 10 * (name.at(1).unicode() - '0') + (name.at(2).unicode() - '0') - 1;
    if (position < 0 || position >= slotsPerBank)
        return false;
    if (slot) {
        slot->bank = quint8(name.at(0).unicode() - 'A');
        slot->position = quint8(position);
    }
    return true;
}

// Works in three passes: split the presets into those with a slot name and those without, find
// slots claimed more than once, then look for slots the mapped minis lack. A null model counts as
// an empty library, so each mapped mini is reported as missing.
PresetLibCheck::PresetLibCheck(const PresetsSystemModel *presets, const PresetLibDescriptionInfo &info)
    : descriptionInfo(info)
{
    const QList<PresetObject *> objects = presets ? presets->presetObjects() : QList<PresetObject *>();
    for (PresetObject *preset : objects) {
        DeviceSpecObject *spec = preset->deviceSpecObject();
        if (!spec || spec->identity().deviceTypeId != encoderLibraryDeviceType)
            continue;
        // A spec is listed even when none of its presets has a slot name. It then has no entry in
        // presetsBySpec, which is why later code tests contains first.
        if (!mSpecOrder.contains(spec))
            mSpecOrder.append(spec);
        PresetSlot slot;
        if (presetSlotOfName(preset->name(), &slot))
            presetsBySpec[spec].append(SlotPreset{preset, slot});
        else
            ++outsideConvention[spec];
    }
    std::sort(mSpecOrder.begin(), mSpecOrder.end(),
              [](DeviceSpecObject *a, DeviceSpecObject *b) { return a->id() < b->id(); });

    for (auto it = presetsBySpec.begin(); it != presetsBySpec.end(); ++it) {
        QList<SlotPreset> &list = it.value();
        // Equal slots must be adjacent for the run scan below; the stable sort keeps presets of
        // one slot in the model's order.
        std::stable_sort(list.begin(), list.end(),
                         [](const SlotPreset &a, const SlotPreset &b) { return a.slot < b.slot; });
        QList<PresetGroup> groups;
        for (int first = 0; first < list.size();) {
            int last = first + 1;
            while (last < list.size() && list.at(last).slot == list.at(first).slot)
                ++last;
            if (last - first > 1) {
                PresetGroup group;
                for (int i = first; i < last; ++i)
                    group.append(list.at(i).preset);
                groups.append(group);
            }
            first = last;
        }
        // Stored even when empty, so a key in duplicates does not mean a conflict; hasDuplicates
        // looks inside the lists.
        duplicates.insert(it.key(), groups);
    }

    const QList<DeviceSpecObject *> ordered = specs();
    for (const auto &mini : info.minisByDsi()) {
        const quint8 dsi = mini.second;
        const auto spec = std::find_if(ordered.cbegin(), ordered.cend(), [&](DeviceSpecObject *candidate) {
            return presetsBySpec.contains(candidate) && candidate->deviceTypeId() == mini.first;
        });
        // A mapped mini without a usable preset is reported once, as A01 of its dsi, and not once
        // per bank.
        if (spec == ordered.cend()) {
            missingAssignments.append(MissingAssignment{dsi, 0, 0});
            continue;
        }
        const QList<SlotPreset> &list = presetsBySpec.value(*spec);
        for (int bank = 0; bank < banksPerDsi; ++bank) {
            int lowest = -1;
            for (const SlotPreset &entry : list) {
                if (entry.slot.bank == bank && (lowest < 0 || entry.slot.position < lowest))
                    lowest = entry.slot.position;
            }
            // Bank A must have its first position filled. A later bank may be empty, as lookups
            // then fall to a lower bank, but once it has presets it needs its first position too.
            // With A01, A05 and C03 only C01 is reported; with B01 alone, only A01.
            if ((lowest < 0 && bank == 0) || lowest > 0)
                missingAssignments.append(MissingAssignment{dsi, quint8(bank), 0});
        }
    }
}

QList<DeviceSpecObject *> PresetLibCheck::specs() const
{
    return mSpecOrder;
}

bool PresetLibCheck::hasDuplicates() const
{
    for (const QList<PresetGroup> &groups : duplicates) {
        if (!groups.isEmpty())
            return true;
    }
    return false;
}

QList<Tebik::DeviceSpecMini> PresetLibCheck::deviceTypeIds() const
{
    QList<Tebik::DeviceSpecMini> ids;
    for (DeviceSpecObject *spec : mSpecOrder) {
        if (presetsBySpec.contains(spec))
            ids.append(spec->deviceTypeId());
    }
    return ids;
}

// Storage places are dealt out in spec row order before the sort, so they need not follow the dsi
// order of the returned list. Specs without a dsi are included under unmappedDsi and sort to the
// end.
QList<PresetLibUploadEntry> PresetLibCheck::uploadList(quint8 firstBank) const
{
    QList<PresetLibUploadEntry> entries;
    int position = 0;
    int bank = firstBank;
    for (DeviceSpecObject *spec : mSpecOrder) {
        const quint8 dsi = descriptionInfo.dsiFor(spec);
        for (const SlotPreset &slotPreset : presetsBySpec.value(spec)) {
            PresetLibUploadEntry entry;
            entry.preset = slotPreset.preset;
            entry.storageIndex = Tebik::PresetInfoList::Index(quint8(position), false, quint8(bank));
            entry.checksum = slotPreset.preset->xmlChecksum();
            entry.slot = slotPreset.slot;
            entry.dsi = dsi;
            entries.append(entry);
            // Positions fill a bank from 0 to 255: with firstBank 0, the 257th preset is stored at
            // position 0 of bank 1.
            if (++position > 255) {
                position = 0;
                ++bank;
            }
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PresetLibUploadEntry &a, const PresetLibUploadEntry &b) {
                         return sortKey(a) < sortKey(b);
                     });
    return entries;
}

// Expects the list in uploadList order; the returned pointer refers into that list and must not
// outlive it. An exact match wins, then the nearest lower position in the same bank, then the same
// search one bank down. With A01, A05 and C03 on one dsi, a request for C02 finds nothing at or
// below position 02 in C or B and ends at A01, since A05 lies above it.
const PresetLibUploadEntry *resolvePresetSlot(const QList<PresetLibUploadEntry> &uploadList, quint8 dsi,
                                              quint8 bank, quint8 position)
{
    for (int b = bank; b >= 0; --b) {
        const std::tuple<int, int, int> wanted{dsi, b, position};
        const auto found = std::lower_bound(
            uploadList.cbegin(), uploadList.cend(), wanted,
            [](const PresetLibUploadEntry &entry, const std::tuple<int, int, int> &key) { return sortKey(entry) < key; });
        if (found != uploadList.cend() && sortKey(*found) == wanted)
            return &*found;
        if (found == uploadList.cbegin())
            return nullptr;
        // lower_bound yields the first entry not below the wanted key, so the one before it is the
        // nearest lower entry. If that belongs to another dsi, no lower bank of this dsi can serve
        // the slot either.
        const PresetLibUploadEntry &before = *(found - 1);
        if (before.dsi != dsi)
            return nullptr;
        if (before.slot.bank == b)
            return &before;
        // The bank has nothing at or below the position: the bank below serves it.
    }
    return nullptr;
}

// Unserved slots get a record too, with index 255/255 and word 0, so that each block keeps its
// full length.
QList<Tebik::PresetMappingSlot> presetLibSlots(const QList<PresetLibUploadEntry> &uploadList,
                                               const PresetLibDescriptionInfo &descriptionInfo)
{
    QList<Tebik::PresetMappingSlot> slots;
    for (const auto &mini : descriptionInfo.minisByDsi()) {
        for (int bank = 0; bank < banksPerDsi; ++bank) {
            for (int position = 0; position < slotsPerBank; ++position) {
                Tebik::PresetMappingSlot slot;
                const PresetLibUploadEntry *entry =
                    resolvePresetSlot(uploadList, mini.second, quint8(bank), quint8(position));
                slot.index = entry ? entry->storageIndex : Tebik::PresetInfoList::Index(255, false, 255);
                slot.assignmentWord = entry ? entry->checksum : 0;
                slot.encoderBank = quint8(bank);
                slot.encoderPosition = quint8(position);
                slot.dsi = mini.second;
                slots.append(slot);
            }
        }
    }
    return slots;
}

// Only the storage index and checksum are packed; the encoder slot is implied by the record's
// place, so the order from presetLibSlots must be kept. One mini takes 225 * 6 = 1350 bytes, and
// B03 starts at (15 + 2) * 6 = 102 within its block.
QByteArray presetLibUploadData(const QList<PresetLibUploadEntry> &uploadList,
                               const PresetLibDescriptionInfo &descriptionInfo)
{
    QByteArray data;
    for (const Tebik::PresetMappingSlot &slot : presetLibSlots(uploadList, descriptionInfo)) {
        char record[6];
        record[0] = char(slot.index.position);
        record[1] = char(slot.index.bank);
        // Bytes 2 to 5 hold the checksum low byte first, whatever the host's byte order.
        qToLittleEndian<quint32>(slot.assignmentWord, record + 2);
        data.append(record, sizeof record);
    }
    return data;
}

// The names are returned unescaped; a caller that builds HTML has to escape them.
QStringList presetGroupNames(const QList<PresetGroup> &groups)
{
    QStringList texts;
    for (const PresetGroup &group : groups) {
        QStringList names;
        for (PresetObject *preset : group)
            names.append(preset->name());
        texts.append(names.join(QStringLiteral(", ")));
    }
    return texts;
}

// Duplicates replace most of the report: the upload list, missing assignments and naming notes
// appear only when there are none. The version shown is the argument, not the one in
// descriptionInfo.
QString presetLibCheckHtml(const PresetLibCheck &check, quint8 version)
{
    // Escapes the description but inserts text as it stands, so callers must pass text that is
    // already fit for HTML.
    const auto specItem = [](DeviceSpecObject *spec, const QString &text) {
        return QStringLiteral("<li><strong>") + spec->description().toHtmlEscaped() + QStringLiteral("</strong>: ")
            + text + QStringLiteral("</li>");
    };
    QString html;
    if (check.hasDuplicates()) {
        html += QStringLiteral("<h3>") + tr("Preset Lib contains duplicate assignments") + QStringLiteral("</h3><ul>");
        for (DeviceSpecObject *spec : check.specs()) {
            if (!check.duplicates.contains(spec))
                continue;
            const QStringList groups = presetGroupNames(check.duplicates.value(spec));
            html += specItem(spec, groups.isEmpty() ? QStringLiteral("-")
                                                    : groups.join(QStringLiteral("; ")).toHtmlEscaped());
        }
        html += QStringLiteral("</ul>");
    } else {
        html += QStringLiteral("<h3>") + tr("Presets to be uploaded") + QStringLiteral("</h3><ul>");
        QList<DeviceSpecObject *> specs;
        for (DeviceSpecObject *spec : check.specs()) {
            if (check.presetsBySpec.contains(spec))
                specs.append(spec);
        }
        // Specs with equal dsi keep their row order, and unmapped ones, at 255, go to the end.
        std::stable_sort(specs.begin(), specs.end(), [&check](DeviceSpecObject *a, DeviceSpecObject *b) {
            return check.descriptionInfo.dsiFor(a) < check.descriptionInfo.dsiFor(b);
        });
        for (DeviceSpecObject *spec : specs)
            html += specItem(spec, tr("%n Preset(s)", int(check.presetsBySpec.value(spec).size())));
        if (specs.isEmpty())
            html += QStringLiteral("<li>-</li>");
        html += QStringLiteral("</ul>");

        if (!check.missingAssignments.isEmpty()) {
            html += QStringLiteral("<h3>") + tr("Missing encoder assignments") + QStringLiteral("</h3>")
                + tr("The application needs presets to be defined for at least these indexes, or the encoder "
                     "definition will be incomplete.")
                + QStringLiteral("<ul>");
            for (const MissingAssignment &missing : check.missingAssignments) {
                html += QStringLiteral("<li><strong>") + dsiName(missing.dsi) + QStringLiteral("</strong>: ")
                    + presetSlotName(PresetSlot{missing.bank, missing.position}) + QStringLiteral("</li>");
            }
            html += QStringLiteral("</ul>");
        }
        if (!check.outsideConvention.isEmpty()) {
            html += QStringLiteral("<h3>") + tr("Presets outside naming convention") + QStringLiteral("</h3><ul>");
            for (DeviceSpecObject *spec : check.specs()) {
                if (check.outsideConvention.contains(spec))
                    html += specItem(spec, tr("%n Preset(s)", check.outsideConvention.value(spec)));
            }
            html += QStringLiteral("</ul>");
        }
    }
    html += tr("<p>Version: %1</p>").arg(version);
    return html;
}

// Hexadecimal like the "dsi" part that fromText reads, so 16 is shown as "dsi10".
QString dsiName(quint8 dsi)
{
    return QStringLiteral("dsi%1").arg(dsi, 2, 16, QLatin1Char('0'));
}

// Inverse of presetSlotOfName: adds back the 1 that was taken from the position.
QString presetSlotName(const PresetSlot &slot)
{
    return QChar(QLatin1Char('A').unicode() + slot.bank) + QStringLiteral("%1").arg(slot.position + 1, 2, 10, QLatin1Char('0'));
}

} // namespace Tebil
