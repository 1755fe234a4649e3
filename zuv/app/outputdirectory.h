#pragma once

namespace Zuv {

//! Moves a non-empty "out" of the working directory aside to "out (n)", n the
//! first free number from 1, then creates "out". False when "out" could not
//! be moved or created.
bool rotateOutputDirectory();

} // namespace Zuv
