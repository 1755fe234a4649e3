/*
 * Compares two gain values; a gain of 0.0 matches only exactly 0.0.
 */
#include "tebik/binpreset/cuscon/cuscongainvalue.h"

#include <QtGlobal>

namespace Tebik {

bool CusConGainValue::operator==(const CusConGainValue &other) const
{
    return isMute == other.isMute && qFuzzyCompare(gain, other.gain);
}

} // namespace Tebik
