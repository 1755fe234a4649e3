/*
 * Bundles an excited audio system with headroom and speaker models looked up by loudspeaker
 * object, plus optional input levels; the raw pointer keys do not keep those objects alive.
 */
#pragma once
// Stand-in for the routing builder's types until the routing builder lands.

#include "tebik/dsp/audiosystemexcited.h"

#include <QHash>
#include <QList>

#include <optional>
#include <vector>

namespace Tebil {

class LoudspeakerSystemObject;

class AudioSystemRoutingBuilder
{
public:
    struct InputLevels
    {
        std::optional<double> analog;
        std::optional<double> digital;
    };
    struct HeadroomInfo
    {
        // The largest finite double, so taking the minimum with a smaller limit replaces it.
        double headroom = 1.7976931348623157e308;
        int limitedBy = 1;
    };
    struct ExtendedSystem
    {
        Tebik::AudioSystemExcited system;
        QHash<const LoudspeakerSystemObject *, HeadroomInfo> headroom;
        QHash<const LoudspeakerSystemObject *, Tebik::AudioSystem::Speaker> speakers;
        std::vector<std::optional<double>> analogInputLevels;
        std::vector<std::optional<double>> digitalInputLevels;
        QList<const LoudspeakerSystemObject *> conflictingSpeakers;
    };
    static ExtendedSystem emptySystem() { return ExtendedSystem(); }
};

} // namespace Tebil
