/*
 * Defines the constructor and destructor of UserPresetMimeData, both defaulted.
 */
#include "tebil/devpresets/userpresetmimedata.h"

namespace Tebil {

UserPresetMimeData::UserPresetMimeData() = default;

UserPresetMimeData::~UserPresetMimeData() = default;

} // namespace Tebil
