/*
 * Works out what to upload for the speaker preset a channel refers to. The reference gives the
 * ids, and the crossover list model decides whether a library has to supply the preset.
 */
#include "tebil/devpresets/lists/speakerpresetupload.h"

#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebil/devpresets/lists/xoverpresetlistmodel.h"

namespace Tebil {

std::optional<SpeakerPresetUploadRecord> speakerPresetUploadRecord(const Tebik::DPreset &preset,
                                                                   const Tebik::TIAddr &channel,
                                                                   const XoverPresetListModel &model)
{
    const Tebik::TreeItem *ref = preset.findItem(channel.child(QStringLiteral("speaker-preset-ref")));
    if (!ref)
        return std::nullopt;
    const Tebik::XoverPresetId ids = speakerPresetRefKey(*ref);
    // The device's own list is asked first: a preset on the device needs no upload.
    const std::optional<XoverPresetListModel::PresetEntry> entry = model.presetEntry(ids, false);
    if (!entry)
        return std::nullopt;
    // Having missed in the own list, presetEntry() searched the libraries in this same order, so
    // the brand comes from the library named in the entry. A preset id "a.b.3" gives the key text
    // "a.b".
    const XoverPresetListModel::LocatedInfo found = model.findInLibraries(ids);
    return SpeakerPresetUploadRecord{entry->libraryId, entry->row, ids.presetId.section(QLatin1Char('.'), 0, -2),
                                     found.info.brandName};
}

} // namespace Tebil
