#pragma once

#include "tebil/devices/presetprovider.h"

#include <QPointer>

namespace Tebik {
class DPreset;
}

namespace Tebil {

/*!
 * A provider over a preset that belongs to no device, such as a working
 * copy: the preset is held weakly (null once it is gone), pushing does
 * nothing and it is always in sync.
 */
class TrivialPresetProvider : public PresetProvider
{
public:
    explicit TrivialPresetProvider(Tebik::DPreset *preset);
    ~TrivialPresetProvider() override;

    Tebik::DPreset *preset() override;
    void pushPreset() override;
    int syncState() override;
    //! Succeeds while the preset exists: there is nothing to reload it from.
    void reloadPreset(std::function<void()> onSuccess, std::function<void()> onFailure) override;
    QList<int> inputChoices() override;

private:
    QPointer<Tebik::DPreset> mPreset;
};

} // namespace Tebil
