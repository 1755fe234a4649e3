#include "zuv/tools/toolsregistration.h"

#include "zuv/tools/signalflow/signalflow.h"

namespace Zuv {

void registerToolsLibrary()
{
    static const bool done = [] {
        // Signal-flow ids travel in queued connections and variants before
        // any diagram exists.
        SignalFlow::registerMetaTypes();
        return true;
    }();
    (void)done;
}

} // namespace Zuv
