#pragma once

#include "tebik/dsp/audiosystem/excitationspectrum.h"

#include <memory>

namespace Tebik {

class SpkReader;

//! The next channel of an open SPK file as an excitation spectrum on the file's grid; read errors propagate.
std::shared_ptr<const ExcitationSpectrum> readExcitationSpectrum(SpkReader &reader);

} // namespace Tebik
