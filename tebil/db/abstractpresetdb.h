#pragma once

#include <memory>

namespace Tebil {

class BinaryPresetListSqlModel;
class PresetListSqlModel;

//! What libraries and devices need of any database that holds presets.
class AbstractPresetDb
{
public:
    virtual PresetListSqlModel *presetModel() const = 0;
    virtual bool hasBinaryPresets() const = 0;
    virtual std::unique_ptr<BinaryPresetListSqlModel> binaryPresetModel() const = 0;
    virtual ~AbstractPresetDb() = default;
};

} // namespace Tebil
