/*
 * Works out the two position lists of a library upload: new factory positions for the presets to
 * be stored, and the positions at which the device already holds described presets. The bank
 * limits keep the two apart, since the first list starts at bank 16 and the second stops below it.
 */
#include "tebil/speakerdefs/presetlibs/presetlibuploaddata.h"

#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebil/speakerdefs/presetlibs/inconsistentpresetliberror.h"
#include "tebil/speakerdefs/presetlibs/xovpresetlibdescription.h"

#include <variant>

namespace Tebil {

QList<PresetLibUploadEntry> factoryBankEntries(const QList<const Tebik::DPreset *> &presets, bool up)
{
    QList<PresetLibUploadEntry> entries;
    Tebik::PresetInfoList::Index index(0, up, firstFactoryBank);
    for (const Tebik::DPreset *preset : presets) {
        // Advancing before use is what leaves position 0 of bank 16 free.
        ++index;
        if (index.bank > lastFactoryBank)
            throw TooManyPresetsError();
        entries.append({preset, index});
    }
    return entries;
}

QList<Tebik::PresetInfoList::Index> deviceIndicesOf(const XovPresetLibDescription &description,
                                                    const Tebik::XoverPresetInfoList &list)
{
    static constexpr Tebik::PresetInfoList::Index nullIndex(255, false, 0);
    QList<Tebik::PresetInfoList::Index> indices;
    const QList<Tebik::XoverPresetId> keys = flattenTripleLists(description);
    for (const Tebik::XoverPresetId &key : keys) {
        const QList<Tebik::XoverPresetInfoList::Location> locations = list.locationsOf(key);
        for (const auto &location : locations) {
            const auto *index = std::get_if<Tebik::PresetInfoList::Index>(&location);
            // The null index has bank 0 and would pass the bank test, so it needs its own
            // comparison.
            if (index && *index != nullIndex && index->bank < firstFactoryBank)
                indices.append(*index);
        }
    }
    return indices;
}

} // namespace Tebil
