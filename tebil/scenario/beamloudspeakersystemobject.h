#pragma once

#include "tebil/scenario/loudspeakersystemobject.h"
#include "tebil/speakerdefs/dsdinfo.h"

namespace Tebil {

class ListenerAreaObject;

/*!
 * A loudspeaker system with its own DSP (a dsp row): beam steering computes
 * its filters for an audience area. The devices model tells it when an
 * audience area or an installed speaker definition changes; the beam filters
 * react to those notices.
 */
class BeamLoudspeakerSystemObject : public LoudspeakerSystemObject
{
    Q_OBJECT

public:
    using LoudspeakerSystemObject::LoudspeakerSystemObject;

    //! The area's geometry changed or the area is going.
    virtual void onAudienceAreaChanged(ListenerAreaObject *area);
    //! A definition was replaced; only one that holds a component of the system concerns it.
    virtual void onDsdChanged(const DsdInfo::Entry &definition);

Q_SIGNALS:
    void audienceAreaChanged(Tebil::ListenerAreaObject *area);
    void definitionChanged(const QString &dsdId);
};

} // namespace Tebil
