#include "tebil/speakerdefs/archive/dsdid.h"

#include "tebik/preset/util/jsonjp.h"

namespace DsdId {

ValidationResult validate(const QString &id, const QString &dsdId)
{
    return static_cast<ValidationResult>(Tebik::checkDottedName(id, dsdId));
}

} // namespace DsdId

QDebug operator<<(QDebug debug, const DsdId::Dsd &id)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "DsdId(" << id.toString() << ')';
    return debug;
}
