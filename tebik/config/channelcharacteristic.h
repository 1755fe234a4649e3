#pragma once

#include <QMap>

namespace Tebik {

/*!
 * What one amplifier channel (or a bridged pair of channels) can deliver.
 * The zero record (all defaults) stands for "nothing known".
 */
struct ChannelCharacteristic
{
    //! Output power in watts by load impedance in ohms.
    QMap<double, double> powerByLoad;
    //! Smallest permitted load in ohms.
    double minLoad = 0.0;
    double externalGainDb = 0.0;
    double maxLevelDbu = 0.0;
};

//! Exact comparison: maps in key order and all doubles with ==, so NaN never compares equal.
bool operator==(const ChannelCharacteristic &a, const ChannelCharacteristic &b);
inline bool operator!=(const ChannelCharacteristic &a, const ChannelCharacteristic &b) { return !(a == b); }

} // namespace Tebik
