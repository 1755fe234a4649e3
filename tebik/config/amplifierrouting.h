#pragma once

#include "tebik/config/hardwareoutputroute.h"

#include <QList>

namespace Tebik {

//! The routing choice handed to an amplifier characteristic.
struct AmplifierRouting
{
    //! 0 to 3 select a predefined routing, 4 the custom routes.
    int bridgingMode = 0;
    //! Custom routes, one per amplifier channel; used in mode 4 only.
    QList<HardwareOutputRoute> routes;
};

} // namespace Tebik
