/*
 * Lets a device name its preset in one of two ways, by a guarded pointer to a preset object or by
 * library and position. The accessors try the local object first, then the library, and end with
 * an empty result. The guarded pointer clears itself, so the answers can change without a call on
 * the reference.
 */
#include "tebil/scenario/presets/presetref.h"

#include "tebil/scenario/presets/presetobject.h"
#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

namespace Tebil {

PresetRef::PresetRef() = default;

PresetRef::PresetRef(PresetObject *preset)
    : mLocalPreset(preset)
{
}

PresetRef::PresetRef(const Amp2GlobalPresetLib *library, int position)
    : mLibrary(library)
    , mPosition(position)
{
}

PresetRef::Kind PresetRef::kind() const
{
    // A local reference whose object was destroyed has no library and position -1, so it falls
    // through to NoPreset.
    if (mLocalPreset)
        return LocalPreset;
    if (mLibrary && mPosition >= 0)
        return LibraryPreset;
    return NoPreset;
}

PresetObject *PresetRef::localPreset() const
{
    return mLocalPreset.data();
}

bool PresetRef::operator==(const PresetRef &other) const
{
    // Live pointers are compared, so a reference to a destroyed object equals the empty one.
    return localPreset() == other.localPreset() && mLibrary == other.mLibrary && mPosition == other.mPosition;
}

bool PresetRef::refersTo(const PresetObject *preset) const
{
    return localPreset() == preset && !mLibrary && mPosition < 0;
}

bool PresetRef::isFallbackPreset() const
{
    PresetObject *local = localPreset();
    return local && local->isFallback();
}

QList<PresetRef::FallbackUse> PresetRef::presetUsers() const
{
    QList<FallbackUse> users;
    PresetObject *local = localPreset();
    if (!local)
        return users;
    const QList<PresetFallbackUse> uses = local->fallbackUsers();
    for (const PresetFallbackUse &use : uses)
        users.append(FallbackUse{use.first, use.second});
    return users;
}

QString PresetRef::name() const
{
    if (PresetObject *local = localPreset())
        return local->name();
    if (mLibrary) {
        static const Tebik::TIAddr nameAddress{QStringLiteral("device"), QStringLiteral("name")};
        return mLibrary->presetAt(mPosition)->value(nameAddress).toString();
    }
    return QStringLiteral("INVALID");
}

const Tebik::DPreset *PresetRef::preset() const
{
    if (PresetObject *local = localPreset())
        return local->preset();
    if (mLibrary)
        return mLibrary->presetAt(mPosition);
    return nullptr;
}

QJsonObject PresetRef::toJson() const
{
    // Without a library the version is 0; a local reference would give 0 and -1, which does not
    // tell which preset it meant.
    return QJsonObject{{QStringLiteral("version"), mLibrary ? mLibrary->version() : 0},
                       {QStringLiteral("pos"), mPosition}};
}

} // namespace Tebil
