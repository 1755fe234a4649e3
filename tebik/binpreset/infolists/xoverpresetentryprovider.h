#pragma once

#include "tebik/binpreset/infolists/xoverpresetinfoprovider.h"
#include "tebik/config/xoverpresetid.h"

#include <QString>

#include <optional>

namespace Tebil {

//! A crossover preset list that also tells under which name and row it holds a preset.
class XoverPresetEntryProvider : public Tebik::XoverPresetInfoProvider
{
public:
    struct PresetEntry
    {
        QString name;
        int row = -1;
    };

    //! The entry for the id at that index, when the list holds one from a database row.
    virtual std::optional<PresetEntry> presetEntry(const Tebik::XoverPresetId &id, int index) const = 0;
    ~XoverPresetEntryProvider() override;
};

} // namespace Tebil
