#include "zuv/zlinecon/eqsourcetoggle.h"

#include <QMetaType>

namespace ZlineCon {

void registerZlineconLibrary()
{
    // Queued connections and QVariants carry the plot's source mode under the
    // name its signal is documented with.
    qRegisterMetaType<EqMode>("ZlineCon::EqMode");
    qRegisterMetaType<EqMode>("Yurel::EqMode");
}

} // namespace ZlineCon
