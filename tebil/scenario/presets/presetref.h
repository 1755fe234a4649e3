#pragma once

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

class Amp2GlobalPresetLib;
class PresetObject;
struct FailureMode;

/*!
 * A device's reference to its preset: a preset object of the scenario
 * (local), or a position in an amplifier's global preset library. A local
 * reference degrades by itself to no preset when its object is destroyed.
 */
class PresetRef
{
public:
    enum Kind { LocalPreset = 0, LibraryPreset = 1, NoPreset = 2 };

    //! A preset that falls back to the referenced one under a failure mode.
    struct FallbackUse
    {
        PresetObject *primary = nullptr;
        QString failureModeId;
    };

    //! The empty reference.
    PresetRef();
    //! A local reference; a null object gives the empty reference.
    explicit PresetRef(PresetObject *preset);
    //! A library reference; the library is not owned.
    PresetRef(const Amp2GlobalPresetLib *library, int position);

    Kind kind() const;
    //! The live local preset object, or null.
    PresetObject *localPreset() const;
    const Amp2GlobalPresetLib *library() const { return mLibrary; }
    int position() const { return mPosition; }

    bool operator==(const PresetRef &other) const;
    bool operator!=(const PresetRef &other) const { return !(*this == other); }
    //! True for exactly this live object (or a dead one and null) without library and position.
    bool refersTo(const PresetObject *preset) const;

    //! Whether another preset of the local preset's model names it as a fallback.
    bool isFallbackPreset() const;
    //! The presets falling back to the local preset, once per fallback entry, in model order.
    QList<FallbackUse> presetUsers() const;

    //! The local preset's name, the library preset's /device/name, else "INVALID".
    //! A library position outside the library throws std::out_of_range.
    QString name() const;
    //! The designated preset, or null; not owned. Throws std::out_of_range like name().
    const Tebik::DPreset *preset() const;
    //! {"version": library version, "pos": position}; for library references only.
    QJsonObject toJson() const;

private:
    QPointer<PresetObject> mLocalPreset;
    const Amp2GlobalPresetLib *mLibrary = nullptr;
    int mPosition = -1;
};

} // namespace Tebil
