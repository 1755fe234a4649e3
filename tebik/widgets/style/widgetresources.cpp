#include "tebik/widgets/style/widgetresources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initWidgetsQrc()
{
    Q_INIT_RESOURCE(widgets);
}

namespace Tebik {

void initWidgetResources()
{
    static std::once_flag once;
    std::call_once(once, [] { initWidgetsQrc(); });
}

} // namespace Tebik
