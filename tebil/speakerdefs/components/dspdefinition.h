#pragma once

#include "tebil/speakerdefs/components/speakerlimiter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Tebik {
struct JsonObjectJP;
}

namespace Tebil {

class SpeakerComponentDescription;

/*!
 * One amplifier module with DSP of a loudspeaker component (an entry of the
 * component's "dsps"): its model id, its output channels and the level of
 * its input converter. Copies share the limiters.
 */
struct DspDefinition
{
    struct Channel
    {
        Channel() = default;
        //! Reads one entry of "channels"; the limiter is checked before the filter.
        Channel(const Tebik::JsonObjectJP &entry, const SpeakerComponentDescription &component);

        //! Index of the component element the channel drives; not checked here.
        int route = 0;
        //! "bypass", a "$alias" of the filter set, or a DSP filter of the definition.
        QString filter;
        double dacOutDbu = 0.0;
        double ampGain = 0.0;
        bool isSubChannel = false;
        std::shared_ptr<SpeakerLimiter> limiter;
    };

    DspDefinition() = default;
    //! Reads one entry of "dsps" for a component under construction.
    DspDefinition(const Tebik::JsonObjectJP &entry, const SpeakerComponentDescription &component);

    QStringList channelFilters() const;
    QList<int> channelRoutes() const;

    quint16 modelId = 0;
    QList<Channel> channels;
    //! Absent when the definition gives no input level.
    std::optional<double> adcInDbu;
    //! Filters and limiters resolve within this definition.
    QString dsdId;
};

/*!
 * The component's "inputs": per input the element indexes it feeds. Routes
 * must lie below the component's element count and are used once across all
 * inputs. Empty when the key is absent.
 */
QList<QList<int>> readDspInputs(const SpeakerComponentDescription &component, const Tebik::JsonObjectJP &entry);

} // namespace Tebil
