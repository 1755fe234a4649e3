/*
 * Registers the configuration and device libraries first, then the developer and user preset
 * descriptions. The initializer of a function-local static does the work, so it runs once even
 * with concurrent callers.
 */
#include "tebil/devpresets/devpresetsregistration.h"

#include "tebil/devpresets/developerpresetdescription.h"
#include "tebil/devpresets/userpresets/userpresetdescription.h"

#include "tebik/config/configregistration.h"
#include "tebik/device/deviceregistration.h"

#include <QtGlobal>

namespace Tebil {

void registerDevpresetsLibrary()
{
    static const bool registered = [] {
        Tebik::registerConfigLibrary();
        Tebik::registerDeviceLibrary();
        registerDeveloperPresetDescriptions();
        registerUserPresetDescription();
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace Tebil
