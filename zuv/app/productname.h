#pragma once

#include <QString>

namespace Zuv {

//! The product's name as users see it, translated in the context "Config".
QString productDisplayName();

} // namespace Zuv
