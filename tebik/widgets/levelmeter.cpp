/*
 * Holds the redraw interval the meters share, 20 ms by default.
 */
#include "tebik/widgets/levelmeter.h"

namespace Tebik {

int LevelMeter::redrawInterval = 20;

} // namespace Tebik
