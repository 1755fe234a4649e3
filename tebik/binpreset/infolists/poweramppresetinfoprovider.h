#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <variant>

namespace Tebik {

//! Anything that describes power-amp presets by group and amplifier id.
class PowerAmpPresetInfoProvider
{
public:
    //! Group and amplifier id.
    using InfoKey = QPair<QString, QString>;
    //! A device position, or the row of the library the preset came from.
    using Location = std::variant<PresetInfoList::Index, int>;

    //! One power-amp preset.
    struct Info
    {
        QString name;
        QString group;
        QString ampId;
        //! Amp modes in order, each with its channel names.
        QList<QPair<QString, QStringList>> modes;
        Location location;

        InfoKey key() const { return InfoKey(group, ampId); }
    };

    //! The preset of the key; a copy of the shared empty Info when there is none.
    virtual Info presetInfo(const InfoKey &key) const = 0;

    //! Empty texts, no modes, location Index {0, up clear, 0}.
    static const Info &emptyInfo();

protected:
    ~PowerAmpPresetInfoProvider() = default;
};

} // namespace Tebik

// Item models that offer the lookups are recognised by qobject_cast.
Q_DECLARE_INTERFACE(Tebik::PowerAmpPresetInfoProvider, "Tebik::PowerAmpPresetInfoProvider")
