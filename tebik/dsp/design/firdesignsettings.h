#pragma once

#include <vector>

namespace Tebik {

class TreeItem;

//! Settings of a crossover FIR design, as given by a "crossover-fir" item.
struct FirDesignSettings
{
    //! Starts from the defaults and takes every setting the item holds.
    static FirDesignSettings fromItem(const TreeItem *item);

    double smoothingOctFraction = 3.0;
    double targetDelay = -1.0; //!< seconds; -1 when the item gives none
    double targetSpl = 0.0;    //!< dB
    int taps = 1024;
    int equalizeMeasurement = 0; //!< 0 magnitude and phase, 1 magnitude only, 2 off
    bool lowPassOnly = false;
    bool windowing = true;
    std::vector<float> window;
    bool useOptimizer = false;
};

} // namespace Tebik
