#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetexportstamp.h"
#include "tebik/config/xoverpresetid.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <variant>

namespace Tebik {

//! Anything that can describe a crossover preset by its identifying texts:
//! device lists, speaker definitions, databases, list models.
class XoverPresetInfoProvider
{
public:
    //! One crossover preset.
    struct Info
    {
        QString productLineName;
        QString speakerComponentName;
        QString productLineId;
        QString speakerComponentId;
        QString presetId;
        QString presetDisplayName;
        QString brandName;
        std::optional<XoverPresetExportStamp> exportStamp;
        QList<int> channelCategories;
        quint8 sampleRate = 0;
        //! A position on the device, or the row of the model the entry came from.
        std::variant<PresetInfoList::Index, qint32> location;

        XoverPresetId idTexts() const { return XoverPresetId{presetId, speakerComponentId, productLineId}; }
        bool sameIds(const Info &other) const { return idTexts() == other.idTexts(); }
    };

    //! The entry for the ids; an empty Info when there is none.
    virtual Info presetInfo(const XoverPresetId &id) const = 0;
    virtual ~XoverPresetInfoProvider();
};

} // namespace Tebik

// Item models that offer the lookups are recognised by qobject_cast.
Q_DECLARE_INTERFACE(Tebik::XoverPresetInfoProvider, "Tebik::XoverPresetInfoProvider")
