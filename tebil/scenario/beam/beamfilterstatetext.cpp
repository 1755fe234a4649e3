#include "tebil/scenario/beam/beamfilterstatetext.h"

#include "tebil/speakerdefs/systems/dadenums.h"

#include <QCoreApplication>

namespace Tebil {
namespace Dad {

QString beamFilterStateText(int state)
{
    // A stored column may hold a value written by another version of the
    // program, so the switch runs over the plain int.
    switch (state) {
    case Off:
        return QCoreApplication::translate("Tebil::Dad", "Beam filters off");
    case UpToDate:
        return QCoreApplication::translate("Tebil::Dad", "Beam filters computed for this scenario");
    case NeedRecompute:
        return QCoreApplication::translate("Tebil::Dad", "Scenario changed since beam filters computed");
    case NotReproducible:
        return QCoreApplication::translate("Tebil::Dad", "Beam filters active, not based on scenario");
    case OldAlgorithm:
        return QCoreApplication::translate("Tebil::Dad", "Beam filters active, computed by an older version");
    case NewAlgorithm:
        return QCoreApplication::translate("Tebil::Dad", "Beam filters active, computed by a newer version");
    case Uninitialized:
        return QCoreApplication::translate("Tebil::Dad", "Beam filters not initialized");
    default:
        return QCoreApplication::translate("Tebil::Dad", "Beam filters in unknown state");
    }
}

} // namespace Dad
} // namespace Tebil
