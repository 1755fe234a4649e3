#pragma once

#include "tebik/binpreset/infolists/poweramppresetinfoprovider.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QMultiMap>
#include <QSet>

namespace Tebik {

/*!
 * The power-amp presets of a device or a library, grouped by amplifier group
 * in order of first appearance. Read from the device's power-amp preset info
 * block, or built preset by preset. Final: lists are values, held and
 * destroyed as this type (in maps, for one), which the provider's protected,
 * non-virtual destructor allows only for a class nothing derives from.
 */
class PowerAmpPresetInfoList final : public PowerAmpPresetInfoProvider
{
public:
    //! A group position and a row within the group.
    struct Key
    {
        int group = -1;
        int row = -1;
        bool isValid() const { return group >= 0 && row >= 0; }
        bool operator==(const Key &o) const { return group == o.group && row == o.row; }
        bool operator!=(const Key &o) const { return !(*this == o); }
    };

    using Presets = QList<QPair<QString, Info>>;

    static constexpr int headSize = 84;
    static constexpr int modeSize = 52;
    static constexpr int maxChannels = 8;

    PowerAmpPresetInfoList() = default;
    //! Parses a device block; throws PresetListParseFailed or TreeImportFailure when malformed.
    explicit PowerAmpPresetInfoList(const QByteArray &block);

    //! Records the location, then adds the preset; DuplicateInfoException when the group has the amplifier id.
    void add(const Info &info);
    //! The preset of the key, or the shared empty Info.
    const Info &info(const InfoKey &key) const;
    Info presetInfo(const InfoKey &key) const override { return info(key); }

    int groupCount() const { return mGroups.size(); }
    QString groupName(int group) const { return mGroups.at(group).first; }
    int presetCount(int group) const { return mGroups.at(group).second.size(); }
    QString ampIdAt(const Key &key) const { return mGroups.at(key.group).second.at(key.row).first; }
    const Info &infoAt(const Key &key) const { return mGroups.at(key.group).second.at(key.row).second; }

    //! Device positions of the presets; library rows are left out.
    QSet<PresetInfoList::Index> usedIndexes() const;
    //! Every location recorded for the key, newest first.
    QList<Location> locations(const InfoKey &key) const { return mLocations.values(key); }
    void clear();

private:
    QList<QPair<QString, Presets>> mGroups;
    QMultiMap<InfoKey, Location> mLocations;
};

inline decltype(::qHash(0)) qHash(const PowerAmpPresetInfoList::Key &key, decltype(::qHash(0)) seed = 0)
{
    return ::qHash(qMakePair(key.group, key.row), seed);
}

} // namespace Tebik
