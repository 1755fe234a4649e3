#pragma once

#include <QIcon>

namespace Tebil {
namespace Cus {

//! The style's themed icon (variant 1, no colour); none until the application has installed its icon factory.
QIcon themedIcon(const char *name);

} // namespace Cus
} // namespace Tebil
