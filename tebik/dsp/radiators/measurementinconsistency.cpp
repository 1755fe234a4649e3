/*
 * Builds the exception text by putting a fixed prefix before the reason.
 */
#include "tebik/dsp/radiators/measurementinconsistency.h"

namespace Tebik {

MeasurementInconsistency::MeasurementInconsistency(const std::string &reason)
    : std::runtime_error("MeasurementInconsistency:" + reason)
{
}

} // namespace Tebik
