#pragma once

#include "tebil/db/presetlistsqlmodel.h"

namespace Tebil {

//! The developer preset list of a project database; row checks are added by the full list.
class HmxpPresetListSqlModel : public PresetListSqlModel
{
    Q_OBJECT

public:
    using PresetListSqlModel::PresetListSqlModel;
    ~HmxpPresetListSqlModel() override;

    bool checkPreset(int row) override;
    int presetState(int row) const override;
};

} // namespace Tebil
