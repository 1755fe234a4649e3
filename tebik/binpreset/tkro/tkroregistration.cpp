#include "tebik/binpreset/tkro/tkroregistration.h"

#include "tebik/binpreset/da/daamppresetbinaryfilemapper.h"
#include "tebik/binpreset/da/daglobalpresetbinaryfilemapper.h"
#include "tebik/binpreset/da/daxoverpresetbinaryfilemapper.h"
#include "tebik/binpreset/tkro/tkropresetbinaryfilemapper.h"
#include "tebik/config/dcruniversal.h"

namespace Tebik {

void registerTkroAndDaBinaryMappers()
{
    Tebil::DCRUniversal::registerBinaryMapper(
        252, [](const PresetDescription *description) -> std::unique_ptr<PresetBinaryFileMapperInterface> {
            return std::make_unique<TkroBin::PresetBinaryFileMapper>(description);
        });
    Tebil::DCRUniversal::registerBinaryMapper(
        4000, [](const PresetDescription *description) -> std::unique_ptr<PresetBinaryFileMapperInterface> {
            return std::make_unique<DAXoverBin::PresetBinaryFileMapper>(description);
        });
    Tebil::DCRUniversal::registerBinaryMapper(
        4001, [](const PresetDescription *description) -> std::unique_ptr<PresetBinaryFileMapperInterface> {
            return std::make_unique<DAGlobalBin::PresetBinaryFileMapper>(description);
        });
    Tebil::DCRUniversal::registerBinaryMapper(
        4002, [](const PresetDescription *description) -> std::unique_ptr<PresetBinaryFileMapperInterface> {
            return std::make_unique<DAAmpBin::PresetBinaryFileMapper>(description);
        });
}

} // namespace Tebik
