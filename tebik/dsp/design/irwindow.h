#pragma once

#include <vector>

namespace Tebik {

class TreeItem;

//! The impulse-response window of a crossover FIR design.
struct IrWindow
{
    //! From a "crossover-fir" item: "Off" no windowing, "Automatic" windowing
    //! with an empty window, "Manual" the taper window of its two slopes.
    static IrWindow fromItem(const TreeItem *item);

    bool windowing = false;
    std::vector<float> window;
};

} // namespace Tebik
