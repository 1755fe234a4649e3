#include "zuv/designer/designerresources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initDesignerResource()
{
    Q_INIT_RESOURCE(designer);
}

namespace Zuv::Designer {

void initDesignerResources()
{
    static std::once_flag once;
    std::call_once(once, [] { initDesignerResource(); });
}

} // namespace Zuv::Designer
