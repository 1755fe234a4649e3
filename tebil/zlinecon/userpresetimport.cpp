/*
 * Finds the channels' speaker preset references that name a preset, and tells whether a preset
 * list contains all of them.
 */
#include "tebil/zlinecon/userpresetimport.h"

#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"

#include <algorithm>

namespace ZlineCon {

QList<Tebik::TreeItem *> itemsWithPresetId(const Tebik::DPreset &preset)
{
    QList<Tebik::TreeItem *> refs =
        preset.items(Tebik::TIBAList::fromString(QStringLiteral("/device/input[*]/speaker-preset-ref")));
    // remove_if moves the references to keep to the front in their order, and erase cuts off the
    // rest of this local list; the preset is not changed.
    refs.erase(std::remove_if(refs.begin(), refs.end(),
                              [](const Tebik::TreeItem *ref) {
                                  // A file may lack the item: such a reference names no preset.
                                  const Tebik::TreeItem *id = ref->findChild(QStringLiteral("preset-id"));
                                  return !id || id->value().toString().isEmpty();
                              }),
               refs.end());
    return refs;
}

bool resolveSpeakerPresetRefs(const QList<Tebik::TreeItem *> &refs, const Tebik::XoverPresetInfoList &list)
{
    // Stops at the first reference the list lacks. With no references the answer is true, as
    // nothing is left to resolve.
    return std::all_of(refs.cbegin(), refs.cend(),
                       [&list](const Tebik::TreeItem *ref) { return list.contains(Tebil::speakerPresetRefKey(*ref)); });
}

} // namespace ZlineCon
