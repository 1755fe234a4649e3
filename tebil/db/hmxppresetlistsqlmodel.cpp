#include "tebil/db/hmxppresetlistsqlmodel.h"

#include "tebik/preset/dpreset.h"

namespace Tebil {

HmxpPresetListSqlModel::~HmxpPresetListSqlModel() = default;

bool HmxpPresetListSqlModel::checkPreset(int row)
{
    return presetState(row) != 3;
}

int HmxpPresetListSqlModel::presetState(int row) const
{
    return presetAt(row, false) ? 0 : 3;
}

} // namespace Tebil
