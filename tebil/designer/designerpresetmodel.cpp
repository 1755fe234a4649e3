/*
 * Writes preset addresses to the log in a readable form and gives the abstract preset model its
 * out-of-line destructor.
 */
#include "tebil/designer/designerpresetmodel.h"

#include <QDebug>
#include <QDebugStateSaver>

namespace Hmx {

QDebug operator<<(QDebug debug, const PresetAddr &addr)
{
    // Restores the caller's spacing on return, so nospace() stays limited to this value.
    const QDebugStateSaver saver(debug);
    debug.nospace() << "PresetAddr(" << static_cast<const void *>(addr.object) << ", " << addr.row << ')';
    return debug;
}

} // namespace Hmx

namespace Zuv::Mui {

DesignerPresetModel::~DesignerPresetModel() = default;

} // namespace Zuv::Mui
