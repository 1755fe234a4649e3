/*
 * Parses the byte block in which a device lists its power-amp presets and keeps them by group and
 * amplifier id. The constructor cuts the block into heads and their mode blocks and hands each
 * preset to add(), which also serves callers that build a list one preset at a time. add() keeps
 * groups and presets in order of arrival and rejects a repeated amplifier id within a group. A
 * separate map takes the location of each preset offered, rejected ones included, so a key can
 * have several locations.
 */
#include "tebik/binpreset/infolists/poweramppresetinfolist.h"

#include "tebik/binpreset/binaryreader.h"

#include <QDebug>

namespace Tebik {

PowerAmpPresetInfoList::PowerAmpPresetInfoList(const QByteArray &block)
{
    QByteArray rest = block;
    // A tail shorter than a head ends the loop without an error.
    while (rest.size() >= headSize) {
        const QByteArray head = rest.left(headSize);
        rest.remove(0, headSize);
        const char *h = head.constData();
        const int modeCount = quint8(h[2]);
        // Checked before a mode is cut off, so left(modeSize) below yields a full block each time;
        // two modes need 104 bytes.
        if (rest.size() < modeSize * modeCount)
            throw PresetListParseFailed(QStringLiteral("%1 amp modes claimed, %2 bytes left (need %3)")
                                            .arg(modeCount)
                                            .arg(rest.size())
                                            .arg(modeSize * modeCount));
        Info info;
        info.name = fixedText(h + 60, 24, true);
        info.group = fixedText(h + 4, 16, true);
        info.ampId = fixedText(h + 44, 16, true);
        info.location = PresetInfoList::Index(quint8(h[1]), false, quint8(h[0]));
        for (int m = 0; m < modeCount; ++m) {
            const QByteArray mode = rest.left(modeSize);
            rest.remove(0, modeSize);
            const char *r = mode.constData();
            const QString modeName = fixedText(r + 4, 16, true);
            const int channels = quint8(r[0]);
            // The tags start at byte 20 of the mode block and take 4 bytes each, so eight of them
            // end exactly at byte 52; a ninth would be read past the block.
            if (channels > maxChannels)
                throw PresetListParseFailed(QStringLiteral("Claiming %1 channels for amp mode %2 - only %3 supported")
                                                .arg(channels)
                                                .arg(m)
                                                .arg(maxChannels));
            QStringList names;
            for (int c = 0; c < channels; ++c)
                names.append(fixedText(r + 20 + 4 * c, 4, false));
            info.modes.append(qMakePair(modeName, names));
        }
        // Only a repeated preset is survived here; a parse failure leaves the constructor, and no
        // list comes into being.
        try {
            add(info);
        } catch (const DuplicateInfoException &e) {
            qWarning() << "Ignoring duplicate amp meta:" << e.first() << e.second();
        }
    }
}

void PowerAmpPresetInfoList::add(const Info &info)
{
    const InfoKey key = info.key();
    // QMultiMap puts a new value before the older ones of the same key.
    mLocations.insert(key, info.location);

    int group = -1;
    for (int i = 0; i < mGroups.size(); ++i) {
        if (mGroups.at(i).first == info.group) {
            group = i;
            break;
        }
    }
    if (group < 0) {
        mGroups.append(qMakePair(info.group, Presets()));
        group = mGroups.size() - 1;
    }
    Presets &presets = mGroups[group].second;
    // A group appended just above has no presets yet, so a throw from this loop never leaves an
    // empty group behind.
    for (const auto &preset : qAsConst(presets)) {
        if (preset.first == info.ampId)
            throw DuplicateInfoException(info.group, info.ampId);
    }
    presets.append(qMakePair(info.ampId, info));
}

const PowerAmpPresetInfoList::Info &PowerAmpPresetInfoList::info(const InfoKey &key) const
{
    for (const auto &group : mGroups) {
        if (group.first != key.first)
            continue;
        for (const auto &preset : group.second) {
            if (preset.first == key.second)
                return preset.second;
        }
        // add() keeps group names unique, so no later group can match.
        break;
    }
    return emptyInfo();
}

QSet<PresetInfoList::Index> PowerAmpPresetInfoList::usedIndexes() const
{
    QSet<PresetInfoList::Index> indexes;
    for (const auto &group : mGroups) {
        for (const auto &preset : group.second) {
            if (const auto *index = std::get_if<PresetInfoList::Index>(&preset.second.location))
                indexes.insert(*index);
        }
    }
    return indexes;
}

void PowerAmpPresetInfoList::clear()
{
    mGroups.clear();
    mLocations.clear();
}

} // namespace Tebik
