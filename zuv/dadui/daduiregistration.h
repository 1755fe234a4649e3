#pragma once

namespace Zuv {
namespace Dad {

//! Registers the views' meta-types and the icons they bring; idempotent.
void registerDaduiLibrary();

} // namespace Dad
} // namespace Zuv
