#pragma once

namespace Zuv {

//! Registers the value types and resources of the shared dialogs and device
//! tools (the signal-flow ids and states); idempotent.
void registerToolsLibrary();

} // namespace Zuv
