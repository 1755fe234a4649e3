#pragma once

#include <QDebug>
#include <QList>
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

//! "FullId(" product line "." component "." preset ")".
QDebug operator<<(QDebug debug, const XoverPresetId &id);
//! "QList(" the ids, separated by ", ", ")", whatever Qt version prints the list.
QDebug operator<<(QDebug debug, const QList<XoverPresetId> &ids);

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::XoverPresetId)
