#pragma once

namespace Tebik {

//! Registers the embedded busy animation and themed icons (":/styled-busy.gif",
//! ":/icons-svg/..."); the resource lives in a static library, so the linker
//! would otherwise drop it. Safe to call any number of times.
void initWidgetResources();

} // namespace Tebik
