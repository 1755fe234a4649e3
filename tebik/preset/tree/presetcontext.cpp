/*
 * Builds contexts without a QObject parent, since shared pointers own them.
 */
#include "tebik/preset/tree/presetcontext.h"

namespace Tebik {

PresetContext::PresetContext()
    : QObject(nullptr)
{
}

PresetContext::~PresetContext() = default;

} // namespace Tebik
