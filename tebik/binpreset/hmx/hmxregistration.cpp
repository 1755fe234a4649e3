/*
 * Gives the configuration repository a factory for each configuration type; a mapper is built only
 * when its factory is called with a preset description, and the caller owns the new object.
 */
#include "tebik/binpreset/hmx/hmxregistration.h"

#include "tebik/binpreset/hmx/hmxpresetbinaryfilemapper.h"
#include "tebik/binpreset/hmx/hmxuserpresetbinaryfilemapper.h"
#include "tebik/config/dcruniversal.h"

namespace Tebik {

void registerHmxBinaryMappers()
{
    // Both types share one mapper class, and the factory itself does not depend on the type.
    for (int configType : {6401, 6500}) {
        Tebil::DCRUniversal::registerBinaryMapper(
            configType, [](const PresetDescription *description) -> std::unique_ptr<PresetBinaryFileMapperInterface> {
                return std::make_unique<HmxBin::PresetBinaryFileMapper>(description);
            });
    }
    Tebil::DCRUniversal::registerBinaryMapper(
        6501, [](const PresetDescription *description) -> std::unique_ptr<PresetBinaryFileMapperInterface> {
            return std::make_unique<HmxBin::UserPresetBinaryFileMapper>(description);
        });
}

} // namespace Tebik
