#include "tebik/curves/spkerrors.h"

namespace Tebik {

SpkReadError::SpkReadError(const std::string &message)
    : std::runtime_error(message)
{
}

SpkWriteError::SpkWriteError(const std::string &message)
    : std::runtime_error(message)
{
}

} // namespace Tebik
