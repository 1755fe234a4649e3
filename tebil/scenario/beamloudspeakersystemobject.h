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
    //! One DSP channel of the system.
    struct ChannelRef
    {
        //! Running index of the DSP over the whole system.
        int dspIndex = 0;
        //! The channel's index inside its DSP.
        int channelIndex = 0;
        int componentIndex = 0;
        //! The element of the component that the channel drives.
        int route = 0;

        bool operator==(const ChannelRef &other) const
        {
            return dspIndex == other.dspIndex && channelIndex == other.channelIndex
                && componentIndex == other.componentIndex && route == other.route;
        }
    };

    using LoudspeakerSystemObject::LoudspeakerSystemObject;

    /*!
     * The DSP channels of the components' descriptions, counted over the
     * components in order; sorted by component and element when asked.
     */
    QList<ChannelRef> channelList(bool sorted);

    //! The area's geometry changed or the area is going.
    virtual void onAudienceAreaChanged(ListenerAreaObject *area);
    //! A definition was replaced; only one that holds a component of the system concerns it.
    virtual void onDsdChanged(const DsdInfo::Entry &definition);
    /*!
     * Selects the filter set its configuration names (the rules of a free
     * array, else the setup's); without one, with useFirstFilterset the
     * system's first. Announces "calc.filterset" when the selection changes.
     */
    virtual void setFilterset(bool useFirstFilterset);
    //! Empty until a filter set is selected.
    const QString &filtersetId() const { return mFiltersetId; }

Q_SIGNALS:
    void audienceAreaChanged(Tebil::ListenerAreaObject *area);
    void definitionChanged(const QString &dsdId);

private:
    QString mFiltersetId;
};

} // namespace Tebil
