/*
 * Defines the interface's virtual destructor out of line, compiled once here.
 */
#include "tebil/devpresets/userpresets/abstractuserpresetlibitf.h"

namespace Tebil {

AbstractUserPresetLibItf::~AbstractUserPresetLibItf() = default;

} // namespace Tebil
