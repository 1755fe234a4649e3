#include "tebik/curves/excitationspectrumfile.h"

#include "tebik/curves/spkreader.h"

namespace Tebik {

std::shared_ptr<const ExcitationSpectrum> readExcitationSpectrum(SpkReader &reader)
{
    return std::make_shared<const ExcitationSpectrum>(reader.readChannel(), reader.sampling);
}

} // namespace Tebik
