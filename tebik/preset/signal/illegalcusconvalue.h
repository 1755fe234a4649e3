#pragma once

#include "tebik/preset/util/exception.h"

namespace Tebik {

//! A custom-control value that does not fit its control.
class IllegalCusConValue : public Exception
{
public:
    explicit IllegalCusConValue(const QString &detail);
};

} // namespace Tebik
