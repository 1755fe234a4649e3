#pragma once

namespace ZlineCon {

//! Installs the controller window's toolbar and status line, the add-channel
//! wizard's routing page and the meta-types the line controller's widgets
//! send; calling it again installs the same again.
void registerZlineconLibrary();

} // namespace ZlineCon
