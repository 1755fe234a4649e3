#pragma once

namespace Zuv::Designer {

//! Makes the Designer's embedded icons available; calling it again changes nothing.
void initDesignerResources();

} // namespace Zuv::Designer
