#pragma once

#include "tebil/speakerdefs/speakercomponentdescription.h"
#include "tebil/speakerdefs/speakersystemdescription.h"

#include "tebik/preset/jsonjp.h"

#include <QList>
#include <QString>

namespace Tebil {

/*!
 * Snapshot of a placed loudspeaker system, built by the loudspeaker system
 * object: its description, the pinpoint and its components in placement order.
 */
struct RiggingSummary
{
    struct Component
    {
        SpeakerComponentDescription description;
    };

    SpeakerSystemDescription system;
    bool manualPinpoint = false;
    Tebik::JsonVec3 pinpoint{};
    QList<Component> components;
};

//! The filter set of the first rule of the system that the configuration matches; empty when none does.
QString filtersetByRules(const RiggingSummary &summary);

} // namespace Tebil
