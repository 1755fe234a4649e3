/*
 * Defines the preprocessor interface's virtual destructor out of line, in one place.
 */
#include "tebik/binpreset/abstractpresetpreprocessor.h"

namespace Tebik {

AbstractPresetPreprocessor::~AbstractPresetPreprocessor() = default;

} // namespace Tebik
