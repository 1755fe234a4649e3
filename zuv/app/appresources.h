#pragma once

namespace Zuv {

//! Makes the shell's embedded files (splash, style, icons) available; safe
//! to call any number of times.
void initAppResources();

} // namespace Zuv
