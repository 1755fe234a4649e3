/*
 * Supplies the defaulted constructor and destructor that concrete payload classes run.
 */
#include "tebil/devpresets/lists/userpresetmimedata.h"

namespace Tebil {

UserPresetMimeData::UserPresetMimeData() = default;

UserPresetMimeData::~UserPresetMimeData() = default;

} // namespace Tebil
