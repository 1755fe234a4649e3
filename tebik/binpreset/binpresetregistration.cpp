#include "tebik/binpreset/binpresetregistration.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/trivialpresetpreprocessor.h"
#include "tebik/binpreset/xw/xwpresetbinaryfilemapper.h"
#include "tebik/binpreset/xw/xwpresetpreprocessor.h"
#include "tebik/config/dcruniversal.h"

namespace Tebik {

void registerXwBinaryMappers()
{
    for (int configType : {250, 251, 360}) {
        Tebil::DCRUniversal::registerBinaryMapper(
            configType, [](const PresetDescription *description) -> std::unique_ptr<PresetBinaryFileMapperInterface> {
                return std::make_unique<XwBin::PresetBinaryFileMapper>(description);
            });
    }
}

void registerPresetConversion()
{
    Tebil::DCRUniversal::registerPreprocessors(
        [](const DeviceConfigRepo *) -> std::shared_ptr<AbstractPresetPreprocessor> {
            return std::make_shared<TrivialPresetPreprocessor>();
        },
        [](const DeviceConfigRepo *repository) -> std::shared_ptr<AbstractPresetPreprocessor> {
            return std::make_shared<XwBin::PresetPreprocessor>(repository);
        });
    Tebil::DCRUniversal::registerBinaryConverter(
        [](DeviceConfigRepo *repository) { return new BinaryConverter(repository, repository); });
}

} // namespace Tebik
