#include "zuv/app/appresources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initZuvAppQrc()
{
    Q_INIT_RESOURCE(zuvapp);
    Q_INIT_RESOURCE(speakerlibrary);
}

namespace Zuv {

void initAppResources()
{
    static std::once_flag once;
    std::call_once(once, [] { initZuvAppQrc(); });
}

} // namespace Zuv
