#pragma once

#include <stdexcept>
#include <string>

namespace Tebik {

//! Directivity data that cannot be loaded; what() is "MeasurementInconsistency:" and the reason.
class MeasurementInconsistency : public std::runtime_error
{
public:
    explicit MeasurementInconsistency(const std::string &reason);
};

} // namespace Tebik
