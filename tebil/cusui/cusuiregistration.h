#pragma once

namespace Tebil {
namespace Cus {

//! Installs the global style as the style source of the custom-control tables; idempotent.
void registerCusUiLibrary();

} // namespace Cus
} // namespace Tebil
