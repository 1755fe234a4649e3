#pragma once

#include <QMetaType>
#include <QString>

#include <tuple>

namespace Tebik {

//! The three texts that identify a crossover preset; the content of a
//! channel's "speaker-preset-ref" item.
struct XoverPresetId
{
    QString presetId;
    QString speakerComponentId;
    QString productLineId;

    bool operator==(const XoverPresetId &o) const
    {
        return presetId == o.presetId && speakerComponentId == o.speakerComponentId && productLineId == o.productLineId;
    }
    bool operator!=(const XoverPresetId &o) const { return !(*this == o); }
    //! By product line id, then component id, then preset id.
    bool operator<(const XoverPresetId &o) const
    {
        return std::tie(productLineId, speakerComponentId, presetId)
               < std::tie(o.productLineId, o.speakerComponentId, o.presetId);
    }
};

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::XoverPresetId)
