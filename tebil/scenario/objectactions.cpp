/*
 * Holds one process-wide factory, which the setter replaces and the create function calls.
 */
#include "tebil/scenario/objectactions.h"

namespace Tebil {

namespace {

// Built on first call, so registration during static initialisation finds it constructed.
ObjectActionsFactory &factoryStore()
{
    static ObjectActionsFactory factory;
    return factory;
}

} // namespace

ObjectActions::~ObjectActions() = default;

void setObjectActionsFactory(ObjectActionsFactory factory)
{
    factoryStore() = std::move(factory);
}

ObjectActions *createObjectActions(AbstractPersistentObject *object)
{
    const ObjectActionsFactory &factory = factoryStore();
    if (!object || !factory)
        return nullptr;
    return factory(object);
}

} // namespace Tebil
