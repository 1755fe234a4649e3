#pragma once

#include "tebik/config/xoverpresetid.h"
#include "tebik/preset/util/exception.h"

namespace Tebil {

//! A definition's preset library that the installed definitions or the device cannot serve.
class InconsistentPresetLibError : public Tebik::Exception
{
protected:
    using Tebik::Exception::Exception;
};

//! A preset the library description names is held by no installed definition.
class InconsistentPresetLibErrorMissingPreset : public InconsistentPresetLibError
{
public:
    explicit InconsistentPresetLibErrorMissingPreset(const Tebik::XoverPresetId &presetId);
};

//! A preset the library description names comes from a database it does not list.
class InconsistentPresetLibErrorWrongSignature : public InconsistentPresetLibError
{
public:
    explicit InconsistentPresetLibErrorWrongSignature(const Tebik::XoverPresetId &presetId);
};

//! More presets than the device's factory banks hold.
class TooManyPresetsError : public InconsistentPresetLibError
{
public:
    TooManyPresetsError();
};

//! "<product line key>.<component id>.<preset id>".
QString presetIdText(const Tebik::XoverPresetId &presetId);

} // namespace Tebil
