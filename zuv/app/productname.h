#pragma once

#include <QString>

namespace Zuv {

//! The product's name as users see it, translated in the context "Config".
QString productDisplayName();
//! The array designer's name as users see it, translated in "Config::Dad".
QString dadDisplayName();

} // namespace Zuv
