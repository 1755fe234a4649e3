/*
 * Compares two channel records field by field, without any tolerance.
 */
#include "tebik/config/channelcharacteristic.h"

namespace Tebik {

bool operator==(const ChannelCharacteristic &a, const ChannelCharacteristic &b)
{
    // The loop below tests only the end of a, so equal sizes keep ib from running past its own.
    if (a.powerByLoad.size() != b.powerByLoad.size())
        return false;
    for (auto ia = a.powerByLoad.cbegin(), ib = b.powerByLoad.cbegin(); ia != a.powerByLoad.cend(); ++ia, ++ib) {
        if (!(ia.key() == ib.key()) || !(ia.value() == ib.value()))
            return false;
    }
    return a.minLoad == b.minLoad && a.externalGainDb == b.externalGainDb && a.maxLevelDbu == b.maxLevelDbu;
}

} // namespace Tebik
