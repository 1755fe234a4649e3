#pragma once

namespace Tebil {
namespace Cus {

//! Registers the enumerations and value types for queued connections and QVariants; idempotent.
void registerCusLibrary();

} // namespace Cus
} // namespace Tebil
