/*
 * Defines the interface's destructor out of line, in one translation unit.
 */
#include "tebil/devpresets/abstractuserpresetlibitf.h"

namespace Tebil {

AbstractUserPresetLibItf::~AbstractUserPresetLibItf() = default;

} // namespace Tebil
