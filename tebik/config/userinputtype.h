#pragma once

namespace Tebik {

//! A user input type value: a device input type combined with a kind.
using UserInputType = int;

} // namespace Tebik
