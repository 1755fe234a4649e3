#pragma once

#include <stdexcept>
#include <string>

namespace Tebik {

//! A broken audio system graph; what() is "AudioSystemInconsistency:" and the reason.
class AudioSystemInconsistency : public std::runtime_error
{
public:
    explicit AudioSystemInconsistency(const std::string &reason);
};

} // namespace Tebik
