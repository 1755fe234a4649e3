#include "zuv/tools/signalflow/signalflow.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initSignalFlowResources()
{
    Q_INIT_RESOURCE(signalflow);
}

namespace SignalFlow {

void registerMetaTypes()
{
    initSignalFlowResources();
    // Qt names a pair after its members' meta-types, and the enumeration is
    // registered with its namespace, which gives the name the Designer's
    // queued connections use.
    qRegisterMetaType<ComponentId>();
    // Signals declare the alias; string-based lookups find the type under it too.
    qRegisterMetaType<ComponentId>("SignalFlow::ComponentId");
    qRegisterMetaType<ElementState>();
}

} // namespace SignalFlow
