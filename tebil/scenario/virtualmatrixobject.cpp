/*
 * Gives the virtual matrix its single out-port, named by vmDirectPortId().
 */
#include "tebil/scenario/virtualmatrixobject.h"

#include "tebil/scenario/deviceports.h"

namespace Tebil {

QStringList VirtualMatrixObject::outPortIds()
{
    return {vmDirectPortId()};
}

} // namespace Tebil
