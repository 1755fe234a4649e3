#include "zuv/tools/designerpresetmodel.h"

namespace Zuv::Mui {

DesignerPresetModel::~DesignerPresetModel() = default;
DeviceModelNamer::~DeviceModelNamer() = default;

} // namespace Zuv::Mui
