#pragma once

namespace Zuv {

//! Moves an "out" of the working directory that holds a visible entry aside to
//! "out (n)", n the first free number from 1, then creates "out"; an "out"
//! holding only hidden entries is used as it is. False when "out" could not
//! be moved or created.
bool rotateOutputDirectory();

} // namespace Zuv
