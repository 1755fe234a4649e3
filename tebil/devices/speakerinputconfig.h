#pragma once

#include "tebik/config/userinputtype.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <variant>

namespace Tebil {

//! The input configuration a powered loudspeaker takes as a whole.
struct SpeakerInputConfig
{
    //! 8 bytes each.
    QList<QByteArray> inputRecords;
    std::optional<QList<quint32>> values;
};

//! What the user selects as input: an amplifier takes the first alternative, a speaker the second.
using InputSelection = std::variant<Tebik::UserInputType, SpeakerInputConfig>;

} // namespace Tebil
