#pragma once

#include "tebil/speakerdefs/archive/componentheader.h"
#include "tebil/speakerdefs/components/speakercomponentdescription.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include <QDebug>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>
#include <vector>

namespace Tebil {

/*!
 * Snapshot of a placed loudspeaker system, built by the loudspeaker system
 * object: its description, the pinpoint and its components in placement order.
 */
struct RiggingSummary
{
    //! One placed part: a loudspeaker component, a frame, or nothing the library knows.
    struct Component
    {
        //! Empty id unless the part is a loudspeaker component.
        SpeakerComponentDescription description;
        //! Set only when the part is a frame.
        std::optional<ComponentHeader> frame;
        double mountAngle = 0.0;
        //! 0 for a frame.
        double gain = 0.0;
        //! -1 for a frame.
        int filterSetting = 0;

        bool isFrame() const { return frame.has_value(); }
        //! The id of the frame, else of the component; empty for nothing the library knows.
        const QString &partId() const { return frame ? frame->id() : description.id(); }
        //! The component's or the frame's rigging block.
        const SpeakerComponentInfo &partInfo() const { return frame ? frame->info() : description.info(); }

        //! Whether both hold the same part, compared by id alone (a frame may match a component); an empty id matches nothing.
        static bool hasSamePart(const Component &a, const Component &b)
        {
            return !a.partId().isEmpty() && !b.partId().isEmpty() && a.partId() == b.partId();
        }
    };

    SpeakerSystemDescription system;
    bool manualPinpoint = false;
    int pinpoint = -1;
    QList<Component> components;

    //! The mount angles of the components, in order.
    std::vector<double> componentAngles() const;
    /*!
     * "name (manufacturer)", the manual pinpoint when set, "---", then one
     * line per component with its angle and, for systems without DSP of
     * their own, the gain and the selected filter setting.
     */
    QString debugText() const;
};

/*!
 * Equal when both describe the same known system with the same pin point and,
 * part by part, the same known parts with exactly the same angle, gain and
 * filter setting. A summary without a system id equals none, not even itself.
 */
bool operator==(const RiggingSummary &a, const RiggingSummary &b);
inline bool operator!=(const RiggingSummary &a, const RiggingSummary &b)
{
    return !(a == b);
}

//! The filter set of the first rule of the system that the configuration matches; empty when none does.
QString filtersetByRules(const RiggingSummary &summary);

QDebug operator<<(QDebug debug, const RiggingSummary &summary);

} // namespace Tebil

Q_DECLARE_METATYPE(Tebil::RiggingSummary)
