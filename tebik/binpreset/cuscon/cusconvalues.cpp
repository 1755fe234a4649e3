/*
 * Compares two panels control by control and collects the positions that differ, with negative
 * numbers for differences of the panel as a whole.
 */
#include "tebik/binpreset/cuscon/cusconvalues.h"

namespace Tebik {

QSet<int> CusConValues::changedPositions(const CusConValues &a, const CusConValues &b)
{
    QSet<int> changed;
    if (a.isBypass != b.isBypass)
        changed.insert(-1);
    // Lists of different length cannot be paired by position, so no control is compared; -1 may
    // still accompany -2.
    if (a.ctlValues.size() != b.ctlValues.size()) {
        changed.insert(-2);
        return changed;
    }
    for (int i = 0; i < b.ctlValues.size(); ++i) {
        const CusConCtlType type = b.ctlValues.at(i).type;
        if (type != CusConCtlType::Gain && type != CusConCtlType::Delay && type != CusConCtlType::EqParametric)
            continue;
        if (a.ctlValues.at(i) != b.ctlValues.at(i))
            changed.insert(i);
    }
    return changed;
}

} // namespace Tebik
