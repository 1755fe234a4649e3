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
        // Built here, before worker threads read it, rather than by a static
        // object whose order of construction nobody controls.
        AmplifierCharacteristic::modelTable();
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace Tebik
