#pragma once

#include <QList>

#include <functional>

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

/*!
 * What a preset editor edits, wherever the preset belongs: a live device or
 * a project object.
 */
class PresetProvider
{
public:
    enum SyncState {
        PresetInSync = 0,
        PresetSyncing = 1, //!< being synchronised, or differs from its source
        PresetUnavailable = 2,
    };

    virtual Tebik::DPreset *preset() = 0;
    //! Sends the edited preset to where it belongs.
    virtual void pushPreset() = 0;
    //! A SyncState value.
    virtual int syncState() = 0;
    //! Exactly one of the two is called when the reload ends.
    virtual void reloadPreset(std::function<void()> onSuccess, std::function<void()> onFailure) = 0;
    //! The input identifiers the user may choose for the preset's device.
    virtual QList<int> inputChoices() = 0;
    virtual ~PresetProvider() = default;
};

} // namespace Tebil
