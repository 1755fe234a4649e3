#include "tebik/config/xoverpresetid.h"

#include <QDebugStateSaver>

namespace Tebik {

QDebug operator<<(QDebug debug, const XoverPresetId &id)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "FullId(" << id.productLineId << '.' << id.speakerComponentId << '.'
                              << id.presetId << ')';
    return debug;
}

QDebug operator<<(QDebug debug, const QList<XoverPresetId> &ids)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "QList(";
    for (int i = 0; i < ids.size(); ++i) {
        if (i > 0)
            debug << ", ";
        debug << ids.at(i);
    }
    debug << ')';
    return debug;
}

} // namespace Tebik
