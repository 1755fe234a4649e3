/*
 * Registers the curve id type with Qt's meta-type system, once per process however often it is
 * called.
 */
#include "tebil/curves/curvesregistration.h"

#include "tebik/curves/fullcurveid.h"

namespace Tebil {

void registerCurveCalculation()
{
    static const bool registered = [] {
        qRegisterMetaType<Tebil::FullCurveId>("Tebil::FullCurveId");
        return true;
    }();
    static_cast<void>(registered);
}

} // namespace Tebil
