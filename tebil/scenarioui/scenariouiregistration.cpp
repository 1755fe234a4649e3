#include "tebil/scenarioui/scenariouiregistration.h"

#include "tebil/scenarioui/apoactionmanager.h"

namespace Tebil {

void registerScenarioUiLibrary()
{
    static const bool done = [] {
        APOActionManager::registerFactory();
        return true;
    }();
    (void)done;
}

} // namespace Tebil
