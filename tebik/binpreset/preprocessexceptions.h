#pragma once

#include "tebik/preset/util/exception.h"

namespace Tebik {

//! A preset cannot go to a device as it is.
class PresetIncompatible : public Exception
{
public:
    PresetIncompatible(const QString &presetName, const QString &deviceName, const QString &reason);
};

//! The presets read from the components of a device do not join into one.
class PresetUnprocessingError : public Exception
{
public:
    PresetUnprocessingError(int partCount, const QString &reason);
};

} // namespace Tebik
