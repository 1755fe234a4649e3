/*
 * Hooks this library's conversions into the device configuration: one guarded entry point runs the
 * lower libraries' registration, then the meta-types, then the mappers, preprocessors and
 * converter. What is registered are factories, so mappers and preprocessors are built later, when
 * a factory is called with its description or repository.
 */
#include "tebik/binpreset/binpresetregistration.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/cuscon/cusconvalue.h"
#include "tebik/binpreset/da/mutestates.h"
#include "tebik/binpreset/hmx/hmxregistration.h"
#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/binpreset/tkro/tkroregistration.h"
#include "tebik/binpreset/trivialpresetpreprocessor.h"
#include "tebik/binpreset/xw/xwpresetbinaryfilemapper.h"
#include "tebik/binpreset/xw/xwpresetpreprocessor.h"
#include "tebik/config/configregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/dsp/dspregistration.h"

#include <QMetaType>

namespace Tebik {

void registerBinpresetLibrary()
{
    // The initialiser of a local static runs once, even with concurrent first calls. If a step
    // throws, the static stays uninitialised and the next call runs the whole sequence again.
    static const bool registered = [] {
        registerConfigLibrary();
        registerDspLibrary();
        qRegisterMetaType<PresetInfoList::Index>("Tebik::PresetInfoList::Index");
        qRegisterMetaType<QList<PresetInfoList::Index>>("QList<Tebik::PresetInfoList::Index>");
        qRegisterMetaType<Tebil::Amp2::MuteStates>("Tebil::Amp2::MuteStates");
        registerCusConMetaTypes();
        registerHmxBinaryMappers();
        registerTkroAndDaBinaryMappers();
        registerXwBinaryMappers();
        registerPresetConversion();
        return true;
    }();
    Q_UNUSED(registered)
}

void registerXwBinaryMappers()
{
    // The three configuration types share one mapper class; each factory call makes a new mapper,
    // which only points to the description, so the description must outlive it.
    for (int configType : {250, 251, 360}) {
        Tebil::DCRUniversal::registerBinaryMapper(
            configType, [](const PresetDescription *description) -> std::unique_ptr<PresetBinaryFileMapperInterface> {
                return std::make_unique<XwBin::PresetBinaryFileMapper>(description);
            });
    }
}

void registerPresetConversion()
{
    // The first factory ignores the repository, the second hands it to its preprocessor.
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
