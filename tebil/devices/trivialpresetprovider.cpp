#include "tebil/devices/trivialpresetprovider.h"

#include "tebik/preset/tree/dpreset.h"

namespace Tebil {

TrivialPresetProvider::TrivialPresetProvider(Tebik::DPreset *preset)
    : mPreset(preset)
{
}

TrivialPresetProvider::~TrivialPresetProvider() = default;

Tebik::DPreset *TrivialPresetProvider::preset()
{
    return mPreset.data();
}

void TrivialPresetProvider::pushPreset()
{
}

int TrivialPresetProvider::syncState()
{
    return PresetInSync;
}

void TrivialPresetProvider::reloadPreset(std::function<void()> onSuccess, std::function<void()> onFailure)
{
    if (mPreset) {
        if (onSuccess)
            onSuccess();
    } else if (onFailure) {
        onFailure();
    }
}

QList<int> TrivialPresetProvider::inputChoices()
{
    return {};
}

} // namespace Tebil
