/*
 * Creates the context without a QObject parent and defines its defaulted destructor out of line.
 */
#include "tebik/preset/presetcontext.h"

namespace Tebik {

PresetContext::PresetContext()
    : QObject(nullptr)
{
}

PresetContext::~PresetContext() = default;

} // namespace Tebik
