#pragma once

#include "tebil/db/abstractpresetdb.h"

namespace Tebil {

class PaddPresetListSqlModel;
class PaddProjectSettings;

//! A preset database of a power-amplifier library.
class AbstractPaddPresetDb : public AbstractPresetDb
{
public:
    virtual PaddPresetListSqlModel *paddPresetModel() const = 0;
    virtual PaddProjectSettings *paddSettings() const = 0;
};

} // namespace Tebil
