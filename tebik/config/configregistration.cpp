#include "tebik/config/configregistration.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/presetregistration.h"

#include <QMetaType>

namespace Tebik {

void registerConfigLibrary()
{
    static const bool registered = [] {
        registerPresetLibrary();
        qRegisterMetaType<const AmplifierCharacteristic *>("const Tebik::AmplifierCharacteristic*");
        installPresetXmlFileWriter();
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace Tebik
