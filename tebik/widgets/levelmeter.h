#pragma once

namespace Tebik {

//! The bar meter of the level displays.
class LevelMeter
{
public:
    //! Redraw interval of every meter in ms; a meter reads it when its redraw
    //! timer starts, so a value set at start-up applies to all meters.
    static int redrawInterval;
};

} // namespace Tebik
