#pragma once

#include "tebik/config/xoverpresetid.h"

#include <functional>
#include <memory>
#include <variant>

namespace Tebik {
class DPreset;
}

namespace Tebil {

//! Why a finder returned no preset.
enum class NoPresetReason { NotFound = 0, InPresetLibrary = 1 };

using PresetFinderResult = std::variant<std::unique_ptr<Tebik::DPreset>, NoPresetReason>;
//! Looks a crossover preset up by (preset, component, product line) ids.
using PresetFinder = std::function<PresetFinderResult(const Tebik::XoverPresetId &key)>;

/*!
 * Where finders come from; a fresh finder is made for each use. The device
 * layer holds one for its user-preset models, the definition libraries above
 * it provide the implementations.
 */
class PresetFinderFactory
{
public:
    virtual ~PresetFinderFactory() = default;
    virtual PresetFinder makeFinder() = 0;
};

} // namespace Tebil
